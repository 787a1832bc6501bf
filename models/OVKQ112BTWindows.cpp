// The report sheet's measurement windows of model Q112, one per test
// Function, built on InstallationWindow (rows, plates, kept texts).
//
// Record fields (split at ","): 0 date, 1 time, 2 latitude, 3 longitude,
// 4 and 5 comments, 6 serial number, 7 Function, 8 Status, 9 on the values.
// Fields each window reads, and how many the record must have:
//   VOLTS, EV/VOLTS   9 voltage, 10 frequency, 11 and 12 voltages       13
//   PHASE             10 result "1.2.3"/"3.2.1"/"-.-.-", 11-14 V,Hz,V,V 15
//   EARTH, EV/EARTH   9 resistance (Ω), 10 mode ("E-CHECK" ...)         14
//   CONT              9 resistance (Ω)                                  14
//   INSU, EV/INSU     9 resistance, 12 one-minute value (MΩ), 13 DAR,
//                     14 PI, 15 test voltage ("500V")                   16
//   SPD               9 DC, 10 AC (V)                                   11
//   ELB, ELB RAMP,    9 reading with its unit ("25ms", "18mA"),
//   ELB Uc            21 mode                                           22
//   ELB AUTO          9-14 the six results, 23 phase ("0°", "180°")     24
//   EV/ELB            9, 10 trip times, 13 ramp current, 23 phase       24
//   EV/CPLT           9 Vtop, 10 Vbase, 11 duty, 12 frequency ("DC"),
//                     13 max. current, 14 state letter A-D              15
//   EV/LOCK           9 locked, 11 unlocked resistance (Ω)              12
//
// Example: "2024/03/05,07:08:09,35.5,139.25,,,2212001,CONT,MEAS,0.52,..."
// shows "0.52Ω" on "cont0"'s plate and "0.52" beside the unit label "Ω" on
// "cont1"'s; the shown text is what automatic entry enters.
//
// Readings above the user's limit are shown as the limit's display text:
// earth against code 200, insulation against the code of its test voltage.
// The charging-station insulation window maps test voltages to codes by its
// own table ("250V" to code 110, "100V" to 100), as stored settings use it.

#include <array>
#include <span>

#include "core/StringUtils.h"
#include "engine/ui/Layout.h"
#include "models/InstallationValueParser.h"
#include "models/InstallationWindowTables.h"
#include "models/OVKQ112BT.h"
#include "models/OVKQ112BTRecords.h"

using btframework::StringUtils;
using W = InstallationWindow;
using T = InstallationWindowTables;
using engine::Size;
using enum OVKQ112BTRecords::Field;

