/*
 * Builds the parts that dialogs are put together from, as static functions that keep no state
 * between calls. A form is made from the top down: the title is created and measured first, the
 * panel height follows from it, then come the edit boxes and the button row, and present adds the
 * frame and starts the slide-in. Sizes have to be final before present, because the frame is cut
 * to the panel's size and the slide starts from its height. Nodes pass to the scene graph through
 * addChild, so the pointers handed back are for access only.
 */
#include "widgets/DialogKit.h"

#include <algorithm>
#include <memory>

#include "core/AppShell.h"
#include "core/LocalizedString.h"
#include "engine/Animate.h"
#include "engine/Animation.h"
#include "engine/CallFunc.h"
#include "engine/Director.h"
#include "engine/EaseBackOut.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/MoveTo.h"
#include "engine/RepeatForever.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sequence.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "widgets/ModalLayer.h"

namespace btframework {

using engine::Size;
using engine::Vec2;

float DialogKit::scale() { return AppShell::getDeviceTypeScale(); }

engine::Rect DialogKit::visibleArea() {
    auto* director = engine::Director::getInstance();
    return engine::Rect(director->getVisibleOrigin(), director->getVisibleSize());
}

Vec2 DialogKit::visibleCentre() {
    const engine::Rect area = visibleArea();
    return Vec2(area.getMidX(), area.getMidY());
}

std::string DialogKit::text(const char* key) { return LocalizedString::getString(key); }

int DialogKit::tagOf(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->getTag() : engine::Node::INVALID_TAG;
}

engine::Layer* DialogKit::createPanel(const Size& size) {
    engine::Layer* panel = engine::Layer::create();
    // A layer normally takes its position as its lower-left corner. Switching that off makes the
    // position the panel's centre, which createPanel and slideIn rely on.
    panel->setIgnoreAnchorPointForPosition(false);
    panel->setContentSize(size);
    panel->setPosition(visibleCentre());
    return panel;
}

engine::Label* DialogKit::createTitle(const std::string& title, float s, const engine::Color4B& colour) {
    engine::Label* label = engine::Label::createWithTTF(title, TITLE_FONT, TITLE_FONT_SIZE * s);
    if (label) label->setTextColor(colour);
    return label;
}

float DialogKit::titleHeight(const engine::Label* title) {
    return title ? static_cast<float>(title->getStringNumLines()) * title->getFontSize() : 0;
}

void DialogKit::placeTitle(engine::Node* panel, engine::Label* title, float s) {
    if (!title) return;
    // Positions are centres, so half the title's size is added to the margin. The vertical half
    // uses titleHeight and not the label's own height: a one-line title at s = 1 in a panel 180
    // high is centred at 180 - (4 + 12) = 164.
    title->setPosition(4 * s + title->getContentSize().width / 2,
                       panel->getContentSize().height - (4 * s + titleHeight(title) / 2));
    panel->addChild(title, 1);
}

engine::Label* DialogKit::addTitle(engine::Node* panel, const std::string& title, float s) {
    engine::Label* label = createTitle(title, s);
    placeTitle(panel, label, s);
    return label;
}

engine::Sprite* DialogKit::createSpinner(float s) {
    constexpr int frameCount = 12;
    constexpr float cell = 32;
    std::vector<engine::Ref*> frames;
    // Frame k starts 32 k down the picture, so the last one starts at 352. Frames that cannot be
    // made are left out, which shortens the turn from its full 1.2 seconds.
    for (int k = 0; k < frameCount; ++k) {
        if (auto* frame =
                engine::SpriteFrame::create("waiting.png", engine::Rect(0, cell * static_cast<float>(k), cell, cell)))
            frames.push_back(frame);
    }
    engine::Sprite* spinner = engine::Sprite::create();
    spinner->setScale(s);
    // Without frames the sprite stays empty and still, but the caller gets a node to place all the
    // same.
    if (!frames.empty()) {
        spinner->runAction(
            engine::RepeatForever::create(engine::Animate::create(engine::Animation::create(frames, 0.1f))));
    }
    return spinner;
}

void DialogKit::addBackground(engine::Node* panel) {
    engine::Scale9Sprite* frame = engine::Scale9Sprite::create("msgbox.png");
    if (!frame) return;
    const Size size = panel->getContentSize();
    frame->setContentSize(Size(size.width + FRAME_MARGIN, size.height + FRAME_MARGIN));
    frame->setPosition(size.width / 2, size.height / 2);
    // Z-order 0 keeps the frame behind the titles, boxes and buttons, which are added at 1, even
    // though the frame is added after them.
    panel->addChild(frame, 0);
}

void DialogKit::slideIn(engine::Node* panel, const std::function<void()>& done) {
    // The target has to be read before the panel is moved away, so a caller must have positioned
    // the panel by now.
    const Vec2 place = panel->getPosition();
    // The centre goes one whole panel height below zero, which leaves the top edge half a height
    // below it: a panel 180 high starts with its top at -90, and its frame reaches only 12 higher.
    panel->setPosition(place.x, -panel->getContentSize().height);
    engine::FiniteTimeAction* move = engine::EaseBackOut::create(engine::MoveTo::create(SLIDE_IN_TIME, place));
    if (done) {
        panel->runAction(engine::Sequence::create(move, engine::CallFunc::create(done)));
    } else {
        panel->runAction(move);
    }
}

void DialogKit::present(ModalLayer* dialog, engine::Layer* panel, const std::function<void()>& done) {
    addBackground(panel);
    dialog->addChild(panel);
    slideIn(panel, done);
}

engine::ui::Button* DialogKit::createTitleButton(const std::string& title, const char* font, float fontSize, int tag,
                                                 const Handler& handler) {
    engine::ui::Button* button = engine::ui::Button::create("button_0.png");
    button->setScale9Enabled(true);
    button->setTitleFontName(font);
    button->setTitleFontSize(fontSize);
    button->setTitleColor(engine::Color3B::white());
    button->setTitleText(title);
    // The frame around the title, clear of its rounded corners.
    const Size text = button->getTitleRenderer()->getContentSize();
    // The size is taken from the title as rendered, so font, size and text have to be set first. A
    // title 60 wide gives a button 80 wide; changing the text later does not resize it.
    button->setContentSize(Size(text.width + 2 * BUTTON_TEXT_INSET, text.height));
    // Fades with a fading container (the menu's gradient).
    button->setCascadeOpacityEnabled(true);
    button->setTag(tag);
    button->addTouchEventListener(handler);
    return button;
}

engine::ui::Button* DialogKit::createButton(const std::string& title, int tag, float s, const Handler& handler) {
    engine::ui::Button* button = createTitleButton(title, TITLE_FONT, BUTTON_FONT_SIZE * s, tag, handler);
    // Replaces the size that createTitleButton fitted to the title with the common row size.
    button->setContentSize(Size(buttonWidth(title, s), BUTTON_HEIGHT * s));
    return button;
}

float DialogKit::buttonWidth(const std::string& title, float s) {
    // As wide as the title needs ("キャンセル" at 22 s is wider than 100 s).
    engine::Label* label = engine::Label::createWithTTF(title, TITLE_FONT, BUTTON_FONT_SIZE * s);
    // The label serves only for measuring and has to use the same font and size as createButton.
    // If it cannot be made, the minimum width applies.
    const float text = label ? label->getContentSize().width : 0;
    // With s = 1 a title 60 wide needs 80 and gets the minimum of 100, while one 132 wide gets
    // 152.
    return std::max(BUTTON_WIDTH * s, text + 2 * BUTTON_TEXT_INSET);
}

// addButtonRow shares the width out equally, so the widest button sets the slot for all of them.
// Widths of 100 and 152 at s = 1 give 2 * 156 + 8 = 320, which addButtonRow divides back into
// slots of 156.
float DialogKit::buttonRowWidth(const std::vector<ButtonSpec>& buttons, float s) {
    float widest = 0;
    for (const ButtonSpec& b : buttons) widest = std::max(widest, buttonWidth(b.title, s));
    return static_cast<float>(buttons.size()) * (widest + 4 * s) + 8 * s;
}

void DialogKit::fitTitle(engine::ui::Button* button, float width) {
    engine::Label* title = button ? button->getTitleRenderer() : nullptr;
    if (!title) return;
    title->enableWrap(false);
    title->setOverflow(engine::Label::Overflow::SHRINK);
    // At least 1, so that a zero or negative width still sets a positive limit to shrink to.
    title->setDimensions(std::max(width, 1.0f), 0);
    // A title against the left or right edge keeps the same inset from it.
    const float buttonWidth = button->getContentSize().width;
    // A button 100 wide with a title width of 80 gives an inset of 10. A width beyond the button's
    // gives 0, not a position outside it.
    const float inset = std::max(0.0f, (buttonWidth - width) / 2);
    if (title->getHorizontalAlignment() == engine::TextHAlignment::LEFT) title->setPositionX(inset);
    if (title->getHorizontalAlignment() == engine::TextHAlignment::RIGHT) title->setPositionX(buttonWidth - inset);
}

engine::ui::Button* DialogKit::createBackdrop(const Size& size, int tag, const Handler& handler) {
    engine::ui::Button* button = engine::ui::Button::create("button_0.png");
    button->setScale9Enabled(true);
    button->setContentSize(size);
    button->setCascadeOpacityEnabled(true);
    // The button is made transparent and not hidden, because a hidden widget would receive no
    // touches.
    button->setOpacity(0);
    button->setTag(tag);
    button->addTouchEventListener(handler);
    return button;
}

void DialogKit::addButtonRow(engine::Node* panel, const std::vector<ButtonSpec>& buttons, float centreY, float s,
                             const Handler& handler) {
    // Also keeps the division below from having a zero divisor.
    if (buttons.empty()) return;
    // A panel 408 wide with two buttons at s = 1 gives slots of 200 and centres at 104 and 304.
    const float slot = (panel->getContentSize().width - 8 * s) / static_cast<float>(buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        engine::ui::Button* button = createButton(buttons[i].title, buttons[i].tag, s, handler);
        button->setPosition(4 * s + (static_cast<float>(i) + 0.5f) * slot, centreY);
        panel->addChild(button, 1);
    }
}

float DialogKit::rowCentreY(const engine::Node* panel, float titleHeight, int row, float s) {
    // Heights count upwards from the panel's bottom, so later rows have smaller values. In a panel
    // 188 high with a title of 24 at s = 1, row 0 is centred at 132 and row 1 at 80.
    const float rowPitch = (EDIT_HEIGHT + 4) * s;
    return panel->getContentSize().height - (8 * s + titleHeight + EDIT_HEIGHT / 2 * s + row * rowPitch);
}

engine::ui::EditBox* DialogKit::createEditBox(const std::string& text, const std::string& placeholder, float s,
                                              engine::ui::EditBoxDelegate* delegate) {
    using engine::ui::EditBox;
    EditBox* box = EditBox::create(Size(EDIT_WIDTH * s, EDIT_HEIGHT * s), "input_b.png");
    // The fraction is cut off, not rounded: s = 1.33 gives 26.
    const int fontSize = static_cast<int>(20 * s);
    box->setFont(BODY_FONT, fontSize);
    box->setPlaceholderFont(BODY_FONT, fontSize);
    box->setFontColor(engine::Color3B::white());
    box->setPlaceholderFontColor(engine::Color3B(128, 128, 128));
    box->setMaxLength(EDIT_MAX_LENGTH);
    box->setReturnType(EditBox::KeyboardReturnType::DONE);
    box->setInputMode(EditBox::InputMode::SINGLE_LINE);
    box->setText(text);
    box->setPlaceHolder(placeholder);
    // The delegate is attached after the initial text, so filling the box cannot call back into a
    // dialog that is still being built.
    box->setDelegate(delegate);
    return box;
}

DialogKit::Form DialogKit::buildForm(ModalLayer* dialog, const std::string& title, const std::vector<Field>& fields,
                                     const std::vector<ButtonSpec>& buttons, engine::ui::EditBoxDelegate* delegate,
                                     const Handler& handler, const std::function<void()>& done) {
    const float s = scale();
    Form form;
    const float rows = static_cast<float>(fields.size());
    // The title is made before the panel because its line count goes into the panel's height.
    engine::Label* label = createTitle(title, s);
    form.titleHeight = titleHeight(label);
    // 64 s a row, but never so low that the last box reaches down to the
    // buttons: it keeps FORM_BUTTON_GAP above their row (one row under a 24 s
    // title would touch it otherwise).
    const float boxes = rows > 0 ? rows * (EDIT_HEIGHT + 4) * s - 4 * s : 0;
    const float needed =
        8 * s + form.titleHeight + boxes + FORM_BUTTON_GAP + BUTTON_ROW_HEIGHT / 2 * s + BUTTON_HEIGHT / 2 * s;
    // With s = 1 and a one-line title, one field needs 134 against a regular 124, so the needed
    // height wins. Two fields need 186 against 188, so the regular height stands.
    const float height = std::max(64 * s * rows + BUTTON_ROW_HEIGHT * s + 8, needed);
    form.panel = createPanel(Size(EDIT_WIDTH * s + 8 * s, height));
    placeTitle(form.panel, label, s);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        engine::ui::EditBox* box = createEditBox(fields[i].text, fields[i].placeholder, s, delegate);
        box->setTag(fields[i].tag);
        box->setPosition(form.panel->getContentSize().width / 2,
                         rowCentreY(form.panel, form.titleHeight, static_cast<int>(i), s));
        form.panel->addChild(box, 1);
        // The boxes keep the order of the fields; callers pick theirs by index.
        form.boxes.push_back(box);
    }
    addButtonRow(form.panel, buttons, BUTTON_ROW_HEIGHT / 2 * s, s, handler);
    present(dialog, form.panel, done);
    return form;
}

engine::ui::EditBox* DialogKit::buildNumberForm(ModalLayer* dialog, const std::string& title, const std::string& value,
                                                engine::ui::EditBoxDelegate* delegate, const Handler& handler) {
    // The slide-in callback has to be passed before the box exists. Both sides share this holder,
    // which is filled once buildForm returns, and the callback's copy keeps it alive after this
    // function has ended.
    auto box = std::make_shared<engine::ui::EditBox*>(nullptr);
    const Form form = buildForm(dialog, title, {{value, "", 1}}, {{text("msgbox.ok"), 1}, {text("msgbox.cancel"), 2}},
                                delegate, handler, [box] {
                                    if (*box) (*box)->openKeyboard();
                                });
    *box = form.boxes[0];
    (*box)->setInputMode(engine::ui::EditBox::InputMode::DECIMAL);
    return *box;
}

} // namespace btframework
