#pragma once
// The rows of Q112's device setup view bound to the fields of the settings
// block: a row id names one field, and the field's value shows as the row's
// value text ("on"/"off", "1.5 MΩ", "100 Ω", "2000 ms", a program step).
//
// Row ids (k the test slot of OVKQ112BTSetupData.h):
//   7-13 insuFunction[0-6]   14 insuFunction[9] (SPD)   15, 16 insuFunction[7, 8]
//   17-34 rcdFunction[0-17]  35, 36 rcdPolarity         37-39 earth methods
//   40-46 insuLock[0-6]      47-53 insuUpperLimit[0-6]  54-60 insuComparator[0-6]
//   61-63 earth comparators  64 rcdHalfTime             66 contBuzzerLimit
//   67 evseProgramSwitch     68-77 evseProgram[0-9]

#include <cstddef>
#include <string>

#include "models/OVKQ112BTSetupData.h"

class OVKQ112BTSetupRows {
public:
    enum class Kind { None, Flag, TenthsMOhm, WholeMOhm, Ohm, Ms, Program };
    struct Binding {
        Kind kind = Kind::None;
        std::size_t offset = 0;
    };

    static Binding bindingOf(int rowId);
    // The row's value text; "off" for an id bound to nothing.
    static std::string getSetupValueText(const OVKQ112BTSetupData& block, int rowId);
    // A flag row's value becomes 1 for exactly "on", else 0; other ids change nothing.
    static bool setSetupEnable(OVKQ112BTSetupData& block, int rowId, const std::string& text);
    // The display text of a program code; "----" for 0 and unknown codes.
    static std::string getSetupProgramText(int code);

    // Limit rows (47-64, 66) and their range editor: bounds as texts, the
    // editor's value text, its range text "[0.1-20.0MΩ]", and the store of an
    // edited text, which returns the text the row then shows (t + unit).
    // The edited text t is bounded first (not a number: the minimum; beyond
    // a bound: that bound), then n = t x 10 + 0.5 truncated is stored (the
    // RCD time: n / 10 truncated, whole ms); "1.25" stores 13 and shows "1.25 MΩ".
    struct Limit {
        int first, last;
        const char* min;
        const char* max;
        const char* tail; // the range text after the minimum
        const char* unit;
    };
    static const Limit* limitOf(int rowId);
    static std::string limitValueText(const OVKQ112BTSetupData& block, int rowId);
    static std::string limitRangeText(int rowId);
    static std::string storeLimit(OVKQ112BTSetupData& block, int rowId, const std::string& typed);

    // Program steps: the chooser's fourteen codes in order (0 the empty choice).
    static constexpr int PROGRAM_CHOICES = 14;
    static int programCode(int position);
    // The position of a code in the chooser; 0 when it has none.
    static int programPosition(int code);
    // Moves the set steps up over the empty ones (order kept); returns the
    // first empty step, -1 when all ten are set.
    static int compactPrograms(OVKQ112BTSetupData& block);
    static void replaceProgram(OVKQ112BTSetupData& block, int step, int code);
    // Steps from `step` on move down one (the tenth is dropped); then the code
    // goes into `step`. No byte outside the ten steps changes.
    static void insertProgram(OVKQ112BTSetupData& block, int step, int code);
};
