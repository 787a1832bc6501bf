/*
 * Shows the logo and a spinner, then runs two separate waits. The per-frame update tries to add
 * the version label and unschedules itself once that is done, while checkPolling asks at every
 * POLL_INTERVAL whether the host is ready and then picks the next screen. left_ joins the poll to
 * the rotation handlers: once the fade has begun, neither a later poll nor a turn replaces the
 * scene a second time.
 */
#include "screens/SceneStartup.h"

#include <new>

#include "core/AppShell.h"
#include "core/BTDataManager.h"
#include "core/NativeInterface.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayerGradient.h"
#include "engine/Sprite.h"
#include "report/ReportManager.h"
#include "screens/PendingScreens.h"
#include "screens/SceneCommons.h"
#include "screens/SceneNewData.h"
#include "spreadsheet/SheetPreview.h"

namespace btframework {

namespace {
constexpr const char* VERSION_NAME = "ver";
} // namespace

SceneStartup::~SceneStartup() = default;

SceneStartup* SceneStartup::make() { return engine::createAutoreleased<SceneStartup>(); }

bool SceneStartup::init() {
    if (!Scene::init()) return false;
    auto* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const engine::Vec2 centre = origin + engine::Vec2(visible.width * 0.5f, visible.height * 0.5f);

    addChild(engine::LayerGradient::create(engine::Color4B(255, 255, 255, 255), engine::Color4B(255, 255, 255, 192)));

    // Without the picture the screen simply has no logo. The scale only shrinks: a view 800 wide
    // and a logo 1000 wide give 0.8, while a narrower logo keeps its own size.
    if (engine::Sprite* logo = engine::Sprite::create("VELMARON.png")) {
        const float width = logo->getContentSize().width;
        if (width > 0 && visible.width < width) logo->setScale(visible.width / width);
        logo->setPosition(centre);
        addChild(logo);
    }

    engine::Sprite* spinner = SceneCommons::createSpinner();
    spinner->setPosition(engine::Vec2(origin.x + visible.width * 0.5f, origin.y + visible.height / 3));
    addChild(spinner);

    handlingRotate();
    schedule([this](float dt) { checkPolling(dt); }, POLL_INTERVAL, "checkPolling");
    scheduleUpdate();
    return true;
}

// The named child doubles as the "done" mark. While the version text is empty or the label can't
// be made, the update stays scheduled and the next frame tries again.
void SceneStartup::update(float) {
    if (getChildByName(VERSION_NAME)) return;
    const std::string version = NativeInterface::getVersionNo();
    if (version.empty()) return;
    engine::Label* label =
        engine::Label::createWithTTF("Ver." + version, SceneCommons::BODY_FONT, 24 * AppShell::getDeviceTypeScale());
    if (!label) return;
    auto* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    label->setName(VERSION_NAME);
    // The centre sits 1.5 label heights up, which leaves one full height free below: a label 20
    // high is centred at 30 and its lower edge is at 20.
    label->setPosition(engine::Vec2(origin.x + visible.width * 0.5f, origin.y + 1.5f * label->getContentSize().height));
    label->setColor(engine::Color3B::black());
    addChild(label);
    unscheduleUpdate();
}

void SceneStartup::checkPolling(float) {
    if (left_ || !NativeInterface::isReady()) return;
    // The report database opens before the first list reads its reports.
    ReportManager::getInstance();
    // Template uploads get their previews drawn by the sheet editor.
    spreadsheet::SheetPreview::install();
    BTDataManager* catalogue = BTDataManager::getInstance(false);
    // Only whether anything is stored matters; the data sets go at once.
    const bool empty = catalogue->getRecentDataList(1).empty();
    SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED);
    engine::Scene* next = empty ? nullptr : PendingScreens::make(PendingScreens::recentData);
    if (!next) next = SceneNewData::create();
    if (!next) return;
    // Set only when there is a screen to go to. If neither screen can be made, the return above
    // leaves it false and the next poll tries again.
    left_ = true;
    SceneCommons::replaceWithFadeWhite(next, 0.5f);
}

void SceneStartup::handlingRotate() {
    // Each handler stops the watch before it rebuilds, so one turn doesn't ask for two fresh
    // screens.
    rotation_.start(
        this,
        [this] {
            if (left_) return;
            unscheduleAllCallbacks();
            RotationWatch::stop();
            rebuild();
        },
        [this] {
            if (left_) return;
            RotationWatch::stop();
            rebuild();
        });
}

void SceneStartup::unhandlingRotate() { SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED); }

void SceneStartup::rebuild() { SceneCommons::replaceScene(make()); }

} // namespace btframework
