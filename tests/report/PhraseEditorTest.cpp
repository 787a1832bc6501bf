// The phrase editor and importer on a running scene over the report store:
// adding, editing, moving and deleting phrases of a group, saving them as a
// phrase file and loading one back.

#include <filesystem>
#include <fstream>

#include "core/BTDataManager.h"
#include "core/LocalizedString.h"
#include "core/NativeInterface.h"
#include "engine/Label.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "host/SimulatedHost.h"
#include "report/FormPhraseEditor.h"
#include "report/FormPhraseImporter.h"
#include "report/PhraseListKit.h"
#include "report/ReportManager.h"
#include "support/LandedFiles.h"
#include "widgets/CommentEditor.h"
#include "widgets/DialogFixture.h"
#include "widgets/MessageBox.h"

namespace reporttest {
namespace {

using btframework::FormPhraseEditor;
using btframework::FormPhraseImporter;
using btframework::ReportManager;

// Stands in for the editor's owner: it records each close result and returns allow as its answer.
// With allow false the editor stays in the scene; with true it leaves. The fixture owns it, so it
// outlives TearDown and the editors that were given its address.
class Closer : public btframework::FormPhraseEditorDelegate {
public:
    bool FormPhraseEditorClosing(FormPhraseEditor*, FormPhraseEditorResult result) override {
        results.push_back(result);
        return allow;
    }
    std::vector<int> results;
    bool allow = true;
};

class PhraseEditorTest : public widgetstest::DialogFixture {
protected:
    // The order matters: the host must be installed with this test's documents folder before the
    // two singletons are thrown away, because store() then builds a new ReportManager that has to
    // open under that host. A manager left from an earlier test would still hold that test's data.
    void SetUp() override {
        DialogFixture::SetUp();
        simhost::HostConfig config;
        config.documentsDir = temp.path() + "Documents";
        std::filesystem::create_directories(config.documentsDir);
        host = std::make_unique<simhost::SimulatedHost>(config);
        host->install();
        btframework::BTDataManager::destroyInstance();
        ReportManager::destroyInstance();
        ASSERT_TRUE(store()->isOpen());
    }
    // The singletons go first and the host last, so that they and the base class's teardown still
    // run with the host in place.
    void TearDown() override {
        ReportManager::destroyInstance();
        btframework::BTDataManager::destroyInstance();
        DialogFixture::TearDown();
        host.reset();
    }
    static ReportManager* store() { return ReportManager::getInstance(); }
    // Tests append file names to this directly, so it has to end in a separator.
    static std::string folder() { return FormPhraseImporter::folder(); }
    // Reads the store, not the list on screen, so that a test can check both apart: texts() for
    // what was kept, shown() for what the user sees.
    static std::vector<std::string> texts(int group) {
        std::vector<std::string> out;
        store()->getPhrase(group, &out, nullptr);
        return out;
    }
    // The scene holds the editor from addChild on; the returned pointer owns nothing. A test that
    // reads the editor after it has closed needs a reference of its own, as CloseAsksTheDelegate
    // takes.
    FormPhraseEditor* open() {
        FormPhraseEditor* editor = FormPhraseEditor::create(&closer);
        scene->addChild(editor);
        settle();
        return editor;
    }
    // The rows' texts as shown, the new-phrase row last.
    static std::vector<std::string> shown(engine::ui::ListView* list) {
        std::vector<std::string> out;
        // A row without a label is skipped, so the result can be shorter than the list and its
        // indexes match the rows only while every row has one.
        for (auto* row : list->getItems())
            if (engine::Label* label = btframework::PhraseListKit::rowLabel(row)) out.push_back(label->getString());
        return out;
    }
    // A row's own button ("item") or one of its end buttons by name.
    static engine::Node* rowButton(engine::ui::ListView* list, std::size_t i, const char* name) {
        engine::Node* row = list->getItems().at(i);
        // "item" is a word of this helper, not a child's name. Any other name is looked up among
        // the row's children and gives null when absent, as for "up" on the new-phrase row. A row
        // index past the end throws from at().
        if (std::string(name) == "item") return btframework::PhraseListKit::rowButton(row);
        return row->getChildByName(name);
    }
    // The importer's file row and its delete button.
    static engine::Node* fileRow(FormPhraseImporter* importer, std::size_t i) {
        return btframework::PhraseListKit::rowButton(importer->getList()->getItems().at(i));
    }
    static engine::Node* deleteButton(FormPhraseImporter* importer, std::size_t i) {
        // The delete button is found by position, as the row's second child, so a change in the
        // order in which the importer fills its rows must be followed here. A row with a single
        // child gives null.
        const auto& children = importer->getList()->getItems().at(i)->getChildren();
        return children.size() > 1 ? children.at(1) : nullptr;
    }
    // Taps a row, types into the edit box over it and returns; the commit runs on the next frame.
    void typeInto(FormPhraseEditor* editor, std::size_t row, const std::string& text) {
        tap(rowButton(editor->getList(), row, "item"));
        ASSERT_NE(editor->getEditBox(), nullptr);
        editor->getEditBox()->setText(text);
        // The change callback is called by hand with the same text, in the place of a user typing.
        editor->editBoxTextChanged(editor->getEditBox(), text);
        editor->getEditBox()->closeKeyboard();
        // Without this frame the commit would still be pending, and a check of texts() right after
        // the call would see the old phrases.
        run(0.1f);
    }
    // Collects matches depth first, root included, with parents ahead of their children. The walk
    // is a std::function because a lambda cannot otherwise call itself by name.
    template <typename T>
    static std::vector<T*> findAll(engine::Node* root) {
        std::vector<T*> out;
        std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
            if (auto* t = dynamic_cast<T*>(n)) out.push_back(t);
            for (engine::Node* c : n->getChildren()) walk(c);
        };
        walk(root);
        return out;
    }
    template <typename T>
    T* topmost() {
        // Each match overwrites the one before, so the last one in depth-first order wins: a later
        // sibling beats an earlier one, and a nested match beats its ancestor. The scene itself is
        // not tested. Null means no such node is open, which some tests check for.
        T* found = nullptr;
        std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
            for (engine::Node* c : n->getChildren()) {
                if (auto* t = dynamic_cast<T*>(c)) found = t;
                walk(c);
            }
        };
        walk(scene);
        return found;
    }
    void writeFile(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(folder());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before the importer reads it. An existing file is overwritten.
        std::ofstream(folder() + name) << text;
    }

