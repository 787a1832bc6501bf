// Earth tester Q106: lines to records and drawing records, the one range
// limit, the display with its fixed scale and over-range letters, list
// cells, detail, windows without range or automatic mark, report text.

#include <gtest/gtest.h>

#include "EarthTesterTestSupport.h"
#include "ParseCases.h"
#include "engine/ui/Layout.h"
#include "models/MeterViews.h"
#include "models/OVKQ106BT.h"

namespace {

using earthtest::labelsOf;
using earthtest::rightEdge;
using modeltest::SERIAL;

// Fixture for the Q106 tests. Payloads given to line() come back as finished records, which the
// tests split with fields(), draw with pictures() or display(), or hand straight to the model.
class OVKQ106BTTest : public earthtest::EarthTesterTest<OVKQ106BT> {
protected:
    // Shared end of records and drawing records: location, two empty fields, serial. A record goes
    // on with a comma and the AC/DC word, while a drawing record stops at the serial.
    std::string block() const { return "," + LOCATION + ",,," + SERIAL; }
};

TEST_F(OVKQ106BTTest, LinesBecomeRecordsAndDrawingRecords) {
    struct Case {
        const char* line;
        const char* body; // after the date-time prefix, up to the location; null: no record
        const char* acdc;
    } cases[] = {
        {"OVKQ106BT,12.34,Ohm", "EARTH,12.34,Ω", ""},
        {"OVKQ106BT,1.234,kOhmOhm", "EARTH,1.234,kΩOhm", ""}, // only the first "Ohm" is rewritten
        {"OVKQ106BT,START,Ohm", "EARTH,START,Ω", ""},         // "Ohm" makes an earth line, whatever else
        {"OVKQ106BT,VOLT,12.3,V,DC-", "VOLT,-12.3,V", "DC"},
        {"OVKQ106BT,VOLT,- OL.,V,DC-", "VOLT,- OL.,V", "DC"}, // the over-range text carries its own minus
        {"OVKQ106BT,VOLT,4.5,V,DC+", "VOLT,+4.5,V", "DC"},
        {"OVKQ106BT,VOLT,100,V,AC", "VOLT,100,V", "AC"},
        {"OVKQ106BT,VOLT 7V", nullptr, nullptr},          // neither a voltage nor an earth reading
        {"OVKQ106BT,12R4,Ohm", nullptr, nullptr},         // a letter inside the value: no reading
        {"OVKQ106BT,VOLT,1\r2.3,V,AC", nullptr, nullptr}, // a CR inside the value
        {"OVKQ106BT,START", "START,,", ""},
        {"OVKQ106BT,END", "END,,", ""},
        {"OVKQ106BT", nullptr, nullptr},
        {"xOVKQ106BT,12.34,Ohm", nullptr, nullptr},
        {"OVKQ105DLBT,20Ohm,12.34,Ohm", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const std::string record = meter.record(c.line);
        const std::string drawing = meter.drawing(c.line);
        if (!c.body) {
            EXPECT_EQ(record, "") << c.line;
            EXPECT_EQ(drawing, "") << c.line;
            continue;
        }
        EXPECT_EQ(record, std::string(PREFIX) + c.body + block() + "," + c.acdc) << c.line;
        EXPECT_EQ(drawing, std::string("OVKQ106BT,") + PREFIX + c.body + block()) << c.line;
    }
    EXPECT_EQ(fields(line("12.34,Ohm")).size(), 11u);
    EXPECT_EQ(fields(line("START")).size(), 11u);
    EXPECT_EQ(fields(meter.drawing("OVKQ106BT,12.34,Ohm")).size(), 11u);
}

TEST_F(OVKQ106BTTest, OneLimitJudgesEveryEarthReadingInReportsOnly) {
    setResistanceLimit("on", "100", "OVER");
    model()->onBeginTransaction(false);
    const auto replaced = fields(line("150,Ohm"));
    ASSERT_EQ(replaced.size(), 12u);
    EXPECT_EQ(replaced[3], "OVER");
    EXPECT_EQ(replaced[11], "");
    EXPECT_EQ(fields(line("0.15,kOhm"))[3], "OVER");
    EXPECT_EQ(fields(line(">100,Ohm"))[3], "OVER");
    EXPECT_EQ(fields(line("100,Ohm"))[3], "100");
    EXPECT_EQ(line("150R,Ohm"), ""); // no reading
    EXPECT_EQ(fields(line("VOLT,150,V,AC"))[3], "150");
    // The drawing record never passes the limit.
    EXPECT_EQ(fields(meter.drawing("OVKQ106BT,150,Ohm"))[4], "150");

    // Above the 2000 Ω ceiling the limit is off; measuring transactions switch it off.
    setResistanceLimit("on", "2100", "OVER");
    model()->onBeginTransaction(false);
    EXPECT_EQ(fields(line("2150,Ohm"))[3], "2150");
    setResistanceLimit("on", "100", "OVER");
    model()->onBeginTransaction(true);
    EXPECT_EQ(fields(line("150,Ohm"))[3], "150");
}

TEST_F(OVKQ106BTTest, EarthDisplayUsesOneScaleAndAlwaysTheOhmSign) {
    struct Case {
        const char* payload;
        const char* bar; // null: no bar
    } cases[] = {
        {"49,Ohm", nullptr},
        {"2000,Ohm", "standard/bar_l40.png"},
        {"2050,Ohm", "standard/bar_l41.png"},
        {">1999,Ohm", "standard/bar_l41.png"},
        {"1.00,kOhm", nullptr}, // never scaled: 1.00 counts as 1
    };
    for (const auto& c : cases) {
        const auto shown = pictures(line(c.payload));
        ASSERT_GE(shown.size(), 2u) << c.payload;
        if (c.bar) {
            EXPECT_EQ(shown[0], c.bar) << c.payload;
        } else {
            EXPECT_NE(shown[0].rfind("standard/bar_l", 0), 0u) << c.payload;
        }
        EXPECT_TRUE(has(shown, "standard/bar_scale2000linear.png"));
        EXPECT_TRUE(has(shown, "standard/unit_ohm.png"));
    }
    // A stored record whose value holds a letter (a file may hold any text).
    EXPECT_EQ(pictures(std::string(PREFIX) + "EARTH,12R4,Ω" + block() + ",", false),
              (std::vector<std::string>{"standard/bar_scale2000linear.png", "standard/unit_ohm.png",
                                        "standard/mark1_hold.png", "standard/seg_1.png", "standard/seg_2.png",
                                        "standard/seg_4.png"}));
    auto* greater = display(line(">1999,Ohm"));
    auto* gt = greater->getChildByName("standard/ltgt_gt.png");
    ASSERT_NE(gt, nullptr);
    EXPECT_FLOAT_EQ(rightEdge(gt), 260);
    EXPECT_FLOAT_EQ(modeltest::leftEdge(greater->getChildByName("standard/seg_1.png")), 333);

    EXPECT_EQ(pictures("d,t,START"),
              (std::vector<std::string>{"standard/bar_scale2000linear.png", "standard/unit_ohm.png"}));
}

TEST_F(OVKQ106BTTest, DisplayPicturesNameEveryPictureButTheBarSegments) {
    // These payloads are chosen for the different pictures they bring out: with and without a bar,
    // point, minus, over-range letters, AC and DC. A new kind of picture needs a payload here that
    // draws it.
    expectDisplayPicturesCover({"49,Ohm", "2000,Ohm", "12.34,Ohm", "<   1.5,Ohm", "0.15,kOhm", "VOLT,- OL.,V,DC-",
                                "VOLT,100,V,AC", "VOLT,150,V,AC"});
}

TEST_F(OVKQ106BTTest, VoltageDisplayDrawsOverRangeLetters) {
    // The letter O is drawn with the picture of the zero, and the minus comes from the value's own
    // text, not from "DC-".
    EXPECT_EQ(pictures(line("VOLT,- OL.,V,DC-")),
              (std::vector<std::string>{"standard/acdc_dc.png", "standard/ltgt_minus.png", "standard/unit_v.png",
                                        "standard/seg_0.png", "standard/seg_l.png", "standard/seg_dot.png"}));
    auto* overRange = display(line("VOLT,- OL.,V,DC-"));
    auto* zero = overRange->getChildByName("standard/seg_0.png");
    // Digit places are 132 wide and start at 333. In "- OL." the minus uses no place, the blank
    // uses the first, and the O lands on the second at 465.
    EXPECT_FLOAT_EQ(modeltest::leftEdge(zero), 333 + 132); // after one blank digit place
    auto* minus = overRange->getChildByName("standard/ltgt_minus.png");
    EXPECT_FLOAT_EQ(modeltest::leftEdge(minus), 260);
    EXPECT_FLOAT_EQ(modeltest::topEdge(minus), 480 - 170);
    auto* ac = display(line("VOLT,100,V,AC"), false)->getChildByName("standard/acdc_ac.png");
    ASSERT_NE(ac, nullptr);
    EXPECT_FLOAT_EQ(modeltest::leftEdge(ac), 210);
    EXPECT_FLOAT_EQ(modeltest::topEdge(ac), 480 - 140);
    // A blank moves on whatever the value's length; "<" has no picture of its own.
    auto* lessThan = display(line("<   1.5,Ohm"));
    EXPECT_EQ(lessThan->getChildByName("standard/ltgt_lt.png"), nullptr);
    // Four places are passed before the "1": one for the "<" itself and three for the blanks.
    // Unlike ">" and "-", the "<" does use up a place.
    EXPECT_FLOAT_EQ(modeltest::leftEdge(lessThan->getChildByName("standard/seg_1.png")), 333 + 4 * 132);

    EXPECT_TRUE(writeDisplayShot(display(line("1234,Ohm")), "OVKQ106BT_earth.png"));
    EXPECT_TRUE(writeDisplayShot(overRange, "OVKQ106BT_voltage.png"));
}

TEST_F(OVKQ106BTTest, ListCellsDetailAndDrawingCell) {
    const auto* columns = model()->getDataListColInfo();
    ASSERT_EQ(btframework::DataListColInfo::countColumns(columns), 7);
    EXPECT_EQ(cell(line("12.34,Ohm"), 1), "Earth resistance");
    // The AC/DC word from the end of the record goes on a second line in the list cell; the detail
    // view below joins it with a space instead.
    EXPECT_EQ(cell(line("VOLT,100,V,AC"), 1), "Voltage\nAC");
    EXPECT_EQ(cell("d,t,20Ω", 1), "20Ω"); // unknown words stand for themselves, with no range line
    EXPECT_EQ(cell(line("12.34,Ohm"), 2), "12.34 Ω");
    EXPECT_EQ(model()->getRecordColumnIndex(70), 9);

    const auto labels = labelsOf(model()->createMeasDetail(fields(line("VOLT,100,V,AC")), {600, 300}));
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0]->getString(), "Voltage AC");
    // Both labels are placed from the right edge of the 600 wide area, so they end at 523 and 595
    // whatever the length of their text.
    EXPECT_FLOAT_EQ(rightEdge(labels[1]), 600 - 77);
    EXPECT_FLOAT_EQ(rightEdge(labels[2]), 600 - 5);

