// Insulation and continuity tester: lines to records with the held timed
// block and the voltage sign, drawing records, the buzzer and range limits.

#include <gtest/gtest.h>

#include "MeterTestSupport.h"
#include "ParseCases.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Layout.h"
#include "models/OVKQ104BT.h"

using modeltest::SERIAL;

namespace {

// Sends lines through the record and drawing converters and checks the texts, the buzzer and the
// range limits. A line with a timed part leaves its six items in the model as the held block,
// whichever converter read it, and an END record appends that block until another timed line
// replaces it. START in the record converter also empties the minimum, maximum and window texts.
// Calls within a test therefore build on each other.
class OVKQ104BTTest : public modeltest::SingleMeterTest<OVKQ104BT> {
protected:
    // PREFIX + head + "," + location + ",,," + serial + tail.
    static std::string expected(const std::string& head, const std::string& tail = "") {
        // A head of five items puts the serial number in field 11, so a plain record has 12
        // fields; a timed block adds six and a voltage kind one.
        return std::string(PREFIX) + head + "," + LOCATION + ",,," + SERIAL + tail;
    }
};

TEST_F(OVKQ104BTTest, LinesBecomeRecordsOfTheirShape) {
    ASSERT_NE(meter.device, nullptr);
    struct Case {
        const char* line;
        std::string record;
        std::size_t fields;
    } cases[] = {
        {"OVKQ104BT,500V,01,03,  52.4,MΩ", expected("500V,01,03,  52.4,MΩ"), 12},
        {"OVKQ104BT,CONT,01,02,  0.52,Ω", expected("CONT,01,02,  0.52,Ω"), 12},
        {"OVKQ104BT,500V,01,03, 105.3,MΩ,01:00,,MΩ,,,PASS",
         expected("500V,01,03, 105.3,MΩ", ",01:00,----,MΩ,----,----,PASS"), 18},
        {"OVKQ104BT,250V,01,03,>4000,MΩ,1:00,>4000,MΩ,1.5,2.5",
         expected("250V,01,03,>4000,MΩ", ",1:00,>4000,MΩ,1.5,2.5,"), 18},
        {"OVKQ104BT,VOLT,01,02,  12.6,V,DC-", expected("VOLT,01,02,  -12.6,V", ",DC"), 13},
        {"OVKQ104BT,VOLT,01,02,  12.6,V,DC+", expected("VOLT,01,02,  +12.6,V", ",DC"), 13},
        {"OVKQ104BT,VOLT,01,02,   231,V,AC", expected("VOLT,01,02,   231,V", ",AC"), 13},
        {"OVKQ104BT,VOLT,01,02,   231,V", expected("VOLT,01,02,   231,V", ",V"), 13}, // last field: the unit
        {"OVKQ104BT,VOLT,01,02,  ----,V,DC-", expected("VOLT,01,02,-  ----,V", ",DC"),
         13}, // no digit: at the search start
        {"OVKQ104BT,", expected(",,,,"), 12},
        // Cut short, or a value holding a byte of no value: no record.
        {"OVKQ104BT,VOLT", "", 1},
        {"OVKQ104BT,500V", "", 1},
        {"OVKQ104BT,500V,01,03,  5\r2.4,MΩ", "", 1},
        {"OVKQ104BT,250V,01,03,>4000,MΩ,1:00,>4000,MΩ,1.\xEF\xBF\xBD,2.5", "", 1},
        {"OVKQ104BT,START", expected("START,,,,,,,"), 15},
        {"OVKQ104BT,START,END", expected("START,END,,,,,,"), 15},
        {"OVKQ104BT,END", expected("END,,,,,,,", ",1:00,>4000,MΩ,1.5,2.5,"), 21}, // the block held from above
        {"xOVKQ104BT,500V,01,03,1,MΩ", "", 1},
        {"RIRO103VU,500V,12.5,MOhm", "", 1},
    };
    for (const auto& c : cases) {
        const std::string record = meter.record(c.line);
        EXPECT_EQ(record, c.record) << c.line;
        EXPECT_EQ(fields(record).size(), c.fields) << c.line;
        const bool marker = record.find("START") != record.npos || record.find("END") != record.npos;
        EXPECT_EQ(marker, std::string(c.line).find("START") != std::string::npos ||
                              std::string(c.line).find("END") != std::string::npos)
            << c.line;
    }
    EXPECT_EQ(meter.model->getHeldBlock(), (std::vector<std::string>{"1:00", ">4000", "MΩ", "1.5", "2.5", ""}));
}

TEST_F(OVKQ104BTTest, EndBeforeAnyTimedBlockIsAPlainMarkerAndOtherLinesKeepTheBlock) {
    // Nothing is held yet, so the record has the 15 fields of a bare marker, not 21.
    EXPECT_EQ(fields(meter.record("OVKQ104BT,END")).size(), 15u);
    meter.record("OVKQ104BT,1000V,02,01,  3.02,GΩ,1:00,  3.02,GΩ,1.31,,PASS");
    meter.record("OVKQ104BT,1000V,02,01,  3.10,GΩ");    // no block: the held one stays
    // The comma after the tag is missing, so its many items are not taken for a new block.
    meter.record("OVKQ104BT1000V,a,b,c,d,e,f,g,h,i,j"); // not this model's
    meter.record("OVKQ104BT,START");
    EXPECT_EQ(meter.record("OVKQ104BT,END"), expected("END,,,,,,,", ",1:00,  3.02,GΩ,1.31,----,PASS"));
}

TEST_F(OVKQ104BTTest, StartEmptiesTheWindowTextsAndMinimumAndMaximum) {
    auto* window = engine::ui::Layout::create();
    // Minimum and maximum are fed by the window update, not by the conversion alone.
    meter.model->updateMeasWindow(meter.record("OVKQ104BT,500V,01,03,  52.4,MΩ"), window, nullptr, true, 0, false);
    ASSERT_EQ(meter.model->getMinMax().minValue, "  52.4");
    meter.record("OVKQ104BT,START");
    EXPECT_EQ(meter.model->getMinMax().minValue, "");
    EXPECT_EQ(meter.model->getMinMax().maxValue, "");
    // The reading is converted but not passed to the window, so the texts START emptied are still
    // empty.
    EXPECT_EQ(meter.model->getReportText(meter.record("OVKQ104BT,500V,01,03,  1,MΩ"), true, 0), "");
    // The drawing converter clears nothing.
    meter.model->updateMeasWindow(meter.record("OVKQ104BT,500V,01,03,  52.4,MΩ"), window, nullptr, true, 0, false);
    meter.drawing("OVKQ104BT,START");
    EXPECT_EQ(meter.model->getMinMax().minValue, "  52.4");
}

// The timed block and the voltage kind are left out as well, so the CONT line with FAIL ends at
// the serial number. A marker standing in the place item is kept.
TEST_F(OVKQ104BTTest, DrawingRecordsLeavePlaceAndCircuitOut) {
    const std::string tag = "OVKQ104BT,";
    struct Case {
        const char* line;
        std::string drawing;
    } cases[] = {
        {"OVKQ104BT,500V,01,03,  52.4,MΩ", tag + expected("500V,  52.4,MΩ")},
        {"OVKQ104BT,START", tag + expected("START,,,,,")},
        {"OVKQ104BT,500V,END,03,  52.4,MΩ", tag + expected("500V,END,  52.4,MΩ,,,")},
        {"OVKQ104BT,END", tag + expected("END,,,,,")},
        {"OVKQ104BT,VOLT,END", ""},
        // The sign goes before the value's first digit.
        {"OVKQ104BT,VOLT,01,02,  12.6,V,DC-", tag + expected("VOLT,  -12.6,V")},
        {"OVKQ104BT,VOLT,01,02,     12.6,V,DC+", tag + expected("VOLT,     +12.6,V")},
        {"OVKQ104BT,VOLT,01,02,   231,V,AC", tag + expected("VOLT,   231,V")},
        {"OVKQ104BT,CONT,01,02,  0.52,Ω,,,,,,FAIL", tag + expected("CONT,  0.52,Ω")},
        {"-OVKQ104BT,500V,01,03,1,MΩ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(meter.drawing(c.line), c.drawing) << c.line;
    // The tag, date, time, three items, two for the location, two empty fields and the serial
    // number.
    EXPECT_EQ(fields(meter.drawing("OVKQ104BT,500V,01,03,  52.4,MΩ")).size(), 11u);
    // A timed line replaces the held block here too.
    meter.drawing("OVKQ104BT,500V,01,03,1,MΩ,0:30,,MΩ,,,");
    EXPECT_EQ(meter.model->getHeldBlock()[0], "0:30");
}

TEST_F(OVKQ104BTTest, FindsDigitsAndBeepsOnFail) {
    // Two blanks follow the comma at index 10, so the first digit is at 13. Without a digit the
    // start index itself comes back, or 0 when the start is at the end of the text.
    EXPECT_EQ(OVKQ104BT::findDigitFrom("VOLT,01,02,  12.6,V", 11), 13u);
    EXPECT_EQ(OVKQ104BT::findDigitFrom("abc", 1), 1u);
    EXPECT_EQ(OVKQ104BT::findDigitFrom("abc", 3), 0u);
    EXPECT_EQ(OVKQ104BT::findDigitFrom("", 0), 0u);
    EXPECT_TRUE(meter.model->checkBuzzer(meter.record("OVKQ104BT,CONT,01,02,  2.87,Ω,,,,,,FAIL")));
    EXPECT_FALSE(meter.model->checkBuzzer(meter.record("OVKQ104BT,500V,01,03, 105.3,MΩ,01:00,,MΩ,,,PASS")));
    EXPECT_FALSE(meter.model->checkBuzzer(""));
    EXPECT_TRUE(meter.model->hasBuzzer());
    EXPECT_TRUE(meter.model->isMinMaxEnabled());
    EXPECT_TRUE(meter.model->isAutoHold());
    // Ids 10 and 20 are date and time; the five measured fields 2 to 6 are skipped, so 30 gives 7.
    const int indices[] = {0, 1, 7, 8, 9, 10, 11};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(meter.model->getRecordColumnIndex(10u * (i + 1)), indices[i]);
    for (unsigned id : {0u, 80u, 4294967295u}) EXPECT_EQ(meter.model->getRecordColumnIndex(id), -1);
}

// An enabled limit needs the stored switch on and a bound that is a number within the ceiling for
// its code; "abc" and an empty text leave it off.
TEST_F(OVKQ104BTTest, RangeLimitsFollowTheSettingsOfReportTransactionsOnly) {
    auto* store = engine::SettingsStore::getInstance();
    meter.model->onBeginTransaction(false); // writes the defaults: all off
    for (int i = 0; i < OVKQ104BT::RANGE_CODES; ++i) EXPECT_FALSE(meter.model->getRangeLimit(i).enabled) << i;
    struct Case {
        int code;
        int index;
        const char* bound;
        bool enabled;
    } cases[] = {
        {110, 0, "104.95", true},  // at the ceiling, but the float lies just below it
        {130, 2, "262.45", false}, // at the ceiling, and the float lies just above it
        {110, 0, "104.96", false},   {120, 1, "209.9", true}, {130, 2, "262.4", true},
        {140, 3, "524.9", true},     {150, 4, "20990", true}, {160, 5, "41990", true},
        {160, 5, "41990.06", false}, {150, 4, "abc", false},  {150, 4, "", false},
    };
    for (const auto& c : cases) {
        // For code 110 the keys are devsup.common.110.enable and devsup.common.110.ubound. Rows
        // reuse codes and overwrite the earlier bound.
        const std::string key = "devsup.common." + std::to_string(c.code);
        store->setStringForKey(key + ".enable", "on");
        store->setStringForKey(key + ".ubound", c.bound);
        // Settings take effect only here, so the call must follow the two writes.
        meter.model->onBeginTransaction(false);
        EXPECT_EQ(meter.model->getRangeLimit(c.index).enabled, c.enabled) << c.code << " " << c.bound;
        // With true the limit goes off although the stored switch is still on.
        meter.model->onBeginTransaction(true);
        EXPECT_FALSE(meter.model->getRangeLimit(c.index).enabled) << c.code;
    }
}

} // namespace

// The line parsers alone: a line and the last timed block in, the record (or
// a refusal) out, the block updated; no host, clock or link.
TEST(OVKQ104BTLineParserTest, RecordsAndDrawingRecordsFromTheBlockGiven) {
    using modeltest::fieldsFirst;
    using modeltest::STAMP;
    using Block = OVKQ104BT::Block;
    const Block held{"1:00", ">4000", "MΩ", "1.5", "2.5", ""};
    const struct {
        const char* name;
        std::string line;
        Block before;
        std::string record;
        Block after;
    } cases[] = {
        {"a reading keeps the block", "OVKQ104BT,500V,01,03,  52.4,MΩ", held, fieldsFirst("500V,01,03,  52.4,MΩ"),
         held},
        {"a timed block replaces it",
         "OVKQ104BT,500V,01,03, 105.3,MΩ,01:00,,MΩ,,,PASS",
         held,
         fieldsFirst("500V,01,03, 105.3,MΩ", ",01:00,----,MΩ,----,----,PASS"),
         {"01:00", "", "MΩ", "", "", "PASS"}},
        {"end repeats it", "OVKQ104BT,END", held, fieldsFirst("END,,,,,,,", ",1:00,>4000,MΩ,1.5,2.5,"), held},
        {"the voltage's sign", "OVKQ104BT,VOLT,01,02,  12.6,V,DC-", {}, fieldsFirst("VOLT,01,02,  -12.6,V", ",DC"), {}},
        {"cut short", "OVKQ104BT,VOLT", held, "", held},
    };
    for (const auto& c : cases) {
        Block block = c.before;
        EXPECT_EQ(MeterModel::stamped(OVKQ104BT::parseRecord(c.line, block), STAMP), c.record) << c.name;
        EXPECT_EQ(block, c.after) << c.name;
    }
    Block block;
    EXPECT_EQ(MeterModel::stamped(OVKQ104BT::parseDrawing("OVKQ104BT,500V,01,03,  52.4,MΩ", block), STAMP),
              "OVKQ104BT," + fieldsFirst("500V,  52.4,MΩ"));
    EXPECT_FALSE(OVKQ104BT::parseDrawing("OVKQ104BT,VOLT,END", block)) << "a voltage's end makes no drawing record";
}
