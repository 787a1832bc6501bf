// Insulation tester Q103: lines to records, buzzer hysteresis, needle,
// display pictures, list cells, window with minimum, maximum and limits.

#include <gtest/gtest.h>

#include <cmath>

#include "ModelTestFixture.h"
#include "ParseCases.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Layout.h"
#include "models/MeterViews.h"
#include "models/RIRO103VU.h"

namespace {

// One fixture serves the record, buzzer, needle, display, list, window and limit tests: it makes a
// fresh model per test and turns raw instrument lines into records through it. Lines are converted
// with a null link, so a record carries the fixed date and time and the location but an empty
// serial. Most tests start with onBeginTransaction, true for measuring and false for showing
// stored data, then hand records to checkBuzzer, createDisplay or updateMeasWindow. The model
// keeps state between those calls (buzzer, needle angle, held minimum and maximum), so the order
// of calls inside a test is part of what it checks.
class RIRO103VUTest : public modeltest::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        model = RIRO103VU::create();
        ASSERT_NE(model, nullptr);
        // Balanced by the release in TearDown; the model has to outlive SetUp, as the test body
        // uses it.
        model->retain();
    }
    void TearDown() override {
        // The model goes before the base fixture is taken down, the reverse of SetUp.
        model->release();
        ModelTest::TearDown();
    }
    std::string convert(const std::string& line) { return model->convertToRecordData(line, nullptr); }
    // Takes the line without its tag. A refused payload comes back as "", which the callers would
    // then pass on as the empty record.
    std::string reading(const std::string& payload) { return convert(std::string("RIRO103VU,") + payload); }
    // What follows the body when there is no link: the location, two empty comments and an empty
    // serial. LOCATION itself fills two fields.
    std::string tail() const { return "," + LOCATION + ",,,"; }

    RIRO103VU* model = nullptr;
};

