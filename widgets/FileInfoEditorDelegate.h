#pragma once
// The receiver of the file editor: OK or Cancel. The editor has copied the
// entered texts into its public fields before it reports (Cancel too; the
// result says whether to use them). True lets the editor close.

enum FileInfoEditorResult : int {
    FileInfoEditorResultOK = 1,
    FileInfoEditorResultCancel = 2,
};

namespace btframework {

class FileInfoEditor;

class FileInfoEditorDelegate {
public:
    virtual bool FileInfoEditorClosing(const FileInfoEditor* editor, FileInfoEditorResult result) = 0;

protected:
    ~FileInfoEditorDelegate() = default;
};

} // namespace btframework
