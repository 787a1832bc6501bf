/*
 * Translates between row ids of the setup view and bytes of the settings block, using constant
 * tables for binding, limits and program texts. Reads and edits first resolve the row to a kind
 * and an offset, and the kind then decides the scaling: resistances are stored in tenths, the RCD
 * time in whole milliseconds. The program step functions work on the ten step bytes directly,
 * where 0 means empty. Nothing is held between calls; the caller owns the block.
 */
#include "models/OVKQ112BTSetupRows.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/LocalizedString.h"

namespace {

using Kind = OVKQ112BTSetupRows::Kind;
using S = OVKQ112BTSetupData;

// A run of row ids bound to fields at offset + step * (id - first).
struct RowRun {
    int first, last;
    Kind kind;
    std::size_t offset, step;
};

// Runs must not overlap, since the first match wins. Row 49 gives insuUpperLimit(0) + 8 * 2 = 36,
// the limit of slot 2. Id 65 belongs to no run.
constexpr RowRun RUNS[] = {
    {7, 13, Kind::Flag, S::insuFunction(0), 8},
    {14, 14, Kind::Flag, S::insuFunction(9), 0},
    {15, 16, Kind::Flag, S::insuFunction(7), 8},
    {17, 34, Kind::Flag, S::RCD_FUNCTION, 1},
    {35, 36, Kind::Flag, S::RCD_POLARITY, 1},
    {37, 39, Kind::Flag, S::EARTH_2W, 4},
    {40, 46, Kind::Flag, S::insuLock(0), 8},
    {47, 51, Kind::TenthsMOhm, S::insuUpperLimit(0), 8},
    {52, 53, Kind::WholeMOhm, S::insuUpperLimit(5), 8},
    {54, 60, Kind::TenthsMOhm, S::insuComparator(0), 8},
    {61, 63, Kind::Ohm, S::earthComparator(0), 4},
    {64, 64, Kind::Ms, S::RCD_HALF_TIME, 0},
    {66, 66, Kind::Ohm, S::CONT_BUZZER_LIMIT, 0},
    {67, 67, Kind::Flag, S::EVSE_PROGRAM_SWITCH, 0},
    {68, 77, Kind::Program, S::EVSE_PROGRAM, 1},
};

// A program code's text: key, then a second key or a literal suffix.
struct ProgramText {
    int code;
    const char* key;
    const char* secondKey; // joined with " "
    const char* suffix;
};

// Codes 3 to 6 have a text here but no place in PROGRAM_CODES, so a block holding one displays it
// although the chooser cannot offer it.
constexpr ProgramText PROGRAMS[] = {
    {1, "function.volt", nullptr, ""},
    {2, "Q112.CP", nullptr, ""},
    {3, "Q112.rcd", nullptr, ""},
    {4, "settings.maxmegg", nullptr, ""},
    {5, "settings.maxearth", nullptr, ""},
    {6, "Q112.lock", nullptr, ""},
    {14, "settings.maxmegg", nullptr, " 125V"},
    {24, "settings.maxmegg", nullptr, " 250V"},
    {15, "Q112.earth", "Q112.earth.E-CHECK", ""},
    {25, "Q112.earth", "Q112.earth.2W", ""},
    {35, "Q112.earth", "Q112.earth.3W", ""},
    {16, "Q112.lock", "Q112.lock.auto", ""},
    {26, "Q112.lock", "Q112.lock.manual", ""},
    {53, "Q112.rcd2", nullptr, " 15mA(0°)"},
    {63, "Q112.rcd2", nullptr, " 15mA(0/180°)"},
    {73, "Q112.rcd2", nullptr, " 30mA(0°)"},
    {83, "Q112.rcd2", nullptr, " 30mA(0/180°)"},
};

std::string text(const char* key) { return btframework::LocalizedString::getString(key, key); }

// Bounds are texts because a bounded entry is shown with them as written. The maximum stands
// twice, in max for the comparison and in tail for display, so change both together.
constexpr OVKQ112BTSetupRows::Limit LIMITS[] = {
    {47, 48, "0.1", "20.0", "-20.0MΩ]", " MΩ"},   {49, 51, "0.1", "200.0", "-200.0MΩ]", " MΩ"},
    {52, 52, "1", "1000", "-1000MΩ]", " MΩ"},     {53, 53, "1", "2000", "-2000MΩ]", " MΩ"},
    {54, 58, "0.1", "200.0", "-200.0MΩ]", " MΩ"}, {59, 59, "0.1", "1000.0", "-1000MΩ]", " MΩ"},
    {60, 60, "0.1", "2000.0", "-2000MΩ]", " MΩ"}, {61, 63, "10", "2000", "-2000Ω]", " Ω"},
    {64, 64, "100", "2000", "-2000ms]", " ms"},   {66, 66, "2", "2000", "-2000Ω]", " Ω"},
};

constexpr int PROGRAM_CODES[OVKQ112BTSetupRows::PROGRAM_CHOICES] = {0, 14, 24, 1,  25, 35, 15,
                                                                    2, 16, 26, 53, 63, 73, 83};

// A whole decimal text; false for anything else (an empty text among them).
bool readNumber(const std::string& t, double& x) {
    if (t.empty()) return false;
    char* end = nullptr;
    x = std::strtod(t.c_str(), &end);
    // The end check rejects trailing characters such as "12x". The finite check matters because
    // NaN would pass both range comparisons in storeLimit.
    return end && *end == '\0' && std::isfinite(x);
}

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

OVKQ112BTSetupRows::Binding OVKQ112BTSetupRows::bindingOf(int rowId) {
    for (const RowRun& r : RUNS) {
        if (rowId >= r.first && rowId <= r.last) return {r.kind, r.offset + r.step * std::size_t(rowId - r.first)};
    }
    // The unbound result has offset 0, which is the block's tag, so callers have to test the kind
    // before writing.
    return {};
}

std::string OVKQ112BTSetupRows::getSetupValueText(const OVKQ112BTSetupData& block, int rowId) {
    const Binding b = bindingOf(rowId);
    char buf[32];
    switch (b.kind) {
    case Kind::Flag: return block.u8(b.offset) ? "on" : "off";
    case Kind::TenthsMOhm:
        std::snprintf(buf, sizeof buf, "%d.%d MΩ", block.u16(b.offset) / 10, block.u16(b.offset) % 10);
        return buf;
    // Stored in tenths like the other resistances, only shown without the decimal: 10000 gives
    // "1000 MΩ".
    case Kind::WholeMOhm: std::snprintf(buf, sizeof buf, "%d MΩ", block.u16(b.offset) / 10); return buf;
    case Kind::Ohm: std::snprintf(buf, sizeof buf, "%d Ω", block.u16(b.offset) / 10); return buf;
    case Kind::Ms: std::snprintf(buf, sizeof buf, "%d ms", block.u16(b.offset)); return buf;
    case Kind::Program: return getSetupProgramText(block.u8(b.offset));
    case Kind::None: break;
    }
    return "off";
}

bool OVKQ112BTSetupRows::setSetupEnable(OVKQ112BTSetupData& block, int rowId, const std::string& value) {
    const Binding b = bindingOf(rowId);
    // Refusing other kinds keeps a 0 or 1 from overwriting half of a 16-bit limit or a program
    // code.
    if (b.kind != Kind::Flag) return false;
    block.setU8(b.offset, value == "on" ? 1 : 0);
    return true;
}

std::string OVKQ112BTSetupRows::getSetupProgramText(int code) {
    for (const ProgramText& p : PROGRAMS) {
        if (p.code != code) continue;
        std::string t = text(p.key);
        if (p.secondKey) t += " " + text(p.secondKey);
        return t + p.suffix;
    }
    return "----";
}

const OVKQ112BTSetupRows::Limit* OVKQ112BTSetupRows::limitOf(int rowId) {
    for (const Limit& l : LIMITS)
        if (rowId >= l.first && rowId <= l.last) return &l;
    return nullptr;
}

std::string OVKQ112BTSetupRows::limitValueText(const OVKQ112BTSetupData& block, int rowId) {
    const Binding b = bindingOf(rowId);
    // Rows without limits stop here, so the code below sees only 16-bit fields. The text has no
    // unit because it fills the editor.
    if (!limitOf(rowId)) return "";
    const int v = block.u16(b.offset);
    char buf[24];
    if (b.kind == Kind::TenthsMOhm) {
        std::snprintf(buf, sizeof buf, "%d.%d", v / 10, v % 10);
    } else {
        std::snprintf(buf, sizeof buf, "%d", b.kind == Kind::Ms ? v : v / 10);
    }
    return buf;
}

std::string OVKQ112BTSetupRows::limitRangeText(int rowId) {
    const Limit* l = limitOf(rowId);
    return l ? std::string("[") + l->min + l->tail : "";
}

std::string OVKQ112BTSetupRows::storeLimit(OVKQ112BTSetupData& block, int rowId, const std::string& typed) {
    const Limit* l = limitOf(rowId);
    if (!l) return "";
    // Trimming comes first because strtod skips leading blanks but stops at trailing ones, which
    // would turn "5 " into the minimum.
    std::string t = trimmed(typed);
    double x = 0;
    const double lo = std::strtod(l->min, nullptr), hi = std::strtod(l->max, nullptr);
    if (!readNumber(t, x) || x < lo) {
        t = l->min;
    } else if (x > hi) {
        t = l->max;
    }
    // Parsed again because t may have been replaced by a bound. The value is now positive, so
    // adding 0.5 rounds to the nearest tenth, and the largest bound, 2000, gives 20000, which fits
    // 16 bits.
    x = std::strtod(t.c_str(), nullptr);
    const int n = int(x * 10 + 0.5);
    const Binding b = bindingOf(rowId);
    block.setU16(b.offset, std::uint16_t(b.kind == Kind::Ms ? int(n / 10.0) : n));
    return t + l->unit;
}

int OVKQ112BTSetupRows::programCode(int position) {
    return position >= 0 && position < PROGRAM_CHOICES ? PROGRAM_CODES[position] : 0;
}

// Position 0 is also the empty choice, so a result of 0 does not tell an empty step from a code
// the chooser lacks.
int OVKQ112BTSetupRows::programPosition(int code) {
    for (int i = 0; i < PROGRAM_CHOICES; ++i)
        if (PROGRAM_CODES[i] == code) return i;
    return 0;
}

// Steps 0, 14, 0, 53 and then zeros become 14, 53 and then zeros, and the result is 2, the index
// where a new code can go.
int OVKQ112BTSetupRows::compactPrograms(OVKQ112BTSetupData& block) {
    constexpr int N = OVKQ112BTSetupData::PROGRAM_STEPS;
    const std::size_t base = OVKQ112BTSetupData::EVSE_PROGRAM;
    int firstFree = -1;
    for (int i = 0; i < N; ++i) {
        if (block.u8(base + i) == 0) {
            for (int j = i + 1; j < N; ++j) {
                if (block.u8(base + j) == 0) continue;
                block.setU8(base + i, block.u8(base + j));
                block.setU8(base + j, 0);
                break;
            }
        }
        // Tested after the pull-up, so a step counts as free only when no later step had a code to
        // give it.
        if (block.u8(base + i) == 0 && firstFree < 0) firstFree = i;
    }
    return firstFree;
}

void OVKQ112BTSetupRows::replaceProgram(OVKQ112BTSetupData& block, int step, int code) {
    // An index outside the ten steps would write into neighbouring settings bytes.
    if (step < 0 || step >= OVKQ112BTSetupData::PROGRAM_STEPS) return;
    block.setU8(OVKQ112BTSetupData::EVSE_PROGRAM + step, std::uint8_t(code));
}

void OVKQ112BTSetupRows::insertProgram(OVKQ112BTSetupData& block, int step, int code) {
    if (step < 0 || step >= OVKQ112BTSetupData::PROGRAM_STEPS) return;
    const std::size_t base = OVKQ112BTSetupData::EVSE_PROGRAM;
    // Runs from the last step down so that each code is copied before it is overwritten; going
    // upward would spread one code over all later steps. At step 9 the loop does nothing and the
    // insert simply replaces.
    for (int i = OVKQ112BTSetupData::PROGRAM_STEPS - 1; i > step; --i) block.setU8(base + i, block.u8(base + i - 1));
    block.setU8(base + step, std::uint8_t(code));
}
