// Earth tester Q105: lines to records, the earth-voltage switch, range limits
// in the record, the display (bar, scale, digits, messages, voltage lamp, the
// display before the first reading), list cells, detail, summary, windows
// and report text.

#include <gtest/gtest.h>

#include "EarthTesterTestSupport.h"
#include "ParseCases.h"
#include "engine/ui/Layout.h"
#include "models/MeterViews.h"
#include "models/OVKQ105DLBT.h"

namespace {

using earthtest::labelsOf;
using earthtest::rightEdge;
using modeltest::SERIAL;

class OVKQ105DLBTTest : public earthtest::EarthTesterTest<OVKQ105DLBT> {
protected:
    // What follows the payload of a record: location, comments, serial.
    std::string block() const { return LOCATION + ",,," + SERIAL + ","; }
};

TEST_F(OVKQ105DLBTTest, LinesBecomeRecordsInHeaderOrder) {
    struct Case {
        const char* line;
        const char* body; // after the date-time prefix, up to the location; null: no record
        const char* acdcAndSwitch;
    } cases[] = {
        {"OVKQ105DLBT,20Ohm,12.34,Ohm,OFF", "20Ω,12.34,Ω,", ",OFF"},
        {"OVKQ105DLBT,200Ohm,123.4,Ohm,ON", "200Ω,123.4,Ω,", ",ON"},
        {"OVKQ105DLBT,2000Ohm,1.234,kOhm", "2000Ω,1.234,kΩ,", ","},
        {"OVKQ105DLBT,20Ohm,-CR-,Ohm", "20Ω,-CR-,,", ","}, // an instrument message has no unit
        {"OVKQ105DLBT,VOLT,12.3,V,DC-", "VOLT,-12.3,V,", "DC,"},
        {"OVKQ105DLBT,VOLT,4.5,V,DC+,ON", "VOLT,+4.5,V,", "DC,ON"},
        {"OVKQ105DLBT,VOLT,100,V,AC,OFF", "VOLT,100,V,", "AC,OFF"},
        {"OVKQ105DLBT,VOLT,100,V,XY", "VOLT,100,V,", "XY,"},
        {"OVKQ105DLBT,VOLT 7V", "VOLT 7V,", ","}, // no comma: no AC/DC text, no sign
        {"OVKQ105DLBT,START", "START,,", ","},
        {"OVKQ105DLBT,START,VOLT", "START,VOLT,,", ","},
        {"OVKQ105DLBT,END,ON", "END,,", ",ON"},
        {"OVKQ105DLBT,", "", ","}, // the tag alone is still a (fieldless) line of the model
        {"OVKQ105DLBT", nullptr, nullptr},
        {"xOVKQ105DLBT,20Ohm,12.34,Ohm", nullptr, nullptr},
        {"OVKQ106BT,12.34,Ohm", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const std::string record = meter.record(c.line);
        if (!c.body) {
            EXPECT_EQ(record, "") << c.line;
            continue;
        }
        EXPECT_EQ(record, std::string(PREFIX) + c.body + block() + c.acdcAndSwitch) << c.line;
    }

    const auto earth = fields(line("20Ohm,12.34,Ohm,OFF"));
    ASSERT_EQ(earth.size(), 12u);
    EXPECT_EQ(earth[9], SERIAL);
    EXPECT_EQ(earth[10], "");
    EXPECT_EQ(earth[11], "OFF");
    EXPECT_EQ(fields(line("200Ohm,1.00,Ohm"))[11], "");
    // Markers: the location begins in the Unit column; readings never hold the words.
    const auto start = fields(line("START"));
    ASSERT_EQ(start.size(), 11u);
    EXPECT_EQ(start[4] + "," + start[5], LOCATION);
    EXPECT_EQ(line("VOLT,12.3,V,AC").find("END"), std::string::npos);
}

TEST_F(OVKQ105DLBTTest, DisplayPicturesNameEveryPictureButTheBarSegments) {
    expectDisplayPicturesCover({"200Ohm,12.34,Ohm", "2000Ohm,>1999,Ohm", "20Ohm,<0.10,Ohm", "200Ohm, 1.5,Ohm",
                                "20Ohm,-CR-,Ohm", "20Ohm,SS R,Ohm", "20Ohm,PH  ,Ohm", "VOLT,12.3,V,DC-,ON",
                                "VOLT,100,V,AC,OFF", "VOLT,67.89,V,AC"});
}

TEST_F(OVKQ105DLBTTest, DrawingRecordIsTheTaggedRecord) {
    EXPECT_EQ(meter.drawing("OVKQ105DLBT,200Ohm,12.5,Ohm"),
              std::string("OVKQ105DLBT,") + PREFIX + "200Ω,12.5,Ω," + block() + ",");
    EXPECT_EQ(meter.drawing("OVKQ106BT,12.5,Ohm"), "");
    EXPECT_EQ(model()->getDrawingRecordColumnIndex(30), 6);
    EXPECT_EQ(model()->getDrwaingRecordColumnIndex(30), -1); // the interface's slot keeps its default
}

TEST_F(OVKQ105DLBTTest, RangeLimitReplacesEarthValuesBeyondTheBoundInReportsOnly) {
    setResistanceLimit("on", "100", "OVER");
    model()->onBeginTransaction(false);
    struct Case {
        const char* payload;
        bool replaced;
    } cases[] = {
        {"200Ohm,150,Ohm", true},    {"200Ohm,100,Ohm", false},
        {"200Ohm,>100,Ohm", true},                                // at the bound, but "greater than"
        {"200Ohm,99.9,Ohm", false},  {"2000Ohm,0.15,kOhm", true}, // 150 Ω
        {"2000Ohm,150R,Ohm", false},                              // "R": an instrument message
        {"2000Ohm,----,Ohm", false},                              // no number
        {"20Ohm,15.00,Ohm", false},                               // 100 is above the 20 Ω range's ceiling: off there
        {"VOLT,150,V,AC", false},    {"START,200Ohm", false},
    };
    for (const auto& c : cases) {
        const auto f = fields(line(c.payload));
        if (c.replaced) {
            ASSERT_EQ(f.size(), 13u) << c.payload;
            EXPECT_EQ(f[3], "OVER") << c.payload;
            EXPECT_EQ(f[12], "") << c.payload;
        } else {
            EXPECT_NE(f[3], "OVER") << c.payload;
            EXPECT_LE(f.size(), 12u) << c.payload;
        }
    }
    EXPECT_EQ(meter.drawing("OVKQ105DLBT,200Ohm,150,Ohm"),
              std::string("OVKQ105DLBT,") + PREFIX + "200Ω,OVER,Ω," + block() + ",,");

    // A bound of 25 serves the 200 Ω and 2000 Ω ranges, not the 20 Ω range.
    setResistanceLimit("on", "25", "OVER");
    model()->onBeginTransaction(false);
    EXPECT_EQ(fields(line("20Ohm,19.99,Ohm"))[3], "19.99");
    EXPECT_EQ(fields(line("200Ohm,30.0,Ohm"))[3], "OVER");
    EXPECT_EQ(fields(line("2000Ohm,30,Ohm"))[3], "OVER");

    // Measuring transactions and switched-off limits leave every value.
    model()->onBeginTransaction(true);
    EXPECT_EQ(fields(line("200Ohm,150,Ohm"))[3], "150");
    setResistanceLimit("off", "25", "OVER");
    model()->onBeginTransaction(false);
    EXPECT_EQ(fields(line("200Ohm,150,Ohm"))[3], "150");
}

TEST_F(OVKQ105DLBTTest, EarthDisplayShowsBarScaleUnitAndDigits) {
    const auto shown = pictures(line("200Ohm,12.34,Ohm"));
    EXPECT_EQ(shown, (std::vector<std::string>{"standard/bar_l02.png", "standard/bar_scale200linear.png",
                                               "standard/unit_ohm.png", "standard/seg_1.png", "standard/seg_2.png",
                                               "standard/seg_dot.png", "standard/seg_3.png", "standard/seg_4.png"}));

    // Pictures placed by their top-left corners, y measured down from the top edge.
    auto* canvas = display(line("200Ohm,12.34,Ohm"));
    EXPECT_EQ(canvas->getContentSize(), engine::Size(1024, 480));
    auto* one = canvas->getChildByName("standard/seg_1.png");
    ASSERT_NE(one, nullptr);
    EXPECT_FLOAT_EQ(modeltest::leftEdge(one), 333);
    EXPECT_FLOAT_EQ(modeltest::topEdge(one), 480 - 170);
    EXPECT_FLOAT_EQ(rightEdge(canvas->getChildByName("standard/seg_dot.png")), 333 + 2 * 132); // at the pen
    auto* bar = canvas->getChildByName("standard/bar_l02.png");
    EXPECT_FLOAT_EQ(modeltest::leftEdge(bar), 150);
    EXPECT_FLOAT_EQ(modeltest::topEdge(bar), 480 - 60);

    // The held reading carries the hold mark.
    EXPECT_TRUE(has(pictures(line("200Ohm,12.34,Ohm"), false), "standard/mark1_hold.png"));
    EXPECT_FALSE(has(shown, "standard/mark1_hold.png"));
}

TEST_F(OVKQ105DLBTTest, BarLightsOnePiecePerFiftyOhmsOfTheScaledValue) {
    struct Case {
        const char* payload;
        const char* bar; // null: no bar
        const char* scale;
    } cases[] = {
        {"2000Ohm,49.9,Ohm", nullptr, "standard/bar_scale2000linear.png"},
        {"2000Ohm,50,Ohm", "standard/bar_l01.png", "standard/bar_scale2000linear.png"},
        {"2000Ohm,2000,Ohm", "standard/bar_l40.png", "standard/bar_scale2000linear.png"},
        {"2000Ohm,2050,Ohm", "standard/bar_l41.png", "standard/bar_scale2000linear.png"},
        {"2000Ohm,>2000,Ohm", "standard/bar_l41.png", "standard/bar_scale2000linear.png"},
        {"20Ohm,1.00,Ohm", "standard/bar_l02.png", "standard/bar_scale20linear.png"},
        {"200Ohm,20.0,Ohm", "standard/bar_l04.png", "standard/bar_scale200linear.png"},
        {"20Ohm,----,Ohm", nullptr, "standard/bar_scale20linear.png"}, // no number counts as 0
    };
    for (const auto& c : cases) {
        const auto shown = pictures(line(c.payload));
        int bars = 0;
        for (const auto& name : shown) bars += name.rfind("standard/bar_l", 0) == 0;
        EXPECT_EQ(bars, c.bar ? 1 : 0) << c.payload;
        if (c.bar) {
            EXPECT_TRUE(has(shown, c.bar)) << c.payload;
        }
        EXPECT_TRUE(has(shown, c.scale)) << c.payload;
    }
}

TEST_F(OVKQ105DLBTTest, ValueSignsBlanksAndInstrumentMessages) {
    // ">" and "<" stand left of the digit row; a blank keeps a digit place.
    auto* greater = display(line("2000Ohm,>1999,Ohm"));
    auto* gt = greater->getChildByName("standard/ltgt_gt.png");
    ASSERT_NE(gt, nullptr);
    EXPECT_FLOAT_EQ(rightEdge(gt), 333);
    auto* less = display(line("20Ohm,<0.10,Ohm"));
    auto* lt = less->getChildByName("standard/ltgt_lt.png");
    ASSERT_NE(lt, nullptr);
    EXPECT_FLOAT_EQ(rightEdge(lt), 280);
    auto* blank = display(line("200Ohm, 1.5,Ohm"));
    EXPECT_FLOAT_EQ(modeltest::leftEdge(blank->getChildByName("standard/seg_1.png")), 333 + 132);

    // A four-character value holding "R" is a message: letters by their place
    // among the drawn characters (signs skipped), the second place named by
    // the value's second character; right edges from one digit place on; no unit.
    auto* message = display(line("20Ohm,-CR-,Ohm"));
    const auto shown = shownPictures(message);
    EXPECT_EQ(shown,
              (std::vector<std::string>{"standard/bar_scale20linear.png", "Q105DL/seg_r.png", "Q105DL/seg_c.png"}));
    auto* r = message->getChildByName("Q105DL/seg_r.png");
    EXPECT_FLOAT_EQ(rightEdge(r), 333 + 132);
    auto* c = message->getChildByName("Q105DL/seg_c.png");
    EXPECT_FLOAT_EQ(rightEdge(c), 333 + 132 + r->getContentSize().width);
    EXPECT_EQ(shownPictures(display(line("20Ohm,SS R,Ohm"))),
              (std::vector<std::string>{"standard/bar_scale20linear.png", "Q105DL/seg_r.png", "standard/seg_5.png",
                                        "Q105DL/seg_under.png", "Q105DL/seg_h.png"}));
}

TEST_F(OVKQ105DLBTTest, VoltageDisplayShowsMarksUnitCaptionAndLamp) {
    const auto dc = pictures(line("VOLT,12.3,V,DC-,ON"));
    EXPECT_EQ(dc, (std::vector<std::string>{"standard/acdc_dc.png", "standard/ltgt_minus.png", "standard/unit_v.png",
                                            "Q105DL/led_red.png", "standard/seg_1.png", "standard/seg_2.png",
                                            "standard/seg_dot.png", "standard/seg_3.png"}));
    const auto ac = pictures(line("VOLT,100,V,AC,OFF"), false); // no hold mark on a voltage display
    EXPECT_EQ(ac, (std::vector<std::string>{"standard/acdc_ac.png", "standard/unit_v.png", "Q105DL/led_off.png",
                                            "standard/seg_1.png", "standard/seg_0.png", "standard/seg_0.png"}));
    EXPECT_TRUE(has(pictures(line("VOLT,100,V,AC")), "Q105DL/led_off.png"));

    // The lamp's right edge touches the caption's left edge, both centred on one line.
    auto* canvas = display(line("VOLT,100,V,AC,ON"));
    const auto captions = labelsOf(canvas);
    ASSERT_EQ(captions.size(), 1u);
    auto* caption = captions[0];
    EXPECT_EQ(caption->getString(), "Earth voltage");
    const auto size = caption->getContentSize();
    const float captionLeft = caption->getPositionX() - caption->getAnchorPoint().x * size.width;
    const float captionTop = caption->getPositionY() + (1 - caption->getAnchorPoint().y) * size.height;
    EXPECT_FLOAT_EQ(rightEdge(caption), 982);
    EXPECT_FLOAT_EQ(captionTop, 480 - 416);
    auto* lamp = canvas->getChildByName("Q105DL/led_red.png");
    ASSERT_NE(lamp, nullptr);
    EXPECT_FLOAT_EQ(rightEdge(lamp), captionLeft);
    EXPECT_FLOAT_EQ(lamp->getPositionY(), captionTop - size.height / 2);
}

TEST_F(OVKQ105DLBTTest, DisplayBeforeTheFirstReadingFollowsTheStartLine) {
    // Voltage measurement: the last voltage display, else nothing.
    line("START,VOLT");
    EXPECT_TRUE(pictures("").empty());
    const std::string volts = line("VOLT,12.3,V,AC");
    const auto voltage = pictures(volts);
    EXPECT_EQ(model()->getLastVoltageRecord(), volts);
    line("START,VOLT");
    EXPECT_EQ(pictures(""), voltage);
    EXPECT_EQ(pictures("d,t,START"), voltage);

    // Earth measurement: the scale named by START and the unit; the voltage record is forgotten.
    line("START");
    EXPECT_EQ(pictures(""), (std::vector<std::string>{"standard/bar_scale2000linear.png", "standard/unit_ohm.png"}));
    EXPECT_EQ(model()->getLastVoltageRecord(), "");
    line("START,20hm");
    EXPECT_EQ(pictures(""), (std::vector<std::string>{"standard/bar_scale20linear.png", "standard/unit_ohm.png"}));

    // An earth reading also forgets the voltage record.
    display(volts);
    display(line("200Ohm,1,Ohm"));
    EXPECT_EQ(model()->getLastVoltageRecord(), "");
    // START lines with "Ohm" are earth lines and are not remembered.
    line("START,2000Ohm");
    EXPECT_EQ(model()->getStartPayload(), "START,20hm");
}

TEST_F(OVKQ105DLBTTest, DisplayScreenshots) {
    EXPECT_TRUE(writeDisplayShot(display(line("200Ohm,123.4,Ohm"), false), "OVKQ105DLBT_earth.png"));
    EXPECT_TRUE(writeDisplayShot(display(line("VOLT,12.3,V,DC-,ON")), "OVKQ105DLBT_voltage.png"));
}

TEST_F(OVKQ105DLBTTest, ListCellsDetailDrawingCellAndSummary) {
    const std::string earthName = "Earth resistance", voltName = "Voltage";
    const auto* columns = model()->getDataListColInfo();
    ASSERT_EQ(btframework::DataListColInfo::countColumns(columns), 7);
    EXPECT_FALSE(columns[6].visible);
    const std::string earth = line("200Ohm,12.34,Ohm"), volt = line("VOLT,12.3,V,DC-");
    EXPECT_EQ(cell(earth, 0), "2024/03/05\n07:08:09");
    EXPECT_EQ(cell(earth, 1), earthName + "\n200Ω");
    EXPECT_EQ(cell(volt, 1), voltName + "\nDC");
    EXPECT_EQ(cell("d,t,XYZ", 1), earthName); // unknown words take the earth caption
    EXPECT_EQ(cell(earth, 2), "12.34 Ω");
    EXPECT_EQ(cell(earth, 3), "With");
    EXPECT_EQ(cell(earth, 6), SERIAL);
    EXPECT_EQ(cell("", 0), "<none>");
    EXPECT_EQ(cell("d,t", 1), "<none>");
    setLocation(std::nullopt, std::nullopt);
    EXPECT_EQ(cell(line("200Ohm,12.34,Ohm"), 3), "Without");

    const unsigned ids[] = {10, 20, 30, 40, 50, 60, 70, 80, 0, 4294967295u};
    const int indexes[] = {0, 1, 5, 6, 7, 8, 9, -1, -1, -1};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(model()->getRecordColumnIndex(ids[i]), indexes[i]) << ids[i];

    // Detail: caption with the range (or AC/DC), value right edge 72 from the panel's right edge, unit at it.
    const auto labels = labelsOf(model()->createMeasDetail(fields(earth), {600, 300}));
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0]->getString(), earthName + " 200Ω");
    EXPECT_EQ(labels[1]->getString(), "12.34");
    EXPECT_FLOAT_EQ(rightEdge(labels[1]), 600 - 72);
    EXPECT_FLOAT_EQ(rightEdge(labels[2]), 600);
    EXPECT_EQ(labelsOf(model()->createMeasDetail(fields(volt), {600, 300})).at(0)->getString(), voltName + " DC");