namespace {

constexpr const char* OHM = T::OHM;
constexpr const char* MEGOHM = T::MEGOHM;
// Both phase texts are compared exactly with field 23 by autoPhaseIs, so the degree sign has to be
// encoded here as it is in the records. A text that differs by one character counts as neither
// phase and changes which grid a record gets.
constexpr const char* PHASE_0 = "0°";
constexpr const char* PHASE_180 = "180°";

// Compares the whole name, case included. That keeps the windows apart: "EV/VOLTS" does not match
// "VOLTS", and "ELB AUTO" does not match "ELB".
bool functionIs(const std::vector<std::string>& fields, const char* function) {
    return W::field(fields, int(W::FUNCTION_FIELD)) == function;
}

using PlateField = W::PlateField;

// --- Voltage -----------------------------------------------------------------------

constexpr W::Element EV_VOLT_ELEMENTS[] = {
    W::caption("function.volt", W::Source::EV_KEY),
    W::point("L1-PE:", 32, 14),
    W::mainPlate("l1l2vButton", 64),
    W::unit("unit", 176),
    W::plate("l1l2hzButton", 192),
    W::unit("l1l2hz_unit", 304),
    W::point("L2(N)-PE:", 352, 14),
    W::plate("l2l3vButton", 384),
    W::unit("l2l3v_unit", 496),
    W::point("L1-L2(N):", 544, 14),
    W::plate("l3l1vButton", 576),
    W::unit("l3l1v_unit", 688),
};
// The button and unit names repeat those of EV_VOLT_ELEMENTS, so a rename has to be made in both
// tables. The highest field listed here is also the one from which the updater derives its minimum
// field count.
constexpr PlateField EV_VOLT_PLATES[] = {
    {"l1l2vButton", VOLTS_L_PE, "V", "unit"},
    {"l1l2hzButton", VOLTS_HZ, "Hz", "l1l2hz_unit"},
    {"l2l3vButton", VOLTS_L_N, "V", "l2l3v_unit"},
    {"l3l1vButton", VOLTS_N_PE, "V", "l3l1v_unit"},
};
constexpr Size VOLT_SIZE{640, 48};
// The initialiser gives the name of the joined row, then of the split row, their sizes in the same
// order, two element lists and the grid slots. The window owns its whole layout, caption included,
// so the first list and the slots stay empty.
constexpr W::RowsSpec EV_VOLT_ROWS{"voltEV0", "voltEV1", VOLT_SIZE, VOLT_SIZE, {}, EV_VOLT_ELEMENTS, {}};

// --- Phase rotation ------------------------------------------------------------------

// The voltage plates append their unit to the untrimmed field, empty or not.
constexpr PlateField PHASE_PLATES[] = {
    {"l12vButton", PHASE_L1_L2, "V", "unit"},
    {"l12hzButton", PHASE_HZ, "Hz", "l12hz_unit"},
    {"l23vButton", PHASE_L2_L3, "V", "l23v_unit"},
    {"l31vButton", PHASE_L3_L1, "V", "l31v_unit"},
};

// --- Earth, continuity, insulation ----------------------------------------------------

constexpr W::Element EV_EARTH_CAPTION[] = {W::caption("function.earth", W::Source::EV_KEY)};
constexpr Size SMALL_SIZE = T::SMALL_SIZE;
// The caption sits in a list of its own because EARTH_ELEMENTS is a shared table: only the caption
// has to differ for the charging-station window.
constexpr W::RowsSpec EV_EARTH_ROWS{"earthEV0",       "earthEV1",        SMALL_SIZE, SMALL_SIZE,
                                    EV_EARTH_CAPTION, T::EARTH_ELEMENTS, {}};
// Lies outside the insulation codes 100 to 160, so one lookup, rangeEntry, can serve both kinds of
// limit.
constexpr int RESISTANCE_CODE = 200;

// The mark flags on "valueButton" belong together with the setMarks call in
// _CONT_updateMeasWindow, which switches the marks of the plate with this name.
constexpr W::Element CONT_ELEMENTS[] = {
    W::caption("function.cont"),
    W::mainPlate("valueButton", 64, W::AUTO_MARK | W::MIN_MAX_MARKS),
    W::unit("unit", 176),
};
constexpr W::RowsSpec CONT_ROWS{"cont0", "cont1", SMALL_SIZE, SMALL_SIZE, {}, CONT_ELEMENTS, {}};

constexpr W::Element EV_INSU_CAPTION[] = {W::caption("function.insu", W::Source::EV_KEY)};
constexpr W::RowsSpec EV_INSU_ROWS{"insuEV0",        "insuEV1", T::INSU_JOINED, T::INSU_SPLIT, EV_INSU_CAPTION,
                                   T::INSU_ELEMENTS, {}};
// Test voltage (trimmed, exact) to range code.
struct VoltageCode {
    // Written without spaces, since codeOfVoltage trims the record's text before it compares.
    const char* voltage;
    // Has to be a multiple of ten from 100 to 160. For other values, apart from the resistance
    // code, rangeEntry returns null and the reading is then shown without a limit.
    int code;
};
// Each code leads to one entry of rangeCache by (code - 100) / 10: "25V" gives 100 and entry 0,
// "500V" gives 150 and entry 5, "1000V" gives 160 and entry 6.
constexpr VoltageCode INSU_CODES[] = {{"25V", 100},  {"50V", 110},  {"100V", 120}, {"125V", 130},
                                      {"250V", 140}, {"500V", 150}, {"1000V", 160}};
// The charging-station table differs on purpose or not; stored settings use it.
constexpr VoltageCode EV_INSU_CODES[] = {{"100V", 100}, {"250V", 110}, {"125V", 130}, {"500V", 150}, {"1000V", 160}};

// Finds the range code by the trimmed, otherwise exact voltage text, so " 500V " gives 150 from
// INSU_CODES, while "500 V" gives 0.
int codeOfVoltage(std::span<const VoltageCode> table, const std::string& voltage) {
    const std::string t = StringUtils::trim(voltage, StringUtils::TRIM_CHARS);
    for (const VoltageCode& row : table)
        if (t == row.voltage) return row.code;
    // Zero is not a code in either table. It makes rangeEntry return null, which insulationWindow
    // takes as "no limit", so an unknown or empty voltage still shows its reading.
    return 0;
}

// --- Surge protector, RCD --------------------------------------------------------------

constexpr W::Element RCD_CAPTION[] = {W::caption("Q112.rcd2")};
constexpr W::RowsSpec RCD_ROWS{"rcd0", "rcd1", SMALL_SIZE, SMALL_SIZE, RCD_CAPTION, T::RCD_ELEMENTS, {}};
// The Functions that deliver a single reading and share the one RCD window. "ELB AUTO" has to stay
// out, because the grids further down claim it.
constexpr const char* RCD_FUNCTIONS[] = {"ELB", "ELB RAMP", "ELB Uc"};
// --- RCD auto sequences ------------------------------------------------------------------

using Units = W::Units;
// The grid is 96 high and holds two lines, at 72 and 24, the centres of its halves. The captions
// stand at the first of them.
constexpr W::Element RCD_AUTO_CAPTIONS[] = {W::caption("Q112.rcd2", W::Source::KEY, 72),
                                            W::subcaption(nullptr, "AUTO", 72)};
constexpr W::Slot RCD_AUTO_SLOTS[] = {
    // In the order of the fields, which the carried unit follows.
    {"11", 1, 72, AUTO_HALF_0, "[×1/2]\n\u30000°", Units::TIME, 0, 0},
    {"21", 1, 24, AUTO_HALF_180, "\n180°", Units::TIME, 0, 0},
    {"12", 2, 72, AUTO_ONE_0, "[×1]\n\u30000°", Units::TIME, 0, 0},
    {"22", 2, 24, AUTO_ONE_180, "\n180°", Units::TIME, 0, 0},
    {"13", 3, 72, AUTO_RAMP_0, "[Ramp]\n\u30000°", Units::CURRENT, 0, 0},
    {"23", 3, 24, AUTO_RAMP_180, "\n180°", Units::CURRENT, 0, 0},
};
// gridWindow builds the rows from this spec and passes the same spec.slots to fillGrid, so the
// plates built and the plates filled come from one table.
constexpr W::RowsSpec RCD_AUTO_ROWS{"rcdAuto0", "rcdAuto1",        {832, 96},     {448, 96},
                                    {},         RCD_AUTO_CAPTIONS, RCD_AUTO_SLOTS};

constexpr W::Element RCD_PHASE_CAPTIONS[] = {W::caption("Q112.rcd2", W::Source::KEY, 36),
                                             W::subcaption(nullptr, "AUTO", 36)};
// The one-phase grids are a single line, 48 high, and reuse the slot names "11" to "13". The same
// name stands for a 0° field here and for a 180° field in the next table; the row names keep the
// two grids apart.
constexpr W::Slot RCD_AUTO0_SLOTS[] = {
    {"11", 1, 24, AUTO_HALF_0, "[×1/2]\n\u30000°", Units::TIME, 0, 0},
    {"12", 2, 24, AUTO_ONE_0, "[×1]\n\u30000°", Units::TIME, 0, 0},
    {"13", 3, 24, AUTO_RAMP_0, "[Ramp]\n\u30000°", Units::CURRENT, 0, 0},
};
// Takes every second result of the sequence: by the field order of the full grid these are fields
// 10, 12 and 14, where the 0° table takes 9, 11 and 13.
constexpr W::Slot RCD_AUTO180_SLOTS[] = {
    {"11", 1, 24, AUTO_HALF_180, "[×1/2]\n180°", Units::TIME, 0, 0},
    {"12", 2, 24, AUTO_ONE_180, "[×1]\n180°", Units::TIME, 0, 0},
    {"13", 3, 24, AUTO_RAMP_180, "[Ramp]\n180°", Units::CURRENT, 0, 0},
};
constexpr W::RowsSpec RCD_AUTO0_ROWS{"rcdAuto0-0", "rcdAuto0-1",       {832, 48},      {448, 48},
                                     {},           RCD_PHASE_CAPTIONS, RCD_AUTO0_SLOTS};
constexpr W::RowsSpec RCD_AUTO180_ROWS{"rcdAuto180-0",     "rcdAuto180-1",   {832, 48}, {448, 48}, {},
                                       RCD_PHASE_CAPTIONS, RCD_AUTO180_SLOTS};

constexpr W::Element EV_RCD0_CAPTION[] = {W::caption("Q112.rcd2", W::Source::EV_KEY, 36)};
constexpr W::Element EV_RCD180_CAPTION[] = {W::caption("Q112.rcd2", W::Source::EV_KEY, 72)};
// Every slot is built; those without a field stay hidden. The first plate of
// each row lies above the others in the joined row, every plate in the split row.
constexpr W::Slot EV_RCD0_SLOTS[] = {
    {"11", 1, 24, EV_RCD_AC_0, "[×1]\n\u30000°", Units::TIME, 1, 1},
    {"12", 2, 24, EV_RCD_RAMP, "[Ramp]\n\u3000", Units::CURRENT, 0, 1},
    {"13", 3, 24, W::NO_FIELD, "", Units::TIME, 0, 1},
    {"14", 4, 24, W::NO_FIELD, "", Units::TIME, 0, 1},
};
// The three slots with a field come first and in field order (9, 10, 13), even though this mixes
// the two lines. The last two numbers are the stacking described above, first for the joined row
// and then for the split row.
constexpr W::Slot EV_RCD180_SLOTS[] = {
    {"11", 1, 72, EV_RCD_AC_0, "[×1]\n\u30000°", Units::TIME, 1, 1},
    {"21", 1, 24, EV_RCD_AC_180, "\n180°", Units::TIME, 1, 1},
    {"12", 2, 72, EV_RCD_RAMP, "[Ramp]\n\u3000 ", Units::CURRENT, 0, 1},
    {"13", 3, 72, W::NO_FIELD, "", Units::TIME, 0, 1},
    {"14", 4, 72, W::NO_FIELD, "", Units::TIME, 0, 1},
    {"22", 2, 24, W::NO_FIELD, "", Units::TIME, 0, 1},
    {"23", 3, 24, W::NO_FIELD, "", Units::TIME, 0, 1},
    {"24", 4, 24, W::NO_FIELD, "", Units::TIME, 0, 1},
};
constexpr W::RowsSpec EV_RCD0_ROWS{"rcdAuto0EV0",   "rcdAuto0EV1", {832, 48}, {448, 48}, {},
                                   EV_RCD0_CAPTION, EV_RCD0_SLOTS};
constexpr W::RowsSpec EV_RCD180_ROWS{"rcdAuto180EV0",   "rcdAuto180EV1", {832, 96}, {448, 96}, {},
                                     EV_RCD180_CAPTION, EV_RCD180_SLOTS};

// --- Charging station: control pilot and lock --------------------------------------------

constexpr W::Element CPLT_ELEMENTS[] = {
    W::caption("Q112.CP", W::Source::KEY, 72),
    W::step("11Label", "Vtop", 96, 72),
    W::plate("11Button", 128, 72),
    W::unit("11unit", 240, 72, "V"),
    W::step("12Label", "DUTY", 288, 72),
    W::plate("12Button", 320, 72),
    W::unit("12unit", 432, 72, "%"),
    W::step("13Label", "MAX", 480, 72),
    W::plate("13Button", 512, 72),
    W::unit("13unit", 624, 72, "A"),
    W::step("21Label", "Vbase", 96, 24),
    W::plate("21Button", 128, 24),
    W::unit("21unit", 240, 24, "V"),
    W::step("22Label", nullptr, 288, 24),
    W::plate("22Button", 320, 24),
    W::unit("22unit", 432, 24, "Hz"),
    W::step("23Label", "CP STATE", 480, 24),
    W::plate("23Button", 512, 24, 128, 128),
    W::plate("24Button", 640, 24, 192, 192),
};
constexpr W::RowsSpec CPLT_ROWS{"cplt0", "cplt1", {832, 96}, {448, 96}, {}, CPLT_ELEMENTS, {}};
// The unit label names are null because CPLT_ELEMENTS already gives these labels their fixed
// texts. "22Button", "23Button" and "24Button" are absent because their texts depend on the
// record; _EV_CPLT_updateMeasWindow fills them itself.
constexpr PlateField CPLT_PLATES[] = {
    {"11Button", CPLT_VTOP, "V", nullptr},
    {"12Button", CPLT_DUTY, "%", nullptr},
    {"13Button", CPLT_MAX_CURRENT, "A", nullptr},
    {"21Button", CPLT_VBASE, "V", nullptr},
};
// Indexed by the state letter minus 'A', so the order is part of the meaning: "C" takes entry 2,
// "value.cplt.c". A further state needs an entry here and a wider letter check in the updater.
constexpr const char* CPLT_STATE_KEYS[] = {"value.cplt.a", "value.cplt.b", "value.cplt.c", "value.cplt.d"};

// "lockButton" is built with NO_MARKS, in line with the dispatcher, which passes neither hold nor
// the auto flag to the lock window.
constexpr W::Element LOCK_ELEMENTS[] = {
    W::caption("Q112.lock"),
    W::point("Q112.lock.lock2", 128, 16, 128, W::Source::KEY),
    W::mainPlate("lockButton", 192, W::NO_MARKS),
    W::unit("unit", 304),
    W::point("Q112.lock.unlock2", 384, 16, 128, W::Source::KEY),
    W::plate("unlockButton", 448),
    W::unit("unlock_unit", 560),
};
constexpr W::RowsSpec LOCK_ROWS{"lock0", "lock1", {704, 48}, {768, 48}, {}, LOCK_ELEMENTS, {}};
// Unlike the control pilot's labels, the unit labels of LOCK_ELEMENTS are built without a text, so
// each plate here names the label that belongs to it.
constexpr PlateField LOCK_PLATES[] = {{"lockButton", LOCK_VALUE, OHM, "unit"},
                                      {"unlockButton", UNLOCK_VALUE, OHM, "unlock_unit"}};

} // namespace

