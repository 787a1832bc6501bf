/*
 * Lays out a row of buttons in two passes and lets them fly from the tapped point to their places.
 * The first pass creates the buttons and adds up the row's size, which rowOrigin() needs before
 * any place is known; the second walks the same buttons from left to right and starts their moves.
 * The backdrop and the buttons share one handler, which tells them apart by tag and asks the
 * delegate whether to close.
 */
#include "widgets/PopupButtons.h"

#include <algorithm>

#include "engine/DelayTime.h"
#include "engine/EaseBackOut.h"
#include "engine/MoveTo.h"
#include "engine/Sequence.h"
#include "engine/ui/Button.h"
#include "widgets/DialogKit.h"

namespace btframework {

PopupButtons* PopupButtons::create(const std::vector<std::string>& pictures, const engine::Vec2& position,
                                   PopupButtonsDelegate* delegate) {
    return engine::createAutoreleased<PopupButtons>(pictures, position, delegate);
}

// Centres the row, then shifts it back at the edges. For a 300 x 100 row tapped at (50, 550) in an
// area from (0, 0) to (800, 600), x goes from -100 to 0 and y from 550 to 500. The right edge is
// checked last and so decides for a row wider than the area.
engine::Vec2 PopupButtons::rowOrigin(const engine::Size& row, const engine::Vec2& position, const engine::Rect& area) {
    float x = position.x - row.width / 2;
    if (x < area.getMinX()) x = area.getMinX();
    if (x + row.width > area.getMaxX()) x = area.getMaxX() - row.width;
    float y = position.y;
    if (y + row.height > area.getMaxY()) y = area.getMaxY() - row.height;
    return engine::Vec2(x, y);
}

bool PopupButtons::init(const std::vector<std::string>& pictures, const engine::Vec2& position,
                        PopupButtonsDelegate* receiver) {
    if (!ModalLayer::init(DialogKit::CLEAR_COLOUR)) return false;
    delegate = receiver;
    const DialogKit::Handler handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        touchButtonCallback(sender, type);
    };
    const engine::Rect area = DialogKit::visibleArea();

    engine::ui::Button* background = DialogKit::createBackdrop(area.size, -1, handler);
    background->setPosition(area.getMidX(), area.getMidY());
    addChild(background, 0);

    const int n = static_cast<int>(pictures.size());
    std::vector<engine::ui::Button*> buttons;
    engine::Size row;
    for (int i = 0; i < n; ++i) {
        engine::ui::Button* button = engine::ui::Button::create(pictures[static_cast<std::size_t>(i)]);
        button->setTag(i);
        button->addTouchEventListener(handler);
        // Earlier buttons lie on top: three get the orders 4, 3 and 2, above the backdrop's 0.
        addChild(button, n + 1 - i);
        const engine::Size size = button->getContentSize();
        row.width += size.width;
        row.height = std::max(row.height, size.height);
        buttons.push_back(button);
    }

    const engine::Vec2 origin = rowOrigin(row, position, area);
    float x = origin.x;
    for (int i = 0; i < n; ++i) {
        engine::ui::Button* button = buttons[static_cast<std::size_t>(i)];
        const engine::Size size = button->getContentSize();
        const engine::Vec2 place(x + size.width / 2, origin.y + size.height / 2);
        x += size.width;
        button->setPosition(position);
        // Button i waits i * 0.05 s, so the third starts after 0.1 s and arrives at 0.3 s.
        button->runAction(
            engine::Sequence::create(engine::DelayTime::create(FLY_STAGGER * static_cast<float>(i)),
                                     engine::EaseBackOut::create(engine::MoveTo::create(FLY_TIME, place))));
    }
    return true;
}

void PopupButtons::touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    if (!DialogKit::isRelease(type)) return;
    // Without a delegate any release closes the row; a false answer keeps it open.
    if (delegate && !delegate->onPopupButtonsClosing(this, DialogKit::tagOf(sender))) return;
    close();
}

} // namespace btframework
