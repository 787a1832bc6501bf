// How the installation testers read window values: the ranking number of
// the minimum and maximum hold, and the limit replacement.

#include <gtest/gtest.h>

#include <cfloat>

#include "models/InstallationValueParser.h"

namespace {

using P = InstallationValueParser;

TEST(InstallationValueParserTest, ToFloatRanksReadingsAndNeverFails) {
    struct Case {
        const char* value;
        const char* unit;
        float number;
    } cases[] = {
        {"0.52", "Ω", 0.52f},  {" 12.5 ", "MΩ", 12.5f}, {">2000", "MΩ", FLT_MAX}, // over-range, whatever the unit
        {"x>", "GΩ", FLT_MAX},                                                    // ">" anywhere
        {"", "Ω", FLT_MIN},                                                       // no number
        {"   ", "Ω", FLT_MIN}, {".", "Ω", FLT_MIN},     {" '.' ", "Ω", FLT_MIN},  // trimmed of quotes too
        {"1.5", "GΩ", 1500},                                                      // G counts a thousand
        {"1.05", "GΩ", 1050},  {"12.3", "kΩ", 12.3f},                             // no other prefix counts
        {"12abc", "Ω", 12},                                                       // what follows the number is ignored
        {"---", "Ω", FLT_MIN},                                                    // not convertible: taken as no number
        {"OL", "MΩ", FLT_MIN}, {"-0.5", "Ω", -0.5f},    {"1e39", "Ω", FLT_MAX},   // beyond the float range
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(P::toFloat(c.value, c.unit), c.number) << '"' << c.value << '"';
}

TEST(InstallationValueParserTest, LimitReplacesReadingsBeyondTheBound) {
    struct Case {
        const char* value;
        bool enabled;
        float bound;
        bool beyond;
    } cases[] = {
        {"150", true, 100, true},
        {">100", true, 100, true}, // equal and over-range
        {"100", true, 100, false},
        {"99.9", true, 100, false},
        {" 150 ", true, 100, true},
        {"-0.5", true, -1, false}, // no leading digit: never compared
        {".", true, 0, false},
        {"", true, 0, false},
        {"   ", true, 0, false},
        {"OL", true, 0, false},
        {">OL", true, 0, false},
        {"150", false, 100, false}, // disabled
        {"1000", true, 999.99f, true},
        {">1000", true, 2000, false},
        {"209.95", true, 209.95f, false}, // read as double, narrowed to float
    };
    for (const Case& c : cases) {
        EXPECT_EQ(P::beyondLimit(c.value, c.enabled, c.bound), c.beyond) << '"' << c.value << "\" " << c.bound;
        EXPECT_EQ(P::limited(c.value, c.enabled, c.bound, "OVER"), c.beyond ? "OVER" : c.value);
    }
}

} // namespace