// The tag must stand at position 0 and a reading must have exactly range, value and unit after it:
// one field fewer or more gives "" and no partial record. The "MOhmOhm" row shows that one "Ohm"
// is turned into "Ω" and the second is left alone. A marker keeps an empty field behind it, hence
// the comma in "START,".
TEST_F(RIRO103VUTest, LinesBecomeRecordsOrNothing) {
    struct Case {
        const char* line;
        const char* body; // the record after the date-time prefix, without the location block; null: no record
    } cases[] = {
        {"RIRO103VU,500V,12.5,MOhm", "500V,12.5,MΩ"},
        {"RIRO103VU,1000V,>2099,MOhm", "1000V,>2099,MΩ"},
        {"RIRO103VU,250V,0.21,GOhm", "250V,0.21,GΩ"},
        {"RIRO103VU,500V,12.5,MOhmOhm", "500V,12.5,MΩOhm"},
        {"RIRO103VU,START", "START,"},
        {"RIRO103VU,END", "END,"},
        {"RIRO103VU,500V,12.5", nullptr},
        {"RIRO103VU,500V,1,2,MOhm", nullptr},
        {"RIRO103VU,", nullptr},
        {"xRIRO103VU,500V,12.5,MOhm", nullptr},
        {"OVKQ101RBT,500V,12.5,MOhm", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const std::string record = convert(c.line);
        // A null body asks for a refusal; it must be caught here, since a std::string cannot be
        // built from it below.
        if (!c.body) {
            EXPECT_EQ(record, "") << c.line;
            continue;
        }
        EXPECT_EQ(record, std::string(PREFIX) + c.body + tail()) << c.line;
    }
    const auto f = fields(reading("500V,12.5,MOhm"));
    // Date, time, range, value and unit are 0 to 4, the location 5 and 6, the comments 7 and 8,
    // the serial 9. The check is fatal because the next lines index into the list.
    ASSERT_EQ(f.size(), 10u);
    EXPECT_EQ(f[7], "");
    EXPECT_EQ(f[8], "");
    EXPECT_EQ(fields(reading("START")).size(), 9u); // START and an empty field: one fewer than a reading
    // Only markers hold START or END.
    EXPECT_EQ(reading("500V,12.5,MOhm").find("END"), std::string::npos);
}

// The tag in front moves each field one place up: column id 30 is at index 5 of a plain record and
// at 6 here. The drawing list likewise has 8 columns against 7.
TEST_F(RIRO103VUTest, DrawingRecordIsTheTagAndTheRecord) {
    EXPECT_EQ(model->convertToDrawingRecordData("RIRO103VU,500V,12.5,MOhm", nullptr),
              std::string("RIRO103VU,") + PREFIX + "500V,12.5,MΩ" + tail());
    // A refused line must give "" and not a tag with nothing behind it.
    EXPECT_EQ(model->convertToDrawingRecordData("RIRO103VU,500V", nullptr), "");
    EXPECT_EQ(model->getDrawingRecordColumnIndex(30), 6);
    EXPECT_EQ(btframework::DataListColInfo::countColumns(model->getDrawingDataListColInfo()), 8);
}

// The starting bound is the range in volts times 1 kΩ: 0.5 MΩ at 500V, where the buzzer then
// sounds until 0.525 MΩ is reached. Between the two bounds the previous state holds, so 0.51 beeps
// after 0.49 but stays silent after 0.525.
TEST_F(RIRO103VUTest, BuzzerStartsBelowOneKiloOhmPerVoltAndStopsFivePercentHigher) {
    model->onBeginTransaction(true);
    // The steps run in order on one model, and each starts from the state the last one left. 1000V
    // with 1.02 beeps because the buzzer was already sounding and 1.02 is below 1.05; at 125V the
    // value 0.125 equals the starting bound and does not start it.
    struct Step {
        const char* range;
        const char* value;
        bool beeps;
    } steps[] = {
        {"500V", "0.49", true},  {"500V", "0.51", true},    {"500V", "0.525", false}, {"500V", "0.51", false},
        {"500V", "0.499", true}, {"500V", ">209.9", false}, {"500V", "0.3", true},    {"500V", "abc", true},
        {"1000V", "1.02", true}, {"1000V", "1.05", false},  {"125V", "0.125", false},
    };
    // Records as a data file may hold them: a value that is no number reads as 0.
    for (const auto& s : steps)
        EXPECT_EQ(model->checkBuzzer(std::string(PREFIX) + s.range + "," + s.value + ",MΩ" + tail()), s.beeps)
            << s.range << " " << s.value;
    // Sets the buzzer sounding again, so that the END marker after it has something to stop.
    EXPECT_TRUE(model->checkBuzzer(reading("500V,0.1,MOhm")));
    EXPECT_FALSE(model->checkBuzzer(reading("END")));
    EXPECT_TRUE(model->isBuzzerReleased());
}

// The angle runs backwards: 90 is zero resistance, 0 is over range or no record. The 1000V scale
// reaches ten times higher, so 2000 MΩ there and 200 MΩ at 500V both stand at 7 degrees. Values
// too small for the scale, and negative ones that have no logarithm, end at 90.
TEST_F(RIRO103VUTest, NeedleTargetFollowsTheLogScaleAndEasesInSixteenthsPerFrame) {
    EXPECT_DOUBLE_EQ(RIRO103VU::needleTarget(""), 0.0);
    EXPECT_DOUBLE_EQ(RIRO103VU::needleTarget(reading("500V,0,MOhm")), 90.0);
    EXPECT_DOUBLE_EQ(RIRO103VU::needleTarget(reading("500V,>209.9,MOhm")), 0.0);
    EXPECT_DOUBLE_EQ(RIRO103VU::needleTarget(reading("250V,>100,MOhm")), 0.0);
    EXPECT_NEAR(RIRO103VU::needleTarget(reading("500V,200,MOhm")), 7.00, 0.005);
    EXPECT_NEAR(RIRO103VU::needleTarget(reading("1000V,2000,MOhm")), 7.00, 0.005);
    EXPECT_DOUBLE_EQ(RIRO103VU::needleTarget(reading("500V,0.01,MOhm")), 90.0); // clamped
    EXPECT_DOUBLE_EQ(RIRO103VU::needleTarget(reading("500V,-3,MOhm")), 90.0);   // never not-a-number

    model->onBeginTransaction(true);
    const std::string r0 = reading("500V,0,MOhm"); // target 90
    // One 0.02 s frame from 0 towards 90 moves the needle 90 / 16 = 5.625 degrees.
    model->createDisplay(r0, true, 0.02f);
    EXPECT_NEAR(model->getNeedleAngle(), 90.0 / 16, 1e-4);
    // A frame time of 0 puts the needle straight on its target, which is why the display tests
    // pass 0.0f.
    model->createDisplay(r0, true, 0.0f);
    EXPECT_DOUBLE_EQ(model->getNeedleAngle(), 90.0);
    // Falling is slower than rising: 90 / 19 is about 4.74, leaving the needle near 85.26.
    model->createDisplay("", true, 0.02f); // down to 0: one nineteenth
    EXPECT_NEAR(model->getNeedleAngle(), 90.0 - 90.0 / 19, 1e-4);
    model->createDisplay(r0, true, 5.0f); // a long frame stops at the target
    EXPECT_NEAR(model->getNeedleAngle(), 90.0, 1e-4);
}

TEST_F(RIRO103VUTest, DisplayShowsRangeScaleReadoutAndLamps) {
    model->onBeginTransaction(true);
    // Must come before createDisplay: the lamps follow the buzzer state left by checkBuzzer, not
    // the record being drawn. The record drawn next is far above the bound, and its lamps are
    // still red.
    model->checkBuzzer(reading("250V,0.1,MOhm")); // sounding: red lamps
    auto* display = model->createDisplay(reading("250V,>209.9,MOhm"), true, 0.0f);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->getContentSize(), engine::Size(1024, 480));
    EXPECT_EQ(model->getSegmentText(), ">209.9");
    // The order counts as well as the names. The readout lists its point between the digits, so
    // 209.9 gives 2, 0, 9, point, 9.
    EXPECT_EQ(
        shownPictures(display),
        (std::vector<std::string>{"Q103/250v.png", "Q103/scale_low.png", "Q103/scale_p.png", "Q103/seg_gt.png",
                                  "Q103/seg_2.png", "Q103/seg_0.png", "Q103/seg_9.png", "Q103/seg_p.png",
                                  "Q103/seg_9.png", "Q103/seg_mohm.png", "Q103/led_red.png", "Q103/led_red.png"}));
    // Readout: ">" ends at x 398, digits from 398 with their tops on y 84; the
    // point hangs from the right edge of the digit before it.
    auto* gt = display->getChildByName("Q103/seg_gt.png");
    ASSERT_NE(gt, nullptr);
    EXPECT_FLOAT_EQ(gt->getBoundingBox().getMaxX(), 398);
    EXPECT_FLOAT_EQ(gt->getBoundingBox().getMaxY(), 84);
    auto* two = display->getChildByName("Q103/seg_2.png");
    EXPECT_FLOAT_EQ(two->getBoundingBox().getMinX(), 398);
    auto* point = display->getChildByName("Q103/seg_p.png");
    // The point follows the third digit, so its right edge is at 398 + 3 * 48 = 542. It takes no
    // digit place of its own: the unit starts after four digits, at 590.
    EXPECT_FLOAT_EQ(point->getBoundingBox().getMaxX(), 398 + 3 * 48);
    auto* unit = display->getChildByName("Q103/seg_mohm.png");
    EXPECT_FLOAT_EQ(unit->getBoundingBox().getMinX(), 398 + 4 * 48);

    // The ">" of this record is left out of the readout, both as text and as picture. With
    // measuring false the lamps are off although the buzzer state is still sounding.
    auto* lower = model->createDisplay(reading("250V,>100,MOhm"), false, 0.0f);
    EXPECT_EQ(model->getSegmentText(), "100");
    EXPECT_EQ(lower->getChildByName("Q103/seg_gt.png"), nullptr);
    EXPECT_NE(lower->getChildByName("Q103/led_off.png"), nullptr);

    auto* high = model->createDisplay(reading("1000V,1520,MOhm"), true, 0.0f);
    model->checkBuzzer(reading("1000V,1520,MOhm"));
    EXPECT_NE(high->getChildByName("Q103/scale_high.png"), nullptr);
    EXPECT_EQ(high->getChildByName("Q103/scale_low.png"), nullptr);
    EXPECT_NE(high->getChildByName("Q103/1000v.png"), nullptr);
}

