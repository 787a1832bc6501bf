// Leakage clamp meter: lines to records (the remembered payload that END
// lines repeat), drawing records, display, cells, summary, window and
// report text.

#include <gtest/gtest.h>

#include <algorithm>

#include "MeterTestSupport.h"
#include "ParseCases.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/ui/Layout.h"
#include "models/MeterViews.h"
#include "models/OVKQ102RBT.h"

using modeltest::leftEdge;
using modeltest::ModelTest;
using modeltest::SERIAL;
using modeltest::topEdge;

namespace {

// A line sent through meter.record or display() also changes the payload the model remembers, so
// an END line later in a test repeats the last accepted one, even if that was sent only to build a
// display.
class OVKQ102RBTTest : public modeltest::SingleMeterTest<OVKQ102RBT> {
protected:
    // PREFIX + head + "," + location + ",,," + serial + tail.
    static std::string expected(const std::string& head, const std::string& tail = "") {
        // Date and time are fields 0 and 1, the three measured items 2 to 4, the position 5 and 6,
        // two empty fields 7 and 8, and the serial number 9. A tail brings its own comma, so its
        // parts start at field 10; without one the record has ten fields.
        return std::string(PREFIX) + head + "," + LOCATION + ",,," + SERIAL + tail;
    }
    engine::Node* display(const std::string& line, bool measuring = true) {
        return meter.model->createDisplay(meter.record(line), measuring, 0);
    }
};

TEST_F(OVKQ102RBTTest, LinesBecomeRecordsAndEndLinesRepeatTheRememberedPayload) {
    ASSERT_NE(meter.device, nullptr);
    // The steps share one model, so each starts from the payload the one before left. END is glued
    // to the end of that payload and shows in its last item: "f,0.35,u,WIDE,PEAK" gives the mode
    // PEAKEND, but the three items of "f,0.35,u" give the unit uEND. Filter and mode are written
    // only together, so the lone 50/60 of the 4A line is remembered but not in the record, and
    // items after the fifth are left out.
    struct Step {
        const char* line;
        std::string record;
        const char* remembered;
    } steps[] = {
        {"OVKQ102RBT,f,0.35,u,WIDE,PEAK", expected("f,0.35,u", ",WIDE,PEAK"), "f,0.35,u,WIDE,PEAK"},
        {"OVKQ102RBT,END", expected("f,0.35,u", ",WIDE,PEAKEND,END"), "f,0.35,u,WIDE,PEAKEND"},
        {"OVKQ102RBT,xxENDxx", expected("f,0.35,u", ",WIDE,PEAKENDEND,END"), "f,0.35,u,WIDE,PEAKENDEND"},
        {"OVKQ102RBT,f,0.35,u", expected("f,0.35,u"), "f,0.35,u"},
        {"OVKQ102RBT,END", expected("f,0.35,uEND", ",END"), "f,0.35,uEND"},
        {"OVKQ102RBT,4A,1.052,A,50/60", expected("4A,1.052,A"), "4A,1.052,A,50/60"},
        {"OVKQ102RBT,a,1.5,c,d,e,f,g", expected("a,1.5,c", ",d,e"), "a,1.5,c,d,e,f,g"},
        // A line cut short, or whose value holds a byte of no value, is dropped
        // and not remembered: an END repeats the last good reading.
        {"OVKQ102RBT,f,1", "", "a,1.5,c,d,e,f,g"},
        {"OVKQ102RBT,f,1\r5,u", "", "a,1.5,c,d,e,f,g"},
        {"xOVKQ102RBT,a,b,c,d,e", "", "a,1.5,c,d,e,f,g"},    // tag not at the start
        {"RIRO103VU,500V,12.5,MOhm", "", "a,1.5,c,d,e,f,g"}, // another model's line
        {"OVKQ102RBT,40mA,START,mA", expected("40mA,START,mA,,"), "40mA,START,mA"},
        {"OVKQ102RBT,START", "", "START"},  // a bare START makes no record
        {"OVKQ102RBT,END", "", "STARTEND"}, // nor does the END after it
        {"OVKQ102RBT,", "", ""},
    };
    for (const auto& s : steps) {
        // The record is made before the payload is checked, since making it is what updates the
        // payload.
        EXPECT_EQ(meter.record(s.line), s.record) << s.line;
        EXPECT_EQ(meter.model->getRememberedPayload(), s.remembered) << s.line;
    }
}

TEST_F(OVKQ102RBTTest, RecordFieldsFollowTheHeaderAndOnlyMarkersHoldMarkerWords) {
    const auto reading = fields(meter.record("OVKQ102RBT,40mA, 0.35,mA,WIDE,RMS"));
    ASSERT_EQ(reading.size(), 12u);
    EXPECT_EQ(reading[3], " 0.35"); // as sent, blanks included
    EXPECT_EQ(reading[9], SERIAL);
    EXPECT_EQ(reading[10], "WIDE");
    EXPECT_EQ(reading[11], "RMS");
    for (const auto& f : reading) EXPECT_TRUE(f.find("START") == f.npos && f.find("END") == f.npos);
    EXPECT_EQ(fields(meter.record("OVKQ102RBT,END")).size(), 13u);
    // Ids 10 and 20 give fields 0 and 1; from 30 on the index is id / 10 + 2, so 30 gives 5 and 70
    // gives 9, the serial number. None of these ids leads to the measured fields 2 to 4.
    for (unsigned id : {10u, 20u, 30u, 40u, 50u, 60u, 70u})
        EXPECT_EQ(meter.model->getRecordColumnIndex(id), id == 10 ? 0 : id == 20 ? 1 : int(id / 10) + 2) << id;
    for (unsigned id : {0u, 80u, 4294967295u}) EXPECT_EQ(meter.model->getRecordColumnIndex(id), -1);
}

TEST_F(OVKQ102RBTTest, DrawingRecordsStopAtTheSerialNumberAndShareTheRememberedPayload) {
    const std::string tag = "OVKQ102RBT,";
    // The tag and the ten fields up to the serial number make 11. Filter and mode are left out of
    // the drawing record but stay in the remembered payload.
    EXPECT_EQ(meter.drawing("OVKQ102RBT,f,0.35,u,WIDE,PEAK"), tag + expected("f,0.35,u"));
    EXPECT_EQ(fields(meter.drawing("OVKQ102RBT,f,0.35,u,WIDE,PEAK")).size(), 11u);
    // The unit stays a plain u, because END was glued to PEAK, an item that this record does not
    // hold. The marker field follows the serial number directly.
    EXPECT_EQ(meter.drawing("OVKQ102RBT,END"), tag + expected("f,0.35,u", ",END"));
    EXPECT_EQ(meter.model->getRememberedPayload(), "f,0.35,u,WIDE,PEAKEND");
    EXPECT_EQ(meter.drawing("OVKQ102RBT,f,1"), "");
    EXPECT_EQ(meter.drawing(" OVKQ102RBT,f,1,u"), "");
    EXPECT_EQ(meter.drawing("OVKQ102RBT,f,START,u"), tag + expected("f,START,u,,"));
    // The drawing record's value box reads fields 4 and 5.
    const auto drawing = fields(meter.drawing("OVKQ102RBT,40mA,0.35,mA,WIDE,PEAK"));
    EXPECT_EQ(drawing[4], "0.35");
    EXPECT_EQ(drawing[5], "mA");
}

TEST_F(OVKQ102RBTTest, DisplayPlacesDigitsDotAndAnnunciators) {
    // This line stays in the model's memory, and the END line at the end of the test repeats it.
    auto* shown = display("OVKQ102RBT,40mA,0.35,mA,WIDE,PEAK");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getContentSize(), engine::Size(1024, 480));
    EXPECT_EQ(shownPictures(shown),
              (std::vector<std::string>{"standard/seg_0.png", "standard/seg_dot.png", "standard/seg_3.png",
                                        "standard/seg_5.png", "Q102/unit_mA.png", "Q102/unit_AC.png",
                                        "Q102/filter_WIDE.png", "Q102/mode_peak.png"}));
    auto* zero = findByName(shown, "standard/seg_0.png");
    auto* three = findByName(shown, "standard/seg_3.png");
    auto* dot = findByName(shown, "standard/seg_dot.png");
    const float w = zero->getContentSize().width;
    EXPECT_FLOAT_EQ(leftEdge(zero), 180);
    EXPECT_FLOAT_EQ(topEdge(zero), 310);
    EXPECT_FLOAT_EQ(zero->getScale(), 1.3f);
    // The dot is centred in the gap before the 3 and moves nothing on.
    EXPECT_FLOAT_EQ(dot->getPositionX(), 180 + w + 60 - dot->getContentSize().width);
    // From one digit to the next the cursor moves by the picture's content width plus 60; the
    // width is not multiplied by the scale of 1.3 at which the digit is drawn.
    EXPECT_FLOAT_EQ(leftEdge(three), 180 + w + 60);
    auto* unit = findByName(shown, "Q102/unit_mA.png");
    EXPECT_FLOAT_EQ(leftEdge(unit), 900);
    EXPECT_FLOAT_EQ(topEdge(unit), 180);
    EXPECT_FLOAT_EQ(unit->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(topEdge(findByName(shown, "Q102/filter_WIDE.png")), 200);
    EXPECT_TRUE(writeDisplayShot(shown, "OVKQ102RBT.png"));

    // The END record's mode is PEAKEND: no peak picture; held: the hold picture.
    auto pictures = shownPictures(meter.model->createDisplay(meter.record("OVKQ102RBT,END"), false, 0));
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), "Q102/mode_peak.png"), 0);
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), "Q102/mater_hold.png"), 1);
}

