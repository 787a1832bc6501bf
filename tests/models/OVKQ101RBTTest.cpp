// Multimeter Q101: settled values, signs, units, marker records that repeat
// the last reading, list cells, LCD pictures and the detail panel.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ModelTestFixture.h"
#include "ParseCases.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "models/OVKQ101RBT.h"

namespace {

// Holds one model per test, retained for the test's length and released before the base fixture
// takes the simulated phone away. The model remembers earlier lines between calls, so the order of
// the convert calls inside a test matters, while a new test starts with no reading remembered.
class OVKQ101RBTTest : public modeltest::ModelTest {
protected:
    // The base set-up goes first: it resets the core and installs the simulated host and the fixed
    // clock, which supply the position and the date-time that body() expects at the head of a
    // record.
    void SetUp() override {
        ModelTest::SetUp();
        model = OVKQ101RBT::create();
        ASSERT_NE(model, nullptr);
        model->retain();
    }
    void TearDown() override {
        model->release();
        ModelTest::TearDown();
    }
    std::string convert(const std::string& items) {
        return model->convertToRecordData(std::string("OVKQ101RBT,") + items, nullptr);
    }
    // The record's measured fields (Function to the end).
    std::string body(const std::string& record) {
        // Date, time, latitude and longitude fill fields 0 to 3 and the four commas leave 4 to 6
        // empty, so what follows the head starts at field 7, the function; mode, range, value and
        // unit are 8 to 11.
        const std::string head = std::string(PREFIX) + LOCATION + ",,,,";
        // A record without this head comes back whole in angle brackets, which makes the mismatch
        // readable. A refused line gives an empty record and so reads "<>", the text the table
        // below expects for it.
        if (record.compare(0, head.size(), head) != 0) return "<" + record + ">";
        return record.substr(head.size());
    }
    // The record of a line after a line of the same function and mode.
    std::string settled(const std::string& items) {
        // The first pass only makes this function and mode the remembered ones; its record may
        // lack the value and is thrown away. The second pass meets the same pair and writes the
        // value, whatever line came before.
        convert(items);
        return body(convert(items));
    }
    std::string labelText(engine::Node* node) {
        auto* label = dynamic_cast<engine::Label*>(node);
        return label ? label->getString() : "<none>";
    }

