/*
 * Runs a two-box form whose texts are filtered while they are edited and once more when a button
 * is released. initForm builds the form and must succeed before the other methods are of use; a
 * derived class supplies the text keys and decides in report() whether the editor closes.
 */
#include "widgets/NameCommentEditor.h"

#include "widgets/DialogKit.h"
#include "widgets/TextFilter.h"

namespace btframework {

bool NameCommentEditor::initForm(const Keys& keys, const std::string& proposedName, const std::string& proposedComment,
                                 const char* commentCharacters) {
    if (!ModalLayer::init(STANDARD_COLOUR)) return false;
    // Only the pointer is kept, so the character set must outlive the editor.
    commentCharacters_ = commentCharacters;
    name = proposedName;
    comment = proposedComment;
    // The last callback reads commentBox_ when it runs, not when it is created, because the member
    // is assigned only after buildForm returns.
    const DialogKit::Form form = DialogKit::buildForm(
        this, DialogKit::text(keys.title),
        {{proposedName, DialogKit::text(keys.name), TextFilter::NAME_BOX_TAG},
         {proposedComment, DialogKit::text(keys.comment), TextFilter::COMMENT_BOX_TAG}},
        {{DialogKit::text(keys.accept), 1}, {DialogKit::text("msgbox.cancel"), 2}}, this,
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { touchButtonCallback(sender, type); },
        [this] { commentBox_->openKeyboard(); });
    nameBox_ = form.boxes[0];
    commentBox_ = form.boxes[1];
    return true;
}

void NameCommentEditor::editBoxEditingDidBegin(engine::ui::EditBox*) {}

void NameCommentEditor::editBoxEditingDidEnd(engine::ui::EditBox* box) {
    TextFilter::applyNameOrComment(box, box->getText(), commentCharacters_);
}

void NameCommentEditor::editBoxTextChanged(engine::ui::EditBox* box, const std::string& text) {
    TextFilter::applyNameOrComment(box, text, commentCharacters_);
}

void NameCommentEditor::editBoxReturn(engine::ui::EditBox*) {}

void NameCommentEditor::touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    if (!DialogKit::isRelease(type)) return;
    // Both members are refreshed before report(), which takes only the tag, so an override can
    // read the final texts from them.
    name = TextFilter::reported(nameBox_->getText(), TextFilter::FILE_NAME);
    comment = TextFilter::reported(commentBox_->getText(), commentCharacters_);
    if (report(DialogKit::tagOf(sender))) close();
}

} // namespace btframework