    // The tag in front moves the fields of a drawing record up by one, so the value is at index 4
    // rather than 3. It therefore needs its own cell method, though the column description is the
    // same.
    const auto drawing = fields(meter.drawing("OVKQ106BT,12.5,Ohm"));
    auto* drawingCell =
        dynamic_cast<engine::Label*>(model()->createDrawingDataListContent(drawing, &columns[1], {160, 60}));
    ASSERT_NE(drawingCell, nullptr);
    EXPECT_EQ(drawingCell->getString(), "Earth resistance");
    EXPECT_EQ(model()->createMiniMeasViewText(drawing), "Earth resistance 12.5 Ω");
}

TEST_F(OVKQ106BTTest, WindowsHaveNoEarthRangeNorVoltageAutoMarkAndReportTextComesFromTheRecord) {
    // One window serves for the whole test, so the later updates also show that panes left from an
    // earlier reading get hidden.
    auto* window = engine::ui::Layout::create();
    const std::string earth = line("12.34,Ohm");
    model()->updateMeasWindow(earth, window, nullptr, false, 0, true);
    auto* earth1 = window->getChildByName("earth1");
    ASSERT_NE(earth1, nullptr);
    EXPECT_TRUE(earth1->isVisible());
    EXPECT_EQ(earth1->getChildByName("range"), nullptr);
    EXPECT_EQ(earth1->getChildByNameAs<engine::Label>("unit")->getString(), "Ω");
    EXPECT_TRUE(earth1->getChildByName("valueButton")->getChildByName("auto")->isVisible());
    // Both earth panes are filled by the one update. The pane ending in 1 has a separate unit
    // label, so its value is bare, while the one ending in 0 carries the unit in the value text.
    EXPECT_EQ(MeterViews::paneValue(window, "earth1"), "12.34");
    EXPECT_EQ(MeterViews::paneValue(window, "earth0"), "12.34Ω");
    EXPECT_FALSE(window->getChildByName("volt1")->isVisible());

    model()->updateMeasWindow(line("VOLT,12.3,V,DC-"), window, nullptr, true, 0, true);
    auto* volt0 = window->getChildByName("volt0");
    EXPECT_TRUE(volt0->isVisible());
    EXPECT_FALSE(earth1->isVisible());
    EXPECT_EQ(volt0->getChildByNameAs<engine::Label>("range")->getString(), "DC");
    // The voltage pane has no auto mark at all, so the test looks for a missing child, not a
    // hidden one.
    EXPECT_EQ(volt0->getChildByName("valueButton")->getChildByName("auto"), nullptr);
    EXPECT_EQ(MeterViews::paneValue(window, "volt0"), "-12.3V");

    // The report text is the record's own, whatever the window showed.
    EXPECT_EQ(model()->getReportText(earth, true, 0), "12.34Ω");
    EXPECT_EQ(model()->getReportText(earth, false, 0), "12.34");
    // Four fields end before the unit at index 4, and such a record gives an empty report text.
    EXPECT_EQ(model()->getReportText("d,t,EARTH,1", true, 0), "");
    // An empty record hides the four panes, including the voltage pane shown just before.
    model()->updateMeasWindow("", window, nullptr, true, 0, true);
    for (const char* name : {"earth0", "earth1", "volt0", "volt1"})
        EXPECT_FALSE(window->getChildByName(name)->isVisible()) << name;
}

} // namespace

