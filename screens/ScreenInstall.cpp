#include "screens/ScreenInstall.h"

#include "core/AppShell.h"
#include "drawing/Drawing.h"
#include "screens/PendingScreens.h"
#include "screens/SceneDataDetails.h"
#include "screens/SceneDrawingDisplay.h"
#include "screens/SceneDrawingMenu.h"
#include "screens/SceneOpenData.h"
#include "screens/SceneRecentData.h"
#include "screens/SceneStartup.h"

namespace btframework {

void installScreens() {
    AppShell::setFirstSceneFactory([]() -> engine::Scene* { return SceneStartup::make(); });
    PendingScreens::recentData = []() -> engine::Scene* { return SceneRecentData::create(); };
    PendingScreens::openData = [](const std::string& key) -> engine::Scene* { return SceneOpenData::create(key); };
    PendingScreens::dataDetails = [](BTContext* context, int record) -> engine::Scene* {
        return SceneDataDetails::create(context, record);
    };
    PendingScreens::drawingDisplay = [](BTData* data, int code) -> engine::Scene* {
        return SceneDrawingDisplay::create(data, code);
    };
    PendingScreens::drawingMenu = []() -> engine::Scene* { return SceneDrawingMenu::create(); };
    drawing::Drawing::install();
}

} // namespace btframework