// --- Dispatcher ----------------------------------------------------------------------------

void OVKQ112BT::updateMeasWindow(const std::string& record, engine::ui::Layout* window,
                                 const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold,
                                 bool autoMark) {
    // One updater together with the sheet settings it may see. Withholding a setting here, rather
    // than in the updaters, lets all of them share one signature.
    struct Row {
        WindowUpdater OVKQ112BT::*update;
        bool hold;     // passed the sheet's hold setting (else 0)
        bool autoMark; // passed the sheet's auto flag (else false)
    };
    // Hold reaches just the continuity window and the two insulation windows. The grids, the
    // control pilot and the lock get no auto flag either, and their updaters leave both parameters
    // unnamed. A new window needs a row here, or its updater is never called.
    static constexpr Row ORDER[] = {
        {&OVKQ112BT::_VOLTS_updateMeasWindow, false, true},
        {&OVKQ112BT::_EV_VOLTS_updateMeasWindow, false, true},
        {&OVKQ112BT::_PHASE_updateMeasWindow, false, true},
        {&OVKQ112BT::_EARTH_updateMeasWindow, false, true},
        {&OVKQ112BT::_EV_EARTH_updateMeasWindow, false, true},
        {&OVKQ112BT::_CONT_updateMeasWindow, true, true},
        {&OVKQ112BT::_INSU_updateMeasWindow, true, true},
        {&OVKQ112BT::_EV_INSU_updateMeasWindow, true, true},
        {&OVKQ112BT::_SPD_updateMeasWindow, false, true},
        {&OVKQ112BT::_RCD_updateMeasWindow, false, true},
        {&OVKQ112BT::_RCD_AUTO_updateMeasWindow, false, false},
        {&OVKQ112BT::_RCD_AUTO0_updateMeasWindow, false, false},
        {&OVKQ112BT::_RCD_AUTO180_updateMeasWindow, false, false},
        {&OVKQ112BT::_EV_RCD_AUTO0_updateMeasWindow, false, false},
        {&OVKQ112BT::_EV_RCD_AUTO180_updateMeasWindow, false, false},
        {&OVKQ112BT::_EV_CPLT_updateMeasWindow, false, false},
        {&OVKQ112BT::_EV_LOCK_updateMeasWindow, false, false},
    };
    WindowFields fields;
    // The fields are prepared once and shared by all updaters. A false result ends the update
    // before any of them has touched the window.
    if (!W::beginUpdate(windowTexts_, window, record, fields)) return;
    // There is no stop at the first match: updaters whose Function does not fit run as well and
    // report that to W::run, which is how a window left from another kind of record can be dealt
    // with.
    for (const Row& row : ORDER)
        (this->*row.update)(fields, window, onTap, withUnit, row.hold ? hold : 0, row.autoMark && autoMark);
}

