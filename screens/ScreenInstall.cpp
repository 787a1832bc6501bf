#include "screens/ScreenInstall.h"

#include "core/AppShell.h"
#include "report/XlsxServer.h"
#include "screens/PendingScreens.h"
#include "screens/SceneDataDetails.h"
#include "screens/SceneOpenData.h"
#include "screens/SceneRecentData.h"
#include "screens/SceneStartup.h"

namespace btframework {

void installScreens() {
    AppServer::setFactory([]() -> std::unique_ptr<AppServer> { return std::make_unique<XlsxServer>(); });
    AppShell::setFirstSceneFactory([]() -> engine::Scene* { return SceneStartup::make(); });
    PendingScreens::recentData = []() -> engine::Scene* { return SceneRecentData::create(); };
    PendingScreens::openData = [](const std::string& key) -> engine::Scene* { return SceneOpenData::create(key); };
    PendingScreens::dataDetails = [](BTContext* context, int record) -> engine::Scene* {
        return SceneDataDetails::create(context, record);
    };
}

} // namespace btframework
