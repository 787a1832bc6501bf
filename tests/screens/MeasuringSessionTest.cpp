// A whole measuring session through the screens: scan, connect, save by the
// button and by automatic saving, comment, delete, rename, leave, and reopen
// the data set from the recent-data and open-data screens; interval logging
// over simulated time; the record list's batches and the control panel.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "StoredDataFixture.h"
#include "core/BTContext.h"
#include "core/BTData.h"
#include "core/StringUtils.h"
#include "engine/Clock.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Renderer.h"
#include "engine/ui/EditBox.h"
#include "models/MeterViews.h"
#include "screens/DeviceListView.h"
#include "screens/MeasuringControlPanel.h"
#include "screens/MeasuringDataList.h"
#include "screens/MeasuringDeleteFooter.h"
#include "screens/MeasuringDeleteHeader.h"
#include "screens/MeasuringFooter.h"
#include "screens/SceneDataDetails.h"
#include "screens/SceneNewData.h"
#include "screens/SceneOpenData.h"
#include "sim/OVKQ101RBTSimulator.h"
#include "sim/OVKQ102RBTSimulator.h"
#include "support/PictureCompare.h"
#include "widgets/CommentEditor.h"
#include "widgets/FileInfoEditor.h"
#include "widgets/IntervalSelector.h"
#include "widgets/ModalBusy.h"
#include "widgets/ModalMenu.h"

using namespace btframework;

namespace {

using engine::ui::Button;
namespace fs = std::filesystem;

// Plays long user sessions on live and stored data and compares the screens, the context and the
// CSV files on disk. The simulators get empty scripts; tests send each line themselves and wait
// until BTContext has taken it. Records then reach both the data set's file and the rows of the
// list, which csvValues() and rowTags() read back, the file oldest first and the list newest
// first. Entering or leaving record-delete mode, selecting all and renaming are followed by a
// fresh lookup of the screen, because the old pointer may no longer be the running one.
class MeasuringSessionTest : public screentest::StoredDataTest {
protected:
    // The fake clock is static state and would carry over into the next test, so it is cleared
    // here even after tests that never set it.
    void TearDown() override {
        engine::Clock::clearFake();
        StoredDataTest::TearDown();
    }

    static BTContext* context() { return BTContext::getInstance(); }

    // New-data screen -> the instrument's row -> the measuring screen, connected.
    SceneMeasuring* connect(const std::shared_ptr<sim::Instrument>& instrument) {
        // The instrument has to be with the host before the launch, so that the scan of the
        // new-data screen can find it.
        host->addPeripheral(instrument);
        auto* newData = launchToNewData<SceneNewData>();
        if (!newData) return nullptr;
        DeviceListView* list = newData->getDeviceList();
        // Reads the list anew at each call, because rows appear while the scan runs. Items with a
        // negative tag are no instruments and are passed over.
        auto firstRow = [&]() -> engine::Node* {
            for (engine::ui::Widget* item : list->getListView()->getItems())
                if (item->getTag() >= 0) return item;
            return nullptr;
        };
        runUntil([&] { return firstRow() != nullptr; }, 2);
        if (!firstRow()) return nullptr;
        tap(firstRow());
        SceneMeasuring* screen = settled<SceneMeasuring>();
        if (!screen) return nullptr;
        // A timeout here is not reported: the screen is returned even if it does not show
        // connected. Tests that need the link assert the tag.
        runUntil([&] { return screen->getShownLinkTag() == SceneMeasuring::TAG_CONNECTED; }, 3);
        return screen;
    }
    // The instrument sends a line; true once the context has taken it.
    bool send(sim::Instrument& instrument, const std::string& line, const std::function<bool()>& taken) {
        // False means either that the instrument could not send or that the condition did not hold
        // within 2 s. The condition should be false before the call, or the wait can end before
        // the new line has arrived.
        if (!instrument.sendLine(line)) return false;
        return runUntil(taken, 2);
    }
    bool reading(sim::Instrument& instrument, const std::string& line, const std::string& value) {
        return send(instrument, line, [value] { return context()->latest.find(value) != std::string::npos; });
    }