// Works on windowTexts_, the store the updaters hand to their fill functions, which ties the
// reported text to the shown one. The grids keep no text there, so "ELB AUTO" is named separately.
// The last parameter is ignored.
std::string OVKQ112BT::getReportText(const std::string& record, bool withUnit, int) {
    return W::reportText(windowTexts_, record, withUnit, "ELB AUTO");
}

float OVKQ112BT::toFloat(const std::string& value, const std::string& unit) {
    return InstallationValueParser::toFloat(value, unit);
}

// Turns a range code into the limit held in rangeCache. The pointer refers into the model's own
// cache, so callers must not delete it or keep it beyond the model.
const RangeLimit* OVKQ112BT::rangeEntry(int code) const {
    // The resistance limit sits in the last entry, behind the insulation limits; adding a range
    // must leave it there.
    if (code == RESISTANCE_CODE) return &rangeCache[RANGE_COUNT - 1];
    // The range check comes before the cast, so a code below 100 cannot wrap to a huge index. The
    // remainder check turns away codes in between: 130 gives entry 3, while 135 gives null instead
    // of sharing that entry.
    if (code >= 100 && code <= 160 && code % 10 == 0) return &rangeCache[std::size_t((code - 100) / 10)];
    return nullptr;
}

// --- Windows ---------------------------------------------------------------------------------