    std::unique_ptr<simhost::SimulatedHost> host;
    Closer closer;
};

// At the phone's UI scale and at 1, a row's up and down buttons stand side
// by side within the row's right end without overlapping.
TEST_F(PhraseEditorTest, MoveButtonsStandSideBySideWithinTheRow) {
    store()->createPhrase(1, "first");
    // The scale is set before open(), so each pass lays out a new editor at its own scale. 450/640
    // is about 0.703. Scale 1 comes last and is what the test leaves behind.
    for (float s : {450.0f / 640, 1.0f}) {
        SCOPED_TRACE(s);
        AppShell::scale = s;
        FormPhraseEditor* editor = open();
        engine::Node* row = editor->getList()->getItems().at(0);
        const engine::Rect up = rowButton(editor->getList(), 0, "up")->getBoundingBox();
        const engine::Rect down = rowButton(editor->getList(), 0, "down")->getBoundingBox();
        // Both boxes are in the row's coordinates, so their edges compare directly, and the row's
        // right end is simply its content width. The 0.01 allows for float rounding.
        EXPECT_LE(up.getMaxX(), down.getMinX() + 0.01f);
        EXPECT_LE(down.getMaxX(), row->getContentSize().width + 0.01f);
        EXPECT_NEAR(up.size.width, row->getContentSize().height, 0.01f) << "as large as before";
        editor->close();
    }
}

