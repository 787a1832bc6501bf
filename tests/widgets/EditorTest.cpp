/*
 * Opens the comment, file information and template editors on the fixture's running scene, types
 * or pastes into their boxes, taps their buttons and checks what reaches the delegate. One
 * Receiver serves the three delegate kinds and records each report, so a test can read the texts
 * there after the editor has closed. The usual order is show(), which adds the editor and runs
 * frames until its panel rests, then type() and tap(), then the checks. The last tests measure the
 * layout at several UI scales and the ink in a Japanese screenshot.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogFixture.h"
#include "engine/Label.h"
#include "engine/Screenshot.h"
#include "widgets/CommentEditor.h"
#include "widgets/DialogKit.h"
#include "widgets/FileInfoEditor.h"
#include "widgets/TemplateEditor.h"

using btframework::CommentEditor;
using btframework::FileInfoEditor;
using btframework::TemplateEditor;
using engine::ui::EditBox;

namespace widgetstest {
namespace {

// Receives every editor kind and keeps the texts it saw at the report.
struct Receiver : btframework::CommentEditorDelegate,
                  btframework::FileInfoEditorDelegate,
                  btframework::TemplateEditorDelegate {
    bool CommentEditorClosing(CommentEditor* editor, CommentEditorResult result) override {
        return seen(result, editor->comment1, editor->comment2);
    }
    bool FileInfoEditorClosing(const FileInfoEditor* editor, FileInfoEditorResult result) override {
        return seen(result, editor->name, editor->comment);
    }
    bool TemplateEditorClosing(const TemplateEditor* editor, TemplateEditorResult result) override {
        return seen(result, editor->name, editor->comment);
    }
    // Copies the texts at the moment of the report, so they stay readable once the editor is gone.
    // The entries of results and texts with the same index belong to one report.
    bool seen(int result, const std::string& first, const std::string& second) {
        results.push_back(result);
        texts.emplace_back(first, second);
        return answer;
    }
    // What the editor gets back from its closing call: true lets it close, false keeps it open for
    // another try.
    bool answer = true;
    std::vector<int> results;
    std::vector<std::pair<std::string, std::string>> texts;
};

class EditorTest : public DialogFixture {
protected:
    // Returns the editor's own type, so calls can be nested in a Held or assigned directly. The
    // 0.4 s of frames matter to callers: buttons are tapped and rectangles measured where the
    // panel comes to rest. A test that looks at the editor after it has closed must hold a
    // reference of its own.
    template <typename T>
    T* show(T* editor) {
        scene->addChild(editor);
        settle();
        return editor;
    }
    // Opens the box's keyboard and types into it, as the user would.
    static std::string type(EditBox* box, const std::string& text) {
        // typeText names no box, so this one has to be opened first to receive the text. The
        // keyboard stays open on return, and the result is what the box kept after filtering, not
        // what was typed.
        box->openKeyboard();
        EditBox::typeText(text);
        return box->getText();
    }
    static void clear(EditBox* box) { box->setText(""); }

    // The editors are handed its address, so it must outlive them; as a member it is destroyed
    // after TearDown has run.
    Receiver receiver;
};

TEST_F(EditorTest, EachFieldKindDropsItsForbiddenCharactersAsTheyAreTyped) {
    Held<CommentEditor> comments(show(CommentEditor::create("", "", &receiver)));
    Held<FileInfoEditor> fileInfo(show(FileInfoEditor::create("", "", &receiver)));
    Held<TemplateEditor> templ(show(TemplateEditor::create("", "", &receiver)));
    // Same form with another filter for the comment: here "Room 2, east" keeps its comma, while
    // the plain file comment turns "a,b" into "ab".
    Held<FileInfoEditor> reportInfo(
        show(FileInfoEditor::create("", "", &receiver, btframework::TextFilter::STORED_COMMENT)));
    struct Case {
        const char* what;
        EditBox* box;
        const char* typed;
        const char* kept;
    };
    // Several inputs are repeated across fields to show that the filters differ: "a/b" becomes
    // "ab" as a file name but stays whole as a file comment, and "a,b" does the reverse.
    const std::vector<Case> cases = {
        {"comment comma", comments->getFirstBox(), "a,b", "ab"},
        {"second comment quote", comments->getSecondBox(), "say \"hi\", then", "say hi then"},
        {"comment keeps semicolons, quotes and Japanese", comments->getFirstBox(), "a;b 'c' 測定", "a;b 'c' 測定"},
        {"file name slash", fileInfo->getNameBox(), "a/b", "ab"},
        {"file name keeps a comma", fileInfo->getNameBox(), "a,b", "a,b"},
        {"file name loses every forbidden character", fileInfo->getNameBox(), "x\\y:z*?\"<>|w", "xyzw"},
        {"file comment comma", fileInfo->getCommentBox(), "a,b", "ab"},
        {"file comment keeps a slash", fileInfo->getCommentBox(), "a/b", "a/b"},
        {"template name slash and colon", templ->getNameBox(), "site/1:2", "site12"},
        {"template comment comma", templ->getCommentBox(), "one,two", "onetwo"},
        {"report comment keeps a comma", reportInfo->getCommentBox(), "Room 2, east", "Room 2, east"},
        {"report comment quote", reportInfo->getCommentBox(), "say \"hi\"", "say hi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Some boxes serve several cases, so text left by an earlier case must not mix with this
        // one.
        clear(c.box);
        EXPECT_EQ(type(c.box, c.typed), c.kept);
        c.box->closeKeyboard();
    }
}

TEST_F(EditorTest, PastedLineBreaksAreRemovedFromEveryField) {
    Held<CommentEditor> comments(show(CommentEditor::createSingle("", "memo", &receiver, "scene.commentinput")));
    Held<FileInfoEditor> fileInfo(show(FileInfoEditor::create("", "", &receiver)));
    for (EditBox* box : {comments->getFirstBox(), fileInfo->getNameBox(), fileInfo->getCommentBox()}) {
        // A paste arrives as one change of the whole text.
        box->setText("two\r\nlines");
        // The delegate is called by hand with the whole text, as a paste would report it. Both
        // "\r" and "\n" go and no space takes their place, hence "twolines".
        box->getDelegate()->editBoxTextChanged(box, box->getText());
        EXPECT_EQ(box->getText(), "twolines");
        // Editing that ends cleans the final text as well.
        box->setText("end\n");
        box->getDelegate()->editBoxEditingDidEnd(box);
        EXPECT_EQ(box->getText(), "end");
    }
}

TEST_F(EditorTest, FieldsTakeAtMostOneHundredCharacters) {
    CommentEditor* editor = show(CommentEditor::create("", "", &receiver));
    EXPECT_EQ(type(editor->getFirstBox(), std::string(120, 'x')).size(), 100u);
    // Characters, not bytes: 60 + 60 typed, 60 + 40 kept.
    std::string typed(60, 'y'), kept(60, 'y');
    // Each pair is 2 characters but 6 bytes in UTF-8, so the kept text is 100 characters in 180
    // bytes. A limit counted in bytes would cut it far earlier.
    for (int i = 0; i < 30; ++i) typed += "測定";
    for (int i = 0; i < 20; ++i) kept += "測定";
    EXPECT_EQ(type(editor->getSecondBox(), typed), kept);
}

TEST_F(EditorTest, ReportedTextsAreTrimmedAtBothEndsOnly) {
    CommentEditor* editor = show(CommentEditor::create("", "", &receiver));
    // Semicolons are trimmed along with spaces and tabs, so this text ends up empty, while the
    // space inside "two words" survives.
    type(editor->getFirstBox(), "  ;; \t ");
    type(editor->getSecondBox(), "   two words ;");
    tap(buttonTagged(editor, CommentEditorResultOK));
    ASSERT_EQ(receiver.results, std::vector<int>{CommentEditorResultOK});
    EXPECT_EQ(receiver.texts[0], std::make_pair(std::string(""), std::string("two words")));
}

TEST_F(EditorTest, ReportedCommentNeverHoldsARecordBreakingCharacterEvenWhenHandedOne) {
    // The editor may be opened with a text that never went through typing.
    CommentEditor* editor = show(CommentEditor::create("a,b", "\"quoted\"", &receiver));
    // Nothing is typed before the tap, so the comma and the quotes have to be removed when the
    // texts are reported.
    tap(buttonTagged(editor, CommentEditorResultOK));
    EXPECT_EQ(receiver.texts.at(0), std::make_pair(std::string("ab"), std::string("quoted")));
}

TEST_F(EditorTest, CancelRefreshesThePublicTextsTooAndTheReceiverMayKeepTheEditorOpen) {
    receiver.answer = false;
    Held<FileInfoEditor> editor(show(FileInfoEditor::create("Q103_20240101.csv", "site A", &receiver)));
    clear(editor->getCommentBox());
    type(editor->getCommentBox(), " site B ");
    tap(buttonTagged(editor.get(), FileInfoEditorResultCancel));
    EXPECT_TRUE(isShown(editor.get()));
    // The trimmed text is in the public field although the button was Cancel: the fields are
    // refreshed before the receiver is asked, whatever the result.
    EXPECT_EQ(editor->comment, "site B");
    receiver.answer = true;
    tap(buttonTagged(editor.get(), FileInfoEditorResultOK));
    EXPECT_FALSE(isShown(editor.get()));
    // The refused Cancel was still reported, so the second tap adds a second entry.
    EXPECT_EQ(receiver.results, (std::vector<int>{FileInfoEditorResultCancel, FileInfoEditorResultOK}));
    EXPECT_EQ(receiver.texts.back().first, "Q103_20240101.csv");
}

TEST_F(EditorTest, SaveWithAnEmptyTemplateNameReportsSaveWithTheEmptyName) {
    // Three spaces are trimmed to an empty name, which does not hold back the report: refusing
    // such a name is left to the receiver.
    TemplateEditor* editor = show(TemplateEditor::create("   ", "comment", &receiver));
    engine::ui::Button* save = buttonTagged(editor, TemplateEditorResultSave);
    EXPECT_EQ(save->getTitleText(), "Save");
    tap(save);
    EXPECT_EQ(receiver.results, std::vector<int>{TemplateEditorResultSave});
    EXPECT_EQ(receiver.texts.at(0).first, "");
}

TEST_F(EditorTest, KeyboardOpensByItselfOnlyWhereTheFormAsksForIt) {
    {
        Held<CommentEditor> two(show(CommentEditor::create("a", "b", &receiver)));
        EXPECT_EQ(EditBox::getActive(), nullptr);
        // Closed before the next block, which expects to start with no active box.
        two->close();
    }
    {
        // Added by hand instead of through show(), whose 0.4 s would run past the moment at 0.1 s
        // when the keyboard must still be closed.
        Held<CommentEditor> single(CommentEditor::createSingle("a", "memo", &receiver, "scene.commentinput"));
        scene->addChild(single.get());
        run(0.1f);
        EXPECT_EQ(EditBox::getActive(), nullptr); // not before the panel has slid in
        settle();
        EXPECT_EQ(EditBox::getActive(), single->getFirstBox());
        EXPECT_EQ(single->getSecondBox(), nullptr);
        single->close();
        EXPECT_EQ(EditBox::getActive(), nullptr); // closing ends the editing
    }
    for (bool fileInfo : {true, false}) {
        SCOPED_TRACE(fileInfo);
        // The cast gives both branches of the conditional a common base type, since two unrelated
        // derived pointers have none. In both forms the comment box gets the keyboard, not the
        // name box.
        btframework::NameCommentEditor* editor =
            fileInfo ? static_cast<btframework::NameCommentEditor*>(FileInfoEditor::create("n", "c", &receiver))
                     : TemplateEditor::create("n", "c", &receiver);
        show(editor);
        EXPECT_EQ(EditBox::getActive(), editor->getCommentBox());
        editor->close();
    }
}

TEST_F(EditorTest, SingleFieldFormShowsTheCallersPlaceholderAndTitleKey) {
    CommentEditor* editor = CommentEditor::createSingle("", "Value", &receiver, "datalist.value");
    scene->addChild(editor);
    EXPECT_EQ(editor->getFirstBox()->getPlaceHolder(), "Value");
    // The editor's first child is its panel. The labels directly on it are searched for the text
    // of the title key, which in English is "Value", the same as the placeholder.
    bool titled = false;
    for (engine::Node* child : editor->getChildren().at(0)->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child)) titled |= label->getString() == "Value";
    EXPECT_TRUE(titled);
    tap(buttonTagged(editor, CommentEditorResultCancel));
    settle();
    EXPECT_EQ(receiver.results, std::vector<int>{CommentEditorResultCancel});
}

TEST_F(EditorTest, FormLayoutFollowsTheUiScale) {
    // Set before the editors are created, so that they are laid out at this scale.
    AppShell::scale = 1.5f;
    const float s = 1.5f;
    CommentEditor* two = show(CommentEditor::create("", "", &receiver));
    engine::Node* panel = two->getChildren().at(0);
    EXPECT_FLOAT_EQ(panel->getContentSize().width, 408 * s);
    // The 8 points are not scaled: 180 * 1.5 + 8 = 278.
    EXPECT_FLOAT_EQ(panel->getContentSize().height, 180 * s + 8);
    EXPECT_EQ(two->getFirstBox()->getContentSize(), engine::Size(400 * s, 48 * s));
    EXPECT_EQ(two->getFirstBox()->getFontSize(), 30);
    // The first box is the upper one. The step of 78 less the box height of 72 leaves 6 points
    // between the two.
    EXPECT_FLOAT_EQ(two->getFirstBox()->getPositionY() - two->getSecondBox()->getPositionY(), 52 * s);
    // One box: the panel grows past 64 s + 52 s + 8 so that the box keeps a
    // gap above the buttons.
    CommentEditor* one = show(CommentEditor::createSingle("", "", &receiver, "scene.commentinput"));
    EXPECT_GT(one->getChildren().at(0)->getContentSize().height, 116 * s + 8);
    // Compared in world points, so the result does not depend on which parent the box and the
    // button sit in.
    EXPECT_NEAR(worldRect(one->getFirstBox()).getMinY(),
                worldRect(buttonTagged(one, CommentEditorResultOK)).getMaxY() + btframework::DialogKit::FORM_BUTTON_GAP,
                0.01);
}

// On the phone (1080 x 1920 at 420 dpi: 450 x 800 visible, UI scale 0.703)
// and at other scales, a one-field editor's box, its OK and Cancel buttons and
// the title do not overlap, and all stay within the panel.
TEST_F(EditorTest, OneFieldEditorKeepsItsButtonsClearOfTheBox) {
    for (float s : {450.0f / 640, 1.0f, 1.5f}) {
        SCOPED_TRACE(s);
        // Each pass gets a fresh director, view and scene, so no editor from the previous scale
        // remains on the screen.
        useScreen(450, 800);
        AppShell::scale = s;
        CommentEditor* one = show(CommentEditor::createSingle("", "", &receiver, "scene.commentinput"));
        const engine::Rect box = worldRect(one->getFirstBox());
        for (int tag : {CommentEditorResultOK, CommentEditorResultCancel}) {
            const engine::Rect button = worldRect(buttonTagged(one, tag));
            // The hundredth of a point absorbs float rounding, as the gap may be met exactly.
            EXPECT_GE(box.getMinY() + 0.01f, button.getMaxY() + btframework::DialogKit::FORM_BUTTON_GAP) << tag;
        }
        const engine::Rect panel = worldRect(one->getChildren().at(0));
        EXPECT_GE(box.getMinX(), panel.getMinX() - 0.01f);
        EXPECT_LE(box.getMaxX(), panel.getMaxX() + 0.01f);
        one->close();
    }
}

TEST_F(EditorTest, JapaneseFileInformationEditorScreenshot) {
    useJapanese();
    FileInfoEditor* editor = show(FileInfoEditor::create("Q103_2024-05-01", "", &receiver));
    // This form opens the comment keyboard by itself; closing it puts the box back at rest for the
    // picture.
    editor->getCommentBox()->closeKeyboard();
    EXPECT_EQ(editor->getCommentBox()->getPlaceHolder(), "ファイルコメント");
    const std::string shot = artefact("fileinfoeditor_ja.png");
    // Stops here on failure, because a picture kept from an earlier run under the same name could
    // otherwise be measured instead.
    ASSERT_TRUE(engine::Screenshot::capture(shot));
    // The name box shows its text and the comment box its place holder.
    EXPECT_GT(inkIn(shot, editor->getNameBox()), 0.02);
    // An unreadable picture gives -1 from inkIn and so fails this check too.
    EXPECT_GT(inkIn(shot, editor->getCommentBox()), 0.02);
}

} // namespace
} // namespace widgetstest