    // Gives the first match in the order of findAll(), or null if the screen holds none. It suits
    // parts that a screen has once.
    template <typename T>
    static T* part(engine::Node* screen) {
        auto all = findAll<T>(screen);
        return all.empty() ? nullptr : all.front();
    }
    static MeasuringDataList* listOf(SceneMeasuring* screen) { return part<MeasuringDataList>(screen); }
    // Reads the context's current data set, so it follows the transaction and not a particular
    // screen. Without a data set the count is 0.
    static std::size_t recordCount() { return context()->data ? context()->data->getRepogitory()->size() : 0; }
    // The record numbers of the list's rows, top to bottom.
    static std::vector<int> rowTags(SceneMeasuring* screen) {
        // The tags count from 0 while the number shown in a row counts from 1: the row with tag 0
        // shows "1".
        std::vector<int> tags;
        if (MeasuringDataList* list = listOf(screen))
            for (engine::ui::Widget* row : list->getListView()->getItems()) tags.push_back(row->getTag());
        return tags;
    }
    // Edit boxes are passed over, since one could carry the same tag number as the result button
    // that is wanted.
    static Button* buttonIn(engine::Node* root, int tag) {
        for (Button* b : findAll<Button>(root))
            if (b->getTag() == tag && !dynamic_cast<engine::ui::EditBox*>(static_cast<engine::Node*>(b))) return b;
        return nullptr;
    }
    void tapRowOf(SceneMeasuring* screen, int record) {
        MeasuringDataList* list = listOf(screen);
        ASSERT_NE(list, nullptr);
        Button* row = list->rowOf(record);
        ASSERT_NE(row, nullptr);
        // The list is scrolled until the row's middle lies at the middle of the view, and a frame
        // lets that take effect. A row outside the visible part could not be reached by the tap.
        list->getListView()->jumpToItem(static_cast<std::size_t>(list->getListView()->getIndex(row)),
                                        engine::Vec2(0.5f, 0.5f), engine::Vec2(0.5f, 0.5f));
        frame();
        tap(row);
    }
    // Opens the newest data set of the recent data on the measuring screen,
    // once the recent data shows; the row of its first record (null if none).
    Button* firstRowOfNewestData() {
        SceneRecentData* recent = settled<SceneRecentData>(3);
        if (!recent) return nullptr;
        frame();
        if (recent->getRecentList().empty()) return nullptr;
        // Index 0 of the recent list is the newest data set. The extra frame after settling lets
        // the list build its first rows before rowOf() is asked.
        director()->replaceScene(SceneMeasuring::create(recent->getRecentList()[0], SceneRecentData::CODE));
        SceneMeasuring* screen = settled<SceneMeasuring>();
        if (!screen) return nullptr;
        frame();
        return listOf(screen)->rowOf(0);
    }
    // The first label under the node whose text holds `part`.
    static engine::Label* labelHolding(engine::Node* node, const std::string& part) {
        for (engine::Label* label : findAll<engine::Label>(node))
            if (label->getString().find(part) != std::string::npos) return label;
        return nullptr;
    }
    // The menu bar's tab that carries the key's label.
    static Button* menuTab(engine::Node* screen, const char* key) {
        // Compares with the text looked up for the key, so the test does not depend on the wording
        // of the tab in the current language.
        for (Button* b : findAll<Button>(screen))
            if (showsText(b, SceneCommons::text(key))) return b;
        return nullptr;
    }
    // Types into an edit box as the user would: open, clear, type, return.
    static void type(engine::ui::EditBox* box, const std::string& text) {
        // The calls after this one name no box and act on the one whose keyboard is open, so it
        // has to be opened first. One deletion is sent per byte of the old text, which is at least
        // one per character.
        box->openKeyboard();
        engine::ui::EditBox::deleteBackward(static_cast<int>(box->getText().size()));
        engine::ui::EditBox::typeText(text);
        engine::ui::EditBox::pressReturn();
    }
    std::vector<std::string> csvLines(const std::string& path) const {
        std::vector<std::string> lines;
        std::istringstream in(readFile(path));
        for (std::string line; std::getline(in, line);) {
            // Takes off the carriage return of CRLF line ends, so that comparisons see the text
            // alone. A line break at the end of the file adds no empty line, which the count of
            // seven lines in the session test relies on.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    // The value field (index 3) of each record line of the file.
    std::vector<std::string> csvValues(const std::string& path) const {
        std::vector<std::string> values;
        const std::vector<std::string> lines = csvLines(path);
        // Records start at index 3, after the instrument line, the file comment and the column
        // names. A record with too few fields gives an empty string, so the result keeps one entry
        // per line.
        for (std::size_t i = 3; i < lines.size(); ++i) {
            std::vector<std::string> fields;
            StringUtils::split(lines[i], ",", fields);
            values.push_back(fields.size() > 4 ? fields[4] : "");
        }
        return values;
    }
};

// The start of a clamp reading. Tests add the value and the rest, which makes for example
// "OVKQ102RBT,40mA, 1.27,mA,WIDE,RMS".
constexpr const char* CLAMP = "OVKQ102RBT,40mA,";

TEST_F(MeasuringSessionTest, AWholeSessionIsSavedCommentedTrimmedRenamedAndReopenedFromBothLists) {
    // The empty script leaves the simulator silent after connecting, so each line and its moment
    // are chosen by the test.
    auto clamp = std::make_shared<sim::OVKQ102RBTSimulator>("2310452", "C4:7F:51:02:10:21", sim::Script());
    SceneMeasuring* screen = connect(clamp);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->getShownLinkTag(), SceneMeasuring::TAG_CONNECTED);
    auto* footer = part<MeasuringFooter>(screen);
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->getChildByName("checked")->isVisible()) << "automatic saving is on at start";

