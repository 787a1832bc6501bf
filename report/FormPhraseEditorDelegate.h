#pragma once
// The receiver of the phrase editor: told when its close button (tag 2) is
// released; true lets the editor close.

enum FormPhraseEditorResult : int {
    FormPhraseEditorResultClose = 2,
};

namespace btframework {

class FormPhraseEditor;

class FormPhraseEditorDelegate {
public:
    virtual bool FormPhraseEditorClosing(FormPhraseEditor* editor, FormPhraseEditorResult result) = 0;

protected:
    ~FormPhraseEditorDelegate() = default;
};

} // namespace btframework