TEST_F(PhraseEditorTest, OpensOnGroupOneInMoveModeWithTheNewRowLast) {
    store()->createPhrase(1, "first");
    store()->createPhrase(2, "other group");
    FormPhraseEditor* editor = open();
    EXPECT_EQ(editor->getGroup(), 1);
    EXPECT_EQ(editor->getMode(), FormPhraseEditor::MODE_MOVE);
    // The button of the mode in force is the disabled one; the same holds for the tab of the
    // current group, btn1 here.
    EXPECT_FALSE(buttonTagged(editor, FormPhraseEditor::MODE_MOVE)->isEnabled());
    EXPECT_TRUE(buttonTagged(editor, FormPhraseEditor::MODE_DELETE)->isEnabled());
    EXPECT_FALSE(dynamic_cast<engine::ui::Button*>(editor->getChildByName("bg")->getChildByName("btn1"))->isEnabled());
    engine::ui::ListView* list = editor->getList();
    ASSERT_EQ(list->getItems().size(), 2u);
    EXPECT_EQ(shown(list), (std::vector<std::string>{"first", "+ New phrase"}));
    EXPECT_TRUE(rowButton(list, 0, "up")->isVisible());
    EXPECT_FALSE(rowButton(list, 0, "del")->isVisible());
    EXPECT_EQ(rowButton(list, 1, "up"), nullptr);

    // A tab reacts on touch-down and shows its group.
    down(centreOf(editor->getChildByName("bg")->getChildByName("btn2")));
    EXPECT_EQ(editor->getGroup(), 2);
    // The list pointer taken before the switch is still used: changing the group refills the same
    // list.
    EXPECT_EQ(shown(list), (std::vector<std::string>{"other group", "+ New phrase"}));
}

TEST_F(PhraseEditorTest, AddingAndEditingInPlaceKeepQuotesAndDropLineBreaks) {
    store()->createPhrase(1, "old");
    FormPhraseEditor* editor = open();
    // With one phrase stored, row 1 is the new-phrase row; once this is added it moves to row 2.
    // The line break is removed, not turned into a space, so "ok;\nnow" becomes "ok;now".
    typeInto(editor, 1, "say \"hi\", ok;\nnow");
    EXPECT_EQ(texts(1), (std::vector<std::string>{"old", "say \"hi\", ok;now"}));
    typeInto(editor, 2, ""); // an empty new phrase adds nothing
    EXPECT_EQ(texts(1).size(), 2u);
    typeInto(editor, 0, ""); // an emptied phrase keeps its text
    EXPECT_EQ(texts(1).front(), "old");
    typeInto(editor, 0, "new");
    EXPECT_EQ(texts(1), (std::vector<std::string>{"new", "say \"hi\", ok;now"}));
    EXPECT_EQ(shown(editor->getList()).size(), 3u);
}

TEST_F(PhraseEditorTest, MovingExchangesNeighboursAndStopsAtTheEnds) {
    for (const char* t : {"A", "B", "C"}) store()->createPhrase(1, t);
    FormPhraseEditor* editor = open();
    // The cases run in turn on one list, so each starts from the order the last one left. The
    // first two change nothing; then down on row 0 swaps A and B to give B A C, and up on row 2
    // swaps C and A to give B C A.
    struct Case {
        std::size_t row;
        const char* button;
        std::vector<std::string> after;
    } cases[] = {
        {0, "up", {"A", "B", "C"}},   // the first phrase cannot go up
        {2, "down", {"A", "B", "C"}}, // the last cannot pass the new-phrase row
        {0, "down", {"B", "A", "C"}},
        {2, "up", {"B", "C", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.row));
        tap(rowButton(editor->getList(), c.row, c.button));
        EXPECT_EQ(texts(1), c.after);
        // Three phrases and the new-phrase row.
        EXPECT_EQ(shown(editor->getList()).size(), 4u);
    }
    // The moved text bounces in its new row.
    engine::Label* moved = btframework::PhraseListKit::rowLabel(editor->getList()->getItems().at(1));
    EXPECT_GT(moved->getNumberOfRunningActions(), 0);
}