    // Three readings saved by the button.
    ASSERT_TRUE(send(*clamp, "OVKQ102RBT,START", [] { return context()->measuring; }));
    for (const char* value : {" 0.35", " 0.41", " 0.38"}) {
        ASSERT_TRUE(reading(*clamp, std::string(CLAMP) + value + ",mA,WIDE,RMS", value));
        // Each tap saves the latest reading, so the loop must not go on before reading() has seen
        // the new value in the context.
        tap(footer->getChildByTag(MeasuringFooter::TAG_SAVE));
    }
    EXPECT_EQ(recordCount(), 3u);
    // Two by automatic saving: the record that closes a measurement saves the latest reading.
    ASSERT_TRUE(send(*clamp, "OVKQ102RBT,END", [] { return recordCount() == 4; }));
    ASSERT_TRUE(send(*clamp, "OVKQ102RBT,START", [] { return context()->measuring; }));
    ASSERT_TRUE(reading(*clamp, std::string(CLAMP) + " 1.27,mA,WIDE,RMS", " 1.27"));
    ASSERT_TRUE(send(*clamp, "OVKQ102RBT,END", [] { return recordCount() == 5; }));
    frame();
    EXPECT_EQ(rowTags(screen), (std::vector<int>{4, 3, 2, 1, 0})) << "newest on top";
    // Copied now, because the renaming further down changes the context's path and the old file
    // must then be shown to be gone.
    const std::string firstPath = context()->csvPath;
    // 0.38 stands there twice: the third tap saved it, and the first END saved it again as the
    // latest reading. 1.27 was never saved by the button and comes from the second END alone.
    EXPECT_EQ(csvValues(firstPath), (std::vector<std::string>{" 0.35", " 0.41", " 0.38", " 0.38", " 1.27"}));
    ASSERT_TRUE(screenshot("measuring-records.png"));

    // A comment on the second record, typed with a comma that cannot stay.
    engine::Node* cell = findByName(listOf(screen)->rowOf(1), "datalist.comment1");
    ASSERT_NE(cell, nullptr);
    tap(cell);
    auto* editor = part<CommentEditor>(screen);
    ASSERT_NE(editor, nullptr);
    run(0.4);
    type(editor->getFirstBox(), "Board, 2");
    tap(buttonIn(editor, CommentEditorResultOK));
    run(0.3);
    const std::vector<std::string> commented = csvLines(firstPath);
    ASSERT_GE(commented.size(), 5u);
    EXPECT_NE(commented[4].find(",Board 2,"), std::string::npos) << commented[4];
    EXPECT_NE(commented[4].back(), ',') << "the edit adds no comma at the end";