TEST_F(OVKQ102RBTTest, DisplayCursorRulesForBlanksAndOverRange) {
    auto leftOfFirst = [&](const std::string& line, const char* picture) {
        auto* node = findByName(display(line), picture);
        return node ? leftEdge(node) : -1.0f;
    };
    // A blank moves the cursor by 193. OL without blanks jumps by two such steps, 386; one blank
    // moves 0.35 by one step; two blanks before the four digits of 1.234 move nothing.
    EXPECT_FLOAT_EQ(leftOfFirst("OVKQ102RBT,40mA,OL,mA,WIDE,RMS", "standard/seg_0.png"), 180 + 386);
    EXPECT_FLOAT_EQ(leftOfFirst("OVKQ102RBT,40mA, 0.35,mA,WIDE,RMS", "standard/seg_0.png"), 180 + 193);
    EXPECT_FLOAT_EQ(leftOfFirst("OVKQ102RBT,40mA,  1.234,mA,WIDE,RMS", "standard/seg_1.png"), 180);
    auto* ol = display("OVKQ102RBT,40mA,  OL,mA,WIDE,RMS"); // blanks first: no jump
    // The two blanks alone bring OL to the place that the jump gave it above. If both applied, the
    // 0 would stand four steps along.
    EXPECT_FLOAT_EQ(leftEdge(findByName(ol, "standard/seg_0.png")), 180 + 2 * 193);
    ASSERT_NE(findByName(ol, "standard/seg_l.png"), nullptr);
}