// With no record to choose by, the four range pictures and both scales appear together, four bars
// fill the readout and both lamps are off.
TEST_F(RIRO103VUTest, EmptyRecordShowsEverythingIdle) {
    auto* display = model->createDisplay("", true, 0.0f);
    const auto shown = shownPictures(display);
    for (const char* name : {"Q103/125v.png", "Q103/250v.png", "Q103/500v.png", "Q103/1000v.png", "Q103/scale_high.png",
                             "Q103/scale_low.png"})
        EXPECT_EQ(std::count(shown.begin(), shown.end(), name), 1) << name;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Q103/seg_bar.png"), 4);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Q103/led_off.png"), 2);
    // The low scale lies over the high one.
    const auto high = std::find(shown.begin(), shown.end(), "Q103/scale_high.png");
    const auto low = std::find(shown.begin(), shown.end(), "Q103/scale_low.png");
    // Comparing iterators compares places in the list, where a later picture lies on top. The
    // counts above have shown that both names are present, so neither iterator is the end.
    EXPECT_LT(high, low);
}

// Draws a spread of records and looks up each picture shown in the list announced beforehand. A
// new picture in the display must therefore be added to displayPictures too, and its file must be
// found.
TEST_F(RIRO103VUTest, DisplayPicturesNameEveryPictureTheDisplayShows) {
    const auto ahead = model->displayPictures();
    for (const auto& picture : ahead)
        EXPECT_FALSE(engine::FileUtils::getInstance()->fullPathForFilename(picture).empty()) << picture;
    // Checked by name because the mask does not appear among the pictures listed in the display
    // test, so the loop below cannot be relied on to ask for it.
    EXPECT_TRUE(has(ahead, "Q103/scale_p_mask.png"));
    model->onBeginTransaction(true);
    for (const char* payload : {"", "250V,>209.9,MOhm", "1000V,1520,MOhm", "125V,0.1,MOhm", "500V,12.34,MOhm"}) {
        const std::string record = *payload ? reading(payload) : std::string();
        // Brings the red lamps into the check: 0.1 MΩ at 125V is below 0.125 and sounds the
        // buzzer.
        model->checkBuzzer(record);
        for (bool measuring : {true, false})
            for (const auto& picture : shownPictures(model->createDisplay(record, measuring, 0.0f)))
                EXPECT_TRUE(has(ahead, picture)) << payload << ": " << picture;
    }
}

