#pragma once
// The receiver of the comment editor: OK or Cancel. The editor has copied
// the entered texts into its public fields before it reports (Cancel too;
// the result says whether to use them). True lets the editor close.

enum CommentEditorResult : int {
    CommentEditorResultOK = 1,
    CommentEditorResultCancel = 2,
};

namespace btframework {

class CommentEditor;

class CommentEditorDelegate {
public:
    virtual bool CommentEditorClosing(CommentEditor* editor, CommentEditorResult result) = 0;

protected:
    ~CommentEditorDelegate() = default;
};

} // namespace btframework
