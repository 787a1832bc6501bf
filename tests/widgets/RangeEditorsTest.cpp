// The range value editors and the over-range display editor: typing filters,
// bounds when editing ends and on OK, and what each button reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogFixture.h"
#include "engine/Label.h"
#include "widgets/MeasOverDispEditor.h"
#include "widgets/MeasRangeFValueEditor.h"
#include "widgets/MeasRangeValueEditor.h"

using btframework::MeasOverDispEditor;
using btframework::MeasRangeFValueEditor;
using btframework::MeasRangeValueEditor;
using engine::ui::EditBox;

namespace widgetstest {
namespace {

TEST(RangeValueBounds, TextBoundsRoundToTheMaximumsDecimalsAndClampToTheNearerBound) {
    struct Case {
        const char* typed;
        const char* min;
        const char* max;
        const char* shown;
    };
    // The decimals come from the maximum's text: 12.7 against 2000 becomes 13, and 5 against
    // 200.000 becomes 5.000. The result does not fall below the minimum, so 0.0004 comes out as
    // 0.001. An empty text or a lone point gives the lower bound, and a number far too long for an
    // integer gives the upper one.
    const std::vector<Case> cases = {
        {"5", "210", "2000", "210"},
        {"2500", "210", "2000", "2000"},
        {"", "210", "2000", "210"},
        {"12.7", "0", "2000", "13"},
        {"5", "0.001", "200.000", "5.000"},
        {"0.0004", "0.001", "200.000", "0.001"},
        {"200.0004", "0.001", "200.000", "200.000"},
        {"99.96", "100.0", "2000.0", "100.0"},
        {"2000", "210", "2000", "2000"},
        {"210", "210", "2000", "210"},
        // Texts that are no plain number must not fail the editor.
        {".", "210", "2000", "210"},
        {"99999999999999999999999999999999999999999", "0", "2000", "2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in " + c.min + ".." + c.max);
        EXPECT_EQ(MeasRangeValueEditor::bounded(c.typed, c.min, c.max), c.shown);
    }
}

TEST(RangeValueBounds, FloatBoundsKeepTheDecimalsOfTheOpeningValue) {
    struct Case {
        const char* opened;
        const char* typed;
        const char* shown;
    };
    // The opening text sets the decimals, and the bounds are 5 and 500000 throughout. Opened as
    // 100, 12.6 becomes 13; opened as 100.00, 250 becomes 250.00; opened as 100.0, 600000 becomes
    // 500000.0. An empty text or a lone point falls to 5.0.
    const std::vector<Case> cases = {
        {"100.0", "3", "5.0"}, {"100.0", "", "5.0"},        {"100.0", "600000", "500000.0"},
        {"100", "12.6", "13"}, {"100.00", "250", "250.00"}, {"100.0", ".", "5.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.opened) + " / " + c.typed);
        EXPECT_EQ(MeasRangeFValueEditor::bounded(c.typed, MeasRangeFValueEditor::precisionFor(c.opened), 5, 500000),
                  c.shown);
    }
}

// Callbacks in the tests write to results and values and may return answer: true lets the dialog
// close, false keeps it open.
class RangeEditorsTest : public DialogFixture {
protected:
    template <typename T>
    T* show(T* editor) {
        scene->addChild(editor);
        settle();
        return editor;
    }
    // typeText is static and takes no box, so openKeyboard has to make this box the active one
    // first. The result is what the filter let through, and the box is still being edited on
    // return.
    static std::string typed(EditBox* box, const std::string& text) {
        box->setText("");
        box->openKeyboard();
        EditBox::typeText(text);
        return box->getText();
    }
    void release(engine::Node* dialog, int tag) { tap(buttonTagged(dialog, tag)); }

    std::vector<int> results;
    std::vector<std::string> values;
    bool answer = true;
};

TEST_F(RangeEditorsTest, NumberBoxesKeepDigitsAndTheFirstPointAsTheUserTypes) {
    Held<MeasRangeValueEditor> text(show(MeasRangeValueEditor::create("500", "t", "210", "2000", nullptr)));
    Held<MeasRangeFValueEditor> floats(show(MeasRangeFValueEditor::create("100.0", "t", 5, 500000, nullptr)));
    // The second point goes but the digits around it stay, so 1.2.3 gives 1.23. In 1,5e3 the comma
    // and the e are dropped, which leaves 153.
    for (EditBox* box : {text->getEditBox(), floats->getEditBox()}) {
        EXPECT_EQ(box->getInputMode(), EditBox::InputMode::DECIMAL);
        EXPECT_EQ(typed(box, "1.2.3"), "1.23");
        EXPECT_EQ(typed(box, "-5"), "5");
        EXPECT_EQ(typed(box, "abc"), "");
        EXPECT_EQ(typed(box, "1,5e3"), "153");
        box->closeKeyboard();
    }
}

TEST_F(RangeEditorsTest, TheKeyboardOpensAfterTheSlideInAndReturnAppliesTheBounds) {
    Held<MeasRangeValueEditor> editor(show(MeasRangeValueEditor::create("500", "t", "210", "2000", nullptr)));
    EditBox* box = editor->getEditBox();
    EXPECT_TRUE(box->isEditing());
    // The keyboard opened on the existing 500, so the typed 0 is appended; 5000 is above the
    // maximum and Return cuts it to 2000.
    EditBox::typeText("0"); // 5000
    EditBox::pressReturn();
    EXPECT_EQ(box->getText(), "2000");
    EXPECT_EQ(editor->value, "500"); // only a button release sets it
}

TEST_F(RangeEditorsTest, OkReportsAValueWithinTheBoundsEvenWithoutTheReturnKey) {
    // Generic, because the two editors differ in type and in result enum; both results are stored
    // as int, and both OK values are 1.
    auto receive = [this](auto* editor, auto result) {
        results.push_back(result);
        values.push_back(editor->value);
        return answer;
    };
    Held<MeasRangeValueEditor> text(show(MeasRangeValueEditor::create("500", "t", "210", "2000", receive)));
    // The box is still being edited when OK is tapped, so the tap itself has to apply the bounds:
    // 9999 becomes 2000 and, below, 1 becomes 5.0.
    typed(text->getEditBox(), "9999");
    release(text.get(), MeasRangeValueEditorResultOK);
    Held<MeasRangeFValueEditor> floats(show(MeasRangeFValueEditor::create("100.0", "t", 5, 500000, receive)));
    typed(floats->getEditBox(), "1");
    release(floats.get(), MeasRangeFValueEditorResultOK);
    EXPECT_EQ(results, (std::vector<int>{1, 1}));
    EXPECT_EQ(values, (std::vector<std::string>{"2000", "5.0"}));
    EXPECT_FALSE(isShown(text.get()));
    EXPECT_FALSE(isShown(floats.get()));
}

TEST_F(RangeEditorsTest, CancelReportsTwoWithTheBoxTextAndAFalseAnswerKeepsTheDialogOpen) {
    answer = false;
    Held<MeasRangeValueEditor> editor(
        show(MeasRangeValueEditor::create("500", "t", "210", "2000", [this](MeasRangeValueEditor* e, auto result) {
            results.push_back(result);
            values.push_back(e->value);
            return answer;
        })));
    typed(editor->getEditBox(), "9999"); // still being edited: not bounded yet
    release(editor.get(), MeasRangeValueEditorResultCancel);
    EXPECT_TRUE(isShown(editor.get()));
    // The callback answered false, so the same dialog takes another button. This OK bounds 9999 to
    // 2000; the next one reports 2000 again and closes the dialog, as answer is then true.
    release(editor.get(), MeasRangeValueEditorResultOK);
    answer = true;
    release(editor.get(), MeasRangeValueEditorResultOK);
    EXPECT_EQ(results, (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(values, (std::vector<std::string>{"9999", "2000", "2000"}));
    EXPECT_FALSE(isShown(editor.get()));
}

TEST_F(RangeEditorsTest, OverRangeTextFormReportsThreeOrFourWithTheTrimmedCleanText) {
    std::vector<std::pair<int, std::string>> seen;
    auto receive = [&](MeasOverDispEditor* e, MeasOverDispEditorResult r) {
        seen.emplace_back(r, e->displayText);
        return true;
    };
    Held<MeasOverDispEditor> ok(
        show(MeasOverDispEditor::create(MeasOverDispEditorResultText, "250 MΩ", "100", "title", receive)));
    EditBox* box = ok->getEditBox();
    EXPECT_TRUE(box->isEditing());
    // The comma, the quotes and the line break are dropped while typing, but the leading blank and
    // the semicolon stay. Those two go when a button is released, so OK reports OVER x.
    EXPECT_EQ(typed(box, " ;OVER, \"x\"\n"), " ;OVER x");
    box->closeKeyboard();
    release(ok.get(), MeasOverDispEditor::OK_TAG);
    Held<MeasOverDispEditor> cancel(
        show(MeasOverDispEditor::create(MeasOverDispEditorResultText, "250 MΩ", "100", "title", receive)));
    cancel->getEditBox()->setText("  kept; ");
    cancel->getEditBox()->closeKeyboard();
    release(cancel.get(), MeasOverDispEditorResultCancel);
    // In the text form 3 stands for OK and 4 for Cancel. Cancel hands over cleaned text as well:
    // the padded text with its semicolon arrives as kept.
    EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{3, "OVER x"}, {4, "kept"}}));
}

TEST_F(RangeEditorsTest, OverRangeChoiceFormFollowsTheTouchedRow) {
    // Starts as Cancel, so Custom at the end can come only from the callback.
    MeasOverDispEditorResult reported = MeasOverDispEditorResultCancel;
    Held<MeasOverDispEditor> editor(
        show(MeasOverDispEditor::create(MeasOverDispEditorResultSimple, "250 MΩ", "OVER", "title",
                                        [&](MeasOverDispEditor*, MeasOverDispEditorResult r) {
                                            reported = r;
                                            return true;
                                        })));
    engine::Node* box = editor->getEditBox();
    auto row = [&](const char* name) {
        return dynamic_cast<engine::ui::Button*>(box->getParent()->getChildByName(name));
    };
    auto* simple = row("simple");
    auto* custom = row("custom");
    auto* value = custom->getChildByName("value");
    EXPECT_FALSE(editor->getEditBox()->isEditing()); // no keyboard in the choice form
    EXPECT_FALSE(simple->isEnabled());
    EXPECT_TRUE(simple->getChildByName("checked")->isVisible());
    EXPECT_FALSE(row("none")->getChildByName("checked")->isVisible());
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(value->isVisible());

    // Sent as two separate events, so the change of option can be seen before the finger lifts.
    // Both hit the same point, 150 units left of the row's centre.
    at(engine::EventTouch::EventCode::BEGAN, centreOf(custom) - engine::Vec2(150, 0)); // on touch-down
    EXPECT_EQ(editor->getOption(), MeasOverDispEditorResultCustom);
    at(engine::EventTouch::EventCode::ENDED, centreOf(custom) - engine::Vec2(150, 0));
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(value->isVisible());
    EXPECT_TRUE(simple->isEnabled());
    // Typing and returning carries the text to the hidden preview.
    typed(editor->getEditBox(), "HIGH");
    // Return moves the typed text into the preview label while that label is hidden. OK then
    // reports the chosen row's value, Custom, and not a code for OK.
    EditBox::pressReturn();
    EXPECT_EQ(dynamic_cast<engine::Label*>(value)->getString(), "HIGH");
    release(editor.get(), MeasOverDispEditor::OK_TAG);
    EXPECT_EQ(reported, MeasOverDispEditorResultCustom);
    EXPECT_EQ(editor->displayText, "HIGH");
}

} // namespace
} // namespace widgetstest
