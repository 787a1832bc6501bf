/*
 * Asks the delegate for the choices while building the list, then tracks the chosen one by index.
 * Tags hold it together: a cell's tag is its index from 0 up, while the buttons, title and frame
 * use negative ones, so looking up a panel child by index finds a cell. Taps on cells are reported
 * as they happen, and the final answer goes out once, just before the list closes. The delegate is
 * a plain pointer and must outlive the dialog.
 */
#include "widgets/ModalSelection.h"

#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Scale9Sprite.h"
#include "engine/ui/Button.h"
#include "widgets/DialogKit.h"

namespace btframework {

namespace {
constexpr float CELL_WIDTH = 400;
constexpr float CELL_HEIGHT = 49;
constexpr float CELL_FONT_SIZE = 22;
} // namespace

ModalSelection* ModalSelection::create(const std::string& title, int tag, ModalSelectionDelegate* delegate) {
    return engine::createAutoreleased<ModalSelection>(title, tag, delegate);
}

// The first test wins, so index 0 of 1 gets the top picture. Each name has to end in "_0.png",
// because init derives the pressed picture from that ending.
std::string ModalSelection::cellPicture(int index, int count) {
    if (index == 0) return "devsup_cell_top_0.png";
    if (index == count - 1) return "devsup_cell_bottom_0.png";
    return "devsup_cell_center_0.png";
}

bool ModalSelection::init(const std::string& title, int tag, ModalSelectionDelegate* receiver) {
    const float s = DialogKit::scale();
    // The delegate is checked here once; the calls made later rely on it without testing again.
    if (!receiver || !ModalLayer::init(STANDARD_COLOUR)) return false;
    // Set before the first question to the delegate, which receives this dialog and may read the
    // tag to know which list is asking.
    setTag(tag);
    delegate = receiver;
    const int n = delegate->getSelectionCount(this);
    const float width = CELL_WIDTH * s + 8 * s;
    const float height = 48 * s + (48 * static_cast<float>(n) + 52) * s + 8;
    engine::Layer* panel = DialogKit::createPanel(engine::Size(width, height));
    panel->setName("bg");
    const DialogKit::Handler handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        touchButtonCallback(sender, type);
    };

    engine::Label* heading = DialogKit::addTitle(panel, title, s);
    if (heading) heading->setTag(TITLE_TAG);
    const float titleHeight = DialogKit::titleHeight(heading);
    // An index that matches no cell leaves them all enabled, and OK returns it unchanged if
    // nothing is tapped.
    currentIndex_ = delegate->getSelectionIndex(this);

    float top = height - (8 * s + titleHeight);
    for (int i = 0; i < delegate->getSelectionCount(this); ++i) {
        const std::string normal = cellPicture(i, n);
        std::string pressed = normal;
        // The last six characters are "_0.png" and the first two of them are swapped:
        // "devsup_cell_top_0.png" becomes "devsup_cell_top_1.png".
        pressed.replace(pressed.size() - 6, 2, "_1");
        engine::ui::Button* cell = engine::ui::Button::create(normal, pressed);
        cell->setScale9Enabled(true);
        cell->setContentSize(engine::Size(CELL_WIDTH * s, CELL_HEIGHT * s));
        cell->setTitleFontName(DialogKit::TITLE_FONT);
        cell->setTitleFontSize(CELL_FONT_SIZE * s);
        cell->setTitleColor(engine::Color3B::white());
        cell->setTitleText(delegate->getSelectionText(this, i));
        cell->setTag(i);
        // Disabling marks the chosen cell and also keeps it from being tapped again.
        cell->setEnabled(i != currentIndex_);
        cell->addTouchEventListener(handler);
        cell->setPosition(engine::Vec2(width / 2, top - CELL_HEIGHT * s / 2));
        panel->addChild(cell, 1);
        top -= CELL_HEIGHT * s;
    }
    DialogKit::addButtonRow(panel,
                            {{DialogKit::text("msgbox.ok"), OK_TAG}, {DialogKit::text("msgbox.cancel"), CANCEL_TAG}},
                            26 * s, s, handler);
    DialogKit::present(this, panel);
    for (engine::Node* child : panel->getChildren()) {
        // A negative tag keeps the frame from being found in place of a cell when
        // touchButtonCallback searches by index.
        if (dynamic_cast<engine::Scale9Sprite*>(child)) child->setTag(TITLE_TAG); // the frame
    }
    return true;
}

void ModalSelection::touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    if (!DialogKit::isRelease(type)) return;
    const int tag = DialogKit::tagOf(sender);
    if (tag < 0) {
        // OK hands over the index of the last tapped cell, or the initial one; Cancel hands over
        // -2 whatever was tapped before.
        delegate->setSelectionIndex(this, tag == OK_TAG ? currentIndex_ : CANCELLED);
        close();
        return;
    }
    engine::Node* panel = getChildByName("bg");
    // The old cell has to be released while currentIndex_ still names it. Going from 1 to 3
    // enables cell 1, disables cell 3 and then stores 3.
    if (auto* old = dynamic_cast<engine::ui::Button*>(panel ? panel->getChildByTag(currentIndex_) : nullptr)) {
        old->setEnabled(true);
    }
    if (auto* cell = dynamic_cast<engine::ui::Button*>(panel ? panel->getChildByTag(tag) : nullptr)) {
        cell->setEnabled(false);
    }
    currentIndex_ = tag;
    // Told last, so getCurrentIndex already returns the new choice if the delegate asks.
    delegate->onChangeSelectionIndex(this, tag);
}

} // namespace btframework
