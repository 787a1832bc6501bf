#pragma once
// How the installation testers (Q112, Q113) read the value texts of their
// measurement windows. Nothing here throws or keeps state.
//
// toFloat ranks two readings for the minimum and maximum hold:
//     ">2000" (any ">")  -> LARGEST, an over-range reading
//     "", "  ", "."      -> NO_NUMBER (after trimming)
//     "1.05" with "GΩ"   -> 1050 (a unit holding "G" counts a thousand)
//     "12abc"            -> 12 (what follows the number is ignored)
//     "---", "OL"        -> NO_NUMBER (no number at the start)
//
// beyondLimit decides the limit replacement of a shown reading: only with
// the limit enabled and a reading that is neither blank nor "."; a ">" makes
// it over-range and its first character is dropped; a reading that then
// begins with a digit is read (double, narrowed to float) and is beyond when
// the bound is below it, or equal to it and over-range.
//     bound 100: "150" beyond, ">100" beyond, "100" not, "-0.5" never

#include <string>

#include "models/MinMaxHold.h"

class InstallationValueParser {
public:
    static constexpr float NO_NUMBER = MinMaxHold::NO_VALUE;
    static constexpr float LARGEST = MinMaxHold::LARGEST;

    static float toFloat(const std::string& value, const std::string& unit);
    static bool beyondLimit(const std::string& value, bool enabled, float bound);
    // The value, or the display text when the value is beyond the limit.
    static std::string limited(const std::string& value, bool enabled, float bound, const std::string& displayText) {
        return beyondLimit(value, enabled, bound) ? displayText : value;
    }
};