void OVKQ112BT::_VOLTS_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                        const btframework::MeasWindowTapCallback& onTap, bool withUnit, int,
                                        bool autoMark) {
    // The minimum count is the highest field read plus one, here 12 + 1 = 13. The filler captures
    // locals by reference, so it may only be used while this call is running.
    W::run(window, T::VOLT_ROWS, functionIs(fields, "VOLTS"), fields, VOLTS_N_PE + 1, onTap, withUnit,
           [&](const W::Rows& rows) { W::fillKeptPlates(windowTexts_, rows, T::VOLT_PLATES, fields, autoMark); });
}

void OVKQ112BT::_EV_VOLTS_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                           const btframework::MeasWindowTapCallback& onTap, bool withUnit, int,
                                           bool autoMark) {
    // Reads the same fields as the plain voltage window; the Function, the rows and the plate
    // table are what differ.
    W::run(window, EV_VOLT_ROWS, functionIs(fields, "EV/VOLTS"), fields, VOLTS_N_PE + 1, onTap, withUnit,
           [&](const W::Rows& rows) { W::fillKeptPlates(windowTexts_, rows, EV_VOLT_PLATES, fields, autoMark); });
}

void OVKQ112BT::_PHASE_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                        const btframework::MeasWindowTapCallback& onTap, bool withUnit, int,
                                        bool autoMark) {
    W::run(window, T::PHASE_ROWS, functionIs(fields, "PHASE"), fields, PHASE_L3_L1 + 1, onTap, withUnit,
           [&](const W::Rows& rows) {
               // The rotation result is passed on its own because it is a text without a unit,
               // while PHASE_PLATES covers the fields that get "V" or "Hz".
               W::fillPhase(windowTexts_, rows, W::field(fields, PHASE_ROTATION), PHASE_PLATES, fields, autoMark);
           });
}

