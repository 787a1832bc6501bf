/*
 * Describes one instrument to the shared tester code through constant tables: how a live line
 * becomes a record, which readings a drawing shows, and what the data list prints. A live line is
 * matched by its code in LINE_RULES, which names the Function and the source fields. That Function
 * later selects the name and value builders that read the finished record. Live-line positions and
 * record positions therefore differ, and the list builders use only the latter. The accessors at
 * the end hand out the finished tables.
 */
#include "models/OVKQ112BTRecords.h"

#include "models/OVKQ112BTCsvHeaders.h"

namespace {

using C = InstallationLineConverter;
using L = InstallationDataList;
using Fields = L::Fields;

// --- Live line rules --------------------------------------------------------------

const C::Source VOLTS[] = {C::copy(2), C::copy(4), C::copy(6), C::copy(8)};
// The place in these arrays fixes the record field: entry 0 becomes field 9, entry 1 field 10, and
// so on. Here line field 11, the mode, goes to record field 9 and the rotation from line field 10
// stays in 10. Reordering entries would shift what the display and list builders read.
const C::Source PHASE[] = {C::copy(11), C::copy(10), C::copy(2), C::copy(4), C::copy(6), C::copy(8)};
// Nine entries fill record fields 9 to 17: resistance, mode, voltage, frequency, three wiring
// fields and two comparator fields. From field 11 on the meaning differs from the other earth
// modes, so readers must look at the mode first.
const C::Source E_CHECK[] = {C::copy(3),  C::copy(2),  C::copy(5),  C::copy(7), C::copy(9),
                             C::copy(10), C::copy(11), C::copy(12), C::copy(13)};
// Record field 12 is a combined "judgement:text" made from line fields 8 and 9; field 13 takes the
// live voltage.
const C::Source EARTH[] = {C::copy(3), C::copy(2), C::copy(7), C::colon(9, 8), C::copy(5, 6)};
// Puts the resistance first although the line sends it after the zero adjust and buzzer fields,
// which keeps the main reading in record field 9.
const C::Source CONT[] = {C::copy(6), C::copy(2), C::copy(3), C::colon(5, 4), C::copy(8, 9)};
// On standby, line field 8 is the live voltage rather than the output voltage. Record field 10 is
// therefore left empty and the value goes to field 18; the measuring variant below puts the same
// line field into 10 and has no field 18.
const C::Source INSU_STBY[] = {C::copy(6),  C::empty(), C::copy(10), C::copy(11),    C::copy(13),
                               C::copy(14), C::copy(2), C::copy(3),  C::colon(5, 4), C::copy(8)};
const C::Source INSU[] = {C::copy(6),  C::copy(8), C::copy(10), C::copy(11),   C::copy(13),
                          C::copy(14), C::copy(2), C::copy(3),  C::colon(5, 4)};
const C::Source SPD[] = {C::copy(2), C::copy(4, 7), C::copy(6, 7)};
// Six entries, record fields 9 to 14, end with the pilot state in 14.
const C::Source CPLT[] = {C::copy(2), C::copy(4), C::copy(6), C::copy(8), C::copy(10), C::copy(12)};
// Value and result alternate, first for lock and then for unlock; the warning comes last, in
// record field 13.
const C::Source LOCK[] = {C::copy(2), C::copy(4), C::copy(5), C::copy(7), C::copy(8)};

// The RCD kinds: six value fields, then the fields they all share.
#define RCD_SHARED                                                                                                     \
    C::copy(2), C::copy(4), C::copy(6), C::copy(7), C::copy(8), C::copy(9), C::copy(10), C::copy(11), C::copy(13)
// A single test has one result, so five empty entries hold the places of the other steps. Without
// them the shared fields would not start at record field 15 as they do for the auto sequence.
// concat joins a value and its unit: "23.4" and "ms" become "23.4ms".
const C::Source RCD[] = {C::concat(16, 17), C::empty(), C::empty(), C::empty(),
                         C::empty(),        C::empty(), RCD_SHARED, C::copy(18)};
// Six value and unit pairs, line fields 16 to 27, fill record fields 9 to 14 with the 0° and 180°
// results alternating.
const C::Source RCD_AUTO[] = {C::concat(16, 17), C::concat(18, 19), C::concat(20, 21), C::concat(22, 23),
                              C::concat(24, 25), C::concat(26, 27), RCD_SHARED,        C::copy(29)};
// Leaves record fields 11, 12 and 14 empty, so the ramp result stays in 13, where the full auto
// sequence has it too.
const C::Source EV_RCD[] = {C::concat(16, 17), C::concat(18, 19), C::empty(), C::empty(),
                            C::concat(24, 25), C::empty(),        RCD_SHARED, C::copy(29)};
#undef RCD_SHARED

// code, end test, when field/text/not, Function (null: the code), minimum, next when short, no START, fields
const C::Rule LINE_RULES[] = {
    {"EV/VOLTS", false, -1, nullptr, false, "EV/VOLTS", 10, false, true, VOLTS},
    {"EV/EARTH", true, 2, "E-CHECK", false, nullptr, 4, false, false, E_CHECK},
    {"EV/EARTH", true, -1, nullptr, false, nullptr, 4, false, false, EARTH},
    {"VOLTS", false, -1, nullptr, false, "VOLTS", 10, false, true, VOLTS},
    {"PHASE", false, -1, nullptr, false, "PHASE", 12, false, true, PHASE},
    {"EARTH", true, 2, "E-CHECK", false, nullptr, 4, false, false, E_CHECK},
    {"EARTH", true, -1, nullptr, false, nullptr, 4, false, false, EARTH},
    {"CONT", true, -1, nullptr, false, "CONT", 7, false, false, CONT},
    {"INSU", true, 1, "STBY", false, nullptr, 10, false, false, INSU_STBY},
    {"INSU", true, -1, nullptr, false, nullptr, 10, false, false, INSU},
    {"EV/INSU", true, 1, "STBY", false, nullptr, 10, false, false, INSU_STBY},
    {"EV/INSU", true, -1, nullptr, false, nullptr, 10, false, false, INSU},
    {"SPD", true, -1, nullptr, false, "SPD", 3, false, false, SPD},
    {"EV/CPLT", false, -1, nullptr, false, "EV/CPLT", 13, false, true, CPLT},
    {"EV/LOCK", true, -1, nullptr, false, "EV/LOCK", 7, false, true, LOCK},
    {"ELB", true, 10, "RAMP", false, "ELB RAMP", 18, false, false, RCD},
    {"ELB", true, 10, "AUTO", false, "ELB AUTO", 30, false, false, RCD_AUTO},
    {"ELB", true, -1, nullptr, false, "ELB", 18, false, false, RCD},
    {"EV/ELB", true, -1, nullptr, false, "EV/ELB", 30, false, false, EV_RCD},
};

// Within a code, rows with a condition, such as E-CHECK, STBY, RAMP or AUTO, stand ahead of the
// row without one; keep a new special case there as well.
const C::Table LINE_TABLE{OVKQ112BTRecords::TAG, LINE_RULES};

// --- Drawing rules ----------------------------------------------------------------

using D = InstallationDrawingRecords;
// code, marker name, minimum, label, detail, detail 2, value, unit
const D::Rule DRAWING_RULES[] = {
    {"CONT", "CONT", 7, "CONT", -1, -1, 6, 7},
    {"INSU", "INSU", 10, "INSU", 2, -1, 6, 7},
    {"VOLTS", "VOLTS", 10, "VOLTS:L-PE", -1, -1, 2, 3},
    {"PHASE", "PHASE", 11, "PHASE", -1, -1, 10, -1},
    {"EARTH", "EARTH", 4, "EARTH", 2, -1, 3, 4},
    {"SPD", "SPD", 3, "SPD", -1, -1, 2, 3},
    {"HIGH", "LOOP HIGH", 21, "LOOP HIGH", 14, 15, 16, 17},
    {"ATT", "LOOP ATT", 25, "LOOP ATT", 14, -1, 16, 17},
};
// The numbers are positions in the live line, not in the record: 16/17 to 26/27 are the same value
// and unit pairs that RCD_AUTO joins. The size comes from the class, so a surplus row fails to
// compile while a lacking one would be filled with zeros.
const D::AutoStep AUTO_STEPS[OVKQ112BTRecords::AUTO_STEPS] = {
    {"x1/2     0°(+)", 16, 17, 19}, {"x1/2 180°(-)", 18, 19, 21}, {"x1     0°(+)", 20, 21, 23},
    {"x1 180°(-)", 22, 23, 25},     {"x5     0°(+)", 24, 25, 27}, {"x5 180°(-)", 26, 27, -1},
};
// ELB is not among DRAWING_RULES; it has this rule of its own because a single test and an auto
// sequence need different handling.
const D::Table DRAWING_TABLE{OVKQ112BTRecords::TAG, DRAWING_RULES, {"ELB", "ELB", 11, 18, 28, AUTO_STEPS}};

// --- Data-list texts --------------------------------------------------------------

using F = OVKQ112BTRecords;
const std::string& at(const Fields& f, std::size_t i) { return L::at(f, i); }
// Ordinary readings go through v and RCD trip results through r, which use different list
// formatters; at gives the field as it stands.
std::string v(const Fields& f, std::size_t i) { return L::listValueText(at(f, i)); }
std::string r(const Fields& f, std::size_t i) { return L::listRcdValueText(at(f, i)); }
std::string t(const char* key) { return L::text(key); }
// The text of "Q112.earth." and the mode; the mode itself when it has none.
std::string earthMode(const Fields& f) { return L::text("Q112.earth." + at(f, F::EARTH_MODE), at(f, F::EARTH_MODE)); }

// The name builders share one signature so that NAMES can point to them; those with a fixed name
// ignore the record.
std::string nameVolt(const Fields&) { return t("Q112.volt"); }
std::string nameEvVolt(const Fields&) { return "EV/" + t("Q112.volt"); }
std::string nameEvCp(const Fields&) { return "EV/" + t("Q112.CP"); }
std::string nameEvLock(const Fields&) { return "EV/" + t("Q112.lock"); }
std::string namePhase(const Fields& f) {
    return t(at(f, F::PHASE_MODE) == "MOTOR" ? "Q112.phase.motor" : "Q112.phase");
}
// The line break makes a cell of two lines, with the mode below. The EV variant only puts its
// prefix before the whole text, so it lands on the first line.
std::string nameEarth(const Fields& f) { return t("Q112.earth") + "\n" + earthMode(f); }
std::string nameEvEarth(const Fields& f) { return "EV/" + nameEarth(f); }
std::string nameCont(const Fields&) { return t("Q112.cont"); }
std::string nameInsu(const Fields& f) { return t("Q112.insu") + "\n" + at(f, F::INSU_RANGE); }
std::string nameEvInsu(const Fields& f) { return "EV/" + nameInsu(f); }
std::string nameSpd(const Fields&) { return t("Q112.spd"); }
// Keeps the part of the mode before the colon: "A:B" shows as "A". With no colon, find gives npos
// and substr returns the whole mode.
std::string nameLoopHigh(const Fields& f) {
    const std::string& mode = at(f, F::LOOP_MODE);
    return at(f, F::FUNCTION) + "\n" + mode.substr(0, mode.find(':'));
}
std::string nameLoopAtt(const Fields& f) { return at(f, F::FUNCTION) + "\n" + at(f, F::LOOP_MODE); }
std::string nameRcd(const Fields& f) { return t("Q112.rcd") + "\n" + at(f, F::RCD_PHASE); }
std::string nameRcdUc(const Fields&) { return t("Q112.rcd") + "\nUc"; }
std::string nameEvRcd(const Fields& f) { return "EV/" + nameRcd(f); }

// Keys are the Functions written into the record, such as "ELB RAMP", not the codes of the live
// line, where that test is "ELB". A new Function needs a row here and one in VALUES.
const L::TextRow NAMES[] = {
    {"EV/VOLTS", 8, 16, nameEvVolt},   {"VOLTS", 8, 16, nameVolt},   {"EV/CPLT", 8, 16, nameEvCp},
    {"EV/LOCK", 8, 16, nameEvLock},    {"PHASE", 10, 16, namePhase}, {"EARTH", 11, 16, nameEarth},
    {"EV/EARTH", 11, 16, nameEvEarth}, {"CONT", 8, 16, nameCont},    {"INSU", 16, 16, nameInsu},
    {"EV/INSU", 16, 16, nameEvInsu},   {"SPD", 8, 16, nameSpd},      {"LOOP HIGH", 23, 16, nameLoopHigh},
    {"LOOP ATT", 23, 16, nameLoopAtt}, {"ELB", 8, 16, nameRcd},      {"ELB RAMP", 8, 16, nameRcd},
    {"ELB AUTO", 8, 16, nameRcd},      {"ELB Uc", 8, 16, nameRcdUc}, {"EV/ELB", 8, 16, nameEvRcd},
};

// Reads the same record fields as VOLTS, though they hold L1-PE, L1-L2(N) and L2(N)-PE here. The
// frequency is not listed.
std::string valueEvVolts(const Fields& f) {
    return v(f, F::VOLTS_L_PE) + "V\n" + v(f, F::VOLTS_L_N) + "V\n" + v(f, F::VOLTS_N_PE) + "V";
}
// The rotation is recognised by what the text contains; an unexpected text is shown as it came.
std::string valuePhase(const Fields& f) {
    const std::string rotation = v(f, F::PHASE_ROTATION);
    if (rotation.find("1.2.3") != std::string::npos) return t("Q112.phase.normal");
    if (rotation.find("3.2.1") != std::string::npos) return t("Q112.phase.reversed");
    if (rotation.find("No 3-phase system") != std::string::npos) return t("Q112.phase.no3p");
    return rotation;
}
// One line per step of the phase the sequence ran at, or both phases side by side.
std::string valueRcdAuto(const Fields& f) {
    const std::string& phase = at(f, F::RCD_PHASE);
    std::string out;
    // These two texts mean a sequence at one phase, shown as a single column. Any other phase text
    // falls through to the paired layout.
    if (phase == "0°" || phase == "180°") {
        const std::size_t first = phase == "0°" ? F::AUTO_HALF_0 : F::AUTO_HALF_180;
        // Steps by two because the phases alternate in the record: starting at field 9 it reads 9,
        // 11 and 13, starting at 10 it reads 10, 12 and 14. Three rounds cover x1/2, x1 and ramp.
        for (std::size_t i = first, line = 0; i <= first + 4; i += 2, ++line) {
            if (L::present(f, i)) out += (line ? "\n" : "") + L::right8(r(f, i));
        }
        return out;
    }
    for (std::size_t i = F::AUTO_HALF_0, line = 0; i <= F::AUTO_RAMP_0; i += 2, ++line) {
        // The size test protects the read of i + 1. Only the 0° value decides whether the pair is
        // shown.
        if (f.size() > i + 1 && L::present(f, i)) out += (line ? "\n" : "") + L::pair8(r(f, i), r(f, i + 1));
    }
    return out;
}
std::string valueEvRcd(const Fields& f) {
    std::string out;
    // A 0° test shows one trip time; any other phase needs both values and shows them side by
    // side.
    if (at(f, F::RCD_PHASE) == "0°") {
        if (L::present(f, F::EV_RCD_AC_0)) out = L::right8(r(f, F::EV_RCD_AC_0));
    } else if (f.size() > F::EV_RCD_AC_180 && L::present(f, F::EV_RCD_AC_0)) {
        out = L::pair8(r(f, F::EV_RCD_AC_0), r(f, F::EV_RCD_AC_180));
    }
    // The break is added even when no trip time precedes it, which keeps the ramp current on the
    // second line.
    if (f.size() > F::EV_RCD_RAMP) out += "\n" + L::right8(r(f, F::EV_RCD_RAMP));
    return out;
}
// A current of 32 in state C gives "32A" and, below it, "C：" with the localised meaning. A state
// outside A to D stands alone, without colon or text.
std::string valueCplt(const Fields& f) {
    static const char* const STATES[][2] = {
        {"A", "value.cplt.a"}, {"B", "value.cplt.b"}, {"C", "value.cplt.c"}, {"D", "value.cplt.d"}};
    const std::string& state = at(f, F::CPLT_STATE);
    std::string out = at(f, F::CPLT_MAX_CURRENT) + "A\n" + state;
    for (const auto& s : STATES) {
        if (state == s[0]) out += std::string("：") + t(s[1]);
    }
    return out;
}
// An empty resistance is shown as dashes. Only an exact "PASS" gets the circle, so an empty result
// is marked with the cross.
std::string lockLine(const Fields& f, std::size_t value, std::size_t result) {
    const std::string& ohm = at(f, value);
    return (ohm.empty() ? std::string(" ---.-") : ohm) + "Ω" + (at(f, result) == "PASS" ? " 〇" : " ×");
}
std::string valueLock(const Fields& f) {
    return lockLine(f, F::LOCK_VALUE, F::LOCK_RESULT) + "\n" + lockLine(f, F::UNLOCK_VALUE, F::UNLOCK_RESULT);
}

// Functions with one plain reading share the list's common builders; the local ones serve cells
// that combine several fields or translate a text.
const L::TextRow VALUES[] = {
    {"VOLTS", 10, 16, L::valueVolts},     {"EV/VOLTS", 13, 14, valueEvVolts}, {"PHASE", 11, 16, valuePhase},
    {"EARTH", 10, 16, L::valueOhm},       {"EV/EARTH", 10, 16, L::valueOhm},  {"CONT", 10, 16, L::valueOhm},
    {"LOOP HIGH", 10, 16, L::valueOhm},   {"LOOP ATT", 10, 16, L::valueOhm},  {"INSU", 10, 16, L::valueMegaOhm},
    {"EV/INSU", 10, 16, L::valueMegaOhm}, {"SPD", 10, 16, L::valueVolts},     {"ELB", 10, 16, L::valueRcd},
    {"ELB RAMP", 10, 16, L::valueRcd},    {"ELB Uc", 10, 16, L::valueRcd},    {"ELB AUTO", 8, 14, valueRcdAuto},
    {"EV/ELB", 8, 14, valueEvRcd},        {"EV/CPLT", 8, 16, valueCplt},      {"EV/LOCK", 8, 16, valueLock},
};

// The two Functions whose value cell has three lines.
const L::HeightRow HEIGHTS[] = {{"ELB AUTO", 1.5f}, {"EV/VOLTS", 1.5f}};

const L::ListTable LIST_TABLE{NAMES, VALUES, HEIGHTS};

// Must come after the three tables it takes, since objects in one source file are initialised in
// the order of their definition.
const InstallationTester::Tables TABLES{LINE_TABLE, DRAWING_TABLE, LIST_TABLE, OVKQ112BTCsvHeaders::table()};

} // namespace

// The returned references point to objects that last for the whole program, so callers need not
// copy or free them. Static initialisers in other source files should not call these accessors,
// because the order of initialisation between source files is not fixed.
const InstallationLineConverter::Table& OVKQ112BTRecords::lineTable() { return LINE_TABLE; }
const InstallationDrawingRecords::Table& OVKQ112BTRecords::drawingTable() { return DRAWING_TABLE; }
const InstallationDataList::ListTable& OVKQ112BTRecords::listTable() { return LIST_TABLE; }
const InstallationTester::Tables& OVKQ112BTRecords::tables() { return TABLES; }
