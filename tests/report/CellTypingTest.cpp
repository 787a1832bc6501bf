// How a report cell's text is typed for the exported workbook.

#include <gtest/gtest.h>

#include "report/CellTyping.h"

using btframework::CellTyping;
using Kind = btframework::CellTyping::Kind;

TEST(CellTypingTest, TextsBecomeNumbersOnlyWhenNothingIsLost) {
    struct Case {
        const char* text;
        Kind kind;
        int64_t integer;
        double number;
    };
    // The pairs mark the borders. The largest int64 is an Integer, but one more becomes Text
    // rather than a rounded Double. "3.0" is a Double although its value is whole. A leading space
    // is accepted, a trailing one is not. "1e999" is too large for a double and "1e-400" too
    // small, so both stay Text.
    const Case cases[] = {
        {"12", Kind::Integer, 12, 0},
        {"-3", Kind::Integer, -3, 0},
        {" 7", Kind::Integer, 7, 0},
        {"+7", Kind::Integer, 7, 0},
        {"0", Kind::Integer, 0, 0},
        {"9223372036854775807", Kind::Integer, INT64_MAX, 0},
        {"1.25", Kind::Double, 0, 1.25},
        {"3.0", Kind::Double, 0, 3.0},
        {"2e3", Kind::Double, 0, 2000.0},
        {"0.0000004", Kind::Double, 0, 0.0000004},
        {"-.5", Kind::Double, 0, -0.5},
        {"0.5", Kind::Double, 0, 0.5},
        // Kept as text: what a number would lose or cannot hold.
        {"007", Kind::Text, 0, 0},
        {"00.5", Kind::Text, 0, 0},
        {"9223372036854775808", Kind::Text, 0, 0},
        {"123456789012345678901234567890", Kind::Text, 0, 0},
        {"inf", Kind::Text, 0, 0},
        {"-Infinity", Kind::Text, 0, 0},
        {"nan", Kind::Text, 0, 0},
        {"0x1A", Kind::Text, 0, 0},
        {"1e999", Kind::Text, 0, 0},
        {"1e-400", Kind::Text, 0, 0},
        // Not numbers as a whole.
        {"5 ", Kind::Text, 0, 0},
        {"12.3 MΩ", Kind::Text, 0, 0},
        {"", Kind::Text, 0, 0},
        {"''", Kind::Text, 0, 0},
        {" ; ", Kind::Text, 0, 0},
        {"-", Kind::Text, 0, 0},
        {"1-2", Kind::Text, 0, 0},
    };
    for (const Case& c : cases) {
        // The quotes make empty texts and outer spaces visible in a failure message.
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const CellTyping::Value v = CellTyping::classify(c.text);
        EXPECT_EQ(v.kind, c.kind);
        // Only the field that belongs to the expected kind is compared; the zeros in the other
        // columns are not checked.
        if (c.kind == Kind::Integer) {
            EXPECT_EQ(v.integer, c.integer);
        } else if (c.kind == Kind::Double) {
            // Compared exactly, without a tolerance.
            EXPECT_EQ(v.number, c.number);
        } else {
            // Text must come back unchanged, including the trailing space of "5 ".
            EXPECT_EQ(v.text, c.text);
        }
    }
}