// Passes once both pictures are written; no pixels are compared here.
TEST_F(RIRO103VUTest, ScreenshotOfATypicalReading) {
    model->onBeginTransaction(true);
    const std::string record = reading("500V,48.7,MOhm");
    model->checkBuzzer(record);
    auto* display = model->createDisplay(record, true, 0.0f);
    EXPECT_TRUE(writeScreenshot(display, "RIRO103VU.png"));
    EXPECT_TRUE(writeScreenshot(model->createDisplay("", false, 0.0f), "RIRO103VU-idle.png"));
}

// Plain records and drawing records go through different methods, and a drawing record has its tag
// at index 0. Short records must give no cell or an empty text instead of reading past their end.
TEST_F(RIRO103VUTest, ListCellsDetailAndSummary) {
    const auto record = fields(reading("500V,12.5,MOhm"));
    const auto* table = model->getDataListColInfo();
    ASSERT_EQ(btframework::DataListColInfo::countColumns(table), 7);
    auto textOf = [&](int row, const std::vector<std::string>& f) -> std::string {
        auto* label = dynamic_cast<engine::Label*>(model->createDataListContent(f, &table[row], {120, 50}));
        return label ? label->getString() : "<none>";
    };
    const std::string insu = MeterModel::localized("function.insu");
    EXPECT_EQ(textOf(0, record), "2024/03/05\n07:08:09");
    EXPECT_EQ(textOf(1, record), insu + "\n500V");
    EXPECT_EQ(textOf(2, record), "12.5 MΩ");
    EXPECT_EQ(textOf(3, record), MeterModel::localized("datalist.with"));
    EXPECT_EQ(textOf(4, record), "<none>");
    EXPECT_EQ(textOf(6, record), "<none>"); // no serial without a link
    EXPECT_EQ(textOf(2, fields("d,t,500V,12.5")), "<none>");
    // Without its unit the record has no reading cell, yet this column still has a text. The full
    // record has a location; this one ends before it.
    EXPECT_EQ(textOf(3, fields("d,t,500V,12.5")), MeterModel::localized("datalist.without"));

    const unsigned ids[] = {10, 20, 30, 40, 50, 60, 70, 80, 0, 4294967295u};
    // Indices 2 to 4, the range, value and unit, belong to no id in this list. Ids past 70, 0 and
    // the largest unsigned value give -1.
    const int indices[] = {0, 1, 5, 6, 7, 8, 9, -1, -1, -1};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(model->getRecordColumnIndex(ids[i]), indices[i]) << ids[i];

    const auto drawing = fields(model->convertToDrawingRecordData("RIRO103VU,500V,12.5,MOhm", nullptr));
    EXPECT_EQ(model->createMiniMeasViewText(drawing), insu + "500V 12.5 MΩ");
    // An empty value gives no text at all, not a range and unit with a gap between them.
    EXPECT_EQ(model->createMiniMeasViewText(fields("RIRO103VU,d,t,500V,,MΩ")), "");
    auto* cell = dynamic_cast<engine::Label*>(model->createDrawingDataListContent(drawing, &table[1], {100, 40}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->getString(), insu + "\n500V");
    // The plain list fills this column with value and unit; in the drawing list it makes no cell.
    EXPECT_EQ(model->createDrawingDataListContent(drawing, &table[2], {100, 40}), nullptr);

    auto* detail = model->createMeasDetail(record, {600, 300});
    ASSERT_NE(detail, nullptr);
    std::vector<std::string> texts;
    // Labels are gathered in child order, so the check below also fixes the order of heading,
    // value and unit.
    for (auto* child : detail->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child)) texts.push_back(label->getString());
    EXPECT_EQ(texts, (std::vector<std::string>{insu + " 500V", "12.5", "MΩ"}));
    // A record too short for a reading still gets a node, so the caller has something to place.
    EXPECT_NE(model->createMeasDetail(fields("d,t"), {600, 300}), nullptr);
}