    OVKQ101RBT* model = nullptr;
};

TEST_F(OVKQ101RBTTest, ValueIsWrittenOnlyOnceFunctionAndModeRepeat) {
    convert("ACV,,AUTO,+, 1.0,V");
    EXPECT_EQ(body(convert("DCV,,AUTO,-,1.234,V")), "DCV,,AUTO,,V");
    EXPECT_EQ(body(convert("DCV,,AUTO,-,1.234,V")), "DCV,,AUTO,-1.234,V");
    EXPECT_EQ(body(convert("DCV,Hz,AUTO,-,1.234,V")), "DCV,Hz,AUTO,,V"); // the mode changed
    // Twelve fields: date, time, two for the position, three empty ones and the five measured
    // ones. A value that is not settled yet stays as an empty field, so it does not change the
    // count.
    EXPECT_EQ(fields(convert("DCV,Hz,AUTO,-,1.234,V")).size(), 12u);
}

// Two kinds of bad input are kept apart: an unknown function still makes a record, with its five
// measured fields empty (",,,,"), while a line without its unit, or with a carriage return inside
// the value, makes none. A mode the function does not have is blanked and the rest of the line
// kept. The plus is written in the DCV and DCA rows and left out in the ACV, ACA and Ω rows.
TEST_F(OVKQ101RBTTest, ConvertersWriteFunctionModeSignAndUnitByTable) {
    struct Case {
        const char* items;
        const char* body;
    } cases[] = {
        {"DCV,,AUTO,+, 0.000,V", "DCV,,AUTO, 0.000,V"},
        {"DCV,,AUTO,+, 5.00,V", "DCV,,AUTO, +5.00,V"},
        {"ACV,,AUTO,+, 5.00,V", "ACV,,AUTO, 5.00,V"},
        {"ACV,Hz,AUTO,+,50.00,Hz", "ACV,Hz,AUTO,50.00,Hz"},
        {"ACV,SENSOR,AUTO,+,1.0,V", "ACV,,AUTO,1.0,V"}, // not a mode of ACV
        {"OHM,CONT,AUTO,+,0.3,kohm", "Ω,CONT,AUTO,0.3,kΩ"},
        {"OHM,CAP,AUTO,+,10.1,uF", "Ω,CAP,AUTO,10.1,μF"},
        {"OHM,,AUTO,+,  OL,Mohm", "Ω,,AUTO,  OL,MΩ"},
        {"DCmV,SENSOR,AUTO,-, 23.6,mV", "DCmV,SENSOR,AUTO, -23.6,mV"},
        {"DCA,,AUTO,+,1.5,A", "DCA,,AUTO,+1.5,A"},
        {"ACA,Duty,AUTO,+,50.0,%", "ACA,Duty,AUTO,50.0,%"},
        {"XYZ,,AUTO,+,1,V", ",,,,"},
        // A line cut short, or whose value holds a byte of no value, makes no record.
        {"DCV,,AUTO,+,1.5", "<>"},
        {"DCV,,AUTO", "<>"},
        {"DCV,", "<>"},
        {"DCV", "<>"},
        {"DCV,,AUTO,+,1\r5,V", "<>"},
    };
    for (const auto& c : cases) EXPECT_EQ(settled(c.items), c.body) << c.items;
    EXPECT_EQ(model->convertToRecordData("xOVKQ101RBT,DCV,,AUTO,+,1,V", nullptr), "");
    EXPECT_EQ(model->convertToRecordData("RIRO103VU,500V,1,MOhm", nullptr), "");
}

// The third argument decides about the plus only: with it off, " 5.00" stays as it is for "+" yet
// becomes " -5.00" for "-". The rows with " 0.000", "OL", blanks or an empty value come back
// unchanged.
TEST_F(OVKQ101RBTTest, SignGoesBeforeTheFirstNonBlankOfANonZeroValue) {
    struct Case {
        const char* sign;
        const char* value;
        bool plus;
        const char* out;
    } cases[] = {
        {"-", "1.234", true, "-1.234"},  {"+", " 0.000", true, " 0.000"},
        {"+", " 5.00", true, " +5.00"},  {"+", " 5.00", false, " 5.00"},
        {"-", " 5.00", false, " -5.00"}, {"-", "OL", true, "OL"},
        {"-", "   ", true, "   "},       {"-", "", true, ""},
        {"-", "0.09", true, "-0.09"},
    };
    for (const auto& c : cases) EXPECT_EQ(OVKQ101RBT::insertValueSign(c.sign, c.value, c.plus), c.out) << c.value;
}

TEST_F(OVKQ101RBTTest, MarkersRepeatTheLastReadingOrGiveNothing) {
    EXPECT_EQ(convert("START"), ""); // nothing read yet
    convert("DCV,,AUTO,-,1.234,V");
    const std::string start = convert("START");
    // One DCV line is enough here: the marker reads it again with the same function and mode, so
    // the value is written although the DCV line's own record still left it empty.
    EXPECT_EQ(body(start), "DCV,,AUTO,-1.234,V,START");
    EXPECT_EQ(fields(start).size(), 13u);
    EXPECT_EQ(body(convert("END")), "DCV,,AUTO,-1.234,V,END");
    EXPECT_EQ(body(convert("START,END")), "DCV,,AUTO,-1.234,V,START");
    // The marker does not become the last line, and ordinary readings never hold a marker word.
    EXPECT_EQ(body(convert("DCV,,AUTO,-,1.234,V")), "DCV,,AUTO,-1.234,V");
    EXPECT_EQ(convert("DCV,,AUTO,-,1.234,V").find("END"), std::string::npos);
}

TEST_F(OVKQ101RBTTest, ListCellsAndColumnIds) {
    const auto* table = model->getDataListColInfo();
    ASSERT_EQ(btframework::DataListColInfo::countColumns(table), 7);
    EXPECT_FLOAT_EQ(table[2].width, 1.4f);
    auto cell = [&](int row, const std::string& record) {
        return labelText(model->createDataListContent(fields(record), &table[row], {120, 50}));
    };
    // Sent once just to settle function and mode, so that the next record has 50.00 in its value
    // field for cell 2.
    convert("ACV,Hz,AUTO,+,50.00,Hz");
    const std::string hz = convert("ACV,Hz,AUTO,+,50.00,Hz");
    EXPECT_EQ(cell(1, hz), "ACV\n" + MeterModel::localized("Q101r.hz"));
    EXPECT_EQ(cell(2, hz), "50.00 Hz");
    EXPECT_EQ(cell(3, hz), MeterModel::localized("datalist.with"));
    EXPECT_EQ(cell(0, hz), "2024/03/05\n07:08:09");
    EXPECT_EQ(cell(1, "d,t,,,,,,XYZ,"), "<none>");
    EXPECT_EQ(cell(1, "d,t,,,,,,ACV"), "<none>"); // needs the Mode field
    struct FunctionCase {
        const char* function;
        const char* mode;
        std::string text;
        bool wrap;
    } functions[] = {
        {"ACA", "Duty", "ACA\nDUTY", true},
        {"ACV", "", "ACV\nRMS", true},
        {"DCA", "Hz", "DCA", false},
        {"ACmV", "SENSOR", MeterModel::localized("Q101r.ac.sens") + "\nRMS", true},
        {"ACmV", "", "ACmV\nRMS", true},
        {"DCmV", "SENSOR", MeterModel::localized("Q101r.dc.sens"), false},
        {"Ω", "DIODE", MeterModel::localized("Q101r.diode"), false},
        {"Ω", "", MeterModel::localized("Q101r.ohm"), false},
    };
    for (const auto& f : functions) {
        // Starts as the opposite of the expected flag, so a call that leaves wrap untouched fails
        // the check below.
        bool wrap = !f.wrap;
        EXPECT_EQ(OVKQ101RBT::functionCellText(f.function, f.mode, wrap), f.text) << f.function << f.mode;
        EXPECT_EQ(wrap, f.wrap) << f.function << f.mode;
    }
    const unsigned ids[] = {10, 20, 30, 40, 50, 60, 70, 80};
    const int indices[] = {0, 1, 2, 3, 4, 5, 6, -1};
    // The ids go up in tens and give id / 10 - 1: 10 gives 0 and 70 gives 6, the last index for
    // seven columns. 80 lies past them and gives -1.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(model->getRecordColumnIndex(ids[i]), indices[i]);
    EXPECT_TRUE(model->canLogging());
    EXPECT_EQ(model->getDrawingDataListColInfo(), nullptr); // no drawing support
    EXPECT_EQ(static_cast<btframework::BTDeviceDelegate*>(model)->convertToDrawingRecordData("x", nullptr), "x");
}

// The LCD from a record's Function, Mode, Value and Unit (fields 7, 8, 10, 11).
std::string lcdRecord(const char* function, const char* mode, const char* value, const char* unit) {
    // Fillers take fields 0 to 6 so that the function lands on 7. The range, field 9, is fixed at
    // AUTO; where a test expects no AUTO picture, it is the function or mode that keeps it dark.
    return std::string("d,t,-,-,,,#1,") + function + "," + mode + ",AUTO," + value + "," + unit;
}

TEST_F(OVKQ101RBTTest, LcdLightsAnnunciatorsDigitsPointAndUnit) {
    auto* lcd = model->createDisplay(lcdRecord("DCV", "", "-1.234", "V"), true, 0);
    ASSERT_NE(lcd, nullptr);
    EXPECT_EQ(lcd->getContentSize(), engine::Size(431, 303));
    // The names come in drawing order: the point is listed before the digits, although it stands
    // between two of them on the screen.
    EXPECT_EQ(shownPictures(lcd),
              (std::vector<std::string>{"Q101R/header_auto.png", "Q101R/header_dc.png", "Q101R/icon_minus.png",
                                        "Q101R/seg_dec.png", "Q101R/seg_1.png", "Q101R/seg_2.png", "Q101R/seg_3.png",
                                        "Q101R/seg_4.png", "Q101R/unit_v.png"}));
    auto* point = lcd->getChildByName("Q101R/seg_dec.png");
    // The point takes the left edge of the cell whose digit it follows, here the 1 in the first
    // cell at 49.333. The cells stand about 81.333 apart, which puts the 4 of the fourth cell at
    // 293.333.
    EXPECT_NEAR(point->getBoundingBox().getMinX(), 49.333, 1e-3);
    EXPECT_NEAR(point->getBoundingBox().getMaxY(), 303 - 117.333, 1e-3);
    auto* four = lcd->getChildByName("Q101R/seg_4.png");
    EXPECT_NEAR(four->getBoundingBox().getMinX(), 293.333, 1e-3);
    auto* unit = lcd->getChildByName("Q101R/unit_v.png");
    EXPECT_NEAR(unit->getBoundingBox().getMinX(), 320, 1e-3);
    EXPECT_NEAR(unit->getBoundingBox().getMinY(), 0, 1e-3);
    auto* header = lcd->getChildByName("Q101R/header_dc.png");
    EXPECT_NEAR(header->getBoundingBox().getMaxY(), 303, 1e-3);
    EXPECT_NEAR(header->getBoundingBox().getMinX(), 0, 1e-3);

    EXPECT_EQ(shownPictures(model->createDisplay(lcdRecord("Ω", "", "OL", "MΩ"), true, 0)),
              (std::vector<std::string>{"Q101R/header_auto.png", "Q101R/seg_0.png", "Q101R/seg_l.png",
                                        "Q101R/unit_mohm.png"}));
    // The four cells take 1 to 4 of "12345.6"; the rest is dropped, and with it the point, which
    // would follow the fifth digit.
    EXPECT_EQ(shownPictures(model->createDisplay(lcdRecord("DCV", "", "12345.6", "mV"), true, 0)),
              (std::vector<std::string>{"Q101R/header_auto.png", "Q101R/header_dc.png", "Q101R/seg_1.png",
                                        "Q101R/seg_2.png", "Q101R/seg_3.png", "Q101R/seg_4.png", "Q101R/unit_mv.png"}));
    // Duty and, below, CONT light no AUTO picture although the record's range says AUTO.
    EXPECT_EQ(shownPictures(model->createDisplay(lcdRecord("ACV", "Duty", "50.0", "%"), true, 0)),
              (std::vector<std::string>{"Q101R/seg_dec.png", "Q101R/seg_5.png", "Q101R/seg_0.png", "Q101R/seg_0.png",
                                        "Q101R/unit_percent.png"}));
    EXPECT_EQ(shownPictures(model->createDisplay(lcdRecord("Ω", "CONT", " 0.3", "kΩ"), true, 0)),
              (std::vector<std::string>{"Q101R/icon_buzzer.png", "Q101R/seg_dec.png", "Q101R/seg_0.png",
                                        "Q101R/seg_3.png", "Q101R/unit_kohm.png"}));
    EXPECT_EQ(shownPictures(model->createDisplay(lcdRecord("ACmV", "SENSOR", "+23.6", "kHz"), true, 0)),
              (std::vector<std::string>{"Q101R/header_ac.png", "Q101R/header_auto.png", "Q101R/header_sensor.png",
                                        "Q101R/seg_dec.png", "Q101R/seg_2.png", "Q101R/seg_3.png", "Q101R/seg_6.png",
                                        "Q101R/unit_khz.png"}));
    // Too short or unknown: nothing, or no digits.
    EXPECT_EQ(model->createDisplay("d,t,-,-,,,#1,DCV", true, 0)->getChildrenCount(), 0u);
    EXPECT_EQ(model->createDisplay(lcdRecord("XYZ", "", "1", "V"), true, 0)->getChildrenCount(), 0u);
    EXPECT_EQ(shownPictures(model->createDisplay("d,t,-,-,,,#1,DCV,,AUTO", true, 0)),
              (std::vector<std::string>{"Q101R/header_auto.png", "Q101R/header_dc.png"}));
}

// The digits the four cells show, left to right ('_' an empty cell), and the
// cell whose left edge the point takes (-1 none).
TEST_F(OVKQ101RBTTest, LcdShowsEveryDigitOfAPaddedValue) {
    // Here pointCell is the cell of the digit before the point. Leading blanks take cells of their
    // own only while the digits leave room: " 5.00" gives _500 with the point at cell 1, but the
    // four digits of "  1.234" need every cell, so both blanks go and the point is at cell 0. A
    // sign takes no cell.
    struct Row {
        const char* name;
        const char* value;
        const char* cells;
        int pointCell;
    } rows[] = {
        {"padded four digits lose the blank", " +1.503", "1503", 0},
        {"padded negative four digits", " -12.47", "1247", 1},
        {"padded three digits keep their place", " 0.3", "_03_", 1},
        {"padding right-aligns a short value", " 5.00", "_500", 1},
        {"two blanks, four digits", "  1.234", "1234", 0},
        {"unpadded four digits", "-1.234", "1234", 0},
        {"overrange letters", "  OL", "__0L", -1},
        {"five digits before the point", "12345.6", "1234", -1},
    };
    const char* digits = "0123456789";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto* lcd = model->createDisplay(lcdRecord("DCV", "", row.value, "V"), true, 0);
        std::string cells(4, '_');
        for (auto* child : lcd->getChildren()) {
            const std::string name = child->getName();
            // Searching back from position 0 makes rfind a test for the prefix. The point is
            // skipped because it shares its left edge with a cell and would be taken for that
            // cell's content.
            if (name.rfind("Q101R/seg_", 0) != 0 || name == "Q101R/seg_dec.png") continue;
            const float left = child->getBoundingBox().getMinX();
            for (int i = 0; i < 4; ++i) {
                const float cellLeft[] = {49.333f, 130.667f, 212.0f, 293.333f};
                if (std::abs(left - cellLeft[i]) < 1e-3f) {
                    // The prefix "Q101R/seg_" is ten characters long, so index 10 is the one that
                    // names the digit: '3' in Q101R/seg_3.png. The O of OL is drawn with the
                    // picture of 0, which is why that row expects 0L.
                    const char c = name[10];
                    cells[std::size_t(i)] = c == 'l' ? 'L' : (std::strchr(digits, c) ? c : '?');
                }
            }
        }
        EXPECT_EQ(cells, row.cells);
        auto* point = lcd->getChildByName("Q101R/seg_dec.png");
        if (row.pointCell < 0) {
            EXPECT_EQ(point, nullptr);
        } else {
            ASSERT_NE(point, nullptr);
            const float pointLeft[] = {49.333f, 130.667f, 212.0f};
            EXPECT_NEAR(point->getBoundingBox().getMinX(), pointLeft[row.pointCell], 1e-3);
        }
    }
}

