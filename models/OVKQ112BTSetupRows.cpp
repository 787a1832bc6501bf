#include "models/OVKQ112BTSetupRows.h"

#include <cstdio>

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

} // namespace

OVKQ112BTSetupRows::Binding OVKQ112BTSetupRows::bindingOf(int rowId) {
    for (const RowRun& r : RUNS) {
        if (rowId >= r.first && rowId <= r.last) return {r.kind, r.offset + r.step * std::size_t(rowId - r.first)};
    }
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
