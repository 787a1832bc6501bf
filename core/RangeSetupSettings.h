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
// The range-setup view's own static accessors are meant to forward here; the
// instrument models read their limits through this class.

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
    // Unit text of a bound: code 200 "Ω" below 1000 else "kΩ"; any other code
    // "MΩ" below 1000 else "GΩ" (not-a-number counts as not below).
    static std::string getUnit(int code, float bound);

private:
    static std::string read(int code, const char* suffix);
};

} // namespace btframework