// Once its blanks are cut, a filter other than WIDE shows the 50/60 picture, even an unknown word
// such as x. An empty filter shows none, while the rest of the line still counts as five items.
TEST_F(OVKQ102RBTTest, DisplayFilterPictureAndShortRecords) {
    struct Case {
        const char* filter;
        const char* picture; // null: no filter picture
    } cases[] = {{"WIDE", "Q102/filter_WIDE.png"},
                 {"50/60", "Q102/filter_5060.png"},
                 {"x", "Q102/filter_5060.png"},
                 {" WIDE ", "Q102/filter_WIDE.png"},
                 {"", nullptr}};
    for (const auto& c : cases) {
        auto pictures = shownPictures(display(std::string("OVKQ102RBT,40mA,1,mA,") + c.filter + ",RMS"));
        EXPECT_EQ(countHolding(pictures, "filter_"), c.picture ? 1 : 0) << c.filter;
        if (c.picture) {
            EXPECT_TRUE(has(pictures, c.picture)) << c.filter;
        }
    }
    // Three items make a record that ends at the serial number. Without the filter and mode fields
    // the display keeps its size but draws nothing, not even the value.
    auto* empty = display("OVKQ102RBT,f,0.35,u"); // 10 fields
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getChildrenCount(), 0u);
    EXPECT_EQ(empty->getContentSize(), engine::Size(1024, 480));
    // A unit that is not a plain word names no picture.
    EXPECT_EQ(findByName(display("OVKQ102RBT,40mA,1,../mA,WIDE,RMS"), "Q102/unit_../mA.png"), nullptr);
}

