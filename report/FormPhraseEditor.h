#pragma once
// The dialog in which the user keeps the phrases of the four colour groups:
// one group's phrases as a list (ascending sequence number), a row to add a
// phrase, editing in place, deleting, moving up and down, saving every
// phrase as a phrase file and loading one back (FormPhraseImporter).
//
//   auto* editor = FormPhraseEditor::create(this);
//   engine::Director::getInstance()->getRunningScene()->addChild(editor);
//
// Header buttons (tag): -101 delete mode, -100 move mode (the current mode's
// button is disabled), -200 save to a file, -201 load a file; group tabs 1-4
// at the left react on touch-down; close (2) asks the delegate.
//
// Rows: tag = the phrase's sequence number; the last row (tag -1) adds. A tap
// opens an edit box over the row; its return commits on the next frame (key
// "editbox"): a non-empty text is added (new row) or replaces the phrase's
// text; an empty text changes nothing. Line breaks are removed as typed;
// every other character (quotes, commas) stays. Moving exchanges the texts of
// two neighbouring sequence numbers; the group's order is that of the
// numbers, so nothing is renumbered.
//
// Saving asks for a name (default "phraseeditor.default" + local
// "_YYYY-MM-DD-hh-mm-ss") and writes exportPhrases() to
// "report/phrases/<name>.json" under the storage root. The name is one
// file-name component: the characters file systems forbid (path separators
// among them) are dropped, and a name left empty, "." or ".." writes nothing
// and says so; so does a write that fails.

#include <ctime>
#include <string>
#include <vector>

#include "engine/ui/EditBox.h"
#include "engine/ui/Widget.h"
#include "report/FormPhraseEditorDelegate.h"
#include "report/FormPhraseImporterDelegate.h"
#include "widgets/CommentEditorDelegate.h"
#include "widgets/ModalLayer.h"

namespace engine::ui {
class Button;
class ListView;
} // namespace engine::ui

namespace btframework {

class FormPhraseEditor : public ModalLayer,
                         public engine::ui::EditBoxDelegate,
                         public CommentEditorDelegate,
                         public FormPhraseImporterDelegate {
public:
    static constexpr int MODE_MOVE = -100;
    static constexpr int MODE_DELETE = -101;
    static constexpr int TAG_SAVE = -200;
    static constexpr int TAG_LOAD = -201;
    static constexpr int TAG_CLOSE = 2;
    static constexpr int TAG_NEW_ROW = -1;
    static constexpr int GROUPS = 4;
    static constexpr int MAX_TEXT = 100;

    static FormPhraseEditor* create(FormPhraseEditorDelegate* delegate);
    ~FormPhraseEditor() override;

    using ModalLayer::init;
    virtual bool init(FormPhraseEditorDelegate* delegate);

    void editBoxEditingDidBegin(engine::ui::EditBox* box) override;
    void editBoxEditingDidEnd(engine::ui::EditBox* box) override;
    void editBoxTextChanged(engine::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::ui::EditBox* box) override;
    bool CommentEditorClosing(CommentEditor* editor, CommentEditorResult result) override;
    bool FormPhraseImporterClosing(FormPhraseImporter* importer, FormPhraseImporterResult result) override;

    // Rebuilds the list of group g (a negative g keeps the shown group).
    void redrawList(int g);

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void touchButtonIDCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void touchButtonItemCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void touchButtonItemDelCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void touchButtonItemMoveCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // The default phrase-file name for a local time.
    static std::string defaultFileName(const tm& local);
    // The phrase file's path for a typed name; "" when the name cannot be one.
    static std::string filePathFor(const std::string& name);

    int getGroup() const { return group; }
    int getMode() const { return mode; }
    engine::ui::ListView* getList() const { return list_; }
    engine::ui::EditBox* getEditBox() const { return editBox_; }

private:
    engine::ui::Button* headerButton(int tag);
    // The deferred commit of a returned edit box.
    void commit(engine::ui::EditBox* box);

    int group = -1;
    int mode = MODE_MOVE;
    FormPhraseEditorDelegate* delegate = nullptr;
    engine::Node* panel_ = nullptr;
    engine::ui::ListView* list_ = nullptr;
    engine::ui::EditBox* editBox_ = nullptr;       // the row being edited, if any
    std::vector<engine::ui::EditBox*> committing_; // returned boxes awaiting their commit (retained)
};

} // namespace btframework