    // Drawing records: function in field 3.
    const auto drawing = fields(meter.drawing("OVKQ105DLBT,20Ohm,12.5,Ohm"));
    auto* drawingCell =
        dynamic_cast<engine::Label*>(model()->createDrawingDataListContent(drawing, &columns[1], {160, 60}));
    ASSERT_NE(drawingCell, nullptr);
    EXPECT_EQ(drawingCell->getString(), earthName + "\n20Ω");
    EXPECT_EQ(model()->createDrawingDataListContent(drawing, &columns[2], {160, 60}), nullptr);
    EXPECT_EQ(model()->createMiniMeasViewText(drawing), earthName + "20Ω 12.5 Ω");
    EXPECT_EQ(model()->createMiniMeasViewText(fields(meter.drawing("OVKQ105DLBT,VOLT,1.5,V,AC"))), voltName + " 1.5 V");
    EXPECT_EQ(model()->createMiniMeasViewText(fields("OVKQ105DLBT,d,t,20Ω,,Ω")), "");
}

TEST_F(OVKQ105DLBTTest, WindowShowsThePairOfTheRecordsFunction) {
    auto* window = engine::ui::Layout::create();
    window->setContentSize({100, 20});
    const std::string earth = line("200Ohm,12.34,Ohm");
    model()->updateMeasWindow(earth, window, nullptr, true, 2, true);
    EXPECT_EQ(window->getContentSize(), engine::Size(192, 48));
    for (const char* name : {"earth0", "earth1", "volt0", "volt1"}) ASSERT_NE(window->getChildByName(name), nullptr);
    EXPECT_TRUE(window->getChildByName("earth0")->isVisible());
    EXPECT_FALSE(window->getChildByName("earth1")->isVisible());
    EXPECT_FALSE(window->getChildByName("volt0")->isVisible());
    EXPECT_EQ(MeterViews::paneValue(window, "earth0"), "12.34Ω");
    EXPECT_EQ(MeterViews::paneValue(window, "earth1"), "12.34");
    auto* bare = window->getChildByName("earth1");
    EXPECT_EQ(bare->getChildByNameAs<engine::Label>("unit")->getString(), "Ω");
    EXPECT_EQ(bare->getChildByNameAs<engine::Label>("range")->getString(), "200Ω");
    EXPECT_TRUE(bare->getChildByName("valueButton")->getChildByName("auto")->isVisible());
    EXPECT_EQ(bare->getChildByName("valueButton")->getChildByName("max"), nullptr);
    EXPECT_EQ(model()->getReportText(earth, true, 0), "12.34Ω");
    EXPECT_EQ(model()->getReportText(earth, false, 0), "12.34");

    // A voltage record shows the voltage pair with its AC/DC text as the range.
    const std::string volt = line("VOLT,12.3,V,DC-");
    model()->updateMeasWindow(volt, window, nullptr, true, 0, false);
    EXPECT_FALSE(window->getChildByName("earth0")->isVisible());
    EXPECT_FALSE(window->getChildByName("earth1")->isVisible());
    EXPECT_TRUE(window->getChildByName("volt0")->isVisible());
    EXPECT_EQ(MeterViews::paneValue(window, "volt0"), "-12.3V");
    EXPECT_EQ(window->getChildByName("volt0")->getChildByNameAs<engine::Label>("range")->getString(), "DC");
    EXPECT_EQ(model()->getReportText(earth, false, 0), "-12.3"); // the texts the window showed last

    // A record of 5 to 10 fields updates the earth pair only.
    model()->updateMeasWindow("d,t,20Ω,5.00,Ω,x", window, nullptr, true, 0, false);
    EXPECT_EQ(MeterViews::paneValue(window, "earth0"), "5.00Ω");
    EXPECT_TRUE(window->getChildByName("volt0")->isVisible());
    EXPECT_EQ(MeterViews::paneValue(window, "volt0"), "-12.3V");

    // Too short: nothing changes; empty: all four hidden.
    model()->updateMeasWindow("d,t,x", window, nullptr, true, 0, false);
    EXPECT_TRUE(window->getChildByName("earth0")->isVisible());
    EXPECT_EQ(model()->getReportText("d,t,x", true, 0), "");
    model()->updateMeasWindow("", window, nullptr, true, 0, false);
    for (const char* name : {"earth0", "earth1", "volt0", "volt1"})
        EXPECT_FALSE(window->getChildByName(name)->isVisible()) << name;
    EXPECT_EQ(model()->getReportText("", true, 0), "");

    // A START line clears the texts until the window is drawn again.
    line("START");
    EXPECT_EQ(model()->getReportText(earth, true, 0), "");
}

