// Q112's setup rows: the field each row id names, its value text, and the
// write-back of a switch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/OVKQ112BTSetupRows.h"

namespace {

using Rows = OVKQ112BTSetupRows;
using S = OVKQ112BTSetupData;

// The kind of row decides the text: a limit shows its number with unit, and an empty program step
// shows four dashes. Decimals depend on the row too, so 54 reads 0.1 MΩ while 52 reads 1000 MΩ.
TEST(OVKQ112BTSetupRowsTest, ValueTextsOfTheDefaultBlock) {
    struct Row {
        int id;
        const char* text;
    };
    const std::vector<Row> rows = {
        {7, "on"},        {14, "on"},      {44, "off"},     {45, "on"},     {47, "20.0 MΩ"},
        {51, "200.0 MΩ"}, {52, "1000 MΩ"}, {53, "2000 MΩ"}, {54, "0.1 MΩ"}, {60, "6.0 MΩ"},
        {61, "100 Ω"},    {63, "100 Ω"},   {64, "2000 ms"}, {66, "50 Ω"},   {67, "off"},
        {68, "----"},     {65, "off"},     {6, "off"},      {78, "off"},
    };
    for (const Row& r : rows) EXPECT_EQ(Rows::getSetupValueText(S::defaults(), r.id), r.text) << r.id;
}

// Ids do not follow the layout of the block, so offsets can't be computed from them: 13, 14 and 15
// lie at 64, 88 and 72. The program rows do run in step, with 68 at 150 and 77 at 159.
TEST(OVKQ112BTSetupRowsTest, RowIdsNameTheirFields) {
    struct Row {
        int id;
        std::size_t offset;
    };
    const std::vector<Row> rows = {
        {7, 16},   {13, 64},  {14, 88},  {15, 72},  {16, 80},  {17, 98},  {34, 115}, {35, 116},
        {36, 117}, {37, 130}, {39, 138}, {40, 17},  {46, 65},  {47, 20},  {53, 68},  {54, 22},
        {60, 70},  {61, 132}, {63, 140}, {64, 118}, {66, 146}, {67, 210}, {68, 150}, {77, 159},
    };
    for (const Row& r : rows) EXPECT_EQ(Rows::bindingOf(r.id).offset, r.offset) << r.id;
}

TEST(OVKQ112BTSetupRowsTest, SwitchesWriteTheirFlagOnlyAndProgramsShowTheirSteps) {
    S block = S::defaults();
    EXPECT_TRUE(Rows::setSetupEnable(block, 14, "off"));
    EXPECT_EQ(block.u8(S::insuFunction(9)), 0);
    EXPECT_TRUE(Rows::setSetupEnable(block, 67, "on"));
    EXPECT_EQ(block.u8(S::EVSE_PROGRAM_SWITCH), 1);
    // The call still returns true, since row 7 is a switch. The default is on, so the 0 proves
    // that a write took place.
    EXPECT_TRUE(Rows::setSetupEnable(block, 7, "On")); // only exactly "on" turns on
    EXPECT_EQ(block.u8(S::insuFunction(0)), 0);
    const S before = block;
    // A limit row and a program row are no switches: the call returns false and writes nothing.
    EXPECT_FALSE(Rows::setSetupEnable(block, 64, "on"));
    EXPECT_FALSE(Rows::setSetupEnable(block, 68, "on"));
    EXPECT_EQ(block, before);
    block.setU8(S::EVSE_PROGRAM + 2, 83);
    // One byte is enough here: the default 0.1 MΩ is stored as 1, which leaves the other byte 0,
    // so 15 reads as fifteen tenths.
    block.setU8(S::insuComparator(0), 15);
    EXPECT_EQ(Rows::getSetupValueText(block, 70), Rows::getSetupProgramText(83));
    EXPECT_NE(Rows::getSetupProgramText(83).find(" 30mA(0/180°)"), std::string::npos);
    EXPECT_EQ(Rows::getSetupValueText(block, 54), "1.5 MΩ");
    EXPECT_EQ(Rows::getSetupProgramText(99), "----");
}

} // namespace