TEST_F(PhraseEditorTest, DeleteModeRemovesAPhraseAtOnce) {
    for (const char* t : {"A", "B"}) store()->createPhrase(1, t);
    FormPhraseEditor* editor = open();
    tap(buttonTagged(editor, FormPhraseEditor::MODE_DELETE));
    EXPECT_EQ(editor->getMode(), FormPhraseEditor::MODE_DELETE);
    EXPECT_FALSE(buttonTagged(editor, FormPhraseEditor::MODE_DELETE)->isEnabled());
    // A row carries the buttons of both modes, and the mode only decides which are visible.
    EXPECT_TRUE(rowButton(editor->getList(), 0, "del")->isVisible());
    EXPECT_FALSE(rowButton(editor->getList(), 0, "up")->isVisible());
    tap(rowButton(editor->getList(), 0, "del"));
    // Checked straight after the tap: no question is asked here, unlike the importer's delete,
    // which waits for a Yes.
    EXPECT_EQ(texts(1), std::vector<std::string>{"B"});
    EXPECT_EQ(shown(editor->getList()).size(), 2u);
}

TEST_F(PhraseEditorTest, CloseAsksTheDelegate) {
    FormPhraseEditor* editor = open();
    // The last check reads the editor after it has left the scene, so a reference other than the
    // scene's must keep it alive until then.
    widgetstest::Held<FormPhraseEditor> held(editor);
    closer.allow = false;
    tap(editor->getChildByName("bg")->getChildByName("close"));
    // Comparing the whole vector also shows that one tap asks the delegate exactly once.
    EXPECT_EQ(closer.results, std::vector<int>{2});
    EXPECT_NE(editor->getParent(), nullptr);
    closer.allow = true;
    tap(editor->getChildByName("bg")->getChildByName("close"));
    EXPECT_EQ(editor->getParent(), nullptr);
}

