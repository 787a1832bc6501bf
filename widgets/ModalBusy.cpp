/*
 * Shows a spinner and runs a one-shot timer that brings up a Cancel button when it expires;
 * progress reports and setWayOut start that timer afresh. The bar, the caption and the button are
 * not kept in fields but looked up by name among the children, so the setters can be called
 * repeatedly and in any order. Giving up is final: givenUp_ is never reset, and from then on
 * neither setter arms the timer again.
 */
#include "widgets/ModalBusy.h"

#include <vector>

#include "engine/Animate.h"
#include "engine/Animation.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/RepeatForever.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/ui/Button.h"
#include "widgets/DialogKit.h"

namespace btframework {

namespace {
constexpr const char* PROGRESS_NAME = "progress";
constexpr const char* WAY_OUT_KEY = "busy.wayout";
} // namespace

ModalBusy* ModalBusy::create() { return engine::createAutoreleased<ModalBusy>(); }

bool ModalBusy::init() {
    const float s = DialogKit::scale();
    if (!ModalLayer::init(DialogKit::DARK_COLOUR)) return false;

    engine::Sprite* spinner = DialogKit::createSpinner(s);
    spinner->setPosition(DialogKit::visibleCentre());
    addChild(spinner);

    armWayOut();
    return true;
}

void ModalBusy::setProgress(int32_t percent) {
    // Removing the bar is no sign of progress, so this path leaves the timer as it is.
    if (percent < 0) {
        removeChildByName(PROGRESS_NAME, true);
        return;
    }
    const float s = DialogKit::scale();
    const engine::Rect area = DialogKit::visibleArea();
    auto* bar = dynamic_cast<engine::Sprite*>(getChildByName(PROGRESS_NAME));
    if (!bar) {
        bar = engine::Sprite::create();
        bar->setTextureRect(engine::Rect(0, 0, area.size.width, 20 * s));
        bar->setColor(engine::Color3B::white());
        bar->setPosition(area.origin.x + area.size.width / 2, area.origin.y + 10 * s);
        addChild(bar, 1, PROGRESS_NAME);
    }
    const float width = area.size.width * static_cast<float>(percent) / 100.0f;
    engine::log("progress %d%%:%f", percent, width);
    bar->setContentSize(engine::Size(width, 16 * s));
    // The bar is placed by its centre, so the centre moves with the width to hold the left edge
    // still: 25 percent of a 640 wide area is 160 wide and centred 80 from the left.
    bar->setPosition(area.origin.x + width / 2, area.origin.y + 8 * s);
    if (!givenUp_) armWayOut();
}

void ModalBusy::setCaption(const std::string& text) {
    auto* label = dynamic_cast<engine::Label*>(getChildByName(CAPTION_NAME));
    if (text.empty()) {
        if (label) label->removeFromParent();
        return;
    }
    const float s = DialogKit::scale();
    if (!label) {
        label = engine::Label::createWithTTF(text, DialogKit::BODY_FONT, 20 * s);
        if (!label) return;
        label->setColor(engine::Color3B::white());
        const engine::Vec2 centre = DialogKit::visibleCentre();
        label->setPosition(centre.x, centre.y + 56 * s);
        addChild(label, 1, CAPTION_NAME);
    }
    label->setString(text);
}

// A delay of 0 or less counts as 0. Both values are stored before arming, because armWayOut reads
// the delay.
void ModalBusy::setWayOut(float delaySeconds, std::function<void()> callback) {
    wayOutDelay_ = delaySeconds > 0 ? delaySeconds : 0;
    onGiveUp_ = std::move(callback);
    if (!givenUp_) armWayOut();
}

// Also takes away a button already shown, so late progress withdraws the offer to cancel. The old
// timer is dropped before its key is used again: with a delay of 40 s, progress after 35 s moves
// the button to 75 s.
void ModalBusy::armWayOut() {
    removeChildByName(WAY_OUT_NAME, true);
    unschedule(WAY_OUT_KEY);
    scheduleOnce([this](float) { showWayOut(); }, wayOutDelay_, WAY_OUT_KEY);
}

void ModalBusy::showWayOut() {
    if (givenUp_ || getChildByName(WAY_OUT_NAME)) return;
    const float s = DialogKit::scale();
    engine::ui::Button* button = DialogKit::createButton(
        DialogKit::text("msgbox.cancel"), 0, s,
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { touchButtonCallback(sender, type); });
    const engine::Vec2 centre = DialogKit::visibleCentre();
    button->setPosition(centre.x, centre.y - 64 * s);
    addChild(button, 2, WAY_OUT_NAME);
}

void ModalBusy::touchButtonCallback(engine::Ref*, engine::ui::Widget::TouchEventType type) {
    if (DialogKit::isRelease(type)) giveUp();
}

void ModalBusy::giveUp() {
    if (givenUp_) return;
    // Set before the callback runs, so a setProgress or setWayOut made from inside it cannot arm
    // the timer again, and a second release has no effect.
    givenUp_ = true;
    unschedule(WAY_OUT_KEY);
    // The callback may remove this layer; keep it until the frame ends.
    retain();
    autorelease();
    if (onGiveUp_) onGiveUp_();
    // No parent means the callback has already removed the layer, which leaves nothing to hide.
    if (!getParent()) return;
    setVisible(false);
    setName("");
    getEventDispatcher()->removeEventListenersForTarget(this);
}

} // namespace btframework
