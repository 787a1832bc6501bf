#pragma once
// A model's cached range limit for one range code: whether it applies, its
// bound (MΩ for the insulation codes 100-160, Ω for 200) and the text shown in
// place of a reading beyond it. Models keep one per range code they support
// and refresh them when a transaction begins.

#include <string>

struct RangeLimit {
    bool enabled = false;
    float bound = 0.0f;
    std::string displayText;

    // A measuring transaction (notReport) switches the limit off and keeps the
    // bound and text. A report transaction reads the user's settings: on when
    // the enable text is exactly "on" and the bound (read as a double, kept as
    // a 32-bit float, beyond the float range the largest float) compares
    // below the ceiling once widened back to double; a bound that is not
    // below it (or is no number) leaves the limit off.
    // The float rounding counts: "104.95" is below a ceiling of 104.95.
    void begin(bool notReport, int code, double ceiling);
};
