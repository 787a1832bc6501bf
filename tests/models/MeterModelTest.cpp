// What the meter models share: line tags, records, number reading, column
// ids, range limits, drawing columns, list cells and measurement-window panes.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "ModelTestFixture.h"
#include "core/DrawingRecordColumns.h"
#include "core/RangeSetupSettings.h"
#include "engine/Label.h"
#include "engine/ui/Layout.h"
#include "models/MeterModel.h"
#include "models/MeterViews.h"
#include "models/RangeLimit.h"

using modeltest::ModelTest;

// The tag passed in includes its comma, so a line must begin with all ten characters of
// "RIRO103VU,". "RIRO103VU500V" fails for lack of the comma, and "xRIRO103VU,500V" because the tag
// starts one character late. A line that ends right after the comma is still taken, with an empty
// payload.
TEST(MeterModelLineTag, TakesPayloadOnlyWhenTheTagStartsTheLine) {
    struct Case {
        const char* line;
        bool taken;
        const char* payload;
    } cases[] = {
        {"RIRO103VU,500V,12.5,MOhm", true, "500V,12.5,MOhm"},
        {"RIRO103VU,", true, ""},
        {"xRIRO103VU,500V", false, ""},
        {"RIRO103VU500V", false, ""},
        {"OVKQ101RBT,DCV", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        std::string payload;
        EXPECT_EQ(MeterModel::takePayload(c.line, "RIRO103VU,", payload), c.taken) << c.line;
        // The payload is compared just for taken lines; what takePayload leaves in it after
        // returning false is not fixed by this test.
        if (c.taken) {
            EXPECT_EQ(payload, c.payload) << c.line;
        }
    }
}

// The decimal at the start counts and the rest is dropped: "12.5MOhm" gives 12.5, and "2e" gives 2
// because no digits follow the exponent sign. Text without such a start gives 0, as do "inf",
// "nan", "0x10" and "1e400", which is beyond the double range. From the result alone a caller
// cannot tell a measured zero from unreadable text.
TEST(MeterModelNumbers, ReadsTheDecimalAtTheStartAndNothingElse) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"12.5", 12.5}, {"12.5MOhm", 12.5}, {" 5.00", 5.0}, {"-1.234", -1.234}, {"+3", 3.0},   {".5", 0.5},
        {"7.", 7.0},    {"1e3", 1000.0},    {"2e", 2.0},    {">100", 0.0},      {"", 0.0},     {"abc", 0.0},
        {"inf", 0.0},   {"nan", 0.0},       {"-", 0.0},     {"1e400", 0.0},     {"0x10", 0.0}, {"104.95", 104.95},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(MeterModel::leadingNumber(c.text), c.value) << c.text;
}

// As a double, 3.4028235e38 lies slightly above FLT_MAX and must come back as exactly FLT_MAX, not
// as infinity. 12.5 and -0.25 are exact in binary, so the comparison needs no tolerance.
TEST(MeterModelNumbers, FloatsBeyondTheFloatRangeAreTheLargestFloatOfTheirSign) {
    struct Case {
        double number;
        float expected;
    } cases[] = {
        {1e39, FLT_MAX}, {-1e39, -FLT_MAX}, {1e308, FLT_MAX}, {3.4028235e38, FLT_MAX}, {12.5, 12.5f}, {-0.25, -0.25f},
    };
    for (const auto& c : cases) EXPECT_EQ(MeterModel::toFloatClamped(c.number), c.expected) << c.number;
    // NaN passes through unclamped. It compares unequal even to itself, so it cannot be a row of
    // the table above.
    EXPECT_TRUE(std::isnan(MeterModel::toFloatClamped(NAN)));
    // 1e39 fits a double but not a float, so the text is read without loss of range first and
    // limited afterwards; the unit behind it is ignored.
    EXPECT_EQ(MeterModel::leadingFloat("1e39MOhm"), FLT_MAX);
    EXPECT_EQ(MeterModel::leadingFloat("-1e39"), -FLT_MAX);
}

TEST(MeterModelTexts, ReplacesOnlyTheFirstOhmAndTrimsTheRecordSet) {
    // The "Ohm" inside "MOhm" comes first and is replaced; the later field "Ohm" stays as it is.
    EXPECT_EQ(MeterModel::ohmToOmega("500V,1,MOhm,Ohm"), "500V,1,MΩ,Ohm");
    EXPECT_EQ(MeterModel::ohmToOmega("V"), "V");
    // Blanks, semicolons, both kinds of quotes and line ends are taken off at the two ends.
    EXPECT_EQ(MeterModel::trimmed(" ;\"500V'\r\n"), "500V");
    // An index past the last field gives an empty text, so short records can be read without a
    // length check.
    EXPECT_EQ(MeterModel::field({"a"}, 3), "");
    // Splitting an empty text yields one empty field, not zero fields; a size check alone does not
    // detect an empty record.
    EXPECT_EQ(MeterModel::splitFields("").size(), 1u);
    EXPECT_EQ(MeterModel::countOf("a,b,c", ','), 2);
}