    // Record-delete mode: the first record goes after a Yes.
    tap(findByTag(screen, MeasuringControlPanel::TAG_DELETE_MODE));
    SceneMeasuring* deletion = settled<SceneMeasuring>();
    ASSERT_NE(deletion, nullptr);
    // View mode 1 is the record-delete mode. It has neither header nor display layer, so helpers
    // that reach into those do not work on this screen.
    ASSERT_EQ(deletion->getViewMode(), 1);
    EXPECT_EQ(deletion->getHeaderLayer(), nullptr);
    EXPECT_EQ(deletion->getDisplayLayer(), nullptr);
    tapRowOf(deletion, 0);
    EXPECT_EQ(deletion->getSelection(), (std::vector<unsigned int>{0}));
    auto* deleteFooter = part<MeasuringDeleteFooter>(deletion);
    ASSERT_NE(deleteFooter, nullptr);
    EXPECT_TRUE(deleteFooter->getDeleteButton()->isEnabled());
    ASSERT_TRUE(screenshot("measuring-delete.png"));
    {
        // The check mark and the row number share the number column without
        // overlapping.
        Button* row = listOf(deletion)->rowOf(0);
        engine::Node* mark = row->getChildByName(MeasuringDataList::CHECK);
        ASSERT_TRUE(mark && mark->isVisible());
        engine::Label* number = nullptr;
        // The number is a plain label without a name, so it is found by its text: record 0 shows
        // "1".
        for (engine::Node* child : row->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child); label && label->getString() == "1") number = label;
        ASSERT_NE(number, nullptr);
        // Both boxes are in the row's coordinates and can be compared directly. The 0.01 allows
        // for rounding in the float layout. The column's right edge is 32 divided by the type
        // scale, so it moves left as the scale grows.
        const engine::Rect markBox = mark->getBoundingBox();
        const engine::Rect numberBox = number->getBoundingBox();
        EXPECT_LE(markBox.getMaxX(), numberBox.getMinX() + 0.01f);
        EXPECT_GE(markBox.getMinX(), -0.01f);
        EXPECT_LE(numberBox.getMaxX(), 32 / AppShell::getDeviceTypeScale() + 0.01f) << "within the number column";
    }
    tap(deleteFooter->getDeleteButton());
    answer(MessageBoxResultYes);
    SceneMeasuring* trimmed = settled<SceneMeasuring>();
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->getViewMode(), 0);
    EXPECT_EQ(context()->deleteMode, 0);
    frame();
    // The records behind the deleted one move up: what was 1 to 4 is now 0 to 3. The file loses
    // its first value, 0.35, in step.
    EXPECT_EQ(rowTags(trimmed), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(csvValues(firstPath), (std::vector<std::string>{" 0.41", " 0.38", " 0.38", " 1.27"}));

    // Rename the file and give it a comment.
    tap(findByTag(trimmed, MeasuringControlPanel::TAG_FILE_INFO));
    auto* info = part<FileInfoEditor>(trimmed);
    ASSERT_NE(info, nullptr);
    run(0.4);
    type(info->getNameBox(), "Panel room");
    type(info->getCommentBox(), "East wing");
    tap(buttonIn(info, FileInfoEditorResultOK));
    // The screen is looked up again after the renaming, and the context must name the new path.
    // Just the base name was typed; the folder and the .csv ending stay.
    SceneMeasuring* renamed = settled<SceneMeasuring>();
    ASSERT_NE(renamed, nullptr);
    const std::string renamedPath = root() + "Q102/Panel room.csv";
    EXPECT_EQ(context()->csvPath, renamedPath);
    EXPECT_FALSE(fs::exists(firstPath));
    ASSERT_TRUE(fs::exists(renamedPath));
    EXPECT_EQ(csvLines(renamedPath).at(1), "FileComment,East wing");
    EXPECT_TRUE(showsText(part<MeasuringControlPanel>(renamed), "Panel room"));

    // Leave: back to the new-data screen once the link is down.
    tap(findByTag(renamed->getHeaderLayer(), SceneMeasuring::TAG_BACK));
    ASSERT_NE(settled<SceneNewData>(3), nullptr);

    // Reopen from the recent data.
    tap(menuTab(running<SceneNewData>(), "scene.opendata"));
    SceneRecentData* recent = settled<SceneRecentData>();
    ASSERT_NE(recent, nullptr);
    frame();
    ASSERT_FALSE(recent->getRecentList().empty());
    EXPECT_EQ(recent->getRecentList()[0]->getName(), "Panel room.csv");
    EXPECT_EQ(recent->getRecentList()[0]->getRecordCount(), 4);
    EXPECT_TRUE(showsText(recent->getListView(), "East wing"));
    tap(rows(recent->getListView()).at(0));
    SceneMeasuring* fromRecent = settled<SceneMeasuring>();
    ASSERT_NE(fromRecent, nullptr);
    EXPECT_EQ(context()->mode, SceneRecentData::CODE);
    frame();
    EXPECT_EQ(rowTags(fromRecent), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(listOf(fromRecent)->rowOf(3)->getChildByName(MeasuringDataList::NEW_MARK), nullptr)
        << "records of an earlier transaction are not new";
    tap(findByTag(fromRecent->getHeaderLayer(), SceneMeasuring::TAG_BACK));
    // The limit of 12 s is longer than the 10 s after which the screen leaves without word of the
    // link, so this holds even if the fallback is what lets it go.
    recent = settled<SceneRecentData>(12);
    ASSERT_NE(recent, nullptr) << "code -1 leads back to the recent data";
    frame();

    // And from the open data.
    tap(findByTag(recent, SceneRecentData::TAG_ALL_DATA));
    SceneOpenData* models = settled<SceneOpenData>();
    ASSERT_NE(models, nullptr);
    // Open data uses one scene class for the list of models and for the data sets of a model. Tag
    // 0 is the first model, and the screen that follows is again a SceneOpenData.
    tap(findByTag(models, 0));
    SceneOpenData* list = settled<SceneOpenData>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getDataList().size(), 1u);
    tap(rows(part<engine::ui::ListView>(list)).at(0));
    SceneMeasuring* fromOpen = settled<SceneMeasuring>();
    ASSERT_NE(fromOpen, nullptr);
    EXPECT_EQ(context()->mode, SceneOpenData::CODE);
    tap(findByTag(fromOpen->getHeaderLayer(), SceneMeasuring::TAG_BACK));
    SceneOpenData* back = settled<SceneOpenData>(12);
    ASSERT_NE(back, nullptr) << "code -2 leads back to the list of the model";
    EXPECT_EQ(back->getName(), "Q102");

    const std::vector<std::string> lines = csvLines(renamedPath);
    // Three head lines and four records make seven. The numbers at the start of the records run
    // from 1 to 4, so the deletion has renumbered the file as well.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "OVKQ102RBT,#2310452,C4:7F:51:02:10:21");
    EXPECT_EQ(lines[1], "FileComment,East wing");
    EXPECT_EQ(lines[3].rfind("1,", 0), 0u);
    EXPECT_EQ(lines[6].rfind("4,", 0), 0u);
    EXPECT_NE(lines[3].find(",Board 2,"), std::string::npos) << "the commented record is the first now";
}

