// Lux meter: lines to records and drawing records, the LCD display with its
// overlays and digit places, cells, detail, summary and window.

#include <gtest/gtest.h>

#include "MeterTestSupport.h"
#include "ParseCases.h"
#include "engine/Label.h"
#include "engine/ui/Layout.h"
#include "models/MeterViews.h"
#include "models/OVKQ110BT.h"

using modeltest::leftEdge;
using modeltest::SERIAL;
using modeltest::topEdge;

namespace {

// Height the display node must report. The LCD picture's top edge meets it and the digits' top
// edge lies 150 below it, so both vertical checks of the display test hang on this figure.
constexpr float HEIGHT = 683.333f;

class OVKQ110BTTest : public modeltest::SingleMeterTest<OVKQ110BT> {
protected:
    // PREFIX + head + "," + location + ",,," + serial + "," + tail.
    static std::string expected(const std::string& head, const std::string& tail = "") {
        // The tail follows a comma, so the default leaves one empty last field and ",END" gives an
        // empty field and then END. The head goes in unchanged, so a longer or shorter head moves
        // the fields behind it.
        return std::string(PREFIX) + head + "," + LOCATION + ",,," + SERIAL + "," + tail;
    }
    engine::Node* display(const std::string& payload, bool measuring = true) {
        // The payload runs through record() first, because the display takes a stamped record and
        // not an instrument line.
        return meter.model->createDisplay(meter.record("OVKQ110BT," + payload), measuring, 0);
    }
    std::vector<std::string> pictures(const std::string& payload, bool measuring = true) {
        return shownPictures(display(payload, measuring));
    }
};

// The rows share one meter, so their order matters: the END row repeats the payload of the HOLD
// row before it. END is joined straight to that payload, which turns the mode HOLD into HOLDEND. A
// refused line gives an empty string.
TEST_F(OVKQ110BTTest, LinesBecomeRecordsWithATrailingEmptyFieldAndEndRepeatsTheReading) {
    ASSERT_NE(meter.device, nullptr);
    struct Step {
        const char* line;
        std::string record;
    } steps[] = {
        {"OVKQ110BT,200,1234,lx,AUTO-RANGE", expected("200,1234,lx,AUTO-RANGE")},
        {"OVKQ110BT,200,1234,lx,HOLD", expected("200,1234,lx,HOLD")},
        {"OVKQ110BT,END", expected("200,1234,lx,HOLDEND", ",END")},
        {"OVKQ110BT,20, 1.25,lx", expected("20, 1.25,lx")}, // fields move with the payload
        {"OVKQ110BT,200,1,lx,AUTO-RANGE,x", expected("200,1,lx,AUTO-RANGE,x")},
        {"OVKQ110BT,2000,START,lx", expected("2000,START,lx,,")},
        {"OVKQ110BT,START", ""},
        {"OVKQ110BT,200,1", ""},
        {"-OVKQ110BT,200,1234,lx,HOLD", ""},
        {"OVKQ102RBT,f,0.35,u,WIDE,PEAK", ""},
    };
    for (const auto& s : steps) EXPECT_EQ(meter.record(s.line), s.record) << s.line;
    const auto reading = fields(meter.record("OVKQ110BT,200,1234,lx,AUTO-RANGE"));
    ASSERT_EQ(reading.size(), 12u);
    EXPECT_EQ(reading[10], SERIAL);
    EXPECT_EQ(reading[11], "");
    // Ids 10 and 20 give fields 0 and 1. Id 30 jumps to field 6, past the four payload fields
    // (range, value, unit, mode), which have no id among these.
    const int indices[] = {0, 1, 6, 7, 8, 9, 10};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(meter.model->getRecordColumnIndex(10u * (i + 1)), indices[i]);
    EXPECT_EQ(meter.model->getRecordColumnIndex(80), -1);
}

// The function is the mode only for the exact upper-case AUTO-RANGE. Otherwise it is range and
// unit joined, so "auto-range" at 200 gives "200lx". The END row again relies on the row before
// it.
TEST_F(OVKQ110BTTest, DrawingRecordsNameTheFunctionAndKeepBareStartLines) {
    const std::string tag = "OVKQ110BT,";
    struct Case {
        const char* line;
        std::string drawing;
    } cases[] = {
        {"OVKQ110BT,200,1234,lx,AUTO-RANGE", tag + expected("AUTO-RANGE,1234,lx")},
        {"OVKQ110BT,200,1234,lx,HOLD", tag + expected("200lx,1234,lx")},
        {"OVKQ110BT,200,1234,lx,auto-range", tag + expected("200lx,1234,lx")},
        {"OVKQ110BT,2000, 0742 ,lx,", tag + expected("2000lx,0742,lx")}, // value trimmed
        // The remembered payload "2000, 0742 ,lx,END": its mode is END.
        {"OVKQ110BT,END", tag + expected("2000lx,0742,lx", ",END")},
        {"OVKQ110BT,START", tag + expected("START,,")}, // Value and Unit empty
        {"OVKQ110BT,200,12", ""},                       // cut short: no drawing record either
        {"xOVKQ110BT,200,1234,lx", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(meter.drawing(c.line), c.drawing) << c.line;
    EXPECT_EQ(fields(meter.drawing("OVKQ110BT,200,1234,lx,HOLD")).size(), 12u);
}

TEST_F(OVKQ110BTTest, DisplayShowsRangeModeAndUnitOverlaysOverTheLcd) {
    // The value is " 1834". Its first character holds no digit place, so the 1 lands in place 0
    // and the 4 in place 3.
    auto* shown = display("200, 1834,lx,HOLD");
    ASSERT_NE(shown, nullptr);
    EXPECT_FLOAT_EQ(shown->getContentSize().height, HEIGHT);
    // The order counts: background, overlays, digits from left to right, unit last. The picture
    // range_fix appears because the mode is not auto-range.
    EXPECT_EQ(shownPictures(shown),
              (std::vector<std::string>{"Q110/lcd/lcd_default.png", "Q110/lcd/range_200.png", "Q110/lcd/mode_hold.png",
                                        "Q110/lcd/range_fix.png", "Q110/lcd/lcd_dot.png", "Q110/seg/seg_1.png",
                                        "Q110/seg/seg_8.png", "Q110/seg/seg_3.png", "Q110/seg/seg_4.png",
                                        "Q110/lcd/unit_lx.png"}));
    auto* lcd = findByName(shown, "Q110/lcd/lcd_default.png");
    EXPECT_FLOAT_EQ(leftEdge(lcd), 0);
    EXPECT_NEAR(topEdge(lcd), HEIGHT, 0.01);
    EXPECT_FLOAT_EQ(lcd->getScale(), 0.98f);
    auto* first = findByName(shown, "Q110/seg/seg_1.png");
    auto* last = findByName(shown, "Q110/seg/seg_4.png");
    EXPECT_FLOAT_EQ(leftEdge(first), 154.66663f);
    // Digit places are 154.66663 + 25 = 179.66663 apart, so place 3 starts at about 693.67.
    EXPECT_FLOAT_EQ(leftEdge(last), 154.66663f + 3 * (154.66663f + 25.0f));
    EXPECT_NEAR(topEdge(first), HEIGHT - 150, 0.01);
    EXPECT_FLOAT_EQ(first->getScale(), 0.98f);
    EXPECT_TRUE(writeDisplayShot(shown, "OVKQ110BT.png"));

    // Unlike the drawing record's function, the display accepts the mode in lower case.
    auto automatic = pictures("200,1234,lx,auto-range");
    EXPECT_TRUE(has(automatic, "Q110/lcd/range_auto-range.png"));
    EXPECT_FALSE(has(automatic, "Q110/lcd/range_fix.png"));
    // The trailing comma makes the mode an empty field: it lights no mode picture, and the range
    // counts as fixed.
    auto noMode = pictures("2000,  742,lx,");
    EXPECT_TRUE(has(noMode, "Q110/lcd/range_fix.png"));
    EXPECT_EQ(countHolding(noMode, "/mode_"), 0);
    // Held display: the hold mark, not scaled.
    auto* held = display("2000,  742,lx,", false);
    // The payload's mode is empty, so this mark can come only from measuring being false.
    auto* hold = findByName(held, "Q110/lcd/mode_hold.png");
    ASSERT_NE(hold, nullptr);
    EXPECT_FLOAT_EQ(hold->getScale(), 1.0f);
}

TEST_F(OVKQ110BTTest, DisplayDigitPlacesOverRangeAndTheHighRanges) {
    // Over range: the OL picture, no digits, and for 200 no point.
    auto over = pictures("200, -OL- ,lx,AUTO-RANGE");
    EXPECT_TRUE(has(over, "Q110/lcd/lcd_ol.png"));
    EXPECT_FALSE(has(over, "Q110/lcd/lcd_dot.png"));
    EXPECT_EQ(countHolding(over, "seg_"), 0);
    EXPECT_TRUE(has(over, "Q110/lcd/unit_lx.png"));

    auto ten = pictures("20000, 1234,lx,AUTO-RANGE");
    EXPECT_TRUE(has(ten, "Q110/lcd/lcd_none.png"));
    EXPECT_FALSE(has(ten, "Q110/lcd/lcd_head.png"));
    // The first 1 of 11234 lies outside the four digit places and is shown by the head picture.
    // That needs the 200000 range as well: the same value at 20000 does not light it.
    auto hundred = pictures("200000,11234,lx,AUTO-RANGE");
    EXPECT_TRUE(has(hundred, "Q110/lcd/lcd_none.png"));
    EXPECT_TRUE(has(hundred, "Q110/lcd/lcd_head.png"));
    EXPECT_FALSE(has(pictures("20000,11234,lx,AUTO-RANGE"), "Q110/lcd/lcd_head.png"));
    EXPECT_FALSE(has(pictures("200000, -OL- ,lx,AUTO-RANGE"), "Q110/lcd/lcd_none.png"));

    // Blanks take a place, points take none, a fifth digit is not drawn,
    // "-" is the bar picture.
    auto* node = display("2000, 1.2345,lx,HOLD");
    std::vector<float> lefts;
    for (auto* child : node->getChildren())
        if (child->getName().find("seg/seg_") != std::string::npos) lefts.push_back(leftEdge(child));
    ASSERT_EQ(lefts.size(), 4u);
    EXPECT_FLOAT_EQ(lefts[1], 154.66663f + 179.66663f);
    EXPECT_EQ(findByName(node, "Q110/seg/seg_5.png"), nullptr);
    // The first blank holds no place and the second takes place 0, so the bar stands in place 1
    // and the 7 in place 2, about 514 from the left.
    auto* blank = display("2000,  -7,lx,HOLD");
    auto* bar = findByName(blank, "Q110/lcd/lcd_bar.png");
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(leftEdge(bar), 154.66663f + 179.66663f);
    EXPECT_FLOAT_EQ(leftEdge(findByName(blank, "Q110/seg/seg_7.png")), 154.66663f + 2 * 179.66663f);

    // Too short: only the plain LCD.
    EXPECT_EQ(shownPictures(meter.model->createDisplay("2024/03/05,07:08:09,200,1,lx", true, 0)),
              (std::vector<std::string>{"Q110/lcd/lcd_default.png"}));
    // Words that are not plain name no picture.
    EXPECT_EQ(pictures("../200,1,lx,a b"),
              (std::vector<std::string>{"Q110/lcd/lcd_default.png", "Q110/lcd/range_fix.png", "Q110/lcd/unit_lx.png"}));
}

TEST_F(OVKQ110BTTest, ListCellsDetailAndSummary) {
    const auto record = fields(meter.record("OVKQ110BT,2000, 742,lx,AUTO-RANGE"));
    const auto* table = meter.model->getDataListColInfo();
    ASSERT_EQ(btframework::DataListColInfo::countColumns(table), 8);
    EXPECT_EQ(table[1].columnId, 40);
    EXPECT_STREQ(table[2].title, "datalist.range");
    auto text = [&](const std::vector<std::string>& f, int row) {
        auto* label = dynamic_cast<engine::Label*>(meter.model->createDataListContent(f, &table[row], {120, 60}));
        return label ? label->getString() : std::string("<none>");
    };
    EXPECT_EQ(text(record, 0), "2024/03/05\n07:08:09");
    EXPECT_EQ(text(record, 1), "AUTO-RANGE"); // the "function" column shows the mode
    EXPECT_EQ(text(record, 2), "2000");
    EXPECT_EQ(text(record, 3), " 742 lx");
    EXPECT_EQ(text(record, 4), MeterModel::localized("datalist.with"));
    EXPECT_EQ(text(record, 7), SERIAL);
    EXPECT_EQ(text(fields("2024/03/05,07:08:09,2000,1,lx"), 1), "<none>");

    // Labels are collected in child order and other nodes skipped, so the comparisons below also
    // fix the order of range, mode and value.
    auto detailTexts = [&](const std::vector<std::string>& f) {
        std::vector<std::string> texts;
        for (auto* child : meter.model->createMeasDetail(f, {600, 300})->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child)) texts.push_back(label->getString());
        return texts;
    };
    EXPECT_EQ(detailTexts(record), (std::vector<std::string>{"2000 lx Range", "Auto", " 742 lx"}));
    // Zeros padded with blanks shrink to a single 0, while " 742" above kept its blank. An empty
    // mode, in the next check, still has its label.
    EXPECT_EQ(detailTexts(fields(meter.record("OVKQ110BT,20,    00,lx,HOLD"))),
              (std::vector<std::string>{"20 lx Range", "HOLD", "0 lx"}));
    EXPECT_EQ(detailTexts(fields(meter.record("OVKQ110BT,20,1,lx,"))),
              (std::vector<std::string>{"20 lx Range", "", "1 lx"}));

    const btframework::DataListColInfo function{"datalist.function", 0.8f, engine::TextHAlignment::CENTER, 20, true};
    const auto drawing = fields(meter.drawing("OVKQ110BT,200,1234,lx,HOLD"));
    auto* cell = dynamic_cast<engine::Label*>(meter.model->createDrawingDataListContent(drawing, &function, {90, 60}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->getString(), "200lx");
    EXPECT_TRUE(cell->isWrapEnabled());

    // The word for range stands between function and reading. AUTO-RANGE shortens to AUTO and
    // drops that word, and a bare START, which has no value, gives an empty text.
    EXPECT_EQ(meter.model->createMiniMeasViewText(drawing),
              "200lx" + MeterModel::localized("datalist.range") + " 1234 lx");
    EXPECT_EQ(meter.model->createMiniMeasViewText(fields(meter.drawing("OVKQ110BT,200,1234,lx,AUTO-RANGE"))),
              "AUTO 1234 lx");
    EXPECT_EQ(meter.model->createMiniMeasViewText(fields(meter.drawing("OVKQ110BT,START"))), "");
}

TEST_F(OVKQ110BTTest, WindowShowsTheLuxPairAndReportText) {
    auto* window = engine::ui::Layout::create();
    const std::string record = meter.record("OVKQ110BT,2000, 742,lx,AUTO-RANGE");
    // The window starts empty and this call builds both panes. Both are filled though one is
    // hidden: lux1 holds the value without its unit, lux0 with the unit joined on.
    meter.model->updateMeasWindow(record, window, nullptr, false, 1, false);
    auto* bare = window->getChildByName("lux1");
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->isVisible());
    EXPECT_FALSE(window->getChildByName("lux0")->isVisible());
    EXPECT_EQ(bare->getChildByNameAs<engine::Label>("range")->getString(), "2000\nlx Range");
    EXPECT_EQ(MeterViews::paneValue(window, "lux1"), " 742");
    EXPECT_EQ(MeterViews::paneValue(window, "lux0"), " 742lx");
    EXPECT_FALSE(bare->getChildByName("valueButton")->getChildByName("auto")->isVisible());
    EXPECT_EQ(meter.model->getReportText(record, true, 0), " 742lx");
    EXPECT_EQ(meter.model->getReportText("a,b,c,d", true, 0), "");
}

} // namespace

// The line parsers alone: a line and the remembered payload in, the record (or
// a refusal) and the payload to remember out; no host, clock or link.
TEST(OVKQ110BTLineParserTest, ReadingsEndLinesAndRefusalsFromTheMemoryGiven) {
    using modeltest::STAMP;
    using modeltest::STAMP_BLOCK;
    const std::string at = STAMP.dateTime;
    const std::string reading = "2000, 0742,lx,AUTO-RANGE";
    // A row holds its name, the line, the payload remembered before, the expected record and the
    // payload remembered after. END is joined to the memory and the joined text becomes the new
    // memory. A line cut short leaves the memory as it was.
    modeltest::expectCases(
        OVKQ110BT::parseRecord,
        {
            {"every field", "OVKQ110BT," + reading, "", at + reading + "," + STAMP_BLOCK + ",", reading},
            {"end repeats the memory", "OVKQ110BT,END", reading, at + reading + "END," + STAMP_BLOCK + ",,END",
             reading + "END"},
            {"cut short", "OVKQ110BT,2000, 0742", reading, "", reading},
        },
        "record");
    // The drawing record drops the blank before 0742, but the remembered payload keeps it. A bare
    // START is remembered too, although it carries no reading.
    modeltest::expectCases(
        OVKQ110BT::parseDrawing,
        {
            {"auto range names the function", "OVKQ110BT," + reading, "",
             "OVKQ110BT," + at + "AUTO-RANGE,0742,lx," + STAMP_BLOCK + ",", reading},
            {"range and unit", "OVKQ110BT,2000, 0742,lx", "", "OVKQ110BT," + at + "2000lx,0742,lx," + STAMP_BLOCK + ",",
             "2000, 0742,lx"},
            {"bare start", "OVKQ110BT,START", "", "OVKQ110BT," + at + "START,,," + STAMP_BLOCK + ",", "START"},
        },
        "drawing");
}
