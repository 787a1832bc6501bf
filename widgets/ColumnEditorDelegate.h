#pragma once
// The receiver of the column editor: OK (after the chosen columns were
// stored) or Cancel (nothing stored); true lets the editor close.

enum ColumnEditorResult : int {
    ColumnEditorResultOK = 1,
    ColumnEditorResultCancel = 2,
};

namespace btframework {

class ColumnEditor;

class ColumnEditorDelegate {
public:
    virtual bool ColumnEditorClosing(const ColumnEditor* editor, ColumnEditorResult result) = 0;

protected:
    ~ColumnEditorDelegate() = default;
};

} // namespace btframework
