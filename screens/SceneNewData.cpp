#include "screens/SceneNewData.h"

#include "core/ReturnCode.h"
#include "engine/LayerColor.h"
#include "engine/Ref.h"
#include "screens/DeviceListView.h"
#include "screens/MainMenu.h"
#include "screens/SceneCommons.h"

namespace btframework {

SceneNewData* SceneNewData::create() { return engine::createAutoreleased<SceneNewData>(); }

SceneNewData::~SceneNewData() = default;

bool SceneNewData::init() {
    if (!Scene::init()) return false;
    const SceneCommons::Areas a = SceneCommons::areas();
    drawContents(a.contents, a.contentsCentre, a.s);
    drawHeader(a.header, a.headerCentre, a.s);
    drawFooter(a.footer, a.footerCentre, a.s);
    handlingRotate();
    return true;
}

void SceneNewData::drawContents(const engine::Size& size, const engine::Vec2& centre, float) {
    engine::LayerColor* contents = SceneCommons::createArea(SceneCommons::CONTENTS_COLOUR, size, centre);
    deviceList_ = DeviceListView::createEmbedded(contents);
    addChild(contents);
}

void SceneNewData::drawHeader(const engine::Size& size, const engine::Vec2& centre, float s) {
    engine::LayerColor* header = SceneCommons::createArea(SceneCommons::BAR_COLOUR, size, centre);
    SceneCommons::addHeaderTitle(header, SceneCommons::text("scene.newdata"), s);
    SceneCommons::addHeaderButton(header, "rescan_0.png", "rescan_1.png", TAG_RESCAN, s,
                                  [this](engine::Ref* sender, int type) {
                                      touchButtonCallback(sender, engine::ui::Widget::TouchEventType(type));
                                  });
    addChild(header);
    SceneCommons::addHeaderShadow(this, size, centre);
}

void SceneNewData::drawFooter(const engine::Size& size, const engine::Vec2& centre, float s) {
    engine::LayerColor* footer = SceneCommons::createArea(SceneCommons::BAR_COLOUR, size, centre);
    MainMenu::createMenu(footer, size, centre, s, RETURN_NEW_DATA);
    // The choice of a tab reaches this screen as an event; disposing of the list here ends its
    // work before the next screen takes over.
    SceneCommons::listen(footer, SceneCommons::EVENT_MENU_SELECTED, [this](engine::EventCustom*) {
        if (deviceList_) deviceList_->dispose();
    });
    addChild(footer);
    SceneCommons::addFooterShadow(this, size, centre);
}

void SceneNewData::rebuild() {
    RotationWatch::stopWithForeground();
    SceneCommons::replaceScene(create());
}

void SceneNewData::handlingRotate() {
    rotation_.startWithForeground(
        this,
        [this] {
            unscheduleAllCallbacks();
            rebuild();
        },
        [this] { rebuild(); });
}

void SceneNewData::touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    if (type != engine::ui::Widget::TouchEventType::ENDED) return;
    if (SceneCommons::tagOf(sender) == TAG_RESCAN && deviceList_) deviceList_->rescan(true);
}

} // namespace btframework
