/*
 * Supplies the form's text keys and forwards its button tags to the delegate; init() sets the
 * delegate before the form exists.
 */
#include "widgets/TemplateEditor.h"

namespace btframework {

TemplateEditor* TemplateEditor::create(const std::string& name, const std::string& comment,
                                       TemplateEditorDelegate* receiver) {
    return engine::createAutoreleased<TemplateEditor>(name, comment, receiver);
}

bool TemplateEditor::init(const std::string& proposedName, const std::string& proposedComment,
                          TemplateEditorDelegate* receiver) {
    delegate = receiver;
    return initForm({"templateeditor.caption", "templateeditor.filename", "templateeditor.filecomment", "msgbox.save"},
                    proposedName, proposedComment);
}

bool TemplateEditor::report(int tag) {
    // The form's button tags 1 and 2 equal the enum's values, so the cast suffices. Without a
    // delegate the editor closes.
    return !delegate || delegate->TemplateEditorClosing(this, static_cast<TemplateEditorResult>(tag));
}

} // namespace btframework