TEST_F(PhraseEditorTest, FileNamesStayInsideThePhrasesFolder) {
    tm t{};
    // tm counts years from 1900 and months from 0, so 124 and 2 give 2024 and 03, while the day is
    // used as it is. Each field below ten is padded to two digits.
    t.tm_year = 124, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 9, t.tm_min = 7, t.tm_sec = 2;
    EXPECT_EQ(FormPhraseEditor::defaultFileName(t), "phrases_2024-03-05-09-07-02");
    // Separators are dropped and dots kept, so "../../escape" becomes "....escape", a plain name
    // inside the folder. A name that comes down to nothing, "." or ".." yields an empty path.
    struct Case {
        const char* typed;
        std::string path;
    } cases[] = {
        {"mine", folder() + "mine.json"},
        {"../../escape", folder() + "....escape.json"},
        {"a/b\\c", folder() + "abc.json"},
        {".", ""},
        {"..", ""},
        {"/", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FormPhraseEditor::filePathFor(c.typed), c.path) << c.typed;
}

TEST_F(PhraseEditorTest, SaveAndLoadRoundTripReplacesEveryGroup) {
    store()->createPhrase(1, "one, \"quoted\"");
    store()->createPhrase(1, "two");
    store()->createPhrase(3, "three");
    FormPhraseEditor* editor = open();
    tap(buttonTagged(editor, FormPhraseEditor::TAG_SAVE));
    settle();
    auto* naming = topmost<btframework::CommentEditor>();
    ASSERT_NE(naming, nullptr);
    // rfind with position 0 is a starts-with test; the rest of the suggested name is the current
    // time and cannot be compared.
    EXPECT_EQ(naming->getFirstBox()->getText().rfind("phrases_", 0), 0u);
    naming->getFirstBox()->setText("set");
    tap(buttonTagged(naming, CommentEditorResultOK));
    const std::string path = folder() + "set.json";
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(host->syncedFiles().back(), path);
    auto* saved = topmost<btframework::MessageBox>();
    ASSERT_NE(saved, nullptr);
    tap(buttonTagged(saved, MessageBoxResultOK));

    // Change everything, then load the file back.
    for (int g : {1, 3}) {
        std::vector<btframework::PhraseInfo> infos;
        store()->getPhrase(g, nullptr, &infos);
        for (const auto& i : infos) store()->deletePhrase(i.seq);
    }
    // Groups 1 and 3 are now empty and group 2 has a phrase the file lacks. The load must
    // therefore restore the first two and clear the other, which tells replacing from merging.
    store()->createPhrase(2, "stray");
    tap(buttonTagged(editor, FormPhraseEditor::TAG_LOAD));
    settle();
    auto* importer = topmost<FormPhraseImporter>();
    ASSERT_NE(importer, nullptr);
    ASSERT_EQ(importer->getList()->getItems().size(), 1u);
    tap(fileRow(importer, 0));
    EXPECT_EQ(texts(1), (std::vector<std::string>{"one, \"quoted\"", "two"}));
    EXPECT_TRUE(texts(2).empty());
    EXPECT_EQ(texts(3), std::vector<std::string>{"three"});
    EXPECT_EQ(importer->getParent(), nullptr);
    EXPECT_EQ(shown(editor->getList()).front(), "one, \"quoted\"") << "the editor shows the loaded phrases";
}

TEST_F(PhraseEditorTest, ASaveThatCannotBeWrittenSaysSo) {
    std::filesystem::create_directories(folder() + "blocked.json"); // a folder where the file would go
    FormPhraseEditor* editor = open();
    tap(buttonTagged(editor, FormPhraseEditor::TAG_SAVE));
    settle();
    auto* naming = topmost<btframework::CommentEditor>();
    ASSERT_NE(naming, nullptr);
    naming->getFirstBox()->setText("blocked");
    // Counted before OK is tapped, so the last check can show that a failed save reports no file
    // to the host as synced.
    const std::size_t synced = host->syncedFiles().size();
    tap(buttonTagged(naming, CommentEditorResultOK));
    auto* message = topmost<btframework::MessageBox>();
    ASSERT_NE(message, nullptr);
    bool saysFailed = false;
    for (auto* label : findAll<engine::Label>(message))
        saysFailed = saysFailed || label->getString() == "The phrases could not be saved.";
    EXPECT_TRUE(saysFailed);
    EXPECT_EQ(host->syncedFiles().size(), synced);
}

TEST_F(PhraseEditorTest, SavingAnEmptyStoreWritesAnEmptyArray) {
    FormPhraseEditor* editor = open();
    editor->CommentEditorClosing(nullptr, CommentEditorResultOK); // no editor: nothing happens
    tap(buttonTagged(editor, FormPhraseEditor::TAG_SAVE));
    settle();
    auto* naming = topmost<btframework::CommentEditor>();
    ASSERT_NE(naming, nullptr);
    naming->getFirstBox()->setText("empty");
    tap(buttonTagged(naming, CommentEditorResultOK));
    // The file is still written, as a bare empty array. The importer refuses such a file, as the
    // a.json case of ImporterListsOnlyPhraseFilesAndRefusesBadOnesUnchanged shows.
    EXPECT_EQ(testsupport::readLanded(folder() + "empty.json"), "[]");
}

// With no phrase file saved yet the importer's list shows the hint of the
// texts file, whole and legible, in both languages; a file takes its place.
TEST_F(PhraseEditorTest, AnEmptyImporterSaysHowFilesComeThere) {
    for (bool japanese : {false, true}) {
        SCOPED_TRACE(japanese ? "ja" : "en");
        if (japanese) useJapanese();
        // Clears the a.json written by the first pass; with it in place the second pass would find
        // a file and no hint.
        std::filesystem::remove_all(folder());
        auto* importer = FormPhraseImporter::create(nullptr);
        ASSERT_NE(importer, nullptr);
        scene->addChild(importer);
        settle();
        auto* hint =
            dynamic_cast<engine::Label*>(importer->getChildByName("bg")->getChildByName(FormPhraseImporter::HINT_NAME));
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->isVisible());
        // The expected text is looked up in the language now in force, so one check serves both
        // passes.
        EXPECT_EQ(hint->getString(), btframework::LocalizedString::getString("FormPhraseImporter.message3"));
        EXPECT_GE(hint->getRenderingFontSize(), 14) << "legible, not shrunk away";
        writeFile("a.json", "[]");
        // The file came after the list was drawn, so the list has to be told to read the folder
        // again.
        importer->redrawList();
        EXPECT_EQ(importer->getList()->getItems().size(), 1u);
        EXPECT_FALSE(hint->isVisible());
        importer->close();
        settle();
    }
}

