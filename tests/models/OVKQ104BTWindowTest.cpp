// Insulation and continuity tester: the report sheet's window rows for
// insulation, voltage and continuity, the minimum and maximum hold, the
// range limits and the report text.

#include <gtest/gtest.h>

#include "MeterTestSupport.h"
#include "core/RangeSetupSettings.h"
#include "engine/Label.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Layout.h"
#include "models/MeterViews.h"
#include "models/OVKQ104BT.h"

using engine::ui::Layout;

namespace {

// Feeds records to updateMeasWindow and reads back the rows it builds as named children of one
// layout. Each function has a pair of rows: the one ending in 0 writes the unit into the value,
// the one ending in 1 has a unit label of its own, and withUnit decides which is visible. The
// model keeps the held minimum and maximum, as well as the last shown text, from one call to the
// next, so the order of calls within a test matters. A START line begins a new hold, and range
// limits are set up before the transaction begins.
class OVKQ104BTWindowTest : public modeltest::SingleMeterTest<OVKQ104BT> {
protected:
    // The base fixture comes first. The window starts at 192 by 48 so that its growth can be seen,
    // and the extra reference keeps it alive until TearDown releases it.
    void SetUp() override {
        SingleMeterTest::SetUp();
        window = Layout::create();
        window->setContentSize({192, 48});
        window->retain();
    }
    // Undoes SetUp in reverse: the window's reference is given back before the base fixture goes.
    void TearDown() override {
        window->release();
        SingleMeterTest::TearDown();
    }
    // Converts the line and shows its record in the window.
    std::string show(const std::string& payload, bool withUnit = true, int hold = 0, bool autoMark = false) {
        const std::string record = meter.record("OVKQ104BT," + payload);
        meter.model->updateMeasWindow(record, window, nullptr, withUnit, hold, autoMark);
        // Returned so that a test can pass the same record to getReportText.
        return record;
    }
    // A row that was never built counts as hidden, so a false result does not prove that the row
    // exists.
    bool visible(const char* row) {
        auto* node = window->getChildByName(row);
        return node && node->isVisible();
    }
    // Walks from row to button to label. Any missing link gives the marker text, which differs
    // from an empty value.
    std::string value(const char* row, const char* button = "valueButton") {
        auto* node = window->getChildByName(row);
        auto* b = node ? node->getChildByName(button) : nullptr;
        auto* label = b ? b->getChildByNameAs<engine::Label>("value") : nullptr;
        return label ? label->getString() : "<none>";
    }
    // For labels that hang directly on the row, such as range and unit, not inside a button.
    std::string label(const char* row, const char* name) {
        auto* node = window->getChildByName(row);
        auto* l = node ? node->getChildByNameAs<engine::Label>(name) : nullptr;
        return l ? l->getString() : "<none>";
    }
    // The row and its button must already have been built, as both are used unchecked; only the
    // mark itself may be absent, which counts as not shown.
    bool mark(const char* row, const char* name) {
        auto* button = window->getChildByName(row)->getChildByName("valueButton");
        auto* m = button->getChildByName(name);
        return m && m->isVisible();
    }

