/*
 * Lays out a message box around its measured text and passes the released button on to the
 * delegate. The message, the title and the button row are measured first, because the panel's size
 * has to be known before anything is placed in it. The flags go through one lookup both for that
 * measuring and for building the row, so the width always fits the buttons shown. A button carries
 * its result as its tag, which is read back on release. The delegate is kept as a plain pointer
 * and must stay alive as long as the box can be tapped.
 */
#include "widgets/MessageBox.h"

#include <algorithm>
#include <vector>

#include "engine/Label.h"
#include "engine/Layer.h"
#include "widgets/DialogKit.h"

namespace btframework {

namespace {

struct ButtonKey {
    MessageBoxResult result;
    const char* key;
};

constexpr ButtonKey OK_BUTTON{MessageBoxResultOK, "msgbox.ok"};
constexpr ButtonKey CANCEL_BUTTON{MessageBoxResultCancel, "msgbox.cancel"};
constexpr ButtonKey ABORT_BUTTON{MessageBoxResultAbort, "msgbox.abort"};
constexpr ButtonKey RETRY_BUTTON{MessageBoxResultRetry, "msgbox.retry"};
constexpr ButtonKey IGNORE_BUTTON{MessageBoxResultIgnore, "msgbox.ignore"};
constexpr ButtonKey YES_BUTTON{MessageBoxResultYes, "msgbox.yes"};
constexpr ButtonKey NO_BUTTON{MessageBoxResultNo, "msgbox.no"};

// Only the low four bits count: 0x24 & 0xF is 4, which gives Yes and No. The order in each list is
// the order in the row. 6 to 15 give an empty list, so such a box has no button that could close
// it.
std::vector<ButtonKey> buttonsOf(uint32_t flags) {
    switch (flags & 0xF) {
    case MessageBox::OK: return {OK_BUTTON};
    case MessageBox::OK_CANCEL: return {OK_BUTTON, CANCEL_BUTTON};
    case MessageBox::ABORT_RETRY_IGNORE: return {ABORT_BUTTON, RETRY_BUTTON, IGNORE_BUTTON};
    case MessageBox::YES_NO_CANCEL: return {YES_BUTTON, NO_BUTTON, CANCEL_BUTTON};
    case MessageBox::YES_NO: return {YES_BUTTON, NO_BUTTON};
    case MessageBox::RETRY_CANCEL: return {RETRY_BUTTON, CANCEL_BUTTON};
    default: return {};
    }
}

// The result becomes the button's tag, and touchButtonCallback depends on that to tell the buttons
// apart.
std::vector<DialogKit::ButtonSpec> rowOf(uint32_t flags) {
    std::vector<DialogKit::ButtonSpec> row;
    for (const ButtonKey& b : buttonsOf(flags)) row.push_back({DialogKit::text(b.key), b.result});
    return row;
}

} // namespace

MessageBox* MessageBox::create(std::string message, std::string title, uint32_t flags, MessageBoxDelegate* delegate) {
    return engine::createAutoreleased<MessageBox>(message, title, flags, delegate);
}

bool MessageBox::init(const std::string& message, const std::string& title, uint32_t flags,
                      MessageBoxDelegate* receiver) {
    const float s = DialogKit::scale();
    if (!ModalLayer::init(STANDARD_COLOUR)) return false;
    delegate = receiver;

    engine::Label* text = engine::Label::createWithTTF(message, DialogKit::BODY_FONT, 20 * s);
    // A message wider than the screen allows (the panel with its frame within
    // the visible width) wraps at that width instead of widening the box.
    const float widest = DialogKit::visibleArea().size.width - DialogKit::FRAME_MARGIN - 8 * s;
    if (text && widest > 0 && text->getContentSize().width > widest) text->setDimensions(widest, 0);
    // Read after the wrap, so the height includes the added lines. A label that could not be
    // created counts as zero size and the box still opens.
    const engine::Size m = text ? text->getContentSize() : engine::Size();
    engine::Label* heading =
        title.empty() ? nullptr : DialogKit::createTitle(title, s, engine::Color4B(127, 143, 164, 255));
    const float titleHeight = DialogKit::titleHeight(heading);

    // Wider when the buttons need it (three buttons with a long title).
    const float width = std::max(std::max(m.width, 320 * s) + 8 * s, DialogKit::buttonRowWidth(rowOf(flags), s));
    // At s = 1 a message 40 high under a title 20 high needs 40 + 8 + 24 plus the button row. The
    // message then starts 28 below the panel's top and ends 4 above the space of the row.
    float height = m.height + DialogKit::BUTTON_ROW_HEIGHT * s + 8;
    if (heading) height += titleHeight + 4 * s;
    engine::Layer* panel = DialogKit::createPanel(engine::Size(width, height));

    float top = 4 * s;
    if (heading) {
        DialogKit::placeTitle(panel, heading, s);
        top = 4 * s + titleHeight + 4 * s;
    }
    if (text) {
        // `top` is measured downwards from the panel's top edge, while positions count upwards
        // from its bottom, hence the subtraction.
        text->setPosition(width / 2, height - (top + m.height / 2));
        panel->addChild(text, 1);
    }
    createButtons(flags, panel, s);
    DialogKit::present(this, panel);
    return true;
}

void MessageBox::createButtons(uint32_t flags, engine::Layer* panel, float s) {
    DialogKit::addButtonRow(
        panel, rowOf(flags), DialogKit::BUTTON_ROW_HEIGHT / 2 * s, s,
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { touchButtonCallback(sender, type); });
}

void MessageBox::touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    if (!DialogKit::isRelease(type)) return;
    // The cast is unchecked; it holds because rowOf puts nothing but MessageBoxResult values into
    // the tags.
    const auto result = static_cast<MessageBoxResult>(DialogKit::tagOf(sender));
    // The delegate is asked while the box is still in place, and false leaves it open for another
    // tap.
    if (delegate && !delegate->MessageBoxClosing(this, result)) return;
    close();
}

} // namespace btframework