namespace {

// The earth window of either Function: mode text, limited resistance.
void earthWindow(W::Texts& texts, const RangeLimit& limit, const W::Rows& rows, const std::vector<std::string>& fields,
                 bool autoMark) {
    // The mode serves twice: it completes the text key, as in "Q112.earth.E-CHECK", and is passed
    // along as the plain text. The joined key is a temporary that lives until the end of the
    // fillEarth statement, so its c_str() must not be moved into a variable of its own.
    const std::string& mode = W::field(fields, EARTH_MODE);
    W::fillEarth(
        texts, rows, W::text(("Q112.earth." + mode).c_str(), mode),
        InstallationValueParser::limited(W::field(fields, EARTH_VALUE), limit.enabled, limit.bound, limit.displayText),
        autoMark);
}

} // namespace

void OVKQ112BT::_EARTH_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                        const btframework::MeasWindowTapCallback& onTap, bool withUnit, int,
                                        bool autoMark) {
    // The count of 14 is higher than the two fields used, 9 and 10, would need. The limit can be
    // dereferenced without a null check because rangeEntry answers the resistance code before it
    // can reach its null return.
    W::run(
        window, T::EARTH_ROWS, functionIs(fields, "EARTH"), fields, EARTH_LIVE + 1, onTap, withUnit,
        [&](const W::Rows& rows) { earthWindow(windowTexts_, *rangeEntry(RESISTANCE_CODE), rows, fields, autoMark); });
}

void OVKQ112BT::_EV_EARTH_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                           const btframework::MeasWindowTapCallback& onTap, bool withUnit, int,
                                           bool autoMark) {
    // Shares earthWindow, and with it the mode text and the resistance limit, with the plain earth
    // window, so a change there affects both.
    W::run(
        window, EV_EARTH_ROWS, functionIs(fields, "EV/EARTH"), fields, EARTH_LIVE + 1, onTap, withUnit,
        [&](const W::Rows& rows) { earthWindow(windowTexts_, *rangeEntry(RESISTANCE_CODE), rows, fields, autoMark); });
}

void OVKQ112BT::_CONT_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                       const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold,
                                       bool autoMark) {
    W::run(window, CONT_ROWS, functionIs(fields, "CONT"), fields, CONT_LIVE + 1, onTap, withUnit,
           [&](const W::Rows& rows) {
               // heldValue is an argument, so it works with the kept texts before fillMainValue
               // receives them. Continuity readings pass through no limit, unlike earth and
               // insulation.
               W::fillMainValue(windowTexts_, rows, W::heldValue(windowTexts_, W::field(fields, CONT_VALUE), OHM, hold),
                                OHM);
               W::setMarks(rows, "valueButton", autoMark, true, hold);
           });
}