// The second argument is the field index where the location block starts, 5 for this layout. Ids
// 10 and 20 stay at fields 0 and 1, while 30 to 70 count up from the block start: 30 gives 5, 40
// gives 6 and 70 gives 9.
TEST(MeterModelColumns, MapsCommonIdsAroundTheLocationBlock) {
    const unsigned ids[] = {10, 20, 30, 40, 50, 60, 70};
    const int q103[] = {0, 1, 5, 6, 7, 8, 9};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(MeterModel::recordColumnIndex(ids[i], 5), q103[i]);
    // Ids outside 10 to 70, and those between the steps of ten such as 15, must give -1.
    // 4294967295 is -1 turned into a 32-bit unsigned number.
    for (unsigned id : {0u, 4u, 80u, 15u, 4294967295u}) EXPECT_EQ(MeterModel::recordColumnIndex(id, 5), -1);
}

TEST(MeterModelReportText, JoinsValueAndUnitWithoutBlankOrGivesNothingForShortRecords) {
    EXPECT_EQ(MeterModel::reportTextOf("d,t,f,0.35,u,x", 3, 4, true), "0.35u");
    EXPECT_EQ(MeterModel::reportTextOf("d,t,f,0.35,u,x", 3, 4, false), "0.35");
    // The record ends at the value, so field 4 for the unit is absent and the whole text is
    // dropped, not just the unit.
    EXPECT_EQ(MeterModel::reportTextOf("d,t,f,0.35", 3, 4, true), "");
}

// Field indices do not follow the order of the ids: 30 maps to field 6 but 80 to field 4. An id
// between the known ones, such as 35, gives -1.
TEST(DrawingRecordColumns, TableHasEightColumnsAndFieldIndicesOfDrawingRecords) {
    const auto* table = btframework::DrawingRecordColumns::getDrawingDataListColInfo();
    EXPECT_EQ(btframework::DataListColInfo::countColumns(table), 8);
    EXPECT_STREQ(table[6].title, "datalist.model");
    EXPECT_FALSE(table[3].visible);
    using btframework::DrawingRecordColumns;
    EXPECT_EQ(DrawingRecordColumns::getDrawingRecordColumnIndex(30), 6);
    EXPECT_EQ(DrawingRecordColumns::getDrawingRecordColumnIndex(80), 4);
    EXPECT_EQ(DrawingRecordColumns::getDrawingRecordColumnIndex(90), 11);
    EXPECT_EQ(DrawingRecordColumns::getDrawingRecordColumnIndex(35), -1);
}

using MeterRecordTest = ModelTest;

TEST_F(MeterRecordTest, RecordHasPrefixFieldsLocationTwoEmptyCommentsAndSerial) {
    // Without a device the serial field is empty but still present. The three commas after the
    // location therefore open comment 1, comment 2 and the serial number.
    EXPECT_EQ(MeterModel::buildRecord("500V,12.5,MΩ", nullptr),
              std::string(PREFIX) + "500V,12.5,MΩ," + LOCATION + ",,,");
    // Here the location block precedes the measured fields. Its fourth comma separates the empty
    // serial number from "DCV", so the measured fields start after the whole block.
    EXPECT_EQ(MeterModel::buildRecordBlockFirst("DCV,,AUTO", nullptr),
              std::string(PREFIX) + LOCATION + ",,,,DCV,,AUTO");
    // An unknown coordinate is written as "-", which keeps the number of fields the same.
    setLocation(std::nullopt, std::nullopt);
    EXPECT_EQ(MeterModel::buildRecord("x", nullptr), std::string(PREFIX) + "x,-,-,,,");
    // An empty payload gives an empty text and not the bare tag.
    EXPECT_EQ(MeterModel::tagged("RIRO103VU,", ""), "");
    EXPECT_EQ(MeterModel::tagged("RIRO103VU,", "a"), "RIRO103VU,a");
}

// Index 2 is the latitude and the longitude is the field after it. A "-" in either one, or a
// record that ends before the longitude, counts as no location.
TEST_F(MeterRecordTest, LocationCellSaysWithOnlyForTwoKnownCoordinates) {
    const std::string with = MeterModel::localized("datalist.with");
    const std::string without = MeterModel::localized("datalist.without");
    // If both texts were equal, for instance because neither key was found, the comparisons below
    // would prove nothing.
    ASSERT_NE(with, without);
    EXPECT_EQ(MeterViews::locationCellText({"d", "t", "35.5", "139.2"}, 2), with);
    EXPECT_EQ(MeterViews::locationCellText({"d", "t", "-", "139.2"}, 2), without);
    EXPECT_EQ(MeterViews::locationCellText({"d", "t", "35.5", "-"}, 2), without);
    EXPECT_EQ(MeterViews::locationCellText({"d", "t", "35.5"}, 2), without);
}