TEST_F(OVKQ101RBTTest, ScreenshotOfATypicalReading) {
    auto* lcd = model->createDisplay(lcdRecord("DCV", "", "-1.234", "V"), true, 0);
    EXPECT_TRUE(writeScreenshot(lcd, "OVKQ101RBT.png", 0.78f, 0.82f, 0.74f));
    auto* ohm = model->createDisplay(lcdRecord("Ω", "", " 4.702", "kΩ"), true, 0);
    EXPECT_TRUE(writeScreenshot(ohm, "OVKQ101RBT-ohm.png", 0.78f, 0.82f, 0.74f));
}

TEST_F(OVKQ101RBTTest, DetailPanelNamesTheFunctionAndItsRanges) {
    // Duty and Hz go in front of the function's name, joined by " - "; CAP takes the place of the
    // name, and an unknown function comes back as given, without its mode.
    EXPECT_EQ(OVKQ101RBT::createMeasDetailFunctionName("ACV", "Duty"), "DUTY - 交流電圧測定");
    EXPECT_EQ(OVKQ101RBT::createMeasDetailFunctionName("Ω", "CAP"), "容量");
    EXPECT_EQ(OVKQ101RBT::createMeasDetailFunctionName("ACA", "Hz"), "周波数 - 交流電流測定");
    EXPECT_EQ(OVKQ101RBT::createMeasDetailFunctionName("XYZ", "Hz"), "XYZ");
    EXPECT_EQ(OVKQ101RBT::createMeasDetailRangeText("ACV", "Duty"), "");
    EXPECT_EQ(OVKQ101RBT::createMeasDetailRangeText("DCV", "Hz"), "オートレンジ\n(6/60/600V)");
    EXPECT_EQ(OVKQ101RBT::createMeasDetailRangeText("DCmV", "SENSOR"), "オートレンジ\n(60/200A)");
    EXPECT_EQ(OVKQ101RBT::createMeasDetailRangeText("DCmV", ""), "");
    EXPECT_EQ(OVKQ101RBT::createMeasDetailRangeText("DCA", ""), "");
    EXPECT_EQ(OVKQ101RBT::createMeasDetailRangeText("Ω", ""), "オートレンジ\n(600/6k/60k/600k/6M/40MΩ)");

    // Collects text and font size of the labels in child order: function name, value, unit, then
    // the range when it has a text. The panel is 600 x 300 in both orientations, so a change of
    // font size comes from the view.
    auto texts = [&](const std::string& record) {
        std::vector<std::pair<std::string, float>> out;
        for (auto* child : model->createMeasDetail(fields(record), {600, 300})->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child))
                out.emplace_back(label->getString(), label->getFontSize());
        return out;
    };
    auto* view = engine::GLView::create("test");
    view->setFrameSize(800, 480);
    view->setDesignResolutionSize(800, 480, engine::ResolutionPolicy::SHOW_ALL);
    engine::Director::getInstance()->setOpenGLView(view); // landscape
    const auto duty = texts(lcdRecord("ACV", "Duty", "50.0", "%"));
    ASSERT_EQ(duty.size(), 3u); // no range text
    EXPECT_EQ(duty[0], std::make_pair(std::string("DUTY - 交流電圧測定"), 24.0f));
    EXPECT_EQ(duty[1], std::make_pair(std::string("50.0"), 60.0f));
    EXPECT_EQ(duty[2], std::make_pair(std::string("%"), 32.0f));
    const auto volts = texts(lcdRecord("DCV", "", "1.5", "V"));
    ASSERT_EQ(volts.size(), 4u);
    EXPECT_EQ(volts[3], std::make_pair(std::string("オートレンジ\n(6/60/600V)"), 18.0f));
    EXPECT_EQ(texts("d,t").size(), 3u);

    // The same view is turned to portrait; the Director already holds it, so it is not set again.
    // The value grows from 60 to 88 and the unit from 32 to 48.
    view->setFrameSize(480, 800);
    view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::SHOW_ALL);
    const auto portrait = texts(lcdRecord("DCV", "", "1.5", "V"));
    EXPECT_EQ(portrait[1].second, 88.0f);
    EXPECT_EQ(portrait[2].second, 48.0f);
}

} // namespace

