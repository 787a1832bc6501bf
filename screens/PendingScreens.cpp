/*
 * Holds the factories through which screens open one another, together with the message shown when
 * one is not there. They all start empty, and PendingScreens::make() turns an empty one into a
 * null scene, which callers answer with notAvailable().
 */
#include "screens/PendingScreens.h"

#include "core/LocalizedString.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "widgets/MessageBox.h"

namespace btframework {

std::function<engine::Scene*()> PendingScreens::recentData;
std::function<engine::Scene*(const std::string&)> PendingScreens::openData;
std::function<engine::Scene*()> PendingScreens::xlsxMenu;
std::function<engine::Scene*()> PendingScreens::drawingMenu;
std::function<engine::Scene*(ReportData*, int)> PendingScreens::spreadSheet;
std::function<engine::Scene*(int, int)> PendingScreens::spreadSheetFromTemplate;
std::function<engine::Scene*(BTData*, int)> PendingScreens::drawingDisplay;
std::function<engine::Scene*(BTContext*)> PendingScreens::drawingDisplayOnContext;
std::function<engine::Scene*(BTData*, const std::string&)> PendingScreens::drawingEditor;
std::function<engine::Scene*(BTData*, int)> PendingScreens::storedDrawingEditor;
std::function<engine::Scene*(BTContext*, bool, bool)> PendingScreens::deviceSetupView;
std::function<engine::Scene*(BTContext*, bool)> PendingScreens::rangeSetupView;
std::function<engine::Scene*(BTContext*, int)> PendingScreens::dataDetails;

void PendingScreens::notAvailable() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // Without a running scene there is nothing to put the box on, so the call does nothing.
    if (!scene) return;
    // The null delegate means that no object here waits for the answer.
    MessageBox* box = MessageBox::create(LocalizedString::getString("scene.notavailable"), "", MessageBox::OK, nullptr);
    if (box) scene->addChild(box);
}

// Works through the factories by name, so a newly added one needs its own line here; otherwise its
// old value would survive a reset.
void PendingScreens::reset() {
    recentData = nullptr;
    openData = nullptr;
    xlsxMenu = nullptr;
    drawingMenu = nullptr;
    spreadSheet = nullptr;
    spreadSheetFromTemplate = nullptr;
    drawingDisplay = nullptr;
    drawingDisplayOnContext = nullptr;
    drawingEditor = nullptr;
    storedDrawingEditor = nullptr;
    deviceSetupView = nullptr;
    rangeSetupView = nullptr;
    dataDetails = nullptr;
}

} // namespace btframework
