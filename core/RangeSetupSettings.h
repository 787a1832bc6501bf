#pragma once
// The user's range limits as the settings store keeps them: per range code
// (100, 110, 120, 130, 140, 150, 160 for the insulation test voltages 25 V to
// 1000 V, 200 for resistance) the keys "devsup.common.%d.enable" ("on" or
// "off"), ".ubound" (decimal text, MΩ for 100-160, Ω for 200), ".utype" and
// ".udisp" (the text shown in place of a reading beyond the bound).
//
// Every getter first writes the defaults "off", "100.0", "2", "100" for each
// code of the table whose enable key is empty; a code whose enable key is set
// keeps its other keys as they are. A code outside the table is read as it is
// stored ("" when missing). Nothing is flushed here. Main thread only.
//
// The range-setup view (screens/DeviceRSetupView) offers these as its own
// static accessors and forwards here; the instrument models, which stand
// below the screens, read their limits through this class.
//
// A bound must be a plain decimal number: setRangeUBound refuses any other
// text (nothing is stored) so that no reader ever meets a bound it cannot
// parse.

#include <string>

namespace btframework {

class RangeSetupSettings {
public:
    static constexpr int CODES[] = {100, 110, 120, 130, 140, 150, 160, 200};

    static void initData();
    static std::string getSetupEnable(int code);
    static std::string getRangeUBound(int code);
    static std::string getUType(int code);
    static std::string getUDisp(int code);
    static void setSetupEnable(int code, const std::string& value);
    // False (and nothing stored) when the text is not a plain decimal number.
    static bool setRangeUBound(int code, const std::string& value);
    static void setUType(int code, const std::string& value);
    static void setUDisp(int code, const std::string& value);
    // True for digits with at most one ".", at least one digit, and a value
    // that a float holds.
    static bool isBoundText(const std::string& text);
    // Unit text of a bound: code 200 "Ω" below 1000 else "kΩ"; any other code
    // "MΩ" below 1000 else "GΩ" (not-a-number counts as not below).
    static std::string getUnit(int code, float bound);
    // The number text of a value shown with that unit: divided by 1000 for
    // "kΩ" and "GΩ", then "%.2f" below 10, "%.1f" below 100, else "%.0f".
    // With any other unit the value is printed unchanged in the same way.
    static std::string getUnitValue(int code, float value, const std::string& unit);

private:
    static std::string read(int code, const char* suffix);
    static void write(int code, const char* suffix, const std::string& value);
};

} // namespace btframework