TEST_F(MeasuringSessionTest, IntervalLoggingSavesOncePerIntervalOfSimulatedTime) {
    // Set before the screens open, so that they never see the real time jump to the fake one. The
    // LL makes the product a 64-bit one; it is far beyond 32 bits.
    engine::Clock::setFakeUs(1767600000LL * 1000000);
    auto meter = std::make_shared<sim::OVKQ101RBTSimulator>("2208133", "C4:7F:51:01:01:07", sim::Script());
    SceneMeasuring* screen = connect(meter);
    ASSERT_NE(screen, nullptr);
    auto* footer = part<MeasuringFooter>(screen);
    ASSERT_NE(footer, nullptr);
    // These names are keys given by the footer's code, so the odd spelling has to match it.
    engine::Node* idle = footer->getChildByName("inteval");
    engine::Node* logging = footer->getChildByName("logging");
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(logging, nullptr);
    EXPECT_TRUE(idle->isVisible());
    EXPECT_TRUE(showsText(idle, "OFF"));

    tap(idle);
    auto* selector = part<IntervalSelector>(screen);
    ASSERT_NE(selector, nullptr);
    run(0.4);
    tap(buttonIn(selector, IntervalSelectorResult2s));
    run(0.3);
    EXPECT_EQ(context()->interval, 2);
    // The chosen interval shows in three places: the context, the footer's tag and the text of the
    // idle button. Both marks of automatic saving are hidden meanwhile.
    EXPECT_EQ(footer->getTag(), 2);
    EXPECT_TRUE(showsText(idle, "2S"));
    EXPECT_FALSE(footer->getChildByName("checked")->isVisible()) << "no automatic saving while an interval is chosen";
    EXPECT_FALSE(footer->getChildByName("unchecked")->isVisible());

    const std::string line = "OVKQ101RBT,DCV,,AUTO,+, 1.234,V";
    // The meter's value settles on the second line of a function; START repeats it.
    ASSERT_TRUE(meter->sendLine(line));
    ASSERT_TRUE(reading(*meter, line, "1.234"));
    ASSERT_TRUE(send(*meter, "OVKQ101RBT,START", [] { return context()->logStart != 0; }));
    ASSERT_TRUE(reading(*meter, line, "1.234"));
    // 10.5 s of simulated time, the fake clock moving with the frames: the
    // polls come every 0.1 s, so the last whole interval is counted by then.
    const int frames = static_cast<int>(10.5 / screentest::FRAME);
    for (int i = 0; i < frames; ++i) {
        // The clock is moved before the frame, so that the frame's poll sees the time it stands
        // for. Without this, frames would pass while the logged time stood still.
        engine::Clock::advanceFakeUs(static_cast<int64_t>(screentest::FRAME * 1e6));
        frame();
    }
    // Records are due at 2, 4, 6, 8 and 10 s, and the sixth at 12 s lies beyond the 10.5 s played.
    // The hand's tag of 10 is the whole seconds reached.
    EXPECT_EQ(recordCount(), 5u) << "one record per 2 s interval";
    EXPECT_TRUE(logging->isVisible());
    EXPECT_FALSE(idle->isVisible());
    EXPECT_EQ(logging->getChildByName("logging.hands")->getTag(), 10);
    ASSERT_TRUE(screenshot("measuring-logging.png"));

    // END stops the logging and sets the interval back to -1. The count must stay at 5, in
    // contrast to a measurement with automatic saving, where END adds a record.
    ASSERT_TRUE(send(*meter, "OVKQ101RBT,END", [] { return context()->logStart == 0; }));
    frame();
    EXPECT_EQ(recordCount(), 5u) << "the closing record saves nothing while logging";
    EXPECT_EQ(context()->interval, -1);
    EXPECT_TRUE(idle->isVisible());
    EXPECT_TRUE(showsText(idle, "OFF"));
    EXPECT_TRUE(footer->getChildByName("checked")->isVisible());

    // An interval chosen while the link is down goes back to off.
    tap(idle);
    selector = part<IntervalSelector>(screen);
    ASSERT_NE(selector, nullptr);
    run(0.4);
    tap(buttonIn(selector, IntervalSelectorResult5s));
    run(0.3);
    EXPECT_TRUE(showsText(idle, "5S"));
    meter->dropLink();
    ASSERT_TRUE(runUntil([] { return context()->interval == -1; }, 2));
    EXPECT_TRUE(showsText(idle, "OFF"));
}

TEST_F(MeasuringSessionTest, TheHandStandsAtTheWholeSecondsOfLoggingWithinOneTurn) {
    // 25.85 s gives 26 but 1.79 s gives 1, so neither cutting off nor rounding to the nearest
    // second fits both. The angle takes the seconds within one turn: 26 at an interval of 10
    // leaves 6, and 6/10 of 360 degrees is 216. After 5 s at an interval of 5 the hand is back at
    // 0.
    EXPECT_EQ(MeasuringFooter::handSeconds(25850000), 26);
    EXPECT_FLOAT_EQ(MeasuringFooter::handAngle(26, 10), 216);
    EXPECT_EQ(MeasuringFooter::handSeconds(1790000), 1);
    EXPECT_FLOAT_EQ(MeasuringFooter::handAngle(3, 2), 180);
    EXPECT_FLOAT_EQ(MeasuringFooter::handAngle(5, 5), 0);
}

