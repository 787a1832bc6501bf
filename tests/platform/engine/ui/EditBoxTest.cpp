/*
 * Plays keyboard input into edit boxes and checks the text they keep, the text they show and the
 * calls their delegate gets. Input goes through static EditBox functions that reach whichever box
 * is open, so a box is opened, by call or by tap, before text is typed into it. The delegate
 * writes its calls into one log, and comparing whole logs pins their order as well as the absence
 * of extra calls. A shared builder puts each box into the fixture's scene with the same settings,
 * which a test may then override.
 */
#include "engine/ui/EditBox.h"

#include <gtest/gtest.h>

#include "engine/Label.h"
#include "platform/engine/ui/UiFixture.h"

using engine::Size;
using engine::Vec2;
using engine::ui::EditBox;

namespace enginetest {
namespace {

// Logs every delegate call; optionally filters like the app's editors do.
class LoggingDelegate : public engine::ui::EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox*) override { log.push_back("begin"); }
    void editBoxEditingDidEnd(EditBox*) override { log.push_back("end"); }
    void editBoxTextChanged(EditBox* box, const std::string& text) override {
        // Logged before the filter runs, so the entry holds the text as typed, commas included.
        log.push_back("changed:" + text);
        if (filter) {
            // Always writes back, even when nothing was removed.
            std::string kept;
            for (char c : text) {
                if (c != ',') kept += c;
            }
            // Because this writes back without a condition, a setText that reported its own change
            // would call this handler again without end.
            box->setText(kept);
        }
    }
    void editBoxReturn(EditBox* box) override {
        log.push_back("return:" + box->getText());
        if (closeAgain) box->closeKeyboard();
    }
    std::vector<std::string> log;
    bool filter = false;
    bool closeAgain = false;
};

class EditBoxTest : public UiFixture {
protected:
    // A 200 x 48 box centred at (240, 400).
    EditBox* makeBox(LoggingDelegate* d) {
        EditBox* box = EditBox::create(Size(200, 48), picture("input.png", 32, 32));
        box->setFont("fonts/mplus-1c-regular.ttf", 20);
        box->setPlaceholderFont("fonts/mplus-1c-regular.ttf", 20);
        box->setMaxLength(100);
        box->setReturnType(EditBox::KeyboardReturnType::DONE);
        box->setInputMode(EditBox::InputMode::SINGLE_LINE);
        box->setDelegate(d);
        box->setPosition(Vec2(240, 400));
        scene->addChild(box);
        return box;
    }
};

TEST_F(EditBoxTest, DelegateHearsBeginChangesThenEndBeforeReturn) {
    LoggingDelegate d;
    d.closeAgain = true; // closing again from the return handler does nothing more
    EditBox* box = makeBox(&d);
    EXPECT_FALSE(EditBox::typeText("x")); // nothing open
    box->openKeyboard();
    EXPECT_EQ(EditBox::getActive(), box);
    EXPECT_TRUE(EditBox::typeText("ab"));
    EXPECT_TRUE(EditBox::deleteBackward());
    EXPECT_TRUE(EditBox::pressReturn());
    // The typed "ab" loses its last character to the deletion, so the return entry carries "a".
    // The single end and return show that the nested close added nothing.
    EXPECT_EQ(d.log, (std::vector<std::string>{"begin", "changed:ab", "changed:a", "end", "return:a"}));
    EXPECT_EQ(EditBox::getActive(), nullptr);
    EXPECT_FALSE(box->isEditing());

    // Closing from code ends editing the same way; a second open box closes the first.
    d.log.clear();
    LoggingDelegate other;
    EditBox* second = makeBox(&other);
    box->openKeyboard();
    second->openKeyboard();
    // The first box still holds "a" from its earlier session and nothing is typed this time, so no
    // change is logged between begin and end.
    EXPECT_EQ(d.log, (std::vector<std::string>{"begin", "end", "return:a"}));
    EXPECT_EQ(other.log, (std::vector<std::string>{"begin"}));
    second->closeKeyboard();
    EXPECT_EQ(other.log, (std::vector<std::string>{"begin", "end", "return:"}));
}