    // Null until SetUp, then held by the reference taken there.
    Layout* window = nullptr;
};

TEST_F(OVKQ104BTWindowTest, RowsAreBuiltOnceAtTheirSizesAndTheWindowGrows) {
    show("500V,01,03,  52.4,MΩ,1:00,  52.4,MΩ,1.25,2.5,PASS", true, 0, true);
    // The window takes the width of the wider row, 768, although the visible row needs only 704.
    EXPECT_EQ(window->getContentSize(), engine::Size(768, 48));
    EXPECT_EQ(window->getChildByName("insu0")->getContentSize(), engine::Size(704, 48));
    EXPECT_EQ(window->getChildByName("insu1")->getContentSize(), engine::Size(768, 48));
    EXPECT_TRUE(visible("insu0"));
    EXPECT_FALSE(visible("insu1"));
    // Both rows are filled on each update, even the hidden one, so switching the unit style finds
    // current text.
    EXPECT_EQ(value("insu0"), "  52.4MΩ");
    EXPECT_EQ(value("insu1"), "  52.4");
    EXPECT_EQ(label("insu1", "unit"), "MΩ");
    EXPECT_EQ(label("insu0", "range"), "500V");
    EXPECT_EQ(value("insu0", "1minButton"), "  52.4MΩ");
    EXPECT_EQ(value("insu1", "1minButton"), "  52.4");
    EXPECT_EQ(label("insu1", "1min_unit"), "MΩ");
    EXPECT_EQ(label("insu0", "1min_unit"), "<none>");
    EXPECT_EQ(value("insu0", "DARButton"), "1.25");
    EXPECT_EQ(value("insu1", "PIButton"), "2.5");
    auto* row = window->getChildByName("insu0");
    EXPECT_EQ(row->getChildByName("1minButton")->getContentSize(), engine::Size(128, 48));
    // Positions are centres: a button 128 wide that begins at 256 has its centre at 320.
    EXPECT_FLOAT_EQ(row->getChildByName("1minButton")->getPositionX(), 256 + 64);
    EXPECT_FLOAT_EQ(row->getChildByName("PIButton")->getPositionX(), 608 + 48);
    // Narrower than the 128 of the other row, whose button also has to hold the unit.
    EXPECT_EQ(window->getChildByName("insu1")->getChildByName("1minButton")->getContentSize(), engine::Size(96, 48));
    EXPECT_TRUE(mark("insu0", "auto"));
    EXPECT_FALSE(mark("insu0", "max"));

    show("VOLT,01,02,   231,V,AC", false);
    show("CONT,01,02,  0.52,Ω", false);
    EXPECT_EQ(window->getChildByName("volt1")->getContentSize(), engine::Size(768, 48));
    EXPECT_EQ(window->getChildByName("cont1")->getContentSize(), engine::Size(768, 48));
    // Three functions with two rows each. The next insulation record must reuse its pair, so the
    // count stays at 6.
    EXPECT_EQ(window->getChildrenCount(), 6u);
    show("500V,01,03,  60.1,MΩ");
    EXPECT_EQ(window->getChildrenCount(), 6u);
    EXPECT_EQ(window->getContentSize(), engine::Size(768, 48));
}

TEST_F(OVKQ104BTWindowTest, EachFunctionShowsItsOwnRowsOnly) {
    show("VOLT,01,02,  12.6,V,DC-", true);
    EXPECT_TRUE(visible("volt0"));
    EXPECT_FALSE(visible("insu0") || visible("insu1") || visible("cont0") || visible("cont1"));
    // The minus taken from DC- goes between the padding and the first digit.
    EXPECT_EQ(value("volt0"), "  -12.6V");
    EXPECT_EQ(label("volt0", "range"), "DC");
    // Asked for directly, because mark() would also report false for a mark that exists but is
    // hidden.
    EXPECT_EQ(window->getChildByName("volt0")->getChildByName("valueButton")->getChildByName("auto"), nullptr);

    // A hold of 2 selects the maximum and 1 the minimum.
    show("CONT,01,02,  0.52,Ω", true, 2, true);
    EXPECT_FALSE(visible("volt0"));
    EXPECT_TRUE(visible("cont0"));
    EXPECT_EQ(label("cont0", "range"), "<none>");
    EXPECT_TRUE(mark("cont0", "max"));
    EXPECT_FALSE(mark("cont0", "min"));
    EXPECT_TRUE(mark("cont0", "auto"));
    auto* text = window->getChildByName("cont0")->getChildByName("valueButton")->getChildByNameAs<engine::Label>("max");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "MAX");

    // A voltage record without its AC/DC field (12 fields) hides the voltage rows.
    show("VOLT,01,02,  12.6,V,AC");
    meter.model->updateMeasWindow("d,t,VOLT,01,02,12.6,V,1,2,,,s", window, nullptr, true, 0, false);
    EXPECT_FALSE(visible("volt0") || visible("volt1"));

