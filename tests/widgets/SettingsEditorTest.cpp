// The named settings sets: each slot's own keys, stale positions cleared on
// save, loads confirmed and owned, and the dialog's save and load flows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogFixture.h"
#include "core/SettingData.h"
#include "widgets/DialogKit.h"
#include "widgets/MessageBox.h"
#include "widgets/SettingsEditor.h"

using btframework::MessageBox;
using btframework::SettingData;
using btframework::SettingsEditor;
using engine::ui::EditBox;

namespace widgetstest {
namespace {

// A set of n parameters whose values name the set and the position.
SettingData* makeSet(int n, const std::string& tag) {
    // The new set starts with one reference, which belongs to the caller.
    auto* set = new SettingData();
    // The code letters repeat after 13 positions: 0 is BA, 4 is BE, 12 is BM and 13 is BA again.
    // The value joins tag and position, so c19 names both the set and the place it came from.
    for (int i = 0; i < n; ++i)
        set->params.push({"B" + std::string(1, static_cast<char>('A' + i % 13)), tag + std::to_string(i), i});
    return set;
}

class SettingsEditorTest : public DialogFixture {
protected:
    void TearDown() override {
        // Tests that do not save leave current null, so the release has to accept null.
        engine::safeRelease(current);
        DialogFixture::TearDown();
    }
    SettingsEditor* open(bool save) {
        auto* editor = SettingsEditor::create(save, 24, current, [this](SettingsEditor* e, SettingsEditorResult r) {
            results.push_back(r);
            // Taken without a retain: the set belongs to the dialog and can go with its next load
            // or with the dialog itself.
            loaded = e->data;
            return true;
        });
        scene->addChild(editor);
        settle();
        return editor;
    }
    static engine::ui::Button* slotButton(SettingsEditor* editor, int slot) {
        return dynamic_cast<engine::ui::Button*>(editor->getChildByTag(SettingsEditor::PANEL_TAG)->getChildByTag(slot));
    }
    // The confirmation on the dialog, or null.
    static MessageBox* confirmation(SettingsEditor* editor) {
        for (engine::Node* child : editor->getChildren())
            if (auto* box = dynamic_cast<MessageBox*>(child)) return box;
        return nullptr;
    }
    // A failed ASSERT leaves this helper and not the calling test. Some frames run after the tap,
    // before the caller looks at the dialog again.
    void answer(SettingsEditor* editor, MessageBoxResult result) {
        MessageBox* box = confirmation(editor);
        ASSERT_NE(box, nullptr);
        tap(buttonTagged(box, result));
        run(0.1f);
    }
    // Goes the user's whole way: tap the slot, type the title, press Return, answer the
    // confirmation. The box is cleared first because it opens with the slot's old title, and typed
    // text would be added to that.
    void saveInto(SettingsEditor* editor, int slot, const std::string& title, MessageBoxResult result) {
        tap(slotButton(editor, slot));
        ASSERT_NE(editor->getTitleEditBox(), nullptr);
        EditBox* box = editor->getTitleEditBox();
        box->setText("");
        EditBox::typeText(title);
        EditBox::pressReturn();
        answer(editor, result);
    }
    static engine::SettingsStore* store() { return engine::SettingsStore::getInstance(); }

    SettingData* current = nullptr;
    SettingData* loaded = nullptr;
    std::vector<int> results;
};

TEST_F(SettingsEditorTest, SavingIntoOneSlotLeavesTheOthersAndClearsItsStalePositions) {
    SettingData* long24 = makeSet(24, "a");
    SettingData* other = makeSet(24, "b");
    SettingsEditor::writeSlot(1, *long24);
    SettingsEditor::writeSlot(2, *other);
    SettingData* short20 = makeSet(20, "c");
    // The shorter set goes over the longer one. Positions 20 to 23 of slot 1 would keep a20 to a23
    // unless the save removes them, and reading with a count of 24 would bring them back.
    SettingsEditor::writeSlot(1, *short20);
    SettingData* back1 = SettingsEditor::readSlot(1, 24);
    SettingData* back2 = SettingsEditor::readSlot(2, 24);
    ASSERT_EQ(back1->params.size(), 24u);
    EXPECT_EQ(back1->params[19].value, "c19");
    for (int i = 20; i < 24; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back1->params[i].code, "");
        EXPECT_EQ(back1->params[i].value, "");
        EXPECT_EQ(back1->params[i].number, 0);
        // The key itself has to be gone; a stored empty text would read back just the same.
        EXPECT_FALSE(store()->hasKey("devsup.Q111.settings.val.1-" + std::to_string(i)));
    }
    EXPECT_EQ(back2->params[23].value, "b23");
    EXPECT_EQ(back2->params[23].number, 23);
    EXPECT_EQ(store()->getStringForKey("devsup.Q111.settings.code.2-4"), "BE");
    // Sets from readSlot are released by the caller, like those from makeSet.
    for (SettingData* s : {long24, other, short20, back1, back2}) s->release();
}

TEST_F(SettingsEditorTest, LoadModeAsksOnlyForTitledSlotsAndYesBuildsTheSlotsSet) {
    SettingData* stored = makeSet(24, "s");
    // writeSlot takes no title, and load mode asks only for slots that have one, so the test
    // stores the title by hand.
    SettingsEditor::writeSlot(2, *stored);
    stored->release();
    store()->setStringForKey("devsup.Q111.settings.2.title", "site A");
    Held<SettingsEditor> editor(open(false));
    EXPECT_EQ(slotButton(editor.get(), 1)->getTitleText(), btframework::DialogKit::text("settings.blank"));
    EXPECT_EQ(slotButton(editor.get(), 2)->getTitleText(), "site A");

    tap(slotButton(editor.get(), 1));
    EXPECT_EQ(confirmation(editor.get()), nullptr);
    tap(slotButton(editor.get(), 2));
    answer(editor.get(), MessageBoxResultNo);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(editor->data, nullptr);

    tap(slotButton(editor.get(), 2));
    answer(editor.get(), MessageBoxResultYes);
    EXPECT_EQ(results, std::vector<int>{1});
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->params.size(), 24u);
    EXPECT_EQ(loaded->params[5].value, "s5");
    EXPECT_TRUE(isShown(editor.get())); // stays open
    // A second load replaces the first set; the dialog lets go of the one it held.
    SettingData* first = loaded;
    // Makes two references, the dialog's and this one. After the second load 1 is left, which
    // shows that the dialog released its own. It also keeps the first set's memory in use, so the
    // second set cannot get the same address.
    first->retain(); // as a receiver that keeps it would
    tap(slotButton(editor.get(), 2));
    answer(editor.get(), MessageBoxResultYes);
    EXPECT_NE(loaded, first);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    first->release();
    EXPECT_EQ(loaded->getReferenceCount(), 1u); // only the dialog's
}

