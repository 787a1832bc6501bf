#pragma once
// Asks for the name and the comment under which the drawing editor saves the
// current drawing as a drawing template ("templateeditor.caption", with Save
// and Cancel). The receiver saves on Save; an empty name is its to judge.
// Fields, filters and trimming: NameCommentEditor.
//
//   scene->addChild(TemplateEditor::create(name, comment, this));
//   ... TemplateEditorClosing(editor, result): editor->name, editor->comment

#include <string>

#include "widgets/NameCommentEditor.h"
#include "widgets/TemplateEditorDelegate.h"

namespace btframework {

class TemplateEditor : public NameCommentEditor {
public:
    static TemplateEditor* create(const std::string& name, const std::string& comment,
                                  TemplateEditorDelegate* delegate);

    using ModalLayer::init;
    virtual bool init(const std::string& name, const std::string& comment, TemplateEditorDelegate* delegate);

protected:
    bool report(int tag) override;

private:
    TemplateEditorDelegate* delegate = nullptr;
};

} // namespace btframework