namespace {

// Common to both insulation windows, which differ in the limit they look up. The limit may be
// null; the other fields go through to fillInsulation unchanged.
void insulationWindow(W::Texts& texts, const RangeLimit* limit, const W::Rows& rows,
                      const std::vector<std::string>& fields, int hold, bool autoMark) {
    // Hold comes before the limit. Limiting can replace the number by a display text, and the
    // other order would hand that text to heldValue as if it were a reading.
    std::string value = W::heldValue(texts, W::field(fields, INSU_VALUE), MEGOHM, hold);
    if (limit) value = InstallationValueParser::limited(value, limit->enabled, limit->bound, limit->displayText);
    W::fillInsulation(texts, rows, fields, value, hold, autoMark);
}

} // namespace

void OVKQ112BT::_INSU_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                       const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold,
                                       bool autoMark) {
    W::run(window, T::INSU_ROWS, functionIs(fields, "INSU"), fields, INSU_RANGE + 1, onTap, withUnit,
           [&](const W::Rows& rows) {
               // The test voltage picks the limit for each record anew: "500V" in field 15 gives
               // code 150 and rangeCache entry 5. Field 15 is also the last one needed, hence the
               // count of 16.
               insulationWindow(windowTexts_, rangeEntry(codeOfVoltage(INSU_CODES, W::field(fields, INSU_RANGE))), rows,
                                fields, hold, autoMark);
           });
}

void OVKQ112BT::_EV_INSU_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                          const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold,
                                          bool autoMark) {
    W::run(window, EV_INSU_ROWS, functionIs(fields, "EV/INSU"), fields, INSU_RANGE + 1, onTap, withUnit,
           [&](const W::Rows& rows) {
               // Uses the station's own table, which has no "25V" or "50V"; readings taken at
               // those voltages get a null limit and are shown as measured.
               insulationWindow(windowTexts_, rangeEntry(codeOfVoltage(EV_INSU_CODES, W::field(fields, INSU_RANGE))),
                                rows, fields, hold, autoMark);
           });
}

void OVKQ112BT::_SPD_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                      const btframework::MeasWindowTapCallback& onTap, bool withUnit, int,
                                      bool autoMark) {
    W::run(window, T::SPD_ROWS, functionIs(fields, "SPD"), fields, SPD_AC + 1, onTap, withUnit,
           [&](const W::Rows& rows) { W::fillKeptPlates(windowTexts_, rows, T::SPD_PLATES, fields, autoMark); });
}

void OVKQ112BT::_RCD_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                      const btframework::MeasWindowTapCallback& onTap, bool withUnit, int,
                                      bool autoMark) {
    // Collects the three single-reading Functions into one match, so W::run is called once for
    // their common window. Calling it per Function would report a mismatch for the same rows twice
    // on each matching record.
    bool matches = false;
    for (const char* function : RCD_FUNCTIONS) matches = matches || functionIs(fields, function);
    W::run(window, RCD_ROWS, matches, fields, RCD_MODE + 1, onTap, withUnit, [&](const W::Rows& rows) {
        // "Hi ohm" stands for value and unit on the joined plate; the unit label stays.
        W::fillRcd(windowTexts_, rows, W::field(fields, RCD_VALUE), W::field(fields, RCD_MODE), autoMark, false);
    });
}

namespace {

// Callers evaluate this before gridWindow has checked the field count. For a record too short to
// have a phase, the answer is ignored there.
bool autoPhaseIs(const std::vector<std::string>& fields, const char* phase) {
    return W::field(fields, RCD_PHASE) == phase;
}

// An auto-sequence grid: its Function; with enough fields, its phase or it
// goes. The grids keep no text.
void gridWindow(engine::ui::Layout* window, const W::RowsSpec& spec, const std::vector<std::string>& fields,
                const char* function, bool phaseMatches, const btframework::MeasWindowTapCallback& onTap,
                bool withUnit) {
    // A record without field 23 cannot be told apart by phase, so it matches by Function alone. A
    // short "ELB AUTO" record therefore matches in all three of its grids, and the count of 24
    // passed to W::run marks it as too short in each.
    const bool hasPhase = fields.size() > RCD_PHASE;
    const bool matches = functionIs(fields, function) && (!hasPhase || phaseMatches);
    W::run(window, spec, matches, fields, RCD_PHASE + 1, onTap, withUnit,
           [&](const W::Rows& rows) { W::fillGrid(rows, spec.slots, fields); });
}

} // namespace