// Hold 0 shows the current reading, 1 the minimum and 2 the maximum. Both extremes are kept up to
// date whatever the hold is: 1.5 is drawn with hold 0 and is still the minimum shown when 9
// follows with hold 1.
TEST_F(RIRO103VUTest, WindowHoldsMinimumAndMaximumSinceStart) {
    auto* window = engine::ui::Layout::create();
    model->onBeginTransaction(false);
    // Converting a START line is what clears the extremes, so converting is not free of side
    // effects.
    convert("RIRO103VU,START");
    auto show = [&](const char* value, int hold) {
        model->updateMeasWindow(reading(std::string("500V,") + value + ",MOhm"), window, nullptr, true, hold, false);
        return MeterViews::paneValue(window, "insu0");
    };
    EXPECT_EQ(show("12.5", 0), "12.5MΩ");
    EXPECT_EQ(show("3.2", 1), "3.2MΩ");
    EXPECT_EQ(show(">209.9", 1), "3.2MΩ"); // ">" is never the minimum
    EXPECT_EQ(show("50", 2), ">209.9MΩ");  // but it is the maximum
    EXPECT_EQ(show("7", 1), "3.2MΩ");
    EXPECT_EQ(show("1.5", 0), "1.5MΩ");
    EXPECT_EQ(show("9", 1), "1.5MΩ");
    // The text follows what the window last drew: the record passed in says 9, but the window was
    // drawn with hold 1 and shows 1.5.
    EXPECT_EQ(model->getReportText(reading("500V,9,MOhm"), true, 0), "1.5MΩ");
    EXPECT_EQ(model->getReportText(reading("500V,9,MOhm"), false, 0), "1.5");
    EXPECT_EQ(model->getReportText("d,t", true, 0), "");

    // A new measurement forgets them; the report text is empty until the window is drawn again.
    convert("RIRO103VU,START");
    EXPECT_EQ(model->getReportText(reading("500V,9,MOhm"), true, 0), "");
    // 20 is above the old minimum of 1.5, so showing it proves that the old one is gone.
    EXPECT_EQ(show("20", 1), "20MΩ");
}