TEST_F(OVKQ102RBTTest, DisplayPicturesNameEveryPictureTheDisplayShows) {
    const auto ahead = meter.model->displayPictures();
    for (const auto& picture : ahead)
        EXPECT_FALSE(engine::FileUtils::getInstance()->fullPathForFilename(picture).empty()) << picture;
    // Between them the payloads hold the digits 0 to 9, OL, both filters and an empty one, both
    // modes, and the units mA and A. A picture added to the display needs a payload here that
    // shows it, or its absence from displayPictures goes unnoticed.
    for (const char* payload : {"40mA,0.35,mA,WIDE,PEAK", "4A,1.052,A,50/60,RMS", "40mA,6.789,mA,WIDE,RMS",
                                "40mA,  OL,mA,,RMS", "40mA,0.24,mA,WIDE,RMS"}) {
        // Both states are run because the hold picture belongs to a display that is not measuring.
        for (bool measuring : {true, false}) {
            for (const auto& picture : shownPictures(display(std::string("OVKQ102RBT,") + payload, measuring)))
                EXPECT_TRUE(has(ahead, picture)) << payload << ": " << picture;
        }
    }
}

TEST_F(OVKQ102RBTTest, ListCellsDetailAndSummary) {
    const auto record = fields(meter.record("OVKQ102RBT,40mA,0.35,mA,WIDE,PEAK"));
    const auto* table = meter.model->getDataListColInfo();
    ASSERT_EQ(btframework::DataListColInfo::countColumns(table), 8);
    EXPECT_STREQ(table[7].title, "datalist.measureinfo");
    EXPECT_FALSE(table[6].visible);
    auto text = [&](const std::vector<std::string>& f, int row) {
        auto* label = dynamic_cast<engine::Label*>(meter.model->createDataListContent(f, &table[row], {120, 60}));
        return label ? label->getString() : std::string("<none>");
    };
    EXPECT_EQ(text(record, 0), "2024/03/05\n07:08:09");
    EXPECT_EQ(text(record, 1), "40mA");
    EXPECT_EQ(text(record, 2), "0.35 mA");
    EXPECT_EQ(text(record, 3), MeterModel::localized("datalist.with"));
    EXPECT_EQ(text(record, 4), "<none>");
    // The column is hidden by its flag alone: asked for its cell, the model still builds it.
    EXPECT_EQ(text(record, 6), SERIAL);
    EXPECT_EQ(text(record, 7), "WIDE\nPEAK");
    // Three items leave the record without filter and mode fields, so this column has no cell.
    // Likewise the value cell below is refused when the unit field is absent.
    EXPECT_EQ(text(fields(meter.record("OVKQ102RBT,40mA,0.35,mA")), 7), "<none>");
    EXPECT_EQ(text(fields("2024/03/05,07:08:09,40mA,0.35"), 2), "<none>");

    auto* detail = meter.model->createMeasDetail(record, {600, 300});
    ASSERT_NE(detail, nullptr);
    std::vector<std::string> texts;
    for (auto* child : detail->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child)) texts.push_back(label->getString());
    EXPECT_EQ(texts, (std::vector<std::string>{"40mA", "0.35", "mA"}));

    const btframework::DataListColInfo function{"datalist.function", 0.8f, engine::TextHAlignment::CENTER, 20, true};
    const auto drawing = fields(meter.drawing("OVKQ102RBT,40mA,0.35,mA,WIDE,PEAK"));
    auto* cell = dynamic_cast<engine::Label*>(meter.model->createDrawingDataListContent(drawing, &function, {90, 60}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->getString(), "40mA");
    EXPECT_FALSE(cell->isWrapEnabled());
    EXPECT_EQ(meter.model->createDrawingDataListContent({"OVKQ102RBT", "d", "t"}, &function, {90, 60}), nullptr);

    EXPECT_EQ(meter.model->createMiniMeasViewText(drawing),
              "40mA" + MeterModel::localized("datalist.range") + " 0.35 mA");
    // An empty value, and below it an absent unit field, give an empty text rather than a function
    // with half a reading.
    EXPECT_EQ(meter.model->createMiniMeasViewText({"OVKQ102RBT", "d", "t", "40mA", "", "mA"}), "");
    EXPECT_EQ(meter.model->createMiniMeasViewText({"OVKQ102RBT", "d", "t", "40mA", "1"}), "");
}

