/*
 * Builds a panel of six buttons whose tags are the interval values themselves, so one handler
 * serves them all by casting the tag back. Cancel takes the interval held in current_ as its tag,
 * which is why init stores that value before it adds the rows. The receiver is asked before the
 * dialog closes.
 */
#include "widgets/IntervalSelector.h"

#include "engine/Label.h"
#include "engine/Layer.h"
#include "widgets/DialogKit.h"

namespace btframework {

IntervalSelector* IntervalSelector::create(IntervalSelectorResult value, IntervalSelectorDelegate* receiver) {
    return engine::createAutoreleased<IntervalSelector>(value, receiver);
}

bool IntervalSelector::init(IntervalSelectorResult value, IntervalSelectorDelegate* receiver) {
    const float s = DialogKit::scale();
    if (!ModalLayer::init(STANDARD_COLOUR)) return false;
    // Touching a button never updates this: opened with 5 s and touched on 10 s, the receiver gets
    // 10 while getCurrentValue() still returns 5.
    current_ = value;
    delegate = receiver;
    const DialogKit::Handler handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        touchButtonCallback(sender, type);
    };

    engine::Layer* panel = DialogKit::createPanel(
        engine::Size(DialogKit::EDIT_WIDTH * s + 8 * s, 128 * s + DialogKit::BUTTON_ROW_HEIGHT * s + 8));
    engine::Label* title = DialogKit::addTitle(panel, "インターバル時間選択", s);
    const float titleHeight = DialogKit::titleHeight(title);

    DialogKit::addButtonRow(panel, {{"１秒", IntervalSelectorResult1s}, {"２秒", IntervalSelectorResult2s}},
                            DialogKit::rowCentreY(panel, titleHeight, 0, s), s, handler);
    DialogKit::addButtonRow(panel, {{"５秒", IntervalSelectorResult5s}, {"10秒", IntervalSelectorResult10s}},
                            DialogKit::rowCentreY(panel, titleHeight, 1, s), s, handler);
    // Opened with 5 s, Cancel reports 5, just as the 5 s button does, so the receiver can't tell
    // the two apart.
    DialogKit::addButtonRow(panel, {{"OFF", IntervalSelectorResultOff}, {DialogKit::text("msgbox.cancel"), current_}},
                            DialogKit::BUTTON_ROW_HEIGHT / 2 * s, s, handler);
    DialogKit::present(this, panel);
    return true;
}

void IntervalSelector::touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    if (!DialogKit::isRelease(type)) return;
    const auto result = static_cast<IntervalSelectorResult>(DialogKit::tagOf(sender));
    // A false answer leaves the dialog open for another touch.
    if (delegate && !delegate->IntervalSelectorClosing(this, result)) return;
    close();
}

} // namespace btframework