// The arguments of begin are whether this is a measuring transaction, the range number used in the
// setting keys, and the ceiling the bound may not exceed. Settings are read again on each begin,
// so a changed key has no effect on the limit until the next call.
TEST_F(MeterRecordTest, RangeLimitFollowsSettingsOnlyInReportTransactions) {
    auto* store = engine::SettingsStore::getInstance();
    RangeLimit limit;
    limit.begin(false, 150, 209.95);
    EXPECT_FALSE(limit.enabled); // defaults: off
    EXPECT_EQ(store->getStringForKey("devsup.common.200.ubound"), "100.0");
    EXPECT_EQ(limit.displayText, "100");

    store->setStringForKey("devsup.common.150.enable", "on");
    store->setStringForKey("devsup.common.150.ubound", "104.95");
    store->setStringForKey("devsup.common.150.udisp", "OVER");
    limit.begin(false, 150, 209.95);
    EXPECT_TRUE(limit.enabled);
    EXPECT_FLOAT_EQ(limit.bound, 104.95f);
    EXPECT_EQ(limit.displayText, "OVER");

    limit.begin(true, 150, 209.95); // measuring transaction
    EXPECT_FALSE(limit.enabled);
    // Measuring switches the limit off, but the bound still holds the value from the settings.
    EXPECT_FLOAT_EQ(limit.bound, 104.95f);

    // Each of these bounds turns the limit off although the range is set to "on": too large for
    // the ceiling 209.95, or not a number. "1e39" must stay last, because the check after the loop
    // looks at the bound it leaves behind.
    for (const char* bound : {"209.96", "300", "nan", "abc", "", "1e39"}) {
        store->setStringForKey("devsup.common.150.ubound", bound);
        limit.begin(false, 150, 209.95);
        EXPECT_FALSE(limit.enabled) << bound;
    }
    EXPECT_EQ(limit.bound, FLT_MAX); // "1e39", beyond the float range
    // The bound is read as a 32-bit float: 209.95 rounds to just below the ceiling.
    store->setStringForKey("devsup.common.150.ubound", "209.95");
    limit.begin(false, 150, 209.95);
    EXPECT_TRUE(limit.enabled);
    limit.begin(false, 160, 2099.05);
    store->setStringForKey("devsup.common.160.enable", "on");
    store->setStringForKey("devsup.common.160.ubound", "2099.05");
    // As a float, 2099.05 becomes about 2099.05005 and exceeds the double ceiling, while 209.95
    // becomes about 209.949997 and stays below it. A bound typed equal to the ceiling can thus be
    // accepted for one range and refused for another.
    limit.begin(false, 160, 2099.05);
    EXPECT_FALSE(limit.enabled); // rounds to just above
    // 209.9 is clearly within the ceiling, so the spelling "On" is the one thing left that can
    // turn the limit off.
    store->setStringForKey("devsup.common.150.ubound", "209.9");
    store->setStringForKey("devsup.common.150.enable", "On");
    limit.begin(false, 150, 209.95);
    EXPECT_FALSE(limit.enabled); // only exactly "on"
}

// Width and height are raised separately: 100 x 20 becomes 192 x 48, while 300 x 30 keeps its
// width and gains height alone.
TEST_F(MeterRecordTest, WindowGrowsToItsMinimumAndKeepsALargerSize) {
    auto* small = engine::ui::Layout::create();
    small->setContentSize({100, 20});
    MeterViews::growToAtLeast(small, MeterViews::MIN_WINDOW_SIZE);
    EXPECT_EQ(small->getContentSize(), engine::Size(192, 48));
    auto* large = engine::ui::Layout::create();
    large->setContentSize({300, 30});
    MeterViews::growToAtLeast(large, MeterViews::MIN_WINDOW_SIZE);
    EXPECT_EQ(large->getContentSize(), engine::Size(300, 48));
}