TEST_F(MeasuringSessionTest, LongListsAreBuiltTenRowsAFrameUnderTheSpinner) {
    std::vector<std::string> lines;
    // Gives 25 records with the values 0.10 to 0.34, enough for two full batches of ten and a last
    // one of five.
    for (int i = 0; i < 25; ++i) lines.push_back(screentest::clampRecord(i, " 0." + std::to_string(10 + i)));
    storeFile("Q102", "OVKQ102RBT", "long.csv", lines);
    SceneRecentData* recent = launchToRecent();
    ASSERT_NE(recent, nullptr);
    director()->replaceScene(SceneMeasuring::create(recent->getRecentList()[0], SceneRecentData::CODE));
    frame(); // the change is applied and the first batch built in the same frame
    auto* screen = running<SceneMeasuring>();
    ASSERT_NE(screen, nullptr);
    MeasuringDataList* list = listOf(screen);
    ASSERT_NE(list, nullptr);
    // The count goes 10, 20, 25, and the spinner stays until the last row is there. No settled()
    // is used here, because it could run past the batches that are to be watched.
    EXPECT_EQ(list->getBuiltRowCount(), 10);
    EXPECT_FALSE(findAll<ModalBusy>(screen).empty());
    frame();
    EXPECT_EQ(list->getBuiltRowCount(), 20);
    EXPECT_FALSE(findAll<ModalBusy>(screen).empty());
    frame();
    EXPECT_EQ(list->getBuiltRowCount(), 25);
    EXPECT_TRUE(findAll<ModalBusy>(screen).empty()) << "the spinner goes with the last batch";
    const std::vector<int> tags = rowTags(screen);
    EXPECT_EQ(tags.front(), 24);
    EXPECT_EQ(tags.back(), 0);
}

// The phase checker's rows are half as tall again as others: the new mark
// (records stamped after the transaction began; here stamped in the future)
// stands at the row's top and leaves the record number centred below it
// readable, on the phone and on the tablet.
TEST_F(MeasuringSessionTest, NewMarkOnATallRowLeavesTheRecordNumberReadable) {
    const struct {
        const char* name;
        engine::Rect frame;
        int dpi;
    } screens[] = {{"1080x1920", {0, 0, 1080, 1920}, 420}, {"2048x1536", {0, 0, 2048, 1536}, 320}};
    for (const auto& size : screens) {
        SCOPED_TRACE(size.name);
        // If a shell is there already, as after the first size, the fixture is taken down and set
        // up again. Each size thus launches anew, with the file stored before the launch.
        if (shell) TearDown(), SetUp();
        storeFile("Q109", "OVKQ109BT", "phase.csv",
                  {"2099/01/01,10:00:00,Δ結線,正常,201,V,203,V,200,V,0.4,V,正相,ON,ON,35.5,139.25,,,SN,"}, "", 0,
                  "No,Date,Time,Function,Result,Value,Unit,Value2,Unit2,Value3,Unit3,Value4,Unit4,Phase,Ohm,Clmp,"
                  "Latitude,Longitude,Comment1,Comment2,SerialNo,");
        launch(size.frame, size.dpi);
        Button* row = firstRowOfNewestData();
        ASSERT_NE(row, nullptr);
        ASSERT_GT(row->getContentSize().height, 48) << "a tall row";
        engine::Node* mark = row->getChildByName(MeasuringDataList::NEW_MARK);
        ASSERT_NE(mark, nullptr);
        engine::Label* number = nullptr;
        for (engine::Node* child : row->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child); label && label->getString() == "1") number = label;
        ASSERT_NE(number, nullptr);
        // The number's line, centred in its box, lies wholly below the mark.
        const float lineTop = number->getPositionY() + number->getLineHeight() / 2;
        // Heights grow upwards, so the mark's lower edge has to be at or above the top of the
        // number's line. The next check keeps the mark's upper edge inside the row.
        EXPECT_GE(mark->getBoundingBox().getMinY(), lineTop);
        EXPECT_LE(mark->getBoundingBox().getMaxY(), row->getContentSize().height + 0.01f);
        EXPECT_TRUE(screenshot(std::string("new-mark-tall-row-") + size.name + ".png"));
    }
}

// The multimeter's clamp-sensor function wraps to three lines in the
// narrow Function column of the phone; its text stays readable (it shrank to
// about 7 dp) and inside its cell.
TEST_F(MeasuringSessionTest, WrappedFunctionTextOnThePhoneStaysReadable) {
    storeFile("Q101", "OVKQ101RBT", "sensor.csv",
              {"2026/01/05,10:00:00,35.5,139.25,,,2208133,ACmV,SENSOR,AUTO, 23.8,mV"}, "", 0,
              "No,Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Mode,Range,Value,Unit");
    launch();
    Button* row = firstRowOfNewestData();
    ASSERT_NE(row, nullptr);
    // The stored record holds ACmV and no "RMS", so this finds the text the row shows for the
    // function and not the raw field.
    engine::Label* function = labelHolding(row, "RMS");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->getStringNumLines(), 3);
    // As large as the date and time beside it (14 points, 9 dp on this phone).
    engine::Label* stamp = labelHolding(row, "2026/01/05");
    ASSERT_NE(stamp, nullptr);
    EXPECT_GE(function->getRenderingFontSize(), stamp->getRenderingFontSize());
    // Lines times line height is the height the text needs. It has to fit the label's box, or the
    // outer lines would leave the cell.
    EXPECT_LE(function->getStringNumLines() * function->getLineHeight(), function->getContentSize().height + 0.01f);
    EXPECT_TRUE(screenshot("function-cell-phone.png"));
}

