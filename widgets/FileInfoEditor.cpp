/*
 * Gives the name and comment form of NameCommentEditor the file editor's text keys, and turns the
 * tag handed to report into a FileInfoEditorResult for the delegate.
 */
#include "widgets/FileInfoEditor.h"

namespace btframework {

FileInfoEditor* FileInfoEditor::create(const std::string& name, const std::string& comment,
                                       FileInfoEditorDelegate* receiver, const char* commentCharacters) {
    return engine::createAutoreleased<FileInfoEditor>(name, comment, receiver, commentCharacters);
}

bool FileInfoEditor::init(const std::string& proposedName, const std::string& proposedComment,
                          FileInfoEditorDelegate* receiver) {
    // Forwards to the longer form, so both set the delegate and the texts alike.
    return init(proposedName, proposedComment, receiver, TextFilter::COMMENT);
}

bool FileInfoEditor::init(const std::string& proposedName, const std::string& proposedComment,
                          FileInfoEditorDelegate* receiver, const char* commentCharacters) {
    delegate = receiver;
    return initForm({"fileinfoeditor.caption", "fileinfoeditor.filename", "fileinfoeditor.filecomment", "msgbox.ok"},
                    proposedName, proposedComment, commentCharacters);
}

// A missing delegate counts as consent to close. The cast is unchecked, so tag must be a value of
// FileInfoEditorResult.
bool FileInfoEditor::report(int tag) {
    return !delegate || delegate->FileInfoEditorClosing(this, static_cast<FileInfoEditorResult>(tag));
}

} // namespace btframework