// The window has two panes, insu0 with the unit in its value and insu1 with the bare number, and
// one of them is visible at a time. An empty record hides both; a record too short to hold a
// reading leaves the window as it was.
TEST_F(RIRO103VUTest, WindowPanesHideForEmptyRecordAndStayForShortOnes) {
    auto* window = engine::ui::Layout::create();
    // A size unlike the expected one, so the check below sees that the update has set it.
    window->setContentSize({50, 10});
    model->onBeginTransaction(true);
    model->updateMeasWindow(reading("500V,12.5,MOhm"), window, nullptr, false, 0, true);
    EXPECT_EQ(window->getContentSize(), engine::Size(192, 48));
    auto* bare = window->getChildByName("insu1");
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->isVisible());
    EXPECT_FALSE(window->getChildByName("insu0")->isVisible());
    EXPECT_EQ(MeterViews::paneValue(window, "insu1"), "12.5");
    EXPECT_EQ(bare->getChildByNameAs<engine::Label>("unit")->getString(), "MΩ");

    // Asks for the unit pane this time, and still the bare pane stays: a short record does not
    // even switch panes.
    model->updateMeasWindow("d,t", window, nullptr, true, 0, true); // nothing changes
    EXPECT_TRUE(bare->isVisible());
    EXPECT_EQ(MeterViews::paneValue(window, "insu1"), "12.5");
    model->updateMeasWindow("", window, nullptr, true, 0, true);
    EXPECT_FALSE(bare->isVisible());
    EXPECT_FALSE(window->getChildByName("insu0")->isVisible());
}