TEST_F(EditBoxTest, SetTextFromTextChangedEndsAfterOneReport) {
    LoggingDelegate d;
    d.filter = true;
    EditBox* box = makeBox(&d);
    box->openKeyboard();
    EditBox::typeText("a,b");
    EditBox::typeText(",");
    EXPECT_EQ(box->getText(), "ab");
    // The second change builds on the filtered "ab", not on "a,b", and setText inside the handler
    // leaves no entry of its own.
    EXPECT_EQ(d.log, (std::vector<std::string>{"begin", "changed:a,b", "changed:ab,"}));
}

TEST_F(EditBoxTest, TypingKeepsToTheMaximumLengthAndTheInputMode) {
    struct Case {
        const char* name;
        EditBox::InputMode mode;
        // Counted in characters, with 0 for no limit: at 3, the five multi-byte characters are cut
        // to the first three.
        int maxLength;
        std::string start, typed, expected;
    };
    // The decimal case drops the minus sign, both letters and the comma of "-1a2.5e3,4", and what
    // is left closes up to "12.534".
    const std::vector<Case> cases = {
        {"max length", EditBox::InputMode::ANY, 5, "", "abcdefg", "abcde"},
        {"max length counts existing text", EditBox::InputMode::ANY, 5, "abc", "defg", "abcde"},
        {"characters, not bytes", EditBox::InputMode::ANY, 3, "", "測定値保存", "測定値"},
        {"no limit", EditBox::InputMode::ANY, 0, "", std::string(300, 'x'), std::string(300, 'x')},
        {"decimal keeps digits and points", EditBox::InputMode::DECIMAL, 100, "", "-1a2.5e3,4", "12.534"},
        {"single line drops line breaks", EditBox::InputMode::SINGLE_LINE, 100, "", "a\nb\r\nc", "abc"},
        {"any keeps line breaks", EditBox::InputMode::ANY, 100, "", "a\nb", "a\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoggingDelegate d;
        EditBox* box = makeBox(&d);
        box->setInputMode(c.mode);
        box->setMaxLength(c.maxLength);
        box->setText(c.start);
        box->openKeyboard();
        EditBox::typeText(c.typed);
        EXPECT_EQ(box->getText(), c.expected);
        // Return is pressed only after the text check, and the box leaves the scene while its
        // delegate still exists.
        EditBox::pressReturn();
        box->removeFromParent();
    }
    // A full box reports no change.
    LoggingDelegate d;
    EditBox* box = makeBox(&d);
    box->setMaxLength(2);
    box->setText("ab");
    box->openKeyboard();
    EditBox::typeText("c");
    EXPECT_EQ(d.log, std::vector<std::string>{"begin"});
}

TEST_F(EditBoxTest, TapOpensTheKeyboardAndLeavingTheStageClosesItQuietly) {
    LoggingDelegate d;
    EditBox* box = makeBox(&d);
    box->setPlaceHolder("Name");
    EXPECT_EQ(box->getTextRenderer()->getString(), "Name");
    down(Vec2(240, 400));
    EXPECT_EQ(EditBox::getActive(), nullptr); // opens on release
    up(Vec2(240, 400));
    EXPECT_EQ(EditBox::getActive(), box);
    EditBox::typeText("Bob");
    EXPECT_EQ(box->getTextRenderer()->getString(), "Bob");

    box->removeFromParent();
    EXPECT_EQ(EditBox::getActive(), nullptr);
    EXPECT_FALSE(EditBox::pressReturn());
    // Removal closes the open box without an end or a return entry, unlike closeKeyboard or the
    // Return key.
    EXPECT_EQ(d.log, (std::vector<std::string>{"begin", "changed:Bob"}));

    // Password boxes show one star per character.
    EditBox* secret = makeBox(&d);
    secret->setInputFlag(EditBox::InputFlag::PASSWORD);
    secret->setText("abc");
    EXPECT_EQ(secret->getTextRenderer()->getString(), "***");
}

} // namespace
} // namespace enginetest
