// The report sheet screen on the launched app: a report made from a built-in
// form, texts committed into cells and stored, saved readings entered into
// the active cell by the panel's settings, and leaving back to the menu.

#include <chrono>
#include <thread>

#include "core/BTContext.h"
#include "core/BTDataManager.h"
#include "core/ModelDelegate.h"
#include "core/ReportData.h"
#include "engine/AudioEngine.h"
#include "engine/Label.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "platform/xlsx/XlsxTestSupport.h"
#include "report/FormPhraseEditor.h"
#include "report/ModalSheetSelector.h"
#include "report/ReportManager.h"
#include "screens/SceneCommons.h"
#include "screens/SceneNewData.h"
#include "screens/SceneSpreadSheet.h"
#include "screens/SceneXlsxMenu.h"
#include "screens/ScreenFlowFixture.h"
#include "screens/SheetControlPanel.h"
#include "screens/SheetTabFooter.h"
#include "spreadsheet/Cell.h"
#include "spreadsheet/Sheet.h"
#include "spreadsheet/SpreadSheetView.h"
#include "support/FileSizeLimit.h"
#include "widgets/FileInfoEditor.h"
#include "widgets/MessageBox.h"

namespace screentest {
namespace {

using btframework::SceneSpreadSheet;
using btframework::SheetControlPanel;

// A model whose report text shows what it was asked: the record's value,
// "u" with unit, then the hold code; records named "marker" give no text.
class EchoModel : public btframework::ModelDelegate {
public:
    EchoModel() {
        modelID = "ECHO";
        modelName = "ECHO100BT";
    }
    // The parts are joined as plain text: record "1.5" with unit and hold code 0 gives "1.5u0",
    // and without the unit "1.50", which is the text 1.5 followed by the code 0. A test can so
    // tell from the cell alone which unit setting and hold code the screen passed on.
    std::string getReportText(const std::string& record, bool withUnit, int hold) override {
        if (record == "marker") return "";
        return record + (withUnit ? "u" : "") + std::to_string(hold);
    }
    bool isMinMaxEnabled() override { return true; }
};

// Fixture for the report sheet tests. openSheet brings a sheet onto the screen, sheetOf and
// firstEditable reach into it, and a test that needs an instrument points context->model at an
// EchoModel of its own, which TearDown takes out again.
class ReportSheetTest : public ScreenFlowTest {
protected:
    // Runs after the test body has returned, when an EchoModel on its stack is already destroyed
    // and context->model would dangle, so the pointer is cleared before waitFor. The base teardown
    // comes last because the steps before it still use the context and the running screen.
    void TearDown() override {
        // The tests' models live on their stacks: gone before these frames.
        if (auto* context = btframework::BTContext::getInstance()) context->model = nullptr;
        // The screen's builder closes its workbook when the screen goes; let a
        // running export finish first.
        if (auto* screen = running<SceneSpreadSheet>()) waitFor([&] { return !screen->getBuilder().isBusy(); });
        ScreenFlowTest::TearDown();
    }
    // A new report of the first built-in form (or of that template), its sheet built.
    SceneSpreadSheet* openSheet(int templateSeq = 0) {
        // The app is launched by the first call alone, so a test may call openSheet again to
        // replace the screen, as the footer test does with templates 3 and 1.
        if (!shell) launchToNewData<btframework::SceneNewData>();
        std::vector<btframework::TemplateInfo> stored;
        btframework::ReportManager::getInstance()->getTemplates(&stored);
        // Trouble is reported as nullptr, since the fatal ASSERT macros can't be used in a
        // function that returns a value. Callers therefore check the result with ASSERT_NE before
        // they use it.
        if (stored.empty()) return nullptr;
        // A templateSeq above 0 picks that template; the default 0 takes the last entry of the
        // stored list.
        SceneSpreadSheet* screen =
            SceneSpreadSheet::createWithTemplateData(templateSeq > 0 ? templateSeq : stored.back().seq, -5);
        if (!screen) return nullptr;
        director()->replaceScene(screen);
        settled<SceneSpreadSheet>();
        // The sheet is there some time after the screen is, so both the sheet and the end of the
        // "busy" layer are awaited. The result of the wait is not looked at: the return below
        // turns a sheet that never came into nullptr.
        waitFor([&] { return screen->getSheetView()->getSheet() && !screen->getChildByName("busy"); });
        return screen->getSheetView()->getSheet() ? screen : nullptr;
    }
    // Asks the view each time. After a switch of tabs the view shows another sheet, so a test that
    // switches calls this again instead of keeping the earlier pointer.
    static spreadsheet::Sheet* sheetOf(SceneSpreadSheet* screen) { return screen->getSheetView()->getSheet(); }
    // Puts the cursor on the first editable cell of the sheet.
    static spreadsheet::Cell* firstEditable(spreadsheet::Sheet* sheet) {
        // The cell handed back is the active one after the move, which need not lie at row 0,
        // column 0. A test that needs its place reads it from the cell's tag.
        sheet->setCursor(0, 0);
        return sheet->getActiveCell();
    }
};

// The three cases share one sheet and each starts again from the first editable cell, overwriting
// the text of the case before. The direction's number is part of the text, so the search in the
// stored contents can't be satisfied by what an earlier case left there.
TEST_F(ReportSheetTest, CommitsStoreTheTextAndMoveTheCursorByTheDirection) {
    SceneSpreadSheet* screen = openSheet();
    ASSERT_NE(screen, nullptr);
    spreadsheet::Sheet* sheet = sheetOf(screen);
    ASSERT_NE(sheet, nullptr);
    struct Case {
        int direction;
        int rowStep, colStep; // where the cursor goes from an editable cell with editable neighbours
    } cases[] = {
        {SheetControlPanel::DIRECTION_OFF, 0, 0},
        {SheetControlPanel::DIRECTION_RIGHT, 0, 1},
        {SheetControlPanel::DIRECTION_DOWN, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        screen->getPanel()->setDirectionConfig(c.direction);
        frame();
        spreadsheet::Cell* cell = firstEditable(sheet);
        ASSERT_NE(cell, nullptr);
        // Taken after firstEditable has placed the cursor, so that the comparison below sees only
        // the move made by the commit.
        const int before = sheet->getCursorTag();
        const std::string text = "text " + std::to_string(c.direction);
        screen->insertText(screen->getPanel(), text);
        frame();
        frame();
        EXPECT_EQ(cell->_text, text);
        EXPECT_TRUE(cell->_contentSet);
        const std::string stored =
            btframework::ReportManager::getInstance()->getReportContents(screen->getReportInfo().SEQ);
        EXPECT_NE(stored.find(text), std::string::npos) << "the contents are stored at once";
        if (c.direction == SheetControlPanel::DIRECTION_OFF) {
            EXPECT_EQ(sheet->getCursorTag(), before);
        } else {
            EXPECT_NE(sheet->getCursorTag(), before);
            // A changed cursor tag shows that the cursor moved but not which way; _nextRight tells
            // right from down without assuming which neighbouring cell is editable.
            EXPECT_EQ(sheet->_nextRight, c.direction == SheetControlPanel::DIRECTION_RIGHT);
        }
    }
}

// With the direction off the cursor stays put, so every step works on one cell. Its text goes
// "42.0", still "42.0" after the copy, empty after the cut, "other", and "42.0" again after the
// paste. Without "other" in between, the paste would not have to prove that it replaces a text
// already there.
TEST_F(ReportSheetTest, CutCopyAndPasteMoveTextsThroughTheClipboard) {
    SceneSpreadSheet* screen = openSheet();
    ASSERT_NE(screen, nullptr);
    spreadsheet::Sheet* sheet = sheetOf(screen);
    screen->getPanel()->setDirectionConfig(SheetControlPanel::DIRECTION_OFF);
    frame();
    spreadsheet::Cell* cell = firstEditable(sheet);
    screen->commitText("42.0");
    screen->onPanelMenuTapped(nullptr, SheetControlPanel::TOOL_COPY);
    EXPECT_EQ(screen->getClipboard(), "42.0");
    EXPECT_EQ(cell->_text, "42.0") << "copy leaves the cell";
    screen->onPanelMenuTapped(nullptr, SheetControlPanel::TOOL_CUT);
    EXPECT_EQ(cell->_text, "");
    screen->commitText("other");
    screen->onPanelMenuTapped(nullptr, SheetControlPanel::TOOL_PASTE);
    frame();
    frame();
    EXPECT_EQ(cell->_text, "42.0");
}

// A reading is pushed into the data set's repository, the next frame takes it out, and the model's
// text for it lands in the active cell. The table checks one reading for each combination of
// settings with the cursor standing still; the loop after it checks how two waiting readings
// spread over the cells.
TEST_F(ReportSheetTest, SavedReadingsAreEnteredByTheLiveEntryRules) {
    SceneSpreadSheet* screen = openSheet();
    ASSERT_NE(screen, nullptr);
    EchoModel model;
    auto* context = btframework::BTContext::getInstance();
    context->model = &model;
    spreadsheet::Sheet* sheet = sheetOf(screen);
    SheetControlPanel* panel = screen->getPanel();
    struct Case {
        const char* label;
        int autoEntry;
        bool withUnit;
        int hold;
        const char* record;
        // Written as EchoModel builds it: record "3" without unit under the maximum hold gives
        // "32", the record followed by hold code 2, and record "2" with unit under the minimum
        // hold gives "2u1".
        const char* entered; // null: nothing entered
    } cases[] = {
        {"with unit, no hold", SheetControlPanel::AUTO_ON, true, SheetControlPanel::HOLD_OFF, "1.5", "1.5u0"},
        {"without unit", SheetControlPanel::AUTO_ON, false, SheetControlPanel::HOLD_OFF, "1.5", "1.50"},
        {"minimum held", SheetControlPanel::AUTO_ON, true, SheetControlPanel::HOLD_MIN, "2", "2u1"},
        {"maximum held, no unit", SheetControlPanel::AUTO_ON, false, SheetControlPanel::HOLD_MAX, "3", "32"},
        {"automatic entry off drops it", SheetControlPanel::AUTO_OFF, true, SheetControlPanel::HOLD_OFF, "4", nullptr},
        {"a marker gives no text", SheetControlPanel::AUTO_ON, true, SheetControlPanel::HOLD_OFF, "marker", nullptr},
    };
    // Keeps the cursor where it is after an entry, so that the cell fetched in each case is also
    // the one the reading goes to.
    panel->setDirectionConfig(SheetControlPanel::DIRECTION_OFF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        panel->setAutoConfig(c.autoEntry);
        panel->setWithUnit(c.withUnit);
        panel->setHoldConfig(c.hold);
        spreadsheet::Cell* cell = firstEditable(sheet);
        // Puts a known text into the cell first. In the cases where nothing is entered it must
        // still be there, which also rules out that the reading blanked the cell.
        screen->commitText("before");
        auto* audio = engine::AudioEngine::getInstance();
        // Counted after the commit of "before", so that a sound made by that commit is not taken
        // for one made by the reading.
        const std::size_t sounds = audio->getCallLog().size();
        context->data->getRepogitory()->push_back(c.record);
        frame();
        // Holds for the dropped readings too: with automatic entry off, or with no text from the
        // model, the reading must leave the repository, or it would be entered later when the
        // settings change.
        EXPECT_TRUE(context->data->getRepogitory()->empty()) << "the reading is taken in every case";
        EXPECT_EQ(cell->_text, c.entered ? c.entered : "before");
        // The call log has to grow exactly when a text was entered; a dropped reading makes no
        // sound.
        EXPECT_EQ(audio->getCallLog().size() > sounds, c.entered != nullptr);
    }

    // Direction right and down: a burst fills consecutive cells, one a frame.
    for (int direction : {SheetControlPanel::DIRECTION_RIGHT, SheetControlPanel::DIRECTION_DOWN}) {
        SCOPED_TRACE(direction);
        panel->setAutoConfig(SheetControlPanel::AUTO_ON);
        panel->setWithUnit(true);
        panel->setHoldConfig(SheetControlPanel::HOLD_OFF);
        panel->setDirectionConfig(direction);
        frame();
        spreadsheet::Cell* first = firstEditable(sheet);
        // Both readings wait in the repository before a frame runs. The first frame enters "a" and
        // moves the cursor, the second enters "b" into the cell the cursor has reached.
        for (const char* r : {"a", "b"}) context->data->getRepogitory()->push_back(r);
        frame();
        // Read between the two frames: this is the cell the second reading must go to. One frame
        // later the cursor may have moved on again.
        spreadsheet::Cell* second = sheet->getActiveCell();
        EXPECT_EQ(first->_text, "au0");
        // Stops the test if the cursor did not move, since the checks below would then compare a
        // cell with itself.
        ASSERT_NE(second, first);
        frame();
        EXPECT_EQ(second->_text, "bu0");
        // A cell's tag is row * 256 + column, both from 0: tag 258 is row 1, column 2. The
        // division by 256 compares the rows, the remainder the columns.
        if (direction == SheetControlPanel::DIRECTION_RIGHT) {
            EXPECT_EQ(second->getTag() / 256, first->getTag() / 256) << "same row";
        } else {
            EXPECT_EQ(second->getTag() % 256, first->getTag() % 256) << "same column";
        }
    }
}

// Builds the screen by hand instead of through openSheet, which returns only after it has waited
// for the sheet; here the time before the sheet is what counts.
TEST_F(ReportSheetTest, AutomaticEntryBeforeTheSheetIsBuiltDoesNothing) {
    launchToNewData<btframework::SceneNewData>();
    std::vector<btframework::TemplateInfo> stored;
    btframework::ReportManager::getInstance()->getTemplates(&stored);
    ASSERT_FALSE(stored.empty());
    SceneSpreadSheet* screen = SceneSpreadSheet::createWithTemplateData(stored.back().seq, -5);
    ASSERT_NE(screen, nullptr);
    EchoModel model;
    auto* context = btframework::BTContext::getInstance();
    context->model = &model;
    director()->replaceScene(screen);
    const int seq = screen->getReportInfo().SEQ;
    // The contents as they stand before any reading. The last check compares with them, so
    // whatever the readings or the commit had stored would show.
    const std::string before = btframework::ReportManager::getInstance()->getReportContents(seq);
    // The view builds its sheet on a worker after a delay: these frames have none.
    for (const char* r : {"9", "8"}) {
        // Checks the precondition in each round. If the sheet were already built, the reading
        // would be entered and the rest of the test would be about another situation.
        ASSERT_EQ(screen->getSheetView()->getSheet(), nullptr);
        context->data->getRepogitory()->push_back(r);
        frame();
        // The reading is taken even though there is no cell for it, so it does not wait in the
        // repository and turn up in the sheet once that is built.
        EXPECT_TRUE(context->data->getRepogitory()->empty());
    }
    screen->commitText("nowhere"); // a commit without a sheet is ignored too
    EXPECT_EQ(btframework::ReportManager::getInstance()->getReportContents(seq), before);
}

// Three steps on the same four keys: the setters must write the expected texts, the getters must
// read texts written past the panel, and a tap must change both the panel's member and the store.
TEST_F(ReportSheetTest, PanelSettingsAreStoredUnderTheirKeys) {
    SceneSpreadSheet* screen = openSheet();
    ASSERT_NE(screen, nullptr);
    SheetControlPanel* panel = screen->getPanel();
    auto* store = engine::SettingsStore::getInstance();
    // The bare numbers 0, 7 and 1 show what a value that names no option stores: "right", "on" and
    // "off". The 1 is telling for the hold: the model receives code 1 for a minimum hold, yet
    // setHoldConfig(1) stores "off", so HOLD_MIN is not the model's code and the two must not be
    // mixed.
    struct Case {
        const char* key;
        std::function<void()> set;
        const char* stored;
    } cases[] = {
        {SheetControlPanel::KEY_DIRECTION, [&] { panel->setDirectionConfig(SheetControlPanel::DIRECTION_DOWN); },
         "down"},
        {SheetControlPanel::KEY_DIRECTION, [&] { panel->setDirectionConfig(SheetControlPanel::DIRECTION_OFF); }, "off"},
        {SheetControlPanel::KEY_DIRECTION, [&] { panel->setDirectionConfig(0); }, "right"},
        {SheetControlPanel::KEY_AUTO, [&] { panel->setAutoConfig(SheetControlPanel::AUTO_OFF); }, "off"},
        {SheetControlPanel::KEY_AUTO, [&] { panel->setAutoConfig(7); }, "on"},
        {SheetControlPanel::KEY_WITH_UNIT, [&] { panel->setWithUnit(false); }, "off"},
        {SheetControlPanel::KEY_HOLD, [&] { panel->setHoldConfig(SheetControlPanel::HOLD_MAX); }, "max"},
        {SheetControlPanel::KEY_HOLD, [&] { panel->setHoldConfig(SheetControlPanel::HOLD_MIN); }, "min"},
        {SheetControlPanel::KEY_HOLD, [&] { panel->setHoldConfig(1); }, "off"},
    };
    for (const Case& c : cases) {
        // Several cases write the same key, so the trace names the key together with the expected
        // text.
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        c.set();
        // Checked straight after each setter, because the next case may overwrite the same key.
        // Reading the store and not the panel's getter pins the very texts that are kept between
        // runs.
        EXPECT_EQ(store->getStringForKey(c.key, ""), c.stored);
    }
    // Read back: anything but the exact texts gives the defaults.
    store->setStringForKey(SheetControlPanel::KEY_DIRECTION, "Down");
    // The texts are near misses: "Down" and "OFF" differ from the stored forms only in case, and
    // "maximum" merely begins with "max". None of them may be accepted.
    store->setStringForKey(SheetControlPanel::KEY_AUTO, "OFF");
    store->setStringForKey(SheetControlPanel::KEY_WITH_UNIT, "no");
    store->setStringForKey(SheetControlPanel::KEY_HOLD, "maximum");
    EXPECT_EQ(panel->getDirectionConfig(), SheetControlPanel::DIRECTION_RIGHT);
    EXPECT_EQ(panel->getAutoConfig(), SheetControlPanel::AUTO_ON);
    // The table above left the unit switched off, so true can come only from the default for the
    // unknown text "no", not from a value the panel remembered.
    EXPECT_TRUE(panel->getWithUnit());
    EXPECT_EQ(panel->getHoldConfig(), SheetControlPanel::HOLD_OFF);

    // Taps on the measured-value tab change the members and the store together.
    panel->OpenPanel();
    run(0.3);
    EXPECT_TRUE(screenshot("sheet-control-panel.png"));
    // The panel's option controls carry the option's constant as their tag, so the same constant
    // that goes into a setter finds the control to tap.
    engine::Node* down = panel->getContent()->getChildByTag(SheetControlPanel::DIRECTION_DOWN);
    tap(down);
    // The member and the store are checked separately, since a tap that changed just one of them
    // would let the panel and the next start disagree.
    EXPECT_EQ(panel->direction, SheetControlPanel::DIRECTION_DOWN);
    EXPECT_EQ(store->getStringForKey(SheetControlPanel::KEY_DIRECTION, ""), "down");
    tap(panel->getContent()->getChildByTag(SheetControlPanel::AUTO_OFF));
    EXPECT_EQ(panel->autoEntry, SheetControlPanel::AUTO_OFF);
    EXPECT_EQ(store->getStringForKey(SheetControlPanel::KEY_AUTO, ""), "off");
}

TEST_F(ReportSheetTest, TheTextTabOffersTheDateInFourForms) {
    tm day{};
    // tm_year counts from 1900, so 2026 is held as 126.
    day.tm_year = 2026 - 1900;
    // tm_mon counts from 0, so 2 is March, and the texts below show 3 or 03.
    day.tm_mon = 2;
    day.tm_mday = 7;
    // The order matters as well as the texts: model and serial number first, then the dates. The
    // slash form pads month and day to two digits, the others do not. The year stands next to
    // last, and TheReportRoadFillsTheExportedWorkbook picks it by that place.
    EXPECT_EQ(SheetControlPanel::fixedTexts("RIRO103VU", "123", day),
              (std::vector<std::string>{"RIRO103VU", "123", "2026年 3月 7日", "2026/03/07", "2026", "3/7"}));
    // An empty model name or serial number is left out instead of being offered as an empty entry,
    // so 4 texts remain of the 6.
    EXPECT_EQ(SheetControlPanel::fixedTexts("", "", day).size(), 4u);
}

TEST_F(ReportSheetTest, BackLeavesForTheReportMenuOnceTheLinkIsDown) {
    SceneSpreadSheet* screen = openSheet();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screenshot("report-sheet.png"));
    // The buttons follow the builder's busy state. The export must be over, and a frame must have
    // passed, before the back button can be expected to be enabled.
    ASSERT_TRUE(waitFor([&] { return !screen->getBuilder().isBusy(); }));
    frame();
    engine::Node* back = findByName(screen, "back2");
    ASSERT_NE(back, nullptr);
    auto* button = dynamic_cast<engine::ui::Widget*>(back);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    tap(back);
    EXPECT_EQ(btframework::BTContext::getInstance()->leaveState, btframework::BTContext::LEFT);
    EXPECT_NE(settled<btframework::SceneXlsxMenu>(3), nullptr);
}

// On a full disk the export fails and the older workbook stays on disk: the
// share and spreadsheet-app buttons hand it on to nobody, a message says why
// and the export is tried again; once it writes, the file is handed on.
TEST_F(ReportSheetTest, AFailedExportHandsNoWorkbookOn) {
    SceneSpreadSheet* screen = openSheet();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitFor([&] { return !screen->getBuilder().isBusy(); }));
    // The test needs one export that worked, so that there is an older workbook on disk which a
    // later failure could wrongly hand on.
    ASSERT_FALSE(screen->getBuilder().exportFailed());
    const std::string path = btframework::ReportManager::getInstance()->getReportPath(screen->getReportInfo().SEQ);
    // Counts the host's open and share calls whose first argument is this report's workbook. It
    // counts over the whole action log, so the numbers below add up unless the log is cleared.
    const auto handedOn = [&] {
        int count = 0;
        for (const auto& action : host->actions())
            count += (action.method == "openOtherApps" || action.method == "openExcel") && !action.args.empty() &&
                     action.args[0] == path;
        return count;
    };
    // A failed ASSERT in a lambda leaves just the lambda. That is why the calls are wrapped in
    // ASSERT_NO_FATAL_FAILURE, which stops the test itself; the same goes for closeMessage.
    const auto tapButton = [&](const char* name) {
        frame(); // the buttons follow the builder's busy state
        auto* button = dynamic_cast<engine::ui::Widget*>(findByName(screen, name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        tap(button);
        frame();
    };
    const auto closeMessage = [&] {
        // Exactly one message is expected, so a tap that stacked a second box on the first would
        // fail here.
        auto boxes = findAll<btframework::MessageBox>(screen);
        ASSERT_EQ(boxes.size(), 1u);
        tap(findByTag(boxes.front(), MessageBoxResultOK));
        frame();
        ASSERT_TRUE(findAll<btframework::MessageBox>(screen).empty());
    };
    {
        // The limit holds as long as this object lives. The braces end it, and the steps after
        // them run with room on the disk again.
        testsupport::FileSizeLimit full;
        ASSERT_NE(firstEditable(sheetOf(screen)), nullptr);
        // The commit changes the report and so sets off an export, which is the one that fails
        // under the limit.
        screen->insertText(screen->getPanel(), "not written");
        frame();
        ASSERT_TRUE(waitFor([&] { return !screen->getBuilder().isBusy(); }));
        EXPECT_TRUE(screen->getBuilder().exportFailed());
        // Cleared once the export has failed, so that handedOn starts from 0. The log is not
        // cleared again in this test.
        host->clearActions();
        for (const char* name : {"export", "excel"}) {
            SCOPED_TRACE(name);
            ASSERT_NO_FATAL_FAILURE(tapButton(name));
            EXPECT_EQ(handedOn(), 0);
            ASSERT_NO_FATAL_FAILURE(closeMessage());
            // Each tap starts another export. It has to end before the next button is tried,
            // because the buttons are disabled while the builder is busy, and its result must
            // again be a failure.
            ASSERT_TRUE(waitFor([&] { return !screen->getBuilder().isBusy(); }));
            EXPECT_TRUE(screen->getBuilder().exportFailed()) << "the disk is still full";
        }
    }
    // Space again: the tap still finds the last export failed, tries again,
    // and the next tap hands the written workbook on.
    ASSERT_NO_FATAL_FAILURE(tapButton("excel"));
    // The tap judges by the last finished export, which failed, so nothing is handed on yet
    // although the disk has room. The new attempt is awaited below, and the tap after it finds a
    // good workbook.
    EXPECT_EQ(handedOn(), 0);
    ASSERT_NO_FATAL_FAILURE(closeMessage());
    ASSERT_TRUE(waitFor([&] { return !screen->getBuilder().isBusy(); }));
    EXPECT_FALSE(screen->getBuilder().exportFailed());
    ASSERT_NO_FATAL_FAILURE(tapButton("excel"));
    EXPECT_EQ(handedOn(), 1);
    EXPECT_TRUE(findAll<btframework::MessageBox>(screen).empty());
    ASSERT_NO_FATAL_FAILURE(tapButton("export"));
    // The count runs on from the tap on "excel": one call from there and one from "export" make 2.
    EXPECT_EQ(handedOn(), 2);
}

} // namespace
} // namespace screentest

namespace screentest {
namespace {

// The report road by touches: the menu bar's report tab, a built-in form,
// a phrase of the text tab into a cell, the export, and the workbook read
// back by openpyxl with the value in the right sheet.
TEST_F(ReportSheetTest, TheReportRoadFillsTheExportedWorkbook) {
    XLSX_REQUIRE_OPENPYXL();
    launchToNewData<btframework::SceneNewData>();
    tap(findByTag(director()->getRunningScene(), -4));
    btframework::SceneXlsxMenu* menu = settled<btframework::SceneXlsxMenu>();
    ASSERT_NE(menu, nullptr);
    // The menu first shows a "waiting" child; the tiles are looked at once it has gone.
    runUntil([&] { return menu->getChildByName("waiting") == nullptr; }, 3);
    ASSERT_FALSE(menu->getTiles().empty());
    tap(menu->getTiles().back());
    SceneSpreadSheet* screen = settled<SceneSpreadSheet>(3);
    ASSERT_NE(screen, nullptr);
    // The same condition as in openSheet, needed here because the sheet was reached by touches and
    // not through that helper.
    ASSERT_TRUE(waitFor([&] { return screen->getSheetView()->getSheet() && !screen->getChildByName("busy"); }));
    EXPECT_TRUE(screenshot("report-road-sheet.png"));

    // The text tab's year, tapped into the first editable cell.
    SheetControlPanel* panel = screen->getPanel();
    spreadsheet::Cell* cell = firstEditable(sheetOf(screen));
    ASSERT_NE(cell, nullptr);
    // The tag counts rows and columns from 0, openpyxl from 1: tag 258 gives row 2, column 3.
    const int row = cell->getTag() / 256 + 1, col = cell->getTag() % 256 + 1;
    // A tab's button has the tab's constant with TAG_TAB_BIT added as its tag, while getOpenTabTag
    // gives the constant without the bit.
    tap(findByTag(panel, SheetControlPanel::TAB_TEXT | SheetControlPanel::TAG_TAB_BIT));
    run(0.3);
    // The year is the last entry but one of the fixed texts, before the month and day. Taken from
    // the panel, it matches whatever date the test runs on, and it serves as the name of the node
    // to tap.
    const std::string year = panel->getFixedTexts().at(panel->getFixedTexts().size() - 2);
    tap(findByName(panel->getContent(), year));
    frame();
    frame();
    EXPECT_EQ(cell->_text, year);
    // The entry is written to the workbook by an export that runs on its own; reading the file
    // before it ends could find the workbook without the year.
    ASSERT_TRUE(waitFor([&] { return !screen->getBuilder().isBusy(); }));

    const std::string path = btframework::ReportManager::getInstance()->getReportPath(screen->getReportInfo().SEQ);
    std::vector<std::string> names;
    // The sheet names belong to the template, so they are looked up by TEMP_SEQ and not by the
    // report's own SEQ. The first name is used because the text was entered on the sheet the
    // screen opened with.
    btframework::ReportManager::getInstance()->getSheetNames(screen->getReportInfo().TEMP_SEQ, &names);
    ASSERT_FALSE(names.empty());
    const auto out =
        xlsxtest::openpyxlRead(path, "print(wb[" + std::string("'") + names[0] + "'].cell(row=" + std::to_string(row) +
                                         ", column=" + std::to_string(col) + ").value)");
    ASSERT_EQ(out.status, 0) << out.output;
    // Python's print adds the line end, and it shows a number 2026 and a text "2026" alike, so the
    // check is on the value and not on the cell's type.
    EXPECT_EQ(out.output, year + "\n");
}

TEST_F(ReportSheetTest, SheetTabsInTheFooterSwitchTheSheet) {
    // The measurement log (template 1) has two sheets; the insulation form (3) one.
    SceneSpreadSheet* single = openSheet(3);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->getChildByName("footer"), nullptr);
    EXPECT_EQ(single->getActiveTab(), nullptr);
    EXPECT_FLOAT_EQ(single->getChildByName("contents")->getPositionY(), director()->getVisibleOrigin().y)
        << "without a footer the contents reach the bottom";
    // The first report's export must end before its screen is replaced, as TearDown does for the
    // last screen of a test.
    waitFor([&] { return !single->getBuilder().isBusy(); });
    btframework::BTContext::getInstance()->endTransaction(); // as leaving does
    SceneSpreadSheet* screen = openSheet(1);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->getSheetNames().size(), 2u);
    engine::Node* footer = screen->getChildByName("footer");
    ASSERT_NE(footer, nullptr);
    EXPECT_GT(screen->getChildByName("contents")->getPositionY(), footer->getPositionY());
    EXPECT_EQ(screen->getTabScroller(), nullptr) << "two short tabs fit without scrolling";
    auto* first = dynamic_cast<engine::ui::Button*>(findByName(footer, "tabs")->getChildByTag(0));
    auto* second = dynamic_cast<engine::ui::Button*>(findByName(footer, "tabs")->getChildByTag(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(screen->getActiveTab(), first);
    // The tab of the sheet on show is disabled, so it can't be tapped again, and it shows its "on"
    // picture in place of the "off" one. Tapping the other tab must swap both.
    EXPECT_FALSE(first->isEnabled());
    EXPECT_TRUE(first->getChildByName("on")->isVisible());
    EXPECT_FALSE(first->getChildByName("off")->isVisible());
    EXPECT_FLOAT_EQ(second->getPositionX(), first->getContentSize().width - btframework::SheetTabFooter::TAB_OVERLAP);

    tap(second);
    EXPECT_NE(screen->getChildByName("waiting"), nullptr);
    run(0.3);
    EXPECT_EQ(screen->getChildByName("waiting"), nullptr);
    EXPECT_EQ(screen->getSheetView()->getSheetIndex(), 1);
    EXPECT_EQ(screen->getActiveTab(), second);
    EXPECT_TRUE(first->isEnabled());
    EXPECT_FALSE(first->getChildByName("on")->isVisible());
    ASSERT_NE(sheetOf(screen), nullptr);
    // The second sheet is another object than the first, so the screen has to be its delegate as
    // well.
    EXPECT_EQ(sheetOf(screen)->_delegate, screen);

    // The sheets button opens the selector after a short busy moment; its
    // choice goes through the tabs.
    tap(findByName(footer, "sheets"));
    EXPECT_NE(screen->getChildByName("waiting"), nullptr);
    run(0.3);
    auto selectors = findAll<btframework::ModalSheetSelector>(screen);
    ASSERT_EQ(selectors.size(), 1u);
    EXPECT_EQ(selectors.front()->getSheetNames(), screen->getSheetNames());
    selectors.front()->close();
    // The test plays the selector's part: it closes the selector and then reports choice 0 itself,
    // which must lead back to the first tab.
    screen->onModalSheetSelectorClosing(nullptr, 0);
    run(0.3);
    EXPECT_EQ(screen->getSheetView()->getSheetIndex(), 0);
    EXPECT_EQ(screen->getActiveTab(), first);
}

TEST_F(ReportSheetTest, TypedTextSurvivesASheetSwitchAndHoldsAutomaticEntry) {
    SceneSpreadSheet* screen = openSheet(1); // two sheets
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->getSheetNames().size(), 2u);
    EchoModel model;
    auto* context = btframework::BTContext::getInstance();
    context->model = &model;
    SheetControlPanel* panel = screen->getPanel();
    panel->setDirectionConfig(SheetControlPanel::DIRECTION_RIGHT);
    panel->setAutoConfig(SheetControlPanel::AUTO_ON);
    panel->setWithUnit(true);
    panel->setHoldConfig(SheetControlPanel::HOLD_OFF);
    frame();
    const int seq = screen->getReportInfo().SEQ;
    auto* store = btframework::ReportManager::getInstance();

    // A reading saved while the keyboard is open waits; the return stores the
    // typed text, moves on once, and the reading goes into the next cell.
    spreadsheet::Cell* edited = firstEditable(sheetOf(screen));
    ASSERT_NE(edited, nullptr);
    screen->onPanelMenuTapped(nullptr, SheetControlPanel::TOOL_KEYBOARD);
    ASSERT_TRUE(screen->getEditBox()->isEditing());
    engine::ui::EditBox::typeText("Kitchen");
    context->data->getRepogitory()->push_back("7");
    frame();
    // This differs from automatic entry being off or the sheet not being there, when a reading is
    // taken and dropped: while the box is open it must stay in the repository, as it is still to
    // be entered.
    EXPECT_EQ(context->data->getRepogitory()->size(), 1u) << "held while typing";
    EXPECT_EQ(edited->_text, "Kitchen");
    engine::ui::EditBox::pressReturn();
    frame();
    // Fetched before the next frame, because the waiting reading then goes into this cell and
    // moves the cursor on once more.
    spreadsheet::Cell* next = sheetOf(screen)->getActiveCell();
    ASSERT_NE(next, edited);
    frame();
    EXPECT_TRUE(context->data->getRepogitory()->empty());
    EXPECT_EQ(edited->_text, "Kitchen");
    // Record "7" with unit and no hold, so the reading that waited is entered by the same rules as
    // any other.
    EXPECT_EQ(next->_text, "7u0");
    EXPECT_NE(sheetOf(screen)->getActiveCell(), next) << "the entry moved on once more";
    EXPECT_NE(store->getReportContents(seq).find("Kitchen"), std::string::npos);

    // A sheet switch with the box open stores the typed text first and
    // closes the box; later keys reach no cell.
    firstEditable(sheetOf(screen));
    // The box opens on the cell that already holds "Kitchen". The check below looks for "Hall"
    // anywhere in the stored contents, so it does not depend on whether typing replaces the old
    // text or adds to it.
    screen->onPanelMenuTapped(nullptr, SheetControlPanel::TOOL_KEYBOARD);
    engine::ui::EditBox::typeText("Hall");
    // No return is pressed before this tap, so the switch itself has to commit the text.
    tap(findByName(screen->getChildByName("footer"), "tabs")->getChildByTag(1));
    run(0.3);
    ASSERT_EQ(screen->getSheetView()->getSheetIndex(), 1);
    EXPECT_FALSE(screen->getEditBox()->isVisible());
    EXPECT_FALSE(screen->getEditBox()->isEditing());
    engine::ui::EditBox::typeText("x");
    engine::ui::EditBox::pressReturn();
    frame();
    frame();
    EXPECT_NE(store->getReportContents(seq).find("Hall"), std::string::npos) << "the typed text is stored";

    // The same through the sheet selector's choice.
    firstEditable(sheetOf(screen));
    screen->onPanelMenuTapped(nullptr, SheetControlPanel::TOOL_KEYBOARD);
    engine::ui::EditBox::typeText("Cellar");
    // Reports the choice straight to the screen, with no selector opened and the box still open,
    // so the commit must come from this path.
    screen->onModalSheetSelectorClosing(nullptr, 0);
    run(0.3);
    ASSERT_EQ(screen->getSheetView()->getSheetIndex(), 0);
    EXPECT_FALSE(screen->getEditBox()->isVisible());
    EXPECT_NE(store->getReportContents(seq).find("Cellar"), std::string::npos);
}

TEST_F(ReportSheetTest, AFormThatDoesNotLoadSaysSoAndLetsTheUserGoBack) {
    launchToNewData<btframework::SceneNewData>();
    auto* store = btframework::ReportManager::getInstance();
    // The first layout is not JSON at all; the second is valid JSON with nothing in it. Both must
    // end in the same message, so a successful parse is not enough.
    for (const char* layout : {"not a layout", "[]"}) {
        SCOPED_TRACE(layout);
        const int seq = store->insertTemplateWithSheetNames("broken.xlsx", layout, "", {}, 1);
        ASSERT_GT(seq, 0);
        // openSheet would be no use here: it gives nullptr when no sheet appears, and this test
        // needs the screen in just that state.
        SceneSpreadSheet* screen = SceneSpreadSheet::createWithTemplateData(seq, -5);
        ASSERT_NE(screen, nullptr);
        director()->replaceScene(screen);
        settled<SceneSpreadSheet>();
        EXPECT_TRUE(waitFor([&] { return screen->getChildByName("busy") == nullptr; })) << "the busy layer goes";
        EXPECT_EQ(screen->getSheetView()->getSheet(), nullptr);
        auto boxes = findAll<btframework::MessageBox>(screen);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(screen->getSheetView()->getLoadingLabel()->getString(),
                  btframework::SceneCommons::text("SceneSpreadSheet.loaderror"));
        tap(findByTag(boxes.front(), MessageBoxResultOK));
        frame();
        EXPECT_TRUE(findAll<btframework::MessageBox>(screen).empty());
        frame();
        auto* back = dynamic_cast<engine::ui::Widget*>(findByName(screen, "back2"));
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->isEnabled());
        tap(back);
        // Each round has to end in the report menu, which also leaves the app ready for the next
        // layout.
        EXPECT_NE(settled<btframework::SceneXlsxMenu>(3), nullptr);
    }
}

TEST_F(ReportSheetTest, ThePhraseEditorOpensFromTheTextTabWhichItsCloseRefreshes) {
    SceneSpreadSheet* screen = openSheet();
    ASSERT_NE(screen, nullptr);
    SheetControlPanel* panel = screen->getPanel();
    tap(findByTag(panel, SheetControlPanel::TAB_TEXT | SheetControlPanel::TAG_TAB_BIT));
    run(0.3);
    tap(findByName(panel->getContent(), "phraseEditor"));
    auto editors = findAll<btframework::FormPhraseEditor>(screen);
    ASSERT_EQ(editors.size(), 1u);
    run(0.4);
    // The phrase goes into the store behind the panel's back, so the next check can show that the
    // panel does not have it until the editor is closed. Its comma and quotes would be damaged by
    // careless splitting or quoting on the way.
    btframework::ReportManager::getInstance()->createPhrase(2, "Cable, \"new\"");
    EXPECT_EQ(findByName(panel->getContent(), "Cable, \"new\""), nullptr);
    tap(findByName(editors.front(), "close"));
    frame();
    EXPECT_TRUE(findAll<btframework::FormPhraseEditor>(screen).empty());
    EXPECT_EQ(panel->getOpenTabTag(), SheetControlPanel::TAB_TEXT);
    EXPECT_EQ(panel->getPhrases(2), std::vector<std::string>{"Cable, \"new\""});
    engine::Node* phrase = findByName(panel->getContent(), "Cable, \"new\"");
    ASSERT_NE(phrase, nullptr);
    // 2 << 12 is 8192: the group number stands above the low 12 bits, which are 0 for the first
    // phrase of the group.
    EXPECT_EQ(phrase->getTag(), 2 << 12);

    // The phrase goes into the active cell as it stands.
    spreadsheet::Cell* cell = firstEditable(sheetOf(screen));
    ASSERT_NE(cell, nullptr);
    tap(phrase);
    frame();
    frame();
    EXPECT_EQ(cell->_text, "Cable, \"new\"");
}

// A new report whose instrument is chosen afterwards (the device list sets it
// on the report's data set and opens the sheet on it again) keeps it when the
// data lists hand the report on: once they held a copy read before the choice,
// and opening that copy wrote its empty fields back.
TEST_F(ReportSheetTest, ANewReportKeepsTheInstrumentChosenForItWhenReopenedFromTheLists) {
    host->updateConfig([](simhost::HostConfig& c) { c.queueWrites = true; });
    SceneSpreadSheet* screen = openSheet();
    ASSERT_NE(screen, nullptr);
    btframework::ReportData* report = screen->getReportData();
    const int seq = screen->getReportInfo().SEQ;
    std::string serial = "2300001", address = "02:00:00:00:00:09";
    // These calls stand for the device list's choice and are made on the very object the screen
    // holds, not on a copy read from the database.
    report->setModelName("RIRO103VU");
    report->setDeviceInfo(serial, address);
    report->flash();

    // Back to the menu (once the export lets go of the header), then the data lists.
    ASSERT_TRUE(waitFor([&] { return !screen->getBuilder().isBusy(); }));
    frame();
    tap(findByName(screen, "back2"));
    ASSERT_NE(settled<btframework::SceneXlsxMenu>(3), nullptr);
    auto* catalogue = btframework::BTDataManager::getInstance(false);
    btframework::ReportData* listed = nullptr;
    for (btframework::BTData* data : catalogue->getRecentDataList(30)) {
        // The list holds BTData of more than one kind, so what is not a report is passed over, and
        // the report is recognised by its SEQ.
        auto* candidate = dynamic_cast<btframework::ReportData*>(data);
        if (candidate && candidate->getInfo().SEQ == seq) listed = candidate;
    }
    ASSERT_NE(listed, nullptr) << "the new report is listed";
    EXPECT_EQ(listed->getModelName(), "RIRO103VU");
    EXPECT_EQ(listed->getSerialNo(), serial);
    EXPECT_EQ(listed->getAddress(), address);

    // Opened from the list: the report and its row keep the instrument.
    listed->flash();
    btframework::ReaportInfo row;
    // Read anew from the database after the flash, so a listed object with empty fields would show
    // up here as an emptied row.
    btframework::ReportManager::getInstance()->getReport(seq, &row);
    EXPECT_EQ(row.MODEL, "RIRO103VU");
    EXPECT_EQ(row.SERIAL, serial);
    EXPECT_EQ(row.ADDRESS, address);
}

// A report's comment lives in the report database, not in a CSV record: a
// comma typed into it stays, on the screen and in the store.
TEST_F(ReportSheetTest, ACommaTypedIntoTheReportsCommentIsKept) {
    host->updateConfig([](simhost::HostConfig& c) { c.queueWrites = true; });
    SceneSpreadSheet* screen = openSheet();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitFor([&] { return !screen->getBuilder().isBusy(); }));
    frame();
    tap(findByName(screen->getChildByName("header"), "fileinfo"));
    auto editors = findAll<btframework::FileInfoEditor>(screen);
    ASSERT_EQ(editors.size(), 1u);
    run(0.5); // slid in, the keyboard open on the comment
    engine::ui::EditBox* box = editors[0]->getCommentBox();
    box->setText("");
    box->openKeyboard();
    engine::ui::EditBox::typeText("Room 2, east");
    EXPECT_EQ(box->getText(), "Room 2, east") << "the comma shows as it is typed";
    engine::ui::Button* ok = nullptr;
    // The search for buttons can also return edit boxes, so these are passed over and the OK
    // button is told by its result tag.
    for (auto* button : findAll<engine::ui::Button>(editors[0]))
        if (button->getTag() == FileInfoEditorResultOK && !dynamic_cast<engine::ui::EditBox*>(button)) ok = button;
    tap(ok);
    frame();
    const int seq = screen->getReportInfo().SEQ;
    btframework::ReaportInfo row;
    btframework::ReportManager::getInstance()->getReport(seq, &row);
    EXPECT_EQ(row.COMMENT, "Room 2, east");
    bool shown = false;
    // Looks through all the header's labels for the exact text, so a comment cut off at the comma
    // would not count as shown.
    for (auto* label : findAll<engine::Label>(screen->getChildByName("header")))
        shown = shown || label->getString() == "Room 2, east";
    EXPECT_TRUE(shown) << "the header shows the comment";
}

} // namespace
} // namespace screentest