TEST_F(PhraseEditorTest, ImporterListsOnlyPhraseFilesAndRefusesBadOnesUnchanged) {
    store()->createPhrase(1, "kept");
    writeFile("a.json", "[]");
    // The first entry is complete and the second lacks its other fields. The file must be refused
    // as a whole, so the good "x" may not reach group 1 either.
    writeFile("b.json", R"([{"dispid":1,"dispno":1,"dispcount":0,"phrase":"x"},{"dispid":2}])");
    writeFile("c.json", "not json");
    writeFile(".json", R"([{"dispid":4,"dispno":1,"dispcount":0,"phrase":"nameless"}])");
    writeFile("notes.txt", "[]");
    writeFile("a.json.bak", "[]");
    FormPhraseEditor* editor = open();
    auto names = [&](FormPhraseImporter* importer) {
        std::vector<std::string> out;
        for (auto* row : importer->getList()->getItems())
            out.push_back(btframework::PhraseListKit::rowLabel(row)->getString());
        return out;
    };
    tap(buttonTagged(editor, FormPhraseEditor::TAG_LOAD));
    settle();
    FormPhraseImporter* importer = topmost<FormPhraseImporter>();
    ASSERT_NE(importer, nullptr);
    // Names are shown without their extension and in sorted order, so ".json" becomes an empty
    // name in row 0. "notes.txt" and "a.json.bak" are left out because they do not end in ".json".
    EXPECT_EQ(names(importer), (std::vector<std::string>{"", "a", "b", "c"}));

    // Each refused file leaves every phrase as it was, says so and closes the importer.
    for (std::size_t row : {1u, 2u, 3u}) {
        SCOPED_TRACE(row);
        importer = topmost<FormPhraseImporter>();
        // A refusal closes the importer, so each later pass has to open it again from the editor.
        if (!importer) {
            tap(buttonTagged(editor, FormPhraseEditor::TAG_LOAD));
            settle();
            importer = topmost<FormPhraseImporter>();
        }
        ASSERT_NE(importer, nullptr);
        tap(fileRow(importer, row));
        EXPECT_EQ(texts(1), std::vector<std::string>{"kept"});
        auto* message = topmost<btframework::MessageBox>();
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->getParent(), editor) << "the message outlives the importer";
        tap(buttonTagged(message, MessageBoxResultOK));
        EXPECT_EQ(topmost<FormPhraseImporter>(), nullptr);
    }
    // The file named ".json" loads as usual.
    tap(buttonTagged(editor, FormPhraseEditor::TAG_LOAD));
    settle();
    tap(fileRow(topmost<FormPhraseImporter>(), 0));
    // The loaded file holds only an entry with dispid 4, which lands in group 4. "kept" is gone
    // because a successful load replaces every group, even those the file does not mention.
    EXPECT_TRUE(texts(1).empty());
    EXPECT_EQ(texts(4), std::vector<std::string>{"nameless"});
    EXPECT_EQ(topmost<btframework::MessageBox>(), nullptr);
}

TEST_F(PhraseEditorTest, ImporterDeletesAFileOnlyAfterYes) {
    writeFile("a.json", "[]");
    writeFile("b.json", "[]");
    FormPhraseImporter* importer = FormPhraseImporter::create(nullptr);
    scene->addChild(importer);
    settle();
    // No comes first and leaves both files, so row 0 is still "a" when the second pass answers Yes
    // and one file remains.
    for (auto [answer, left] : {std::pair{MessageBoxResultNo, 2u}, std::pair{MessageBoxResultYes, 1u}}) {
        tap(deleteButton(importer, 0));
        auto* ask = topmost<btframework::MessageBox>();
        ASSERT_NE(ask, nullptr);
        EXPECT_EQ(ask->getName(), "a");
        tap(buttonTagged(ask, answer));
        EXPECT_EQ(importer->getList()->getItems().size(), left);
        EXPECT_EQ(importer->getParent(), scene) << "the importer stays open";
    }
    EXPECT_FALSE(std::filesystem::exists(folder() + "a.json"));
    // A deletion is reported to the host as a write is, with the path of the file that is now
    // gone.
    EXPECT_EQ(host->syncedFiles().back(), folder() + "a.json");
}

} // namespace
} // namespace reporttest
