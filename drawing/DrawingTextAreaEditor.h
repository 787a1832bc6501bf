#pragma once
// The dialog in which the user types the text of a free text item: one
// single-line box preset with the item's text, the keyboard opened once the
// panel has slid in. Line feeds, carriage returns, double quotes and commas
// cannot be typed or pasted. OK writes the trimmed text into the item; a text
// that ends up empty (OK on a blank input, Cancel on an item that never had a
// text) removes the item from the canvas after posting "EVENT_EDITOR_CANCEL_TEXT",
// so the canvas forgets it first.
//
//   scene->addChild(DrawingTextAreaEditor::create(textArea));

#include <string>

#include "engine/ui/EditBox.h"
#include "widgets/ModalLayer.h"

namespace drawing {

class DrawingTextArea;

class DrawingTextAreaEditor : public btframework::ModalLayer, public engine::ui::EditBoxDelegate {
public:
    static constexpr int TAG_OK = 1;
    static constexpr int TAG_CANCEL = 2;
    static constexpr int EDIT_TAG = 10;

    static DrawingTextAreaEditor* create(DrawingTextArea* textArea);
    using ModalLayer::init;
    virtual bool init(DrawingTextArea* textArea);

    void editBoxEditingDidBegin(engine::ui::EditBox* box) override;
    void editBoxEditingDidEnd(engine::ui::EditBox* box) override;
    void editBoxTextChanged(engine::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::ui::EditBox* box) override;

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    engine::ui::EditBox* getEditBox() const { return editBox; }
    const std::string& getText() const { return text; }

private:
    void dropItem();

    DrawingTextArea* textArea = nullptr; // not retained: the canvas keeps it while the dialog is open
    engine::ui::EditBox* editBox = nullptr;
    std::string text;
};

} // namespace drawing
