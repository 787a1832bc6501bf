#pragma once
// Edits the name and the comment of a data set's file under
// "fileinfoeditor.caption", with OK and Cancel. The receiver renames the file
// and stores the comment; this dialog only edits and reports.
// Fields, filters and trimming: NameCommentEditor.
//
//   scene->addChild(FileInfoEditor::create(name, comment, this));
//   ... FileInfoEditorClosing(editor, result): editor->name, editor->comment
//
// A data set's comment goes into its CSV file and keeps out commas; a
// report's is stored in the report database, so its editor is made with
// TextFilter::STORED_COMMENT and keeps them.

#include <string>

#include "widgets/FileInfoEditorDelegate.h"
#include "widgets/NameCommentEditor.h"

namespace btframework {

class FileInfoEditor : public NameCommentEditor {
public:
    static FileInfoEditor* create(const std::string& name, const std::string& comment, FileInfoEditorDelegate* delegate,
                                  const char* commentCharacters = TextFilter::COMMENT);

    using ModalLayer::init;
    virtual bool init(const std::string& name, const std::string& comment, FileInfoEditorDelegate* delegate);
    bool init(const std::string& name, const std::string& comment, FileInfoEditorDelegate* delegate,
              const char* commentCharacters);

protected:
    bool report(int tag) override;

private:
    FileInfoEditorDelegate* delegate = nullptr;
};

} // namespace btframework
