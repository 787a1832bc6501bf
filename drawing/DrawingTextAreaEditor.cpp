/*
 * Builds a modal form around one edit box, filters what is typed, and on a button release either
 * writes the result into the text item or removes the item. init has to succeed before the
 * callbacks run, since it sets the item and the box they use. A release that is acted on ends in
 * close().
 */
#include "drawing/DrawingTextAreaEditor.h"

#include "drawing/DrawingTextArea.h"
#include "drawing/DrawingView.h"
#include "engine/CreateWith.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "widgets/DialogKit.h"
#include "widgets/TextFilter.h"

namespace drawing {

using btframework::DialogKit;
using btframework::TextFilter;

DrawingTextAreaEditor* DrawingTextAreaEditor::create(DrawingTextArea* item) {
    return engine::createAutoreleased<DrawingTextAreaEditor>(item);
}

bool DrawingTextAreaEditor::init(DrawingTextArea* item) {
    if (!item || !ModalLayer::init(STANDARD_COLOUR)) return false;
    textArea = item;
    text = item->getParam().text;
    const DialogKit::Form form = DialogKit::buildForm(
        this, DialogKit::text("scene.drawingEditor.textedit"), {{text, "", EDIT_TAG}},
        {{DialogKit::text("msgbox.ok"), TAG_OK}, {DialogKit::text("msgbox.cancel"), TAG_CANCEL}}, this,
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { touchButtonCallback(sender, type); },
        [this] {
            // The check is needed because editBox is assigned only after buildForm has returned.
            if (editBox) editBox->openKeyboard();
        });
    editBox = form.boxes.empty() ? nullptr : form.boxes[0];
    // Without a box init fails, so touchButtonCallback can use editBox without a null check.
    return editBox != nullptr;
}

void DrawingTextAreaEditor::editBoxEditingDidBegin(engine::ui::EditBox*) {}

void DrawingTextAreaEditor::editBoxEditingDidEnd(engine::ui::EditBox* box) {
    TextFilter::apply(box, box->getText(), TextFilter::COMMENT);
}

void DrawingTextAreaEditor::editBoxTextChanged(engine::ui::EditBox* box, const std::string& typed) {
    TextFilter::apply(box, typed, TextFilter::COMMENT);
}

void DrawingTextAreaEditor::editBoxReturn(engine::ui::EditBox*) {}

void DrawingTextAreaEditor::dropItem() {
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(DrawingView::EVENT_CANCEL_TEXT);
    textArea->removeFromParentAndCleanup(true);
    // Nulling the pointer makes touchButtonCallback ignore any further release.
    textArea = nullptr;
}

void DrawingTextAreaEditor::touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    if (!DialogKit::isRelease(type) || !textArea) return;
    if (DialogKit::tagOf(sender) == TAG_OK) {
        text = TextFilter::reported(editBox->getText(), TextFilter::COMMENT);
        if (text.empty())
            dropItem();
        else
            textArea->setValue(text);
    } else if (textArea->getParam().text.empty()) {
        // Cancel looks at the text stored in the item, not at the box: an item still empty is
        // dropped, one holding "abc" stays as it was.
        dropItem();
    }
    close();
}

} // namespace drawing