TEST_F(OVKQ105DLBTTest, WindowAndReportShowTheLimitsDisplayText) {
    setResistanceLimit("on", "100", "OVER");
    model()->onBeginTransaction(false);
    auto* window = engine::ui::Layout::create();
    const std::string replaced = line("200Ohm,150,Ohm");
    model()->updateMeasWindow(replaced, window, nullptr, false, 0, false);
    EXPECT_EQ(MeterViews::paneValue(window, "earth0"), "OVERΩ");
    EXPECT_EQ(MeterViews::paneValue(window, "earth1"), "OVER");
    EXPECT_EQ(model()->getReportText(replaced, true, 0), "OVERΩ");
    EXPECT_EQ(model()->getReportText(replaced, false, 0), "OVER");
}

} // namespace

// The line parser alone: a line in, the record's parts, whether the limit
// judges it and a START line's payload out; no host, clock or link.
TEST(OVKQ105DLBTLineParserTest, ReadingsKnowWhetherTheLimitJudgesThem) {
    using modeltest::STAMP;
    using modeltest::STAMP_BLOCK;
    const struct {
        const char* name;
        std::string line;
        std::string record; // "" a refusal
        bool judged;
        std::string start;
    } cases[] = {
        {"an earth reading", "OVKQ105DLBT,20Ohm,12.34,Ohm,OFF", STAMP.dateTime + "20Ω,12.34,Ω," + STAMP_BLOCK + ",,OFF",
         true, ""},
        {"a voltage", "OVKQ105DLBT,VOLT,12.3,V,DC-", STAMP.dateTime + "VOLT,-12.3,V," + STAMP_BLOCK + ",DC,", false,
         ""},
        {"a start keeps its payload", "OVKQ105DLBT,START,VOLT", STAMP.dateTime + "START,VOLT,," + STAMP_BLOCK + ",,",
         false, "START,VOLT"},
        {"another tag", "OVKQ106BT,12.34,Ohm", "", false, ""},
    };
    for (const auto& c : cases) {
        const auto reading = OVKQ105DLBT::parseRecord(c.line);
        EXPECT_EQ(reading.has_value(), !c.record.empty()) << c.name;
        if (!reading) continue;
        EXPECT_EQ(MeterModel::stamped(MeterModel::Parsed(reading->parts), STAMP), c.record) << c.name;
        EXPECT_EQ(reading->judged, c.judged) << c.name;
        EXPECT_EQ(reading->start, c.start) << c.name;
    }
}
