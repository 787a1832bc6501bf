/*
 * Wires the screens into code that must open them without knowing their classes: slots of the
 * shell, PendingScreens and the notices receive small functions that build or show something when
 * called. No screen is built during installation, so the order of these assignments is free, but a
 * slot used before the call does not yet lead to the screen set here. Two message sinks are set as
 * well, and the one for write failures waits until a scene change is over.
 */
#include "screens/ScreenInstall.h"

#include "core/AppShell.h"
#include "core/WriteFailureNotice.h"
#include "drawing/Drawing.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/TransitionScene.h"
#include "models/OVKQ112BT.h"
#include "report/XlsxServer.h"
#include "screens/DeviceRSetupView.h"
#include "screens/DeviceSetupView.h"
#include "screens/PendingScreens.h"
#include "screens/SceneCommons.h"
#include "screens/SceneDataDetails.h"
#include "screens/SceneDrawingDisplay.h"
#include "screens/SceneDrawingEditor.h"
#include "screens/SceneDrawingMenu.h"
#include "screens/SceneOpenData.h"
#include "screens/SceneRecentData.h"
#include "screens/SceneSpreadSheet.h"
#include "screens/SceneStartup.h"
#include "screens/SceneXlsxMenu.h"

namespace btframework {

namespace {

// A notice raised while the screen changes is shown on the screen that stays.
void showNoticeOnSettledScreen(const std::string& text) {
    // Tries again through the scheduler until the screen has settled, because a toast put on a
    // scene that is being replaced would go away with it.
    engine::Director* director = engine::Director::getInstance();
    auto* transition = dynamic_cast<engine::TransitionScene*>(director->getRunningScene());
    // Both tests are needed: a pending change has not yet replaced the running scene, while during
    // a transition the running scene is the transition itself.
    if (director->isSceneChangePending() || (transition && !transition->isFinished())) {
        // The text is captured by copy, since the reference parameter may be gone when the queued
        // call runs.
        director->getScheduler()->runOnMainThread([text] { showNoticeOnSettledScreen(text); });
        return;
    }
    SceneCommons::openToast(text);
}

} // namespace

void installScreens() {
    AppServer::setFactory([]() -> std::unique_ptr<AppServer> { return std::make_unique<XlsxServer>(); });
    AppShell::setFirstSceneFactory([]() -> engine::Scene* { return SceneStartup::make(); });
    PendingScreens::recentData = []() -> engine::Scene* { return SceneRecentData::create(); };
    PendingScreens::xlsxMenu = []() -> engine::Scene* { return SceneXlsxMenu::create(); };
    PendingScreens::spreadSheet = [](ReportData* report, int code) -> engine::Scene* {
        return SceneSpreadSheet::createWithReportData(report, code);
    };
    PendingScreens::spreadSheetFromTemplate = [](int templateSeq, int code) -> engine::Scene* {
        return SceneSpreadSheet::createWithTemplateData(templateSeq, code);
    };
    PendingScreens::openData = [](const std::string& key) -> engine::Scene* { return SceneOpenData::create(key); };
    PendingScreens::deviceSetupView = [](BTContext* context, bool drawing, bool fromDeviceList) -> engine::Scene* {
        return DeviceSetupView::createScene(context, drawing, fromDeviceList);
    };
    PendingScreens::rangeSetupView = [](BTContext* context, bool drawing) -> engine::Scene* {
        return DeviceRSetupView::createScene(context, drawing);
    };
    PendingScreens::dataDetails = [](BTContext* context, int record) -> engine::Scene* {
        return SceneDataDetails::create(context, record);
    };
    PendingScreens::drawingDisplay = [](BTData* data, int code) -> engine::Scene* {
        return SceneDrawingDisplay::create(data, code);
    };
    PendingScreens::drawingDisplayOnContext = [](BTContext* context) -> engine::Scene* {
        // No data set is passed here; the null second argument selects the overload that takes a
        // context.
        return SceneDrawingDisplay::create(context, nullptr);
    };
    PendingScreens::drawingMenu = []() -> engine::Scene* { return SceneDrawingMenu::create(); };
    // A picture opens a new drawing (on the data set when one is given).
    PendingScreens::drawingEditor = [](BTData* data, const std::string& picture) -> engine::Scene* {
        // Without a picture there is nothing to open, so callers of this slot must be ready for a
        // null scene.
        if (picture.empty()) return nullptr;
        return data ? drawing::SceneDrawingEditor::create(data, picture) : drawing::SceneDrawingEditor::create(picture);
    };
    PendingScreens::storedDrawingEditor = [](BTData* data, int code) -> engine::Scene* {
        // A stored drawing is looked up by its code on a data set, so without one the result is
        // null.
        return data ? drawing::SceneDrawingEditor::create(data, code) : nullptr;
    };
    drawing::Drawing::install();
    // This sink shows its toast at once on the current screen, unlike the write failure sink
    // below.
    OVKQ112BT::setToastSink([](const std::string& text) { SceneCommons::openToast(text); });
    WriteFailureNotice::setSink(showNoticeOnSettledScreen);
}

} // namespace btframework