// The line parsers alone: a line in, the record's parts (and whether the
// limit judges it) or a refusal out; no host, clock or link.
TEST(OVKQ106BTLineParserTest, EarthReadingsAreJudgedAndDrawingRecordsStopAtTheSerial) {
    using modeltest::fieldsFirst;
    using modeltest::STAMP;
    const struct {
        const char* name;
        std::string line;
        std::string record; // "" a refusal
        bool judged;
        std::string drawing;
    } cases[] = {
        {"an earth reading", "OVKQ106BT,12.34,Ohm", fieldsFirst("EARTH,12.34,Ω", ","), true,
         "OVKQ106BT," + fieldsFirst("EARTH,12.34,Ω")},
        {"a voltage", "OVKQ106BT,VOLT,12.3,V,DC-", fieldsFirst("VOLT,-12.3,V", ",DC"), false,
         "OVKQ106BT," + fieldsFirst("VOLT,-12.3,V")},
        {"a marker", "OVKQ106BT,END", fieldsFirst("END,,", ","), false, "OVKQ106BT," + fieldsFirst("END,,")},
        {"a letter inside the value", "OVKQ106BT,12R4,Ohm", "", false, ""},
    };
    for (const auto& c : cases) {
        const auto reading = OVKQ106BT::parseRecord(c.line);
        EXPECT_EQ(reading ? MeterModel::stamped(MeterModel::Parsed(reading->parts), STAMP) : "", c.record) << c.name;
        if (reading) EXPECT_EQ(reading->judged, c.judged) << c.name;
        EXPECT_EQ(MeterModel::stamped(OVKQ106BT::parseDrawing(c.line), STAMP), c.drawing) << c.name;
    }
}
