// Q112's limit editor (range texts, bounding and the stored tenths) and the
// program steps (compaction, replace, insert, chooser positions).

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "models/OVKQ112BTSetupRows.h"

namespace {

using Rows = OVKQ112BTSetupRows;
using S = OVKQ112BTSetupData;

// limitValueText leaves off the unit that getSetupValueText adds: row 47 reads "20.0" here and
// "20.0 MΩ" in the setup list. Rows 65 and 7 carry no limit, so both of their texts come back
// empty.
TEST(OVKQ112BTSetupEditsTest, LimitRangesAndValueTexts) {
    struct Row {
        int id;
        const char* range;
        const char* value; // of the default block
    };
    const std::vector<Row> rows = {
        {47, "[0.1-20.0MΩ]", "20.0"},
        {51, "[0.1-200.0MΩ]", "200.0"},
        {52, "[1-1000MΩ]", "1000"},
        {53, "[1-2000MΩ]", "2000"},
        {54, "[0.1-200.0MΩ]", "0.1"},
        {59, "[0.1-1000MΩ]", "0.4"},
        {60, "[0.1-2000MΩ]", "6.0"},
        {61, "[10-2000Ω]", "100"},
        {64, "[100-2000ms]", "2000"},
        {66, "[2-2000Ω]", "50"},
        {65, "", ""},
        {7, "", ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Rows::limitRangeText(r.id), r.range) << r.id;
        EXPECT_EQ(Rows::limitValueText(S::defaults(), r.id), r.value) << r.id;
    }
}

// storeLimit answers with the bounded number at the precision it was typed, while the block keeps
// a rounded one: on row 54, 1.25 is 12.5 tenths, stored as 13 and rebuilt as 1.3 MΩ. Row 64
// differs, as it holds whole milliseconds with the fraction cut, so 150.7 is stored as 150.
TEST(OVKQ112BTSetupEditsTest, AnEditedLimitIsBoundedStoredInTenthsAndShownAsTyped) {
    struct Case {
        int id;
        const char* typed;
        std::uint16_t stored;
        const char* shown;
        const char* rebuilt; // the row's value text afterwards
    };
    // The highest maximum here, 2000, makes 20000 tenths and fits the 16-bit field. An entry such
    // as 1e9 has to be bounded before it is narrowed, because it would not fit.
    const std::vector<Case> cases = {
        {52, "250", 2500, "250 MΩ", "250 MΩ"},
        {54, "1.25", 13, "1.25 MΩ", "1.3 MΩ"},
        {64, "150.7", 150, "150.7 ms", "150 ms"},
        {47, " 5 ", 50, "5 MΩ", "5.0 MΩ"},
        {47, "", 1, "0.1 MΩ", "0.1 MΩ"},               // not a number: the minimum
        {47, "0.01", 1, "0.1 MΩ", "0.1 MΩ"},           // below: the minimum
        {60, "9999", 20000, "2000.0 MΩ", "2000.0 MΩ"}, // above: the maximum, still 16 bits
        {61, "35", 350, "35 Ω", "35 Ω"},
        {66, "1e9", 20000, "2000 Ω", "2000 Ω"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.typed);
        S block = S::defaults();
        EXPECT_EQ(Rows::storeLimit(block, c.id, c.typed), c.shown);
        EXPECT_EQ(block.u16(Rows::bindingOf(c.id).offset), c.stored);
        EXPECT_EQ(Rows::getSetupValueText(block, c.id), c.rebuilt);
        // With the default put back into the one field, the copy must equal the default block
        // again; a stray write elsewhere would remain and fail the comparison.
        S untouched = block;
        untouched.setU16(Rows::bindingOf(c.id).offset, S::defaults().u16(Rows::bindingOf(c.id).offset));
        EXPECT_EQ(untouched, S::defaults()) << "only the row's field changes";
    }
    S block = S::defaults();
    // Row 65 has no limit, so the entry is refused with an empty text and the block stays as it
    // was.
    EXPECT_EQ(Rows::storeLimit(block, 65, "5"), "");
    EXPECT_EQ(block, S::defaults());
}

// The steps are ten consecutive bytes starting at EVSE_PROGRAM, and 0 marks an empty one.
std::array<int, 10> steps(const S& block) {
    std::array<int, 10> out{};
    for (int i = 0; i < 10; ++i) out[std::size_t(i)] = block.u8(S::EVSE_PROGRAM + i);
    return out;
}
void setSteps(S& block, const std::array<int, 10>& codes) {
    for (int i = 0; i < 10; ++i) block.setU8(S::EVSE_PROGRAM + i, std::uint8_t(codes[std::size_t(i)]));
}

TEST(OVKQ112BTSetupEditsTest, ProgramStepsCompactReplaceAndInsert) {
    S block = S::defaults();
    setSteps(block, {14, 0, 25, 0, 0, 0, 0, 0, 0, 0});
    // Compaction closes the gaps without reordering the codes. It returns the index of the first
    // empty step, which is also the number of steps in use, or -1 when all ten are taken.
    EXPECT_EQ(Rows::compactPrograms(block), 2);
    EXPECT_EQ(steps(block), (std::array<int, 10>{14, 25, 0, 0, 0, 0, 0, 0, 0, 0}));
    setSteps(block, {0, 0, 1, 0, 2, 3, 0, 0, 0, 4});
    EXPECT_EQ(Rows::compactPrograms(block), 4);
    EXPECT_EQ(steps(block), (std::array<int, 10>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0}));
    setSteps(block, {1, 2, 3, 4, 5, 6, 14, 15, 16, 24});
    EXPECT_EQ(Rows::compactPrograms(block), -1);

    // Insert before step 0 with step 9 empty keeps everything; with all ten set, the last is dropped.
    const S before = block;
    setSteps(block, {1, 2, 3, 4, 5, 6, 14, 15, 16, 0});
    Rows::insertProgram(block, 0, 83);
    EXPECT_EQ(steps(block), (std::array<int, 10>{83, 1, 2, 3, 4, 5, 6, 14, 15, 16}));
    // The full program is put back so that the insert has to push a step out: 24 falls off the
    // end, and the steps match those of the insert that had room.
    block = before;
    Rows::insertProgram(block, 0, 83);
    EXPECT_EQ(steps(block), (std::array<int, 10>{83, 1, 2, 3, 4, 5, 6, 14, 15, 16}));
    S outside = block;
    setSteps(outside, steps(before));
    EXPECT_EQ(outside, before) << "no byte outside the ten steps changes";

    // Code 0 clears step 3, which held 3 after the insert. Compaction then pulls 4 into its place
    // and leaves nine steps.
    Rows::replaceProgram(block, 3, 0);
    EXPECT_EQ(Rows::compactPrograms(block), 9);
    EXPECT_EQ(steps(block)[3], 4);

    // Chooser positions: the table's order, 0 for a code it lacks (7).
    EXPECT_EQ(Rows::programCode(0), 0);
    EXPECT_EQ(Rows::programCode(13), 83);
    // Position and code are different numbers: code 35 sits at position 5. Position 0 stands for
    // code 0 as well as for an unknown code.
    EXPECT_EQ(Rows::programPosition(35), 5);
    EXPECT_EQ(Rows::programPosition(7), 0);
    EXPECT_EQ(Rows::getSetupProgramText(7), "----");
}

} // namespace
