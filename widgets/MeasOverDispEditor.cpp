/*
 * Builds one of two forms on a modal layer and reports the outcome through a callback. The text
 * form leaves its whole layout to DialogKit, while the choice form builds three rows here and lays
 * an edit box over the last. Both keep their box in editBox and their panel in panel_, and share
 * one touch handler. In the choice form choose() is the one place that changes the option, and it
 * finds the rows, ticks, preview and box by node name, so these names must match those given in
 * buildChoices().
 */
#include "widgets/MeasOverDispEditor.h"

#include <memory>
#include <vector>

#include "engine/CreateWith.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "widgets/DialogKit.h"
#include "widgets/TextFilter.h"

namespace btframework {

using engine::Size;
using engine::Vec2;

namespace {

// Sizes are in unscaled units and are multiplied by the dialog scale where used. Three rows of 48
// take 144 of the 160.
constexpr float CHOICE_WIDTH = 480.0f;
constexpr float CHOICE_HEIGHT = 160.0f;
constexpr float ROW_HEIGHT = 48.0f;
constexpr float LABEL_SIZE = 20.0f;
const engine::Color3B GREY(166, 166, 166);

// The name is the node name by which choose() finds the row, and the tag is the option that a
// touch on it selects.
struct Choice {
    const char* name;
    MeasOverDispEditorResult tag;
    const char* label;
};
// The order matters: buildChoices() picks the preview by index, and the touch handler takes the
// tags from None to Custom as one unbroken range.
constexpr Choice CHOICES[] = {
    {"none", MeasOverDispEditorResultNone, "なし"},
    {"simple", MeasOverDispEditorResultSimple, "＞記号を付加する"},
    {"custom", MeasOverDispEditorResultCustom, "置き換える"},
};

} // namespace

MeasOverDispEditor* MeasOverDispEditor::create(MeasOverDispEditorResult option, const std::string& boundText,
                                               const std::string& displayText, const std::string& title,
                                               Callback callback) {
    // The callback is moved out of the captured parameter, so this function can pass it on only
    // once.
    return engine::createWith<MeasOverDispEditor>([&](MeasOverDispEditor& editor) {
        return editor.init(option, boundText, displayText, title, std::move(callback));
    });
}

bool MeasOverDispEditor::init(MeasOverDispEditorResult chosen, const std::string& bound, const std::string& display,
                              const std::string& title, Callback receiver) {
    if (!ModalLayer::init(STANDARD_COLOUR)) return false;
    option = chosen;
    boundText = bound;
    displayText = display;
    callback = std::move(receiver);
    const auto handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        touchButtonCallback(sender, type);
    };
    // OK has a tag of its own because 0 to 2 belong to the rows and 4 to Cancel; the option to
    // report is looked up on release.
    const std::vector<DialogKit::ButtonSpec> buttons = {
        {DialogKit::text("msgbox.ok"), OK_TAG}, {DialogKit::text("msgbox.cancel"), MeasOverDispEditorResultCancel}};
    if (option == MeasOverDispEditorResultText) {
        // The function passed to buildForm() needs the box that buildForm() has yet to return.
        // Both share this pointer, which is null until the box is stored below, hence the check
        // before the keyboard is opened.
        auto box = std::make_shared<engine::ui::EditBox*>(nullptr);
        DialogKit::Form form = DialogKit::buildForm(this, title, {{display, "", 1}}, buttons, this, handler, [box] {
            if (*box) (*box)->openKeyboard();
        });
        editBox = *box = form.boxes[0];
        panel_ = form.panel;
        return true;
    }
    const float s = DialogKit::scale();
    // The extra 8 in the width leaves a margin of 4 on each side of the rows.
    auto* layer = DialogKit::createPanel(Size(CHOICE_WIDTH * s + 8 * s, CHOICE_HEIGHT * s + 52 * s + 8));
    panel_ = layer;
    engine::Label* label = DialogKit::addTitle(layer, title, s);
    buildChoices(layer, 4 * s + DialogKit::titleHeight(label) + 4 * s, s);
    DialogKit::addButtonRow(layer, buttons, DialogKit::BUTTON_ROW_HEIGHT / 2 * s, s, handler);
    DialogKit::present(this, layer);
    // Comes last because it needs panel_ and the finished rows; it sets the first ticks, enabled
    // states and visibility.
    choose(option);
    return true;
}

