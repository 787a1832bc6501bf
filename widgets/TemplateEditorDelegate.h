#pragma once
// The receiver of the template editor: Save or Cancel. The editor has copied the
// entered texts into its public fields before it reports (Cancel too; the
// result says whether to use them). True lets the editor close.

enum TemplateEditorResult : int {
    TemplateEditorResultSave = 1,
    TemplateEditorResultCancel = 2,
};

namespace btframework {

class TemplateEditor;

class TemplateEditorDelegate {
public:
    virtual bool TemplateEditorClosing(const TemplateEditor* editor, TemplateEditorResult result) = 0;

protected:
    ~TemplateEditorDelegate() = default;
};

} // namespace btframework