void OVKQ112BT::_RCD_AUTO_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                           const btframework::MeasWindowTapCallback& onTap, bool withUnit, int, bool) {
    // Takes the "ELB AUTO" records whose phase is neither text, an empty one included. Together
    // with the next two conditions this assigns each complete record to exactly one grid, so the
    // three have to be changed together.
    gridWindow(window, RCD_AUTO_ROWS, fields, "ELB AUTO",
               !autoPhaseIs(fields, PHASE_0) && !autoPhaseIs(fields, PHASE_180), onTap, withUnit);
}

void OVKQ112BT::_RCD_AUTO0_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                            const btframework::MeasWindowTapCallback& onTap, bool withUnit, int, bool) {
    gridWindow(window, RCD_AUTO0_ROWS, fields, "ELB AUTO", autoPhaseIs(fields, PHASE_0), onTap, withUnit);
}

void OVKQ112BT::_RCD_AUTO180_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                              const btframework::MeasWindowTapCallback& onTap, bool withUnit, int,
                                              bool) {
    gridWindow(window, RCD_AUTO180_ROWS, fields, "ELB AUTO", autoPhaseIs(fields, PHASE_180), onTap, withUnit);
}

void OVKQ112BT::_EV_RCD_AUTO0_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                               const btframework::MeasWindowTapCallback& onTap, bool withUnit, int,
                                               bool) {
    gridWindow(window, EV_RCD0_ROWS, fields, "EV/ELB", autoPhaseIs(fields, PHASE_0), onTap, withUnit);
}

void OVKQ112BT::_EV_RCD_AUTO180_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                                 const btframework::MeasWindowTapCallback& onTap, bool withUnit, int,
                                                 bool) {
    // The condition is "not 0°" rather than "is 180°": an empty or unknown phase also gets the
    // two-line grid, and every complete "EV/ELB" record lands in exactly one of the two.
    gridWindow(window, EV_RCD180_ROWS, fields, "EV/ELB", !autoPhaseIs(fields, PHASE_0), onTap, withUnit);
}

void OVKQ112BT::_EV_CPLT_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                          const btframework::MeasWindowTapCallback& onTap, bool withUnit, int, bool) {
    W::run(window, CPLT_ROWS, functionIs(fields, "EV/CPLT"), fields, CPLT_STATE + 1, onTap, withUnit,
           [&](const W::Rows& rows) {
               // fillPlates takes neither the kept texts nor an auto flag, in contrast to the
               // fillKeptPlates of the voltage windows.
               W::fillPlates(rows, CPLT_PLATES, fields);
               const std::string& frequency = W::field(fields, CPLT_FREQ);
               // Searches within the text, so "DC" is also found with spaces around it. A
               // frequency of "1000" shows as "1000Hz" on the joined plate, while "DC" stays
               // without a unit.
               const bool dc = frequency.find("DC") != std::string::npos;
               W::fillPlate(rows, "22Button", frequency, dc ? "" : "Hz", nullptr);
               // The split row has the unit in a label of its own, which has to go as well. It is
               // set in both directions, so that a frequency following a DC record gets its "Hz"
               // back.
               W::setVisible(rows.split, "22unit", !dc);
               // A copy, not a reference, because an unknown state is overwritten below. The
               // description starts empty and stays so in that case.
               std::string state = W::field(fields, CPLT_STATE), description;
               // The size test comes first and rules out an empty field before its first character
               // is used. The letter test keeps the table index between 0 and 3; "c" or "C "
               // counts as unknown.
               if (state.size() == 1 && state[0] >= 'A' && state[0] <= 'D')
                   description = W::text(CPLT_STATE_KEYS[state[0] - 'A'], state);
               else
                   state = "---";
               // Both plates are written for every record, so an unknown state shows "---" and
               // clears a description left from the record before.
               W::fillPlate(rows, "23Button", state, "", nullptr);
               W::fillPlate(rows, "24Button", description, "", nullptr);
           });
}

void OVKQ112BT::_EV_LOCK_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                          const btframework::MeasWindowTapCallback& onTap, bool withUnit, int, bool) {
    // The count of 12 follows from the unlocked resistance in field 11; field 10 lies between the
    // two values and is not shown.
    W::run(window, LOCK_ROWS, functionIs(fields, "EV/LOCK"), fields, UNLOCK_VALUE + 1, onTap, withUnit,
           [&](const W::Rows& rows) { W::fillPlates(rows, LOCK_PLATES, fields); });
}