// Stacks the rows downwards from `top`, the distance between the panel's upper edge and the first
// row. Each row holds a tick, a label and a grey preview of what the reading would show.
void MeasOverDispEditor::buildChoices(engine::Node* layer, float top, float s) {
    const Size rowSize(CHOICE_WIDTH * s, ROW_HEIGHT * s);
    const float panelHeight = layer->getContentSize().height;
    for (int i = 0; i < 3; ++i) {
        const Choice& c = CHOICES[i];
        auto* row = engine::ui::Button::create("button_0.png", "button_1.png", "button_1.png");
        row->setScale9Enabled(true);
        row->setContentSize(rowSize);
        row->setName(c.name);
        row->setTag(c.tag);
        // Y grows upwards, so the distance is taken off the panel's height. At scale 1 the centres
        // lie 24, 72 and 120 below `top`.
        const float centreY = panelHeight - top - (static_cast<float>(i) + 0.5f) * rowSize.height;
        row->setPosition(Vec2(4 * s + rowSize.width / 2, centreY));
        row->addTouchEventListener([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
            touchButtonCallback(sender, type);
        });
        layer->addChild(row, 1);

        auto* tick = engine::Sprite::create("check_g.png");
        // Stays 0 if the image can't be loaded; the label then starts where the tick's centre
        // would be.
        float tickWidth = 0;
        if (tick) {
            tickWidth = tick->getContentSize().width;
            tick->setScale(s);
            tick->setName("checked");
            tick->setPosition(rowSize.height / 2, rowSize.height / 2);
            row->addChild(tick, 1);
        }
        if (auto* text = engine::Label::createWithTTF(c.label, DialogKit::TITLE_FONT, LABEL_SIZE * s)) {
            text->setAnchorPoint(Vec2(0, 0.5f));
            text->setPosition(rowSize.height / 2 + tickWidth / 2, rowSize.height / 2);
            row->addChild(text, 1);
        }
        // With the bound "500" the rows show "500", ">500" and the free text.
        const std::string preview = i == 0 ? boundText : i == 1 ? ">" + boundText : displayText;
        if (auto* text = engine::Label::createWithTTF(preview, DialogKit::TITLE_FONT, LABEL_SIZE * s)) {
            text->setColor(GREY);
            text->setAnchorPoint(Vec2(1, 0.5f));
            text->setPosition(rowSize.width, rowSize.height / 2);
            // Only this preview gets a name, so choose() hides it alone and the other two stay
            // visible.
            if (c.tag == MeasOverDispEditorResultCustom) text->setName("value");
            row->addChild(text, 1);
        }
        if (c.tag != MeasOverDispEditorResultCustom) continue;
        editBox = DialogKit::createEditBox(displayText, "", s, this);
        editBox->setContentSize(Size(rowSize.width / 3 - 4 * s, ROW_HEIGHT * s));
        editBox->setTextHorizontalAlignment(engine::TextHAlignment::LEFT);
        editBox->setName("editor");
        // The box is a child of the panel, not of the row, so disabling the chosen row leaves it
        // out. Its right edge lies 4 units inside the panel's, over the preview.
        editBox->setPosition(
            Vec2(layer->getContentSize().width - 4 * s - editBox->getContentSize().width / 2, centreY));
        // Ties the box to its preview label, which editBoxReturn() updates.
        editBox->setUserObject(row->getChildByName("value"));
        layer->addChild(editBox, 2);
    }
}

// Makes the row with this tag the chosen one and brings all the others back to their unchosen
// state, so it needs no knowledge of the previous choice.
void MeasOverDispEditor::choose(int tag) {
    if (!panel_) return;
    for (const Choice& c : CHOICES) {
        auto* row = panel_->getChildByNameAs<engine::ui::Button>(c.name);
        if (!row) continue;
        // The chosen row is disabled, and the other rows can be touched.
        row->setEnabled(c.tag != tag);
        row->setBright(c.tag != tag);
        if (engine::Node* tick = row->getChildByName("checked")) tick->setVisible(c.tag == tag);
        // The box covers this preview while the custom row is chosen, so just one of them is
        // visible at a time.
        if (engine::Node* value = row->getChildByName("value"))
            value->setVisible(tag != MeasOverDispEditorResultCustom);
    }
    if (engine::Node* box = panel_->getChildByName("editor")) box->setVisible(tag == MeasOverDispEditorResultCustom);
    option = static_cast<MeasOverDispEditorResult>(tag);
}

void MeasOverDispEditor::editBoxEditingDidBegin(engine::ui::EditBox*) {}

void MeasOverDispEditor::editBoxEditingDidEnd(engine::ui::EditBox* box) {
    TextFilter::apply(box, box->getText(), TextFilter::COMMENT);
}

void MeasOverDispEditor::editBoxTextChanged(engine::ui::EditBox* box, const std::string& text) {
    TextFilter::apply(box, text, TextFilter::COMMENT);
}

// Copies the finished text to the preview, so it is up to date when another row is chosen and the
// box disappears. A box without an attached label is left alone.
void MeasOverDispEditor::editBoxReturn(engine::ui::EditBox* box) {
    auto* value = dynamic_cast<engine::Label*>(box->getUserObject());
    if (!value) return;
    // The preview keeps its right edge.
    value->setString(box->getText());
}

void MeasOverDispEditor::touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    const int tag = DialogKit::tagOf(sender);
    // Rows act on the first touch and ignore its later events; returning here keeps them from ever
    // closing the dialog.
    if (tag >= MeasOverDispEditorResultNone && tag <= MeasOverDispEditorResultCustom) {
        if (type == engine::ui::Widget::TouchEventType::BEGAN) choose(tag);
        return;
    }
    if (!DialogKit::isRelease(type)) return;
    if (tag != OK_TAG && tag != MeasOverDispEditorResultCancel) return;
    // Set before the callback runs, because the callback reads it from the editor.
    if (editBox) displayText = TextFilter::reported(editBox->getText(), TextFilter::COMMENT);
    // In the text form no row exists to change the option, so OK reports the 3 it was opened with.
    const auto result = tag == OK_TAG ? option : MeasOverDispEditorResultCancel;
    if (callback && !callback(this, result)) return;
    close();
}

} // namespace btframework