    // Too short: nothing changes; empty: everything hidden.
    meter.model->updateMeasWindow("a,b,c,d,e,f", window, nullptr, true, 0, false);
    // The voltage record left this row hidden, and the short record must not bring it up.
    EXPECT_FALSE(visible("cont0"));
    show("CONT,01,02,  0.52,Ω");
    // Asks for the other unit style, yet the visible row must stay, which shows that a short
    // record is ignored as a whole.
    meter.model->updateMeasWindow("a,b,c,d,e,f", window, nullptr, false, 0, false);
    EXPECT_TRUE(visible("cont0"));
    meter.model->updateMeasWindow("", window, nullptr, true, 0, false);
    for (const char* row : {"insu0", "insu1", "volt0", "volt1", "cont0", "cont1"}) EXPECT_FALSE(visible(row)) << row;
}

TEST_F(OVKQ104BTWindowTest, HoldShowsTheSmallestOrLargestReadingSinceStart) {
    // Starts a fresh hold. Of 50, 20, 80 and 70, the later calls must show 20 as the minimum and
    // 80 as the maximum, not the latest reading.
    meter.record("OVKQ104BT,START");
    for (const char* v : {"50", "20", "80"}) show(std::string("500V,01,03,") + v + ",MΩ", true, 0);
    show("500V,01,03,70,MΩ", true, 1);
    EXPECT_EQ(value("insu0"), "20MΩ");
    EXPECT_TRUE(mark("insu0", "min"));
    show("500V,01,03,70,MΩ", false, 2);
    EXPECT_EQ(value("insu1"), "80");
    // The letters stand for any record of seven fields; the text comes from the last update, which
    // showed the maximum.
    EXPECT_EQ(meter.model->getReportText("a,b,c,d,e,f,g", false, 0), "80");
    EXPECT_EQ(meter.model->getReportText("a,b,c,d,e,f,g", true, 0), "80MΩ");

    // The cases build on each other, so their order counts. Readings are compared in MΩ but kept
    // as written: 5 GΩ is 5000 and beats >4000, and 0.0005 GΩ is 0.5 and falls below 1.
    struct Case {
        const char* value;
        const char* unit;
        const char* min;
        const char* max;
    } cases[] = {
        {">4000", "MΩ", "1", ">4000"}, // counts as 4000
        {"<0.1", "MΩ", "1", ">4000"},  // no number: never replaces a number
        {"5", "GΩ", "1", "5"},         // 5000 MΩ
        {">", "MΩ", "1", ">"},         // the largest
        {"0.0005", "GΩ", "0.0005", ">"},
    };
    meter.record("OVKQ104BT,START");
    show("500V,01,03,1,MΩ");
    for (const auto& c : cases) {
        show(std::string("500V,01,03,") + c.value + "," + c.unit);
        EXPECT_EQ(meter.model->getMinMax().minValue, c.min) << c.value;
        EXPECT_EQ(meter.model->getMinMax().maxValue, c.max) << c.value;
    }
    // A held text that is no number gives way to the next reading.
    meter.record("OVKQ104BT,START");
    show("500V,01,03,<0.1,MΩ");
    show("500V,01,03,3,MΩ");
    EXPECT_EQ(meter.model->getMinMax().minValue, "3");
    EXPECT_EQ(meter.model->getMinMax().maxValue, "3");
    // Continuity shares the held pair; a voltage reading restarts it.
    show("CONT,01,02,0.5,Ω", true, 1);
    // No START came in between, so 0.5 is measured against the held 3 and becomes the minimum.
    EXPECT_EQ(value("cont0"), "0.5Ω");
    show("VOLT,01,02,231,V,AC");
    // 231 is larger than the held 0.5, so it can only be the minimum if the pair was restarted.
    EXPECT_EQ(meter.model->getMinMax().minValue, "231");
    EXPECT_EQ(meter.model->getMinMax().maxUnit, "V");
    EXPECT_EQ(meter.model->getReportText("a,b,c,d,e,f,g", true, 2), "231V");
}