// Limits belong to a range: with the bound at 100, 500V readings above it are replaced by the
// chosen text and 250V readings are not.
TEST_F(RIRO103VUTest, RangeLimitReplacesReadingsBeyondTheBoundInReportsOnly) {
    auto* store = engine::SettingsStore::getInstance();
    // Written before onBeginTransaction, after which the model's limits are looked at.
    store->setStringForKey("devsup.common.150.enable", "on");
    store->setStringForKey("devsup.common.150.ubound", "100");
    store->setStringForKey("devsup.common.150.udisp", "OVER");
    auto* window = engine::ui::Layout::create();
    auto shown = [&](const char* range, const char* value, const char* unit, bool withUnit) {
        model->updateMeasWindow(reading(std::string(range) + "," + value + "," + unit), window, nullptr, withUnit, 0,
                                false);
        // The unit pane and the bare pane have different names, so the one read must match the one
        // just drawn.
        return MeterViews::paneValue(window, withUnit ? "insu0" : "insu1");
    };
    model->onBeginTransaction(false);
    EXPECT_TRUE(model->getRangeLimit(2).enabled);
    EXPECT_EQ(shown("500V", "150", "MOhm", true), "OVERMΩ");
    EXPECT_EQ(shown("500V", "150", "MOhm", false), "OVER");
    // The unit counts in the comparison: 0.2 GΩ is 200 MΩ, beyond the bound of 100. The text
    // replaces the number and keeps the reading's own unit.
    EXPECT_EQ(shown("500V", "0.2", "GOhm", true), "OVERGΩ");
    EXPECT_EQ(shown("500V", "100", "MOhm", true), "100MΩ");
    // Exactly 100 is still within the bound, while ">100" lies beyond it.
    EXPECT_EQ(shown("500V", ">100", "MOhm", true), "OVERMΩ");
    EXPECT_EQ(shown("500V", "99.9", "MOhm", true), "99.9MΩ");
    EXPECT_EQ(shown("250V", "150", "MOhm", true), "150MΩ"); // another code, off
    EXPECT_EQ(model->getReportText(reading("250V,150,MOhm"), true, 0), "150MΩ");

    model->onBeginTransaction(true); // measuring: limits off
    EXPECT_FALSE(model->getRangeLimit(2).enabled);
    EXPECT_EQ(shown("500V", "150", "MOhm", true), "150MΩ");
}

} // namespace

#include "sim/RIRO103VUSimulator.h"

namespace {

// Ties the simulator to the parser: a script line the parser refuses fails here. The number of
// markers is fixed, while readings need only be nine or more, so a longer script still passes.
TEST_F(RIRO103VUTest, EveryLineOfTheSimulatorsScriptMakesARecord) {
    int readings = 0, markers = 0;
    const auto script = sim::RIRO103VUSimulator::defaultScript();
    for (const auto& step : script.steps()) {
        // Steps of another kind carry no line to convert.
        if (step.kind != sim::Script::Step::Kind::Line) continue;
        const std::string record = convert(step.text);
        EXPECT_NE(record, "") << step.text;
        (MeterModel::isMarker(record) ? markers : readings) += 1;
    }
    EXPECT_EQ(markers, 4);
    EXPECT_GT(readings, 8);
}

} // namespace

// The line parser alone: a line in, the record (or a refusal) out; no host,
// clock or link.
TEST(RIRO103VULineParserTest, ReadingsAndMarkersOfTheirShape) {
    using modeltest::fieldsFirst;
    // Here the serial comes from STAMP, unlike the fixture's records, where it is empty.
    // fieldsFirst adds a comma after its head, so "START," leaves the marker's empty field in
    // front of the location.
    const modeltest::ParseCase cases[] = {
        {"a reading, its Ohm as Ω", "RIRO103VU,500V,12.5,MOhm", fieldsFirst("500V,12.5,MΩ")},
        {"start", "RIRO103VU,START", fieldsFirst("START,")},
        {"end", "RIRO103VU,END", fieldsFirst("END,")},
        {"cut short", "RIRO103VU,500V,12.5", ""},
        {"a field too many", "RIRO103VU,500V,1,2,MOhm", ""},
        {"tag after position 0", "xRIRO103VU,500V,12.5,MOhm", ""},
    };
    // stamped joins the parser's result with the fixed stamp, and for a refusal it must give "".
    for (const auto& c : cases)
        EXPECT_EQ(MeterModel::stamped(RIRO103VU::parse(c.line), modeltest::STAMP), c.record) << c.name;
}
