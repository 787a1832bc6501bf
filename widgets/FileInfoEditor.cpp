/*
 * Supplies the shared name and comment form with its text keys and hands a button's tag to the
 * receiver as a result.
 */
#include "widgets/FileInfoEditor.h"

namespace btframework {

FileInfoEditor* FileInfoEditor::create(const std::string& name, const std::string& comment,
                                       FileInfoEditorDelegate* receiver) {
    return engine::createAutoreleased<FileInfoEditor>(name, comment, receiver);
}

bool FileInfoEditor::init(const std::string& proposedName, const std::string& proposedComment,
                          FileInfoEditorDelegate* receiver) {
    // Set before the form is built, so report() has its receiver by the time a button exists.
    delegate = receiver;
    return initForm({"fileinfoeditor.caption", "fileinfoeditor.filename", "fileinfoeditor.filecomment", "msgbox.ok"},
                    proposedName, proposedComment);
}

bool FileInfoEditor::report(int tag) {
    // With no receiver the answer is true, as from one that agrees.
    return !delegate || delegate->FileInfoEditorClosing(this, static_cast<FileInfoEditorResult>(tag));
}

} // namespace btframework