// A short comment stays on one line in its cell at every size, shrunk a
// little where the column is narrow rather than broken between its words:
// on the picture its text is one band of rows, clear of the button's frame.
TEST_F(MeasuringSessionTest, AShortCommentStaysOnOneLine) {
    const struct {
        const char* id;
        const char* model;
        const char* record;
        const char* header;
    } models[] = {
        {"Q102", "OVKQ102RBT", "2026/01/05,10:00:00,40mA, 0.10,mA,35.5,139.25,Board A,,2310452,WIDE,RMS",
         screentest::CLAMP_HEADER},
        {"Q112", "OVKQ112BT", "2026/01/05,10:00:00,35.5,139.25,Board A,,Q1234,VOLTS,HOLD,230,50.0,229,1",
         "No,Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Status"},
    };
    for (const screentest::ScreenSize& size : screentest::SCREEN_SIZES) {
        for (const auto& m : models) {
            SCOPED_TRACE(std::string(size.name) + " " + m.model);
            if (shell) TearDown(), SetUp();
            storeFile(m.id, m.model, "board.csv", {m.record}, "", 0, m.header);
            launch(size.frame, size.dpi);
            Button* row = firstRowOfNewestData();
            ASSERT_NE(row, nullptr);
            engine::Label* comment = labelHolding(row, "Board A");
            ASSERT_NE(comment, nullptr);
            EXPECT_EQ(comment->getStringNumLines(), 1);
            EXPECT_GE(comment->getRenderingFontSize(), 16 * MeterViews::LIST_KEEP_LINES_SHARE);
            const std::string file = std::string("comment-one-line-") + m.id + "-" + size.name + ".png";
            ASSERT_TRUE(screenshot(file));
            engine::Image image;
            ASSERT_TRUE(image.initWithImageFile(METER_ASSET_DIR "/../artifacts/" + file));
            // The text's columns (the label's box) over the button's rows.
            const engine::AffineTransform toPixels = engine::Renderer::viewTransform(*director()->getOpenGLView());
            engine::Node* button = comment->getParent();
            const engine::Vec2 low = toPixels.apply(button->convertToWorldSpace(engine::Vec2(0, 0)));
            const engine::Vec2 high = toPixels.apply(button->convertToWorldSpace(
                engine::Vec2(button->getContentSize().width, button->getContentSize().height)));
            const engine::Vec2 left = toPixels.apply(comment->convertToWorldSpace(engine::Vec2(0, 0)));
            const engine::Vec2 right = toPixels.apply(comment->convertToWorldSpace(
                engine::Vec2(comment->getContentSize().width, comment->getContentSize().height)));
            const int top = int(std::ceil(high.y)), bottom = int(low.y);
            const Picture cell = PictureCompare::crop(image, int(left.x), top, int(right.x - left.x), bottom - top);
            // Rows holding white text; the frame's grey lines are darker.
            std::vector<bool> inked(static_cast<std::size_t>(cell.height), false);
            for (int y = 0; y < cell.height; ++y)
                for (int x = 0; x < cell.width; ++x) {
                    const std::uint8_t* c = cell.at(x, y);
                    if (c[0] > 225 && c[1] > 225 && c[2] > 225) inked[static_cast<std::size_t>(y)] = true;
                }
            int bands = 0, first = -1, last = -1;
            for (int y = 0; y < cell.height; ++y) {
                if (!inked[static_cast<std::size_t>(y)]) continue;
                if (y == 0 || !inked[static_cast<std::size_t>(y - 1)]) ++bands;
                if (first < 0) first = y;
                last = y;
            }
            EXPECT_EQ(bands, 1) << "one line of text";
            const int frame = int(std::ceil(2 * (high.x - low.x) / button->getContentSize().width)) + 1;
            EXPECT_GE(first, frame) << "clear of the top border";
            EXPECT_LT(last, cell.height - frame) << "clear of the bottom border";
        }
    }
}