// A pair is two panes under one name: "insu0" has the unit inside the value text, "insu1" shows it
// in a label of its own. Both are filled on each call and the first flag after the unit picks the
// visible one, so switching needs no new nodes.
TEST_F(MeterRecordTest, PanePairShowsValueWithUnitOrBareAndTheMarksOfHold) {
    auto* window = engine::ui::Layout::create();
    const MeterViews::PaneStyle style{"function.insu", true};
    MeterViews::showPanePair(window, "insu", style, nullptr, "500V", "12.5", "MΩ", true, 2, true);
    auto* full = window->getChildByName("insu0");
    auto* bare = window->getChildByName("insu1");
    ASSERT_NE(full, nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(full->isVisible());
    EXPECT_FALSE(bare->isVisible());
    EXPECT_EQ(MeterViews::paneValue(window, "insu0"), "12.5MΩ");
    EXPECT_EQ(MeterViews::paneValue(window, "insu1"), "12.5");
    EXPECT_EQ(bare->getChildByNameAs<engine::Label>("unit")->getString(), "MΩ");
    EXPECT_EQ(full->getChildByName("unit"), nullptr);
    EXPECT_EQ(full->getChildByNameAs<engine::Label>("range")->getString(), "500V");
    auto* button = full->getChildByName("valueButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getContentSize(), engine::Size(128, 48));
    EXPECT_EQ(bare->getChildByName("valueButton")->getContentSize(), engine::Size(96, 48));
    // The number after that flag selects the hold mark: 2 shows "max" and 1 shows "min". The last
    // flag shows "auto".
    ASSERT_NE(button->getChildByName("max"), nullptr);
    EXPECT_TRUE(button->getChildByName("max")->isVisible());
    EXPECT_FALSE(button->getChildByName("min")->isVisible());
    EXPECT_TRUE(button->getChildByName("auto")->isVisible());
    EXPECT_GE(window->getContentSize().width, 192);

    MeterViews::showPanePair(window, "insu", style, nullptr, "500V", "1", "MΩ", false, 1, false);
    EXPECT_EQ(window->getChildrenCount(), 2u); // made once
    EXPECT_TRUE(bare->isVisible());
    EXPECT_FALSE(full->isVisible());
    // This button belongs to the pane that is now hidden, which shows that marks are updated in
    // both panes and not just in the visible one.
    EXPECT_TRUE(button->getChildByName("min")->isVisible());
    EXPECT_FALSE(button->getChildByName("auto")->isVisible());
    MeterViews::hidePanePair(window, "insu");
    EXPECT_FALSE(bare->isVisible());
}

// A rule is found by the column id, the fourth value of the column info, and names the record
// fields to show. For id 30 these are fields 3 and 4 joined by a blank, so "12.5" and "MΩ" become
// "12.5 MΩ". Where there is nothing to show the result is nullptr, so callers must check it before
// use.
TEST_F(MeterRecordTest, ListCellRulesGiveNoLabelForShortRecordsOrUnknownColumns) {
    using R = MeterViews::ListCellRule;
    using K = MeterViews::CellText;
    const R rules[] = {
        {10, K::DATE_TIME, 0, -1, nullptr, 2, 14, false},
        {30, K::FIELD_PAIR, 3, 4, " ", 5, 16, false},
        {50, K::FIELD, 7, -1, nullptr, 8, 16, true},
    };
    const btframework::DataListColInfo date{"datalist.datetime", 1, engine::TextHAlignment::CENTER, 10, true};
    const btframework::DataListColInfo value{"datalist.value", 1, engine::TextHAlignment::CENTER, 30, true};
    const btframework::DataListColInfo memo{"datalist.comment1", 1, engine::TextHAlignment::LEFT, 50, true};
    const btframework::DataListColInfo other{"datalist.other", 1, engine::TextHAlignment::LEFT, 90, true};
    const auto record = fields("2024/03/05,07:08:09,500V,12.5,MΩ,-,-,,,#1");
    auto* cell = dynamic_cast<engine::Label*>(MeterViews::createListCell(rules, record, &value, {100, 40}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->getString(), "12.5 MΩ");
    EXPECT_EQ(cell->getOverflow(), engine::Label::Overflow::SHRINK);
    auto* dateCell = dynamic_cast<engine::Label*>(MeterViews::createListCell(rules, record, &date, {100, 40}));
    ASSERT_NE(dateCell, nullptr);
    EXPECT_EQ(dateCell->getString(), "2024/03/05\n07:08:09");
    EXPECT_FLOAT_EQ(dateCell->getFontSize(), 14);
    EXPECT_EQ(MeterViews::createListCell(rules, record, &memo, {100, 40}), nullptr); // empty comment
    EXPECT_EQ(MeterViews::createListCell(rules, record, &other, {100, 40}), nullptr);
    // Field 3 exists in this record but field 4 does not; half a pair gives no label.
    EXPECT_EQ(MeterViews::createListCell(rules, fields("a,b,c,d"), &value, {100, 40}), nullptr);
    EXPECT_EQ(MeterViews::createListCell(rules, fields(""), &date, {100, 40}), nullptr);
}
