/*
 * Runs the text dialog in its two-field and one-field forms. Both initialisers hand the layout to
 * DialogKit::buildForm, register this object as the delegate of the edit boxes and keep the
 * returned box pointers. While the user types, the edit box callbacks pass the text through
 * TextFilter; a released button copies the boxes into comment1 and comment2, reports, and closes
 * unless the delegate refuses.
 */
#include "widgets/CommentEditor.h"

#include <vector>

#include "engine/CreateWith.h"
#include "widgets/DialogKit.h"
#include "widgets/TextFilter.h"

namespace btframework {

namespace {
// The tags double as result codes, which touchButtonCallback casts back without a lookup.
std::vector<DialogKit::ButtonSpec> okCancel() {
    return {{DialogKit::text("msgbox.ok"), CommentEditorResultOK},
            {DialogKit::text("msgbox.cancel"), CommentEditorResultCancel}};
}
} // namespace

CommentEditor* CommentEditor::create(const std::string& first, const std::string& second,
                                     CommentEditorDelegate* receiver) {
    return engine::createAutoreleased<CommentEditor>(first, second, receiver);
}

CommentEditor* CommentEditor::createSingle(const std::string& text, const std::string& placeholder,
                                           CommentEditorDelegate* receiver, std::string titleKey) {
    // The one-field form needs initSingle instead of init, hence the callback. It captures the
    // arguments by reference, so it may only run during this call.
    return engine::createWith<CommentEditor>(
        [&](CommentEditor& editor) { return editor.initSingle(text, placeholder, receiver, titleKey); });
}

bool CommentEditor::init(const std::string& first, const std::string& second, CommentEditorDelegate* receiver) {
    if (!ModalLayer::init(STANDARD_COLOUR)) return false;
    comment1 = first;
    comment2 = second;
    delegate = receiver;
    const DialogKit::Form form = DialogKit::buildForm(
        this, DialogKit::text("scene.commentinput"),
        {{first, DialogKit::text("commenteditor.comment1"), 1}, {second, DialogKit::text("commenteditor.comment2"), 2}},
        okCancel(), this,
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { touchButtonCallback(sender, type); });
    // The boxes come back in the order of the fields passed in, so index 0 belongs to the first
    // comment.
    firstBox_ = form.boxes[0];
    secondBox_ = form.boxes[1];
    return true;
}

bool CommentEditor::initSingle(const std::string& text, const std::string& placeholder, CommentEditorDelegate* receiver,
                               const std::string& titleKey) {
    if (!ModalLayer::init(STANDARD_COLOUR)) return false;
    comment1 = text;
    // The one-field form has no second box, so touchButtonCallback leaves comment2 alone and it
    // goes on holding the text the dialog was opened with.
    comment2 = text;
    delegate = receiver;
    // The last callback reads firstBox_ when it runs, not when it is created. It is played as an
    // action after the slide-in, by which time the assignment below has been made.
    const DialogKit::Form form = DialogKit::buildForm(
        this, DialogKit::text(titleKey.c_str()), {{text, placeholder, 1}}, okCancel(), this,
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { touchButtonCallback(sender, type); },
        [this] { firstBox_->openKeyboard(); });
    firstBox_ = form.boxes[0];
    return true;
}

void CommentEditor::editBoxEditingDidBegin(engine::ui::EditBox*) {}

void CommentEditor::editBoxEditingDidEnd(engine::ui::EditBox* box) {
    TextFilter::apply(box, box->getText(), TextFilter::COMMENT);
}

void CommentEditor::editBoxTextChanged(engine::ui::EditBox* box, const std::string& text) {
    TextFilter::apply(box, text, TextFilter::COMMENT);
}

void CommentEditor::editBoxReturn(engine::ui::EditBox*) {}

// The texts are read before the delegate is asked, so it finds them in the public fields. After a
// refusal the dialog stays open, and the next tap reads the boxes afresh.
void CommentEditor::touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    if (!DialogKit::isRelease(type)) return;
    if (firstBox_) comment1 = TextFilter::reported(firstBox_->getText(), TextFilter::COMMENT);
    if (secondBox_) comment2 = TextFilter::reported(secondBox_->getText(), TextFilter::COMMENT);
    const auto result = static_cast<CommentEditorResult>(DialogKit::tagOf(sender));
    if (delegate && !delegate->CommentEditorClosing(this, result)) return;
    close();
}

} // namespace btframework