TEST_F(SettingsEditorTest, SaveModeStoresTheTitleAndEveryParameterOnYesOnly) {
    current = makeSet(24, "cur");
    store()->setStringForKey("devsup.Q111.settings.1.title", "old");
    Held<SettingsEditor> editor(open(true));
    tap(slotButton(editor.get(), 1));
    ASSERT_NE(editor->getTitleEditBox(), nullptr);
    EXPECT_EQ(editor->getTitleEditBox()->getText(), "old");
    EXPECT_TRUE(editor->getTitleEditBox()->isEditing());
    editor->getTitleEditBox()->setText("");
    EditBox::typeText("new title");
    EditBox::pressReturn();
    // No takes the title box away as well, and neither the title nor a parameter reaches the
    // store, so a new try starts with a tap on the slot.
    answer(editor.get(), MessageBoxResultNo);
    EXPECT_EQ(editor->getTitleEditBox(), nullptr);
    EXPECT_EQ(SettingsEditor::getSettingTitle(1), "old");
    EXPECT_FALSE(store()->hasKey("devsup.Q111.settings.val.1-0"));

    saveInto(editor.get(), 1, "new title", MessageBoxResultYes);
    // One result from two confirmations: No did not call back.
    EXPECT_EQ(results, std::vector<int>{1});
    EXPECT_EQ(SettingsEditor::getSettingTitle(1), "new title");
    EXPECT_EQ(slotButton(editor.get(), 1)->getTitleText(), "new title");
    EXPECT_EQ(store()->getStringForKey("devsup.Q111.settings.val.1-23"), "cur23");
    EXPECT_EQ(store()->getIntegerForKey("devsup.Q111.settings.num.1-7"), 7);
    EXPECT_EQ(editor->data, current); // the caller's set, not replaced

    // An empty title stores the set, and the slot then counts as empty.
    saveInto(editor.get(), 3, "", MessageBoxResultYes);
    EXPECT_EQ(store()->getStringForKey("devsup.Q111.settings.val.3-0"), "cur0");
    EXPECT_EQ(slotButton(editor.get(), 3)->getTitleText(), "");
    Held<SettingsEditor> loader(open(false));
    tap(slotButton(loader.get(), 3));
    EXPECT_EQ(confirmation(loader.get()), nullptr);
}

TEST_F(SettingsEditorTest, BackClosesWithoutTheCallbackAlsoWhileATitleIsTyped) {
    current = makeSet(24, "cur");
    Held<SettingsEditor> editor(open(true));
    tap(slotButton(editor.get(), 2));
    ASSERT_NE(editor->getTitleEditBox(), nullptr);
    EditBox::typeText("half");
    std::vector<engine::ui::Button*> backs;
    for (engine::ui::Button* b : buttonsOf(editor.get()))
        if (b->getTag() == SettingsEditor::BACK_TAG) backs.push_back(b);
    ASSERT_EQ(backs.size(), 2u);
    // Two buttons carry the back tag while a title is typed. The second closes the whole dialog,
    // not just the title entry, and the half-typed title is dropped.
    tap(backs[1]);
    EXPECT_FALSE(isShown(editor.get()));
    EXPECT_TRUE(results.empty());
    // The active box is reached through a static call, so one left behind would outlast this
    // dialog and take text typed later.
    EXPECT_EQ(EditBox::getActive(), nullptr);
    EXPECT_EQ(SettingsEditor::getSettingTitle(2), "");
}

TEST_F(SettingsEditorTest, OnAScreenNarrowerThanTheDialogItIsScaledDown) {
    useScreen(320, 480);
    Held<SettingsEditor> editor(open(false));
    engine::Node* panel = editor->getChildByTag(SettingsEditor::PANEL_TAG);
    // The dialog is 400 units wide, so the scale is 320 / 400 = 0.8. The slots are then checked in
    // world coordinates, where this scale is included.
    EXPECT_FLOAT_EQ(panel->getScale(), 320.0f / 400.0f);
    for (int slot = 1; slot <= 3; ++slot) {
        const engine::Rect r = worldRect(slotButton(editor.get(), slot));
        EXPECT_GE(r.origin.x, 0.0f);
        EXPECT_LE(r.origin.x + r.size.width, 320.0f);
    }
}

} // namespace
} // namespace widgetstest
