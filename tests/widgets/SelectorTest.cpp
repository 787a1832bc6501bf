/*
 * Drives the interval selector and the column editor through simulated taps and measures where
 * their parts stand, with the comment editor joining one layout check. Buttons are looked up by
 * tag, title or position, and the effect of a tap is read from a receiver that records results,
 * from the context's list of visible columns and from the settings store. The column tests share
 * one context, whose model is set before its columns are loaded. Tests that change the screen or
 * the UI scale do so before they create a dialog, then compare sizes and places in panel or world
 * units.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "core/BTContext.h"
#include "core/DataListColInfo.h"
#include "core/ModelDelegate.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Screenshot.h"
#include "widgets/ColumnEditor.h"
#include "widgets/CommentEditor.h"
#include "widgets/DialogKit.h"
#include "widgets/IntervalSelector.h"

using btframework::ColumnEditor;
using btframework::IntervalSelector;
using engine::TextHAlignment;

namespace widgetstest {
namespace {

// Records the result as a number, so the tests compare seconds directly, with -1 for OFF.
// Returning true lets the selector close.
struct IntervalReceiver : btframework::IntervalSelectorDelegate {
    bool IntervalSelectorClosing(const IntervalSelector*, IntervalSelectorResult result) override {
        results.push_back(result);
        return true;
    }
    std::vector<int> results;
};

class IntervalSelectorTest : public DialogFixture {};

TEST_F(IntervalSelectorTest, EachButtonReportsItsIntervalAndCancelTheOneInForce) {
    struct Case {
        IntervalSelectorResult current;
        const char* button;
        int reported;
    };
    // The one-digit titles use full-width digits and 10秒 uses ASCII ones, and the search compares
    // whole titles. Cancel reports the interval passed to create: 5 when 5 s was in force, -1 when
    // it was off. The interval in force can be picked again and is reported like the others.
    const std::vector<Case> cases = {
        {IntervalSelectorResultOff, "１秒", 1},    {IntervalSelectorResultOff, "２秒", 2},
        {IntervalSelectorResultOff, "５秒", 5},    {IntervalSelectorResultOff, "10秒", 10},
        {IntervalSelectorResult5s, "OFF", -1},     {IntervalSelectorResult5s, "５秒", 5},
        {IntervalSelectorResultOff, "Cancel", -1}, {IntervalSelectorResult5s, "Cancel", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        IntervalReceiver receiver;
        Held<IntervalSelector> selector(IntervalSelector::create(c.current, &receiver));
        scene->addChild(selector.get());
        settle();
        engine::ui::Button* pressed = nullptr;
        // Searched by title, because Cancel carries the tag of the interval in force and a tag
        // could name two buttons.
        for (engine::ui::Button* b : buttonsOf(selector.get()))
            if (b->getTitleText() == c.button) pressed = b;
        ASSERT_NE(pressed, nullptr);
        tap(pressed);
        EXPECT_EQ(receiver.results, std::vector<int>{c.reported});
        EXPECT_FALSE(isShown(selector.get()));
    }
}

TEST_F(IntervalSelectorTest, ButtonsStandInTwoColumnsAndThreeRows) {
    AppShell::scale = 1.25f;
    const float s = 1.25f;
    IntervalSelector* selector = IntervalSelector::create(IntervalSelectorResult2s, nullptr);
    scene->addChild(selector);
    settle();
    engine::Node* panel = selector->getChildren().at(0);
    const float width = panel->getContentSize().width;
    const float height = panel->getContentSize().height;
    EXPECT_FLOAT_EQ(width, 408 * s);
    EXPECT_FLOAT_EQ(height, 180 * s + 8);
    // At scale 1.25 the panel is 510 by 233, th is 30 and k is 250. The column centres are then x
    // 130 and 380, and the rows stand at y 163, 98 and 32.5. The 8 added to the panel height is
    // not scaled.
    const float th = 24 * s; // one line of the 24 s title font
    const float k = (width - 8 * s) / 2;
    const std::vector<std::tuple<int, float, float>> places = {
        {1, 4 * s + k / 2, height - (8 * s + th + 24 * s)},
        {2, 4 * s + k + k / 2, height - (8 * s + th + 24 * s)},
        {5, 4 * s + k / 2, height - (8 * s + th + 76 * s)},
        {10, 4 * s + k + k / 2, height - (8 * s + th + 76 * s)},
        {-1, 4 * s + k / 2, 26 * s},
    };
    for (const auto& [tag, x, y] : places) {
        SCOPED_TRACE(tag);
        // Tag 2 belongs to two buttons here; the place in the table fits only if the lookup gives
        // the 2 s button and not Cancel.
        engine::ui::Button* b = buttonTagged(selector, tag);
        ASSERT_NE(b, nullptr);
        EXPECT_FLOAT_EQ(b->getPositionX(), x);
        EXPECT_FLOAT_EQ(b->getPositionY(), y);
    }
    // Cancel carries the interval in force (2), beside OFF.
    std::vector<engine::ui::Button*> twos;
    for (engine::ui::Button* b : buttonsOf(selector))
        if (b->getTag() == 2) twos.push_back(b);
    ASSERT_EQ(twos.size(), 2u);
    EXPECT_EQ(twos[1]->getTitleText(), "Cancel");
    EXPECT_FLOAT_EQ(twos[1]->getPositionY(), 26 * s);
    EXPECT_TRUE(engine::Screenshot::capture(artefact("intervalselector.png")));
    tap(twos[1]); // a null receiver: the selector just closes
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// A model with three columns: date and value shown by default, comment not.
class ColumnModel : public btframework::ModelDelegate {
public:
    ColumnModel() { modelID = "Q999"; }
    const btframework::DataListColInfo* getDataListColInfo() override { return COLUMNS; }
    // The entry with a null key ends the table, since the array is handed out as a bare pointer
    // without a length. The last field says whether a column is visible while nothing is stored.
    static constexpr btframework::DataListColInfo COLUMNS[] = {
        {"datalist.datetime", 2, TextHAlignment::LEFT, 10, true},
        {"datalist.value", 1, TextHAlignment::RIGHT, 30, true},
        {"datalist.comment1", 1, TextHAlignment::LEFT, 50, false},
        {nullptr, 0, TextHAlignment::LEFT, 0, false},
    };
};

struct ColumnReceiver : btframework::ColumnEditorDelegate {
    bool ColumnEditorClosing(const ColumnEditor*, ColumnEditorResult result) override {
        results.push_back(result);
        return true;
    }
    std::vector<int> results;
};

class ColumnEditorTest : public DialogFixture {
protected:
    // The model has to be in the context before loadHeaderVisible, which depends on it for the
    // columns. With nothing stored, the call yields datetime and value.
    void SetUp() override {
        DialogFixture::SetUp();
        context.model = &model;
        context.visibleColumns = context.loadHeaderVisible();
    }
    void TearDown() override {
        context.model = nullptr;
        DialogFixture::TearDown();
    }
    ColumnEditor* open() {
        ColumnEditor* editor = ColumnEditor::create(&context, &receiver);
        scene->addChild(editor);
        settle();
        return editor;
    }
    static std::vector<bool> checks(const ColumnEditor* editor) {
        std::vector<bool> out;
        for (auto* b : editor->getColumnButtons()) out.push_back(ColumnEditor::isChecked(b));
        return out;
    }
    // The select-all slot: the strip's first slot, left of the column buttons.
    void tapSelectAll(ColumnEditor* editor) {
        engine::ui::Button* first = editor->getColumnButtons().front();
        // The slots are equally wide, so half a width left of the first column button is the
        // middle of the select-all slot: a left edge at 100 and a width of 60 give x 70.
        const engine::Rect r = worldRect(first);
        tap(engine::Vec2(r.getMinX() - r.size.width / 2, r.getMidY()));
    }
    // The default text tells a key that was not written from one that holds an empty text or none.
    static std::string stored() {
        return engine::SettingsStore::getInstance()->getStringForKey("Q999.header.visible", "(unset)");
    }

    // Members are destroyed in reverse order, so the context goes before the model it points to.
    ColumnModel model;
    btframework::BTContext context;
    ColumnReceiver receiver;
};

TEST_F(ColumnEditorTest, ColumnButtonsShowTheVisibleColumnsByKey) {
    ColumnEditor* editor = open();
    ASSERT_EQ(editor->getColumnButtons().size(), 3u);
    EXPECT_EQ(editor->getColumnButtons()[1]->getName(), "datalist.value");
    EXPECT_EQ(checks(editor), (std::vector<bool>{true, true, false}));
    for (auto* b : editor->getColumnButtons()) {
        EXPECT_NE(b->getChildByName("checked")->isVisible(), b->getChildByName("unchecked")->isVisible());
    }
}

TEST_F(ColumnEditorTest, SelectAllChecksEveryColumnOrUnchecksThemWhenAllAreChecked) {
    ColumnEditor* editor = open();
    tapSelectAll(editor);
    EXPECT_EQ(checks(editor), (std::vector<bool>{true, true, true}));
    tapSelectAll(editor);
    EXPECT_EQ(checks(editor), (std::vector<bool>{false, false, false}));
    // One of three checked is a mixed state, and select-all fills it up; it does not flip the
    // boxes one by one. It clears them just when all three are checked.
    tap(editor->getColumnButtons()[2]);
    tapSelectAll(editor);
    EXPECT_EQ(checks(editor), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(receiver.results.empty()); // the strip never reports
}

TEST_F(ColumnEditorTest, OkStoresTheCheckedColumnsInTableOrderThenReports) {
    ColumnEditor* editor = open();
    tap(editor->getColumnButtons()[2]); // comment on
    tap(editor->getColumnButtons()[0]); // date off
    EXPECT_EQ(checks(editor), (std::vector<bool>{false, true, true}));
    // Up to here the taps have changed the buttons alone. OK writes the choice to both the
    // context's list and the settings store.
    tap(buttonTagged(editor, ColumnEditorResultOK));
    EXPECT_EQ(receiver.results, std::vector<int>{ColumnEditorResultOK});
    EXPECT_EQ(context.visibleColumns, (std::vector<std::string>{"datalist.value", "datalist.comment1"}));
    // The last key is followed by a comma too.
    EXPECT_EQ(stored(), "datalist.value,datalist.comment1,");
}

TEST_F(ColumnEditorTest, OkWithNoColumnStoresTheNoneForm) {
    ColumnEditor* editor = open();
    tap(editor->getColumnButtons()[0]);
    tap(editor->getColumnButtons()[1]);
    tap(buttonTagged(editor, ColumnEditorResultOK));
    // An unset key means the default columns, so a choice of no column needs a stored word of its
    // own.
    EXPECT_TRUE(context.visibleColumns.empty());
    EXPECT_EQ(stored(), "none");
}

TEST_F(ColumnEditorTest, CancelAfterChangesLeavesTheSettingAsItWas) {
    ColumnEditor* editor = open();
    tapSelectAll(editor);
    tap(buttonTagged(editor, ColumnEditorResultCancel));
    EXPECT_EQ(receiver.results, std::vector<int>{ColumnEditorResultCancel});
    EXPECT_EQ(context.visibleColumns, (std::vector<std::string>{"datalist.datetime", "datalist.value"}));
    EXPECT_EQ(stored(), "(unset)");
}

TEST_F(ColumnEditorTest, NarrowScreenShrinksTheStripAndSlotsShareItEqually) {
    useScreen(400, 800);
    ColumnEditor* editor = open();
    // 460/480 of the visible width, less when the frame would not fit.
    const float row = std::min(400.0f * 460 / 480, 400.0f - btframework::DialogKit::FRAME_MARGIN - 8);
    EXPECT_FLOAT_EQ(editor->getChildren().at(0)->getContentSize().width, row + 8);
    const auto& buttons = editor->getColumnButtons();
    // The strip has four slots, select-all and three columns, so column j stands in slot j + 1:
    // column 0 has its centre at one and a half slots plus 1.
    const float slot = (row - 2 - 4) / 4;
    for (std::size_t j = 0; j < buttons.size(); ++j) {
        EXPECT_FLOAT_EQ(buttons[j]->getContentSize().width, slot);
        EXPECT_FLOAT_EQ(buttons[j]->getPositionX(), slot / 2 + 1 + (j + 1) * slot);
    }
}

// The phone: 1080 x 1920 at 420 dpi shows 450 x 800 units at UI scale 0.703.
// The editor with its frame stays within the visible width, its strip and
// column buttons within the panel.
TEST_F(ColumnEditorTest, EditorWithItsFrameFitsThePhoneWidth) {
    useScreen(1080, 1920);
    // NO_BORDER takes the larger of 1080 / 480 = 2.25 and 1920 / 800 = 2.4, so 1080 / 2.4 = 450 of
    // the 480 design units are visible across. The editor has to fit those 450, not the design
    // width.
    view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::NO_BORDER);
    AppShell::scale = 450.0f / 640;
    const engine::Rect visible = btframework::DialogKit::visibleArea();
    ASSERT_NEAR(visible.size.width, 450, 0.5);
    ColumnEditor* editor = open();
    engine::Node* panel = editor->getChildren().at(0);
    // The panel goes in first, because boxes[0] serves below as the limit for the column buttons.
    std::vector<engine::Rect> boxes = {worldRect(panel)};
    for (engine::Node* child : panel->getChildren())
        if (dynamic_cast<engine::Scale9Sprite*>(child)) boxes.push_back(worldRect(child)); // the frame
    // Fails when no frame was found, as the loop below would then check the panel alone.
    ASSERT_EQ(boxes.size(), 2u);
    for (const engine::Rect& box : boxes) {
        EXPECT_GE(box.getMinX(), visible.getMinX() - 0.01f);
        EXPECT_LE(box.getMaxX(), visible.getMaxX() + 0.01f);
    }
    for (engine::Node* column : editor->getColumnButtons()) {
        EXPECT_GE(worldRect(column).getMinX(), boxes[0].getMinX() - 0.01f);
        EXPECT_LE(worldRect(column).getMaxX(), boxes[0].getMaxX() + 0.01f);
    }
}

// A model with a measuring instrument's eight columns.
class WideColumnModel : public btframework::ModelDelegate {
public:
    WideColumnModel() { modelID = "Q998"; }
    const btframework::DataListColInfo* getDataListColInfo() override { return COLUMNS; }
    static constexpr btframework::DataListColInfo COLUMNS[] = {
        {"datalist.datetime", 2, TextHAlignment::LEFT, 10, true},
        {"datalist.function", 0.8f, TextHAlignment::CENTER, 20, true},
        {"datalist.value", 1.5f, TextHAlignment::CENTER, 30, true},
        {"datalist.location", 1, TextHAlignment::LEFT, 40, false},
        {"datalist.comment1", 1, TextHAlignment::LEFT, 50, false},
        {"datalist.comment2", 1, TextHAlignment::LEFT, 60, false},
        {"datalist.serialno", 1, TextHAlignment::LEFT, 70, false},
        {"datalist.measureinfo", 1, TextHAlignment::LEFT, 80, false},
        {nullptr, 0, TextHAlignment::LEFT, 0, false},
    };
};

// On the phone the eight column titles share narrow slots: each title keeps
// its words whole ("Function", "Comment" on one line each) inside its box,
// shrunk where it has to be.
TEST_F(ColumnEditorTest, ColumnTitlesOnThePhoneKeepTheirWordsWhole) {
    // The context keeps a pointer to this local object, so the fixture's own model is put back at
    // the end of the test body.
    WideColumnModel wide;
    context.model = &wide;
    useScreen(1080, 1920);
    view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::NO_BORDER);
    AppShell::scale = 450.0f / 640;
    ColumnEditor* editor = open();
    ASSERT_EQ(editor->getColumnButtons().size(), 8u);
    for (engine::ui::Button* column : editor->getColumnButtons()) {
        engine::Label* title = nullptr;
        for (engine::Node* child : column->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child)) title = label;
        ASSERT_NE(title, nullptr);
        SCOPED_TRACE(title->getString());
        const engine::Size box = title->getContentSize();
        const std::string text = title->getString();
        std::size_t start = 0;
        int words = 0;
        // Words end at a blank or after a slash ("Date/" "Time").
        while (start < text.size()) {
            // A slash stays with the word before it, and a blank belongs to neither word.
            // Date/Time gives Date/ and Time; at a blank the next word starts one character later.
            std::size_t end = text.find_first_of(" /", start);
            end = end == std::string::npos ? text.size() : end + (text[end] == '/');
            // Measured on its own at the font size the title is rendered with, after any
            // shrinking, so a word wider than the box would have to break inside the title.
            auto* word = engine::Label::createWithTTF(text.substr(start, end - start), title->getFontFile(),
                                                      title->getRenderingFontSize());
            ASSERT_NE(word, nullptr);
            EXPECT_LE(word->getContentSize().width, box.width + 0.5f) << text.substr(start, end - start);
            start = end + (end < text.size() && text[end] == ' ');
            ++words;
        }
        // No more lines than words: no word was broken across two.
        EXPECT_LE(title->getStringNumLines(), words);
        EXPECT_LE(title->getStringNumLines() * title->getLineHeight(), box.height + 0.5f);
    }
    EXPECT_TRUE(engine::Screenshot::capture(artefact("columneditor_phone.png")));
    context.model = &model;
}

TEST_F(ColumnEditorTest, FixedHeightPanelsKeepTheirRowsClearOfTheButtonRow) {
    useJapanese();
    for (float s : {0.75f, 1.0f, 1.5f}) {
        SCOPED_TRACE(s);
        AppShell::scale = s;
        // With 5 s in force Cancel carries 5, so the tags 10 and -1 each stand for one button.
        Held<IntervalSelector> interval(IntervalSelector::create(IntervalSelectorResult5s, nullptr));
        Held<btframework::CommentEditor> comments(btframework::CommentEditor::create("", "", nullptr));
        Held<ColumnEditor> columns(ColumnEditor::create(&context, nullptr));
        for (engine::Node* dialog :
             {static_cast<engine::Node*>(interval.get()), static_cast<engine::Node*>(comments.get()),
              static_cast<engine::Node*>(columns.get())})
            scene->addChild(dialog);
        settle();
        // Each pair is a row and a button in the row below it; the bottom edge of the first must
        // not lie under the top edge of the second.
        const std::vector<std::pair<engine::Node*, engine::Node*>> pairs = {
            {buttonTagged(interval.get(), 10), buttonTagged(interval.get(), -1)},
            {comments->getSecondBox(), buttonTagged(comments.get(), CommentEditorResultOK)},
            // The column strip (6 s - 8 lower than these rows) is measured to
            // touch its button row.
            {columns->getColumnButtons().front()->getParent(), buttonTagged(columns.get(), ColumnEditorResultOK)},
        };
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            // At the scales 0.75 and 1 the term 6 s - 8 is negative, so no overlap is allowed; at
            // 1.5 it is 9 - 8, and an overlap of 1 unit passes.
            const float allowance = i == 2 ? std::max(0.0f, 6 * s - 8) : 0.0f;
            EXPECT_GE(worldRect(pairs[i].first).getMinY() + allowance + 0.01f, worldRect(pairs[i].second).getMaxY());
        }
        // The dialogs are closed here so that the next scale does not add three more to the same
        // scene.
        for (auto* dialog : {static_cast<btframework::ModalLayer*>(interval.get()),
                             static_cast<btframework::ModalLayer*>(comments.get()),
                             static_cast<btframework::ModalLayer*>(columns.get())})
            dialog->close();
    }
}

TEST_F(ColumnEditorTest, NoContextNoEditor) { EXPECT_EQ(ColumnEditor::create(nullptr, &receiver), nullptr); }

TEST_F(ColumnEditorTest, JapaneseColumnEditorScreenshot) {
    useJapanese();
    ColumnEditor* editor = open();
    const std::string shot = artefact("columneditor_ja.png");
    // The checks below read the picture from this path, so a failed capture ends the test here.
    ASSERT_TRUE(engine::Screenshot::capture(shot));
    // Every column button shows its heading, and OK and Cancel their titles.
    for (engine::Node* column : editor->getColumnButtons()) EXPECT_GT(inkIn(shot, column), 0.02);
    for (engine::ui::Button* button : buttonsOf(editor))
        if (!button->getTitleText().empty()) {
            EXPECT_GT(inkIn(shot, button), 0.02) << button->getTitleText();
        }
}

} // namespace
} // namespace widgetstest