TEST_F(MeasuringSessionTest, SelectAllTogglesAndCancelLeavesRecordDeleteMode) {
    storeClamp("three.csv", 3);
    SceneRecentData* recent = launchToRecent();
    ASSERT_NE(recent, nullptr);
    // Set before create(), so that the screen opens in record-delete mode without a tap on the
    // panel's button.
    context()->deleteMode = 1;
    director()->replaceScene(SceneMeasuring::create(recent->getRecentList()[0], SceneRecentData::CODE));
    SceneMeasuring* screen = settled<SceneMeasuring>();
    ASSERT_NE(screen, nullptr);
    frame();
    tapRowOf(screen, 1);
    EXPECT_EQ(countText(part<MeasuringDeleteFooter>(screen)->getDeleteButton()), "1");

    // With one of three records selected, this button selects all; with all selected, it selects
    // none. The screen is fetched again after each tap.
    tap(findByTag(screen, MeasuringDeleteHeader::TAG_ALL));
    SceneMeasuring* all = settled<SceneMeasuring>();
    EXPECT_EQ(all->getSelection(), (std::vector<unsigned int>{0, 1, 2}));
    frame();
    EXPECT_TRUE(listOf(all)->rowOf(2)->getChildByName(MeasuringDataList::CHECK)->isVisible());
    tap(findByTag(all, MeasuringDeleteHeader::TAG_ALL));
    SceneMeasuring* none = settled<SceneMeasuring>();
    EXPECT_TRUE(none->getSelection().empty());
    EXPECT_FALSE(part<MeasuringDeleteFooter>(none)->getDeleteButton()->isEnabled());
    // An empty list counts neither as a crash nor as a selection: there is nothing to select.
    EXPECT_EQ(MeasuringDeleteHeader::selectAll({}, 0), std::vector<unsigned int>{});

    tap(findByTag(none, MeasuringDeleteHeader::TAG_CANCEL));
    SceneMeasuring* normal = settled<SceneMeasuring>();
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->getViewMode(), 0);
    EXPECT_NE(normal->getHeaderLayer(), nullptr);
    EXPECT_EQ(fs::exists(root() + "Q102/three.csv"), true);
    EXPECT_EQ(recordCount(), 3u) << "cancel deletes nothing";
}

TEST_F(MeasuringSessionTest, ControlPanelOffersWhatFitsAndTheMenuOffersEverything) {
    // A width too small for one button gives 0 and not a negative count. baseName() cuts at the
    // last dot alone, so "a.b.csv" keeps "a.b", and a name without a dot stays whole.
    EXPECT_EQ(MeasuringControlPanel::slotCount(480, 1), 4);
    EXPECT_EQ(MeasuringControlPanel::slotCount(600, 1), 6);
    EXPECT_EQ(MeasuringControlPanel::slotCount(100, 1), 0);
    EXPECT_EQ(MeasuringControlPanel::baseName("a.b.csv"), "a.b");
    EXPECT_EQ(MeasuringControlPanel::baseName("plain"), "plain");

    storeClamp("panel.csv", 1);
    SceneRecentData* recent = launchToRecent();
    ASSERT_NE(recent, nullptr);
    director()->replaceScene(SceneMeasuring::create(recent->getRecentList()[0], SceneRecentData::CODE));
    SceneMeasuring* screen = settled<SceneMeasuring>();
    ASSERT_NE(screen, nullptr);
    auto* panel = part<MeasuringControlPanel>(screen);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getBuzzerOnButton(), nullptr) << "the clamp meter has no buzzer";
    EXPECT_NE(findByTag(panel, MeasuringControlPanel::TAG_DELETE_MODE), nullptr);

    // Other apps: the data file goes to the host's chooser.
    tap(findByTag(panel, MeasuringControlPanel::TAG_MENU));
    auto* menu = part<ModalMenu>(screen);
    ASSERT_NE(menu, nullptr);
    run(0.6);
    ASSERT_TRUE(screenshot("measuring-menu.png"));
    tap(buttonIn(menu, MeasuringControlPanel::TAG_OTHER_APPS));
    run(0.3);
    // Other actions may have been logged too, so one matching entry is enough. The arguments are
    // checked for being empty before the first is read.
    bool handedOn = false;
    for (const auto& action : host->actions())
        handedOn |= action.method == "openOtherApps" && !action.args.empty() && action.args[0] == context()->csvPath;
    EXPECT_TRUE(handedOn);

    // The spreadsheet app opens the file, or a message says none is installed.
    tap(findByTag(panel, MeasuringControlPanel::TAG_SPREADSHEET));
    ASSERT_FALSE(host->actions().empty());
    EXPECT_EQ(host->actions().back().method, "openExcel");
    EXPECT_EQ(host->actions().back().args.at(0), context()->csvPath);

    // A name the data set refuses changes nothing and says so.
    tap(findByTag(panel, MeasuringControlPanel::TAG_FILE_INFO));
    auto* info = part<FileInfoEditor>(screen);
    ASSERT_NE(info, nullptr);
    run(0.4);
    info->getNameBox()->setText("");
    tap(buttonIn(info, FileInfoEditorResultOK));
    run(0.3);
    // The same screen still runs and the file keeps its name, so the refused name has led to
    // nothing but the message.
    EXPECT_EQ(running<SceneMeasuring>(), screen);
    EXPECT_TRUE(fs::exists(root() + "Q102/panel.csv"));
    EXPECT_TRUE(showsText(screen, SceneCommons::text("scene.renameerror")));
}

} // namespace