TEST_F(OVKQ102RBTTest, WindowShowsCurrentPairWithAutoMarkOnlyAndReportText) {
    auto* window = engine::ui::Layout::create();
    const std::string record = meter.record("OVKQ102RBT,40mA,0.35,mA,WIDE,PEAK");
    // Both panes are filled by this one call, curr0 with the unit joined to its value and curr1
    // with the unit in a label of its own, but only curr0 is shown.
    meter.model->updateMeasWindow(record, window, nullptr, true, 2, true);
    EXPECT_EQ(window->getContentSize(), engine::Size(192, 48));
    auto* full = window->getChildByName("curr0");
    auto* bare = window->getChildByName("curr1");
    ASSERT_NE(full, nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(full->isVisible());
    EXPECT_FALSE(bare->isVisible());
    EXPECT_EQ(MeterViews::paneValue(window, "curr0"), "0.35mA");
    EXPECT_EQ(MeterViews::paneValue(window, "curr1"), "0.35");
    auto* range = full->getChildByNameAs<engine::Label>("range");
    EXPECT_EQ(range->getString(), "40mA");
    // Half of the window's height of 48, so the range stands at mid-height.
    EXPECT_FLOAT_EQ(range->getPositionY(), 24);
    auto* button = full->getChildByName("valueButton");
    EXPECT_EQ(button->getChildByName("max"), nullptr);
    EXPECT_TRUE(button->getChildByName("auto")->isVisible());
    EXPECT_EQ(bare->getChildByNameAs<engine::Label>("unit")->getString(), "mA");

    // A record too short to read leaves the window as it was, while the empty record of the next
    // call hides both panes. The short one has to come first, when a pane is still visible that it
    // could wrongly hide.
    meter.model->updateMeasWindow("2024/03/05,07:08:09", window, nullptr, false, 0, false); // too short
    EXPECT_TRUE(full->isVisible());
    meter.model->updateMeasWindow("", window, nullptr, false, 0, false);
    EXPECT_FALSE(full->isVisible());
    EXPECT_FALSE(bare->isVisible());

    EXPECT_EQ(meter.model->getReportText(record, true, 2), "0.35mA");
    EXPECT_EQ(meter.model->getReportText(record, false, 1), "0.35");
    // Four fields end before the unit, and the report then gets no text instead of a bare value.
    EXPECT_EQ(meter.model->getReportText("2024/03/05,07:08:09,40mA,0.35", true, 0), "");
}

} // namespace

// The line parsers alone: a line and the remembered payload in, the record (or
// a refusal) and the payload to remember out; no host, clock or link.
TEST(OVKQ102RBTLineParserTest, ReadingsEndLinesAndRefusalsFromTheMemoryGiven) {
    using modeltest::STAMP;
    using modeltest::STAMP_BLOCK;
    // The date-time text ends in its own comma, so the measured items follow it directly.
    const std::string at = STAMP.dateTime;
    const std::string reading = "40mA, 0.35,mA,WIDE,PEAK";
    // A row holds the line, the payload remembered before it, the expected record and the payload
    // to remember after it, so the rows do not depend on one another. The cut line and the one
    // with another tag hand the memory back unchanged; a bare START replaces it although it makes
    // no record.
    modeltest::expectCases(
        OVKQ102RBT::parseRecord,
        {
            {"five fields", "OVKQ102RBT," + reading, "", at + "40mA, 0.35,mA," + STAMP_BLOCK + ",WIDE,PEAK", reading},
            {"three fields", "OVKQ102RBT,40mA, 0.35,mA", reading, at + "40mA, 0.35,mA," + STAMP_BLOCK, "40mA, 0.35,mA"},
            {"end repeats the memory", "OVKQ102RBT,END", reading,
             at + "40mA, 0.35,mA," + STAMP_BLOCK + ",WIDE,PEAKEND,END", reading + "END"},
            {"start is remembered, makes none", "OVKQ102RBT,START", reading, "", "START"},
            {"cut short", "OVKQ102RBT,40mA, 0.35", reading, "", reading},
            {"another tag", "OVKQ110BT,2000, 0742,lx", reading, "", reading},
        },
        "record");
    // For the same line and memory this parser leaves the same payload as parseRecord; the records
    // differ in the tag in front and in leaving out filter and mode.
    modeltest::expectCases(OVKQ102RBT::parseDrawing,
                           {
                               {"up to the serial", "OVKQ102RBT," + reading, "",
                                "OVKQ102RBT," + at + "40mA, 0.35,mA," + STAMP_BLOCK, reading},
                               {"end", "OVKQ102RBT,END", reading,
                                "OVKQ102RBT," + at + "40mA, 0.35,mA," + STAMP_BLOCK + ",END", reading + "END"},
                           },
                           "drawing");
}
