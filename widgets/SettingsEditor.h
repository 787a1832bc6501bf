#pragma once
// Three named sets of model Q111's instrument settings in the settings store,
// and the dialog that saves the set being edited into one of them (save mode)
// or loads one back (load mode).
//
// Stored format (n the slot 1-3, i the parameter's position from 0):
//   "devsup.Q111.settings.%d.title"   (n)     text; absent or empty: empty slot
//   "devsup.Q111.settings.code.%d-%d" (n, i)  text: code of parameter i
//   "devsup.Q111.settings.val.%d-%d"  (n, i)  text: value of parameter i
//   "devsup.Q111.settings.num.%d-%d"  (n, i)  integer: number of parameter i
// Each slot has keys of its own, so a save never touches another slot. A save
// writes every parameter of the set and removes the keys of the higher
// positions that an earlier, longer save left, so a later load reads no
// stale parameter (they read as empty). Missing keys read as "" or 0.
//
// Save mode: tapping a slot opens a title box over it; the return key asks
// "settings.settingsaveconfirm"; Yes stores the title and the set. Load mode:
// tapping a titled slot asks "settings.settingloadconfirm"; Yes builds a new
// set from the slot. After each confirmed save or load the callback gets 1;
// the dialog stays open until a back button (tag -100) closes it, without
// calling the callback.
//
// Ownership: in save mode `data` is the caller's set (read only). In load
// mode the dialog holds one reference to the set it loaded, until it loads
// another or goes away; a receiver that keeps the set retains it.

#include <functional>
#include <string>

#include "engine/ui/EditBox.h"
#include "widgets/MessageBoxDelegate.h"
#include "widgets/ModalLayer.h"

enum SettingsEditorResult : int {
    SettingsEditorResultDone = 1,
};

namespace btframework {

class SettingData;

class SettingsEditor : public ModalLayer, public engine::ui::EditBoxDelegate, public MessageBoxDelegate {
public:
    using Callback = std::function<bool(SettingsEditor*, SettingsEditorResult)>;
    static constexpr int SLOT_COUNT = 3;
    static constexpr int BACK_TAG = -100;
    static constexpr int PANEL_TAG = -200;

    static SettingsEditor* create(bool saveMode, int count, SettingData* settings, Callback callback);
    ~SettingsEditor() override;

    using ModalLayer::init;
    virtual bool init(bool saveMode, int count, SettingData* settings, Callback callback);

    void editBoxEditingDidBegin(engine::ui::EditBox* box) override;
    void editBoxEditingDidEnd(engine::ui::EditBox* box) override;
    void editBoxTextChanged(engine::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::ui::EditBox* box) override;
    bool MessageBoxClosing(const MessageBox* box, MessageBoxResult result) override;

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    static std::string getSettingTitle(int slot);
    void saveSettingTitle(int slot, std::string title);
    // What a slot shows and what Yes does; a dialog of other stored sets
    // overrides the three (the layout and the questions stay these).
    virtual std::string slotTitle(int slot);
    virtual void loadParam(int slot);
    virtual void saveParam(int slot);
    SettingData* getSettingsNum(int slot);
    void openEditor(int slot, engine::ui::Widget* slotButton);

    // The stored set of a slot as a new set of count parameters (one
    // reference, the caller's).
    static SettingData* readSlot(int slot, int count);
    // Stores a set under a slot (see the top of this file).
    static void writeSlot(int slot, const SettingData& settings);

    SettingData* data = nullptr;
    engine::ui::EditBox* getTitleEditBox() const { return titleEditBox; }

protected:
    int chosenSlot() const { return slot; }
    // The title typed for the slot being saved.
    const std::string& pendingTitle() const { return title; }
    // The slot's button shows the title (or "settings.blank" when empty).
    void showSlotTitle(int slot, const std::string& title);

private:
    void removeTitleBox();

    engine::ui::EditBox* titleEditBox = nullptr;
    Callback callback;
    int count = 0;
    bool saveMode = false;
    int slot = 0;
    std::string title;
    bool ownsData_ = false;
};

} // namespace btframework