#include "sim/OVKQ101RBTSimulator.h"

namespace {

// The steps run through one model in the script's order, because a value appears only once a line
// repeats the function and mode before it; an empty value is therefore accepted and just not
// counted. The field count is an ASSERT since fields 7 and 10 are read right after it.
TEST_F(OVKQ101RBTTest, SimulatorsScriptSettlesAValueForEveryFunction) {
    int settledValues = 0;
    const auto script = sim::OVKQ101RBTSimulator::defaultScript();
    for (const auto& step : script.steps()) {
        if (step.kind != sim::Script::Step::Kind::Line) continue;
        const auto f = fields(model->convertToRecordData(step.text, nullptr));
        ASSERT_GE(f.size(), 12u) << step.text;
        EXPECT_NE(f[7], "") << step.text;
        if (!f[10].empty()) ++settledValues;
    }
    EXPECT_GE(settledValues, 7);
}

} // namespace

// The line parser alone: a line and the memory of earlier lines in, the
// record (or a refusal) out, the memory updated; no host, clock or link.
TEST(OVKQ101RBTLineParserTest, RecordsFollowTheMemoryOfTheLastLines) {
    using modeltest::STAMP;
    const std::string head = STAMP.dateTime + modeltest::STAMP_BLOCK + ",";
    const struct {
        const char* name;
        std::string line;
        std::string record; // "" a refusal
    } steps[] = {
        {"a first line shows no value", "OVKQ101RBT,DCV,,AUTO,-,1.234,V", head + "DCV,,AUTO,,V"},
        {"the same function and mode again", "OVKQ101RBT,DCV,,AUTO,-,1.234,V", head + "DCV,,AUTO,-1.234,V"},
        {"a marker repeats the last line", "OVKQ101RBT,START", head + "DCV,,AUTO,-1.234,V,START"},
        {"cut short", "OVKQ101RBT,DCV,,AUTO", ""},
        {"another tag", "RIRO103VU,500V,12.5,MOhm", ""},
    };
    // One memory passes through the steps in order: the second line shows its value because of the
    // first, and the marker repeats the second.
    OVKQ101RBT::Memory memory;
    for (const auto& s : steps)
        EXPECT_EQ(MeterModel::stamped(OVKQ101RBT::parse(s.line, memory), STAMP), s.record) << s.name;
    // Neither the marker nor the two refused lines have replaced the last reading.
    EXPECT_EQ(memory.lastLine, "OVKQ101RBT,DCV,,AUTO,-,1.234,V");
    // A new memory is needed here: the one above holds a reading that END would repeat.
    OVKQ101RBT::Memory empty;
    EXPECT_FALSE(OVKQ101RBT::parse("OVKQ101RBT,END", empty)) << "a marker before any reading";
}
