/*
 * Shows a right-aligned column of buttons on a fading gradient and turns a release on one of them
 * into a tag for the delegate. init builds the gradient, backdrop, title and close button, and
 * must have succeeded before addMenuItem, which hangs its widgets on that gradient. nextRowTop_ is
 * the shared layout cursor: init sets it, addMenuItem advances it, and placeCloseButton reads it
 * to keep the close button under the last entry. Backdrop, entries and close button all report
 * through touchButtonCallback.
 */
#include "widgets/ModalMenu.h"

#include <algorithm>

#include "core/LegibleText.h"
#include "engine/FadeIn.h"
#include "engine/Label.h"
#include "engine/LayerGradient.h"
#include "engine/ui/Button.h"
#include "widgets/DialogKit.h"

namespace btframework {

namespace {
constexpr float MENU_SCALE = 1.5f; // of the UI scale
constexpr float ROW_SIZE = 32;     // times the menu scale
constexpr float FADE_TIME = 0.5f;

// The visible area less the distance texts keep from the screen's edge.
engine::Rect menuArea() {
    const engine::Rect area = DialogKit::visibleArea();
    const float edge = LegibleText::edgeMargin();
    // The size stops at 0, so an area narrower than two margins becomes empty instead of negative.
    return engine::Rect(area.origin.x + edge, area.origin.y + edge, std::max(0.0f, area.size.width - 2 * edge),
                        std::max(0.0f, area.size.height - 2 * edge));
}

} // namespace

ModalMenu* ModalMenu::create(ModalMenuDelegate* delegate) { return engine::createAutoreleased<ModalMenu>(delegate); }

bool ModalMenu::init(ModalMenuDelegate* receiver) {
    const float m = MENU_SCALE * DialogKit::scale();
    if (!ModalLayer::init(DialogKit::DARK_COLOUR)) return false;
    delegate = receiver;
    const DialogKit::Handler handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        touchButtonCallback(sender, type);
    };
    const engine::Rect area = menuArea();
    const float top = area.getMaxY();

    gradient_ =
        engine::LayerGradient::create(engine::Color4B(0, 0, 0, 0), engine::Color4B(0, 0, 0, 255), engine::Vec2(1, 0));
    gradient_->setCascadeOpacityEnabled(true);
    addChild(gradient_);

    // Anything outside the entries reports 0.
    const engine::Size whole = gradient_->getContentSize();
    engine::ui::Button* background = DialogKit::createBackdrop(whole, 0, handler);
    background->setPosition(whole.width / 2, whole.height / 2);
    // Added before the title, close button and entries, so these lie in front of it and get a
    // touch first.
    gradient_->addChild(background);

    engine::Label* title =
        engine::Label::createWithTTF(DialogKit::text("modalmenu.title"), DialogKit::TITLE_FONT, 24 * m);
    if (title) {
        title->setTextColor(engine::Color4B(128, 128, 128, 255));
        const engine::Size t = title->getContentSize();
        title->setPosition(area.getMaxX() - t.width / 2, top - t.height / 2);
        gradient_->addChild(title);
    }

    closeButton_ =
        DialogKit::createTitleButton(DialogKit::text("modalmenu.close"), DialogKit::TITLE_FONT, 22 * m, 0, handler);
    const engine::Size c = closeButton_->getContentSize();
    closeButton_->setPosition(area.getMaxX() - c.width / 2, area.origin.y + c.height / 2);
    gradient_->addChild(closeButton_);
    // The first row starts twice the close button's height plus 4 below the area's top: a button
    // 40 high gives 84.
    nextRowTop_ = 2 * c.height + 4;

    gradient_->setOpacity(0);
    gradient_->runAction(engine::FadeIn::create(FADE_TIME));
    return true;
}

void ModalMenu::addMenuItem(const std::string& picture, const std::string& text, int tag) {
    const float m = MENU_SCALE * DialogKit::scale();
    const float row = ROW_SIZE * m;
    const engine::Rect area = menuArea();
    const float right = area.getMaxX();
    const float centreY = area.getMaxY() - nextRowTop_ - row / 2;
    const DialogKit::Handler handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        touchButtonCallback(sender, type);
    };

    engine::ui::Button* icon = engine::ui::Button::create(picture);
    const float width = icon->getContentSize().width;
    // With m = 1.5 a row is 48: a picture 64 wide gets 0.75 and fills the row's height in width,
    // one 20 wide gets 1.5 and shows 30 wide. A width of 0 takes the second branch, so it is never
    // a divisor.
    icon->setScale(width > ROW_SIZE ? row / width : m);
    icon->setCascadeOpacityEnabled(true);
    icon->setTag(tag);
    icon->addTouchEventListener(handler);
    icon->setPosition(right - row / 2, centreY);
    gradient_->addChild(icon);

    engine::ui::Button* label = DialogKit::createTitleButton(text, DialogKit::BODY_FONT, 20 * m, tag, handler);
    const engine::Size t = label->getContentSize();
    label->setPosition(right - row - t.width / 2, centreY);
    gradient_->addChild(label);

    nextRowTop_ += std::max(row, t.height) + 4;
    placeCloseButton(area.getMaxY());
}

void ModalMenu::placeCloseButton(float top) {
    const engine::Rect area = menuArea();
    const engine::Size c = closeButton_->getContentSize();
    // The button's upper edge lies its own height plus 4 below the cursor: with nextRowTop_ 136
    // and a height of 40 the edge is 180 below top and the centre 200.
    closeButton_->setPosition(area.getMaxX() - c.width / 2, top - (nextRowTop_ + 4 + c.height) - c.height / 2);
}

void ModalMenu::touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    if (!DialogKit::isRelease(type)) return;
    // Without a delegate any release closes the menu; a delegate answering false keeps it open.
    if (delegate && !delegate->ModalMenuClosing(this, DialogKit::tagOf(sender))) return;
    close();
}

} // namespace btframework