TEST_F(OVKQ104BTWindowTest, ToFloatReadsTheWindowValues) {
    // Blanks and quotes around a number are ignored, and GΩ count a thousandfold. A > is accepted
    // only in front and stands for the largest float when alone, as does a number too large for a
    // float, such as 1e39. Text without a number gives FLT_MIN, the smallest positive normal
    // float, not a negative value.
    struct Case {
        const char* value;
        const char* unit;
        float number;
    } cases[] = {
        {"52.4", "MΩ", 52.4f},   {" 105.3 ", "MΩ", 105.3f}, {">4000", "MΩ", 4000},
        {">", "MΩ", FLT_MAX},    {"1.5", "GΩ", 1500},       {"<0.1", "MΩ", MinMaxHold::NO_VALUE},
        {"", "MΩ", FLT_MIN},     {"----", "MΩ", FLT_MIN},   {"x>", "MΩ", FLT_MIN},
        {"1e39", "MΩ", FLT_MAX}, {"'7'", "Ω", 7},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(OVKQ104BT::toFloat(c.value, c.unit), c.number) << c.value;
}

TEST_F(OVKQ104BTWindowTest, RangeLimitReplacesReadingsBeyondTheBoundOfTheTestVoltage) {
    auto* store = engine::SettingsStore::getInstance();
    store->setStringForKey("devsup.common.150.enable", "on");
    store->setStringForKey("devsup.common.150.ubound", "100");
    store->setStringForKey("devsup.common.150.udisp", "OVER");
    meter.model->onBeginTransaction(false);
    const std::string unit = btframework::RangeSetupSettings::getUnit(150, 100);
    struct Case {
        const char* function;
        const char* value;
        const char* unit;
        std::string shown;
    } cases[] = {
        {"500V", "150", "MΩ", "OVER" + unit},   {"500V", "100", "MΩ", "100MΩ"},       // at the bound, exact: unchanged
        {"500V", ">100", "MΩ", "OVER" + unit},  {"500V", "0.2", "GΩ", "OVER" + unit}, // 200 MΩ
        {"500V", "----", "MΩ", "----MΩ"},                                             // no number: unchanged
        {" 500V ", "150", "MΩ", "OVER" + unit}, // the trimmed function selects the code
        {"250V", "150", "MΩ", "150MΩ"},         // its limit is off
    };
    for (const auto& c : cases) {
        show(std::string(c.function) + ",01,03," + c.value + "," + c.unit);
        EXPECT_EQ(value("insu0"), c.shown) << c.function << " " << c.value;
    }
    // The limit acts on the shown value only, and not in measuring transactions.
    show("500V,01,03,150,MΩ,1:00,150,MΩ,1.2,1.3,PASS");
    EXPECT_EQ(value("insu0", "1minButton"), "150MΩ");
    meter.model->onBeginTransaction(true);
    show("500V,01,03,150,MΩ");
    EXPECT_EQ(value("insu0"), "150MΩ");
}

TEST_F(OVKQ104BTWindowTest, ReportTextIsTheLastShownMainValue) {
    // Six fields are given and nothing has been shown yet, so the text is empty.
    EXPECT_EQ(meter.model->getReportText("a,b,c,d,e,f", true, 0), "");
    const std::string record = show("CONT,01,02,  0.52,Ω");
    // The padding of the reading is kept in the report.
    EXPECT_EQ(meter.model->getReportText(record, true, 0), "  0.52Ω");
    EXPECT_EQ(meter.model->getReportText(record, false, 0), "  0.52");
    show("500V,01,03,  52.4,MΩ");
    EXPECT_EQ(meter.model->getReportText(record, true, 0), "  52.4MΩ"); // whichever function was shown last
}

} // namespace
