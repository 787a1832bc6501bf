// The report sheet's measurement windows of model Q113, one per test
// Function, built on InstallationWindow (rows, plates, kept texts) with the
// windows both installation testers share (InstallationWindowTables).
//
// Record fields (split at ","): 0 date, 1 time, 2 latitude, 3 longitude,
// 4 and 5 comments, 6 serial number, 7 Function, 8 Status, 9 on the values.
// Fields each window reads, and how many the record must have:
//   VOLTS             9 L-PE voltage, 10 frequency, 11 L-N, 12 N-PE (V)    13
//   PHASE             9 result "1.2.3"/"3.2.1"/"-.-.-", 10-13 V,Hz,V,V      14
//   EARTH             9 resistance (Ω), 10 mode, shown as it came           12
//   CONT              9 resistance (Ω), 13 test current, shown as it came   15
//   INSU              9 resistance, 12 one-minute value (MΩ), 13 DAR,
//                     14 PI, 15 test voltage ("500V")                       16
//   SPD               9 DC, 10 AC (V)                                       11
//   LOOP HIGH         9 impedance (Ω), 10 PFC or PSC (A), 22 mode           23
//   LOOP ATT          9 impedance, 10 PFC, 11 PSC, 12 L-N impedance, 22 mode 23
//   RCD, RCD RAMP,    9 reading with its unit ("25ms", "18mA", "1.2V"),
//   RCD Uc            24 mode                                               25
//   RCD AUTO          9, 10 DC 6 mA steps (type "TYPE EV" only), 11-16 the
//                     x1/2, x1 and x5 steps at 0° and 180°, 26 type         25
//
// Example: "2025/01/02,10:11:12,35.5,139.25,,,3301001,LOOP HIGH,MEAS,0.42,
// 1.23k,,,...,L-PE 2W" (23 fields) shows "0.42Ω" and "PFC:" "1.23kA" on
// "loopHigh0"; "0.42" beside the unit label "Ω" on "loopHigh1".
//
// Readings above the user's limit are shown as the limit's display text:
// earth against earthLimit, insulation against the limit of its test voltage.

#include <span>

#include "core/StringUtils.h"
#include "engine/ui/Layout.h"
#include "models/InstallationValueParser.h"
#include "models/InstallationWindowTables.h"
#include "models/OVKQ113BT.h"
#include "models/OVKQ113BTRecords.h"

using W = InstallationWindow;
using T = InstallationWindowTables;
using btframework::StringUtils;
using engine::Size;
using enum OVKQ113BTRecords::Field;

namespace {

constexpr const char* OHM = T::OHM;
constexpr const char* MEGOHM = T::MEGOHM;

bool functionIs(const std::vector<std::string>& fields, const char* function) {
    return W::field(fields, int(W::FUNCTION_FIELD)) == function;
}

// A table element moved to x, or given a name.
constexpr W::Element at(W::Element e, float x) {
    e.x = x;
    return e;
}
constexpr W::Element named(W::Element e, const char* name) {
    e.name = name;
    return e;
}

// --- Phase rotation, earth, continuity --------------------------------------------------

constexpr W::PlateField PHASE_PLATES[] = {
    {"l12vButton", PHASE_L1_L2, "V", "unit"},
    {"l12hzButton", PHASE_HZ, "Hz", "l12hz_unit"},
    {"l23vButton", PHASE_L2_L3, "V", "l23v_unit"},
    {"l31vButton", PHASE_L3_L1, "V", "l31v_unit"},
};

constexpr W::Element CONT_CAPTION[] = {W::caption("function.cont")};
constexpr W::Element CONT_ELEMENTS[] = {
    W::subcaption("range", nullptr),
    W::mainPlate("valueButton", 64, W::AUTO_MARK | W::MIN_MAX_MARKS),
    W::unit("unit", 176),
};
constexpr W::RowsSpec CONT_ROWS{"cont0", "cont1", T::SMALL_SIZE, T::SMALL_SIZE, CONT_CAPTION, CONT_ELEMENTS, {}};

// --- Loop tests ---------------------------------------------------------------------------

constexpr W::Element LOOP_HIGH_CAPTION[] = {at(W::caption("LOOP HIGH", W::Source::LITERAL), 64)};
constexpr W::Element LOOP_ATT_CAPTION[] = {at(W::caption("LOOP ATT", W::Source::LITERAL), 64)};
constexpr W::Element LOOP_ELEMENTS[] = {
    at(W::subcaption("range", nullptr), 64),
    W::mainPlate("valueButton", 128),
    W::unit("unit", 240),
};
constexpr W::Element LOOP_HIGH_ELEMENTS[] = {
    LOOP_ELEMENTS[0],           LOOP_ELEMENTS[1],         LOOP_ELEMENTS[2], named(W::point("   :", 288), "pfcLabel"),
    W::plate("pfcButton", 320), W::unit("pfc_unit", 432),
};
constexpr W::Element LOOP_ATT_ELEMENTS[] = {
    LOOP_ELEMENTS[0],
    LOOP_ELEMENTS[1],
    LOOP_ELEMENTS[2],
    named(W::point("PFC:", 288), "pfcLabel"),
    W::plate("pfcButton", 320),
    W::unit("pfc_unit", 432),
    named(W::point("L-N:", 480), "lnLabel"),
    W::plate("lnButton", 512),
    W::unit("ln_unit", 624),
    named(W::point("PSC:", 672), "pscLabel"),
    W::plate("pscButton", 704),
    W::unit("psc_unit", 816),
};
constexpr W::RowsSpec LOOP_HIGH_ROWS{"loopHigh0",       "loopHigh1",        {448, 48}, {448, 48},
                                     LOOP_HIGH_CAPTION, LOOP_HIGH_ELEMENTS, {}};
constexpr W::RowsSpec LOOP_ATT_ROWS{"loopATT0",       "loopATT1",        {832, 48}, {832, 48},
                                    LOOP_ATT_CAPTION, LOOP_ATT_ELEMENTS, {}};
constexpr W::PlateField LOOP_PFC_PLATE[] = {{"pfcButton", LOOP_PFC, "A", "pfc_unit"}};
// Shown unless the mode is exactly "L-PE 2W" (no neutral: no L-N loop, no PSC).
constexpr W::PlateField LOOP_LN_PLATES[] = {{"lnButton", LOOP_L_N, OHM, "ln_unit"},
                                            {"pscButton", LOOP_PSC, "A", "psc_unit"}};
constexpr const char* LOOP_LN_NODES[] = {"lnLabel", "lnButton", "ln_unit", "pscLabel", "pscButton", "psc_unit"};

// --- RCD -------------------------------------------------------------------------------------

constexpr W::Element RCD_CAPTION[] = {W::caption("RCD", W::Source::LITERAL)};
constexpr W::RowsSpec RCD_ROWS{"rcd0", "rcd1", T::SMALL_SIZE, T::SMALL_SIZE, RCD_CAPTION, T::RCD_ELEMENTS, {}};
constexpr const char* RCD_FUNCTIONS[] = {"RCD", "RCD RAMP", "RCD Uc"};
// The RCD windows ask for the record through its mode.
constexpr std::size_t RCD_WINDOW_FIELDS = RCD_MODE + 1;

// The automatic sequence: 0° steps in the upper row, 180° steps in the lower,
// one column per multiple; type "TYPE EV" adds the DC 6 mA column in front.
// The slots are in the order of their fields, which the carried unit follows.
using Units = W::Units;
constexpr W::Element RCD_AUTO_CAPTIONS[] = {W::caption("RCD", W::Source::LITERAL, 72),
                                            W::subcaption(nullptr, "AUTO", 72)};
constexpr const char* STEP_DC6MA_0 = "[DC6mA]\n\u30000°(＋)";
constexpr const char* STEP_HALF_0 = "[×1/2]\n\u30000°(＋)";
constexpr const char* STEP_ONE_0 = "[×1]\n\u30000°(＋)";
constexpr const char* STEP_FIVE_0 = "[×5]\n\u30000°(＋)";
constexpr const char* RCD_STEP_180 = "\n180°(－)";
constexpr W::Slot RCD_AUTO_EV_SLOTS[] = {
    {"11", 1, 72, AUTO_DC_0, STEP_DC6MA_0, Units::TIME, 0, 0},
    {"21", 1, 24, AUTO_DC_180, RCD_STEP_180, Units::TIME, 0, 0},
    {"12", 2, 72, AUTO_HALF_0, STEP_HALF_0, Units::TIME, 0, 0},
    {"22", 2, 24, AUTO_HALF_180, RCD_STEP_180, Units::TIME, 0, 0},
    {"13", 3, 72, AUTO_ONE_0, STEP_ONE_0, Units::TIME, 0, 0},
    {"23", 3, 24, AUTO_ONE_180, RCD_STEP_180, Units::TIME, 0, 0},
    {"14", 4, 72, AUTO_FIVE_0, STEP_FIVE_0, Units::TIME, 0, 0},
    {"24", 4, 24, AUTO_FIVE_180, RCD_STEP_180, Units::TIME, 0, 0},
};
constexpr W::Slot RCD_AUTO_SLOTS[] = {
    {"11", 1, 72, AUTO_HALF_0, STEP_HALF_0, Units::TIME, 0, 0},
    {"21", 1, 24, AUTO_HALF_180, RCD_STEP_180, Units::TIME, 0, 0},
    {"12", 2, 72, AUTO_ONE_0, STEP_ONE_0, Units::TIME, 0, 0},
    {"22", 2, 24, AUTO_ONE_180, RCD_STEP_180, Units::TIME, 0, 0},
    {"13", 3, 72, AUTO_FIVE_0, STEP_FIVE_0, Units::TIME, 0, 0},
    {"23", 3, 24, AUTO_FIVE_180, RCD_STEP_180, Units::TIME, 0, 0},
    {"14", 4, 72, W::NO_FIELD, "", Units::TIME, 0, 0},
    {"24", 4, 24, W::NO_FIELD, "", Units::TIME, 0, 0},
};
// Every cell is built; the type only chooses which are filled and shown.
constexpr W::RowsSpec RCD_AUTO_ROWS{"rcdAuto0", "rcdAuto1",        {832, 96},        {448, 96},
                                    {},         RCD_AUTO_CAPTIONS, RCD_AUTO_EV_SLOTS};

} // namespace

// --- Dispatcher --------------------------------------------------------------------------------

void OVKQ113BT::updateMeasWindow(const std::string& record, engine::ui::Layout* window,
                                 const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold,
                                 bool autoMark) {
    struct Row {
        WindowUpdater OVKQ113BT::*update;
        bool autoMark; // passed the sheet's auto flag (else false)
    };
    static constexpr Row ORDER[] = {
        {&OVKQ113BT::_VOLTS_updateMeasWindow, true},     {&OVKQ113BT::_PHASE_updateMeasWindow, true},
        {&OVKQ113BT::_EARTH_updateMeasWindow, true},     {&OVKQ113BT::_CONT_updateMeasWindow, true},
        {&OVKQ113BT::_INSU_updateMeasWindow, true},      {&OVKQ113BT::_SPD_updateMeasWindow, true},
        {&OVKQ113BT::_LOOP_HIGH_updateMeasWindow, true}, {&OVKQ113BT::_LOOP_ATT_updateMeasWindow, true},
        {&OVKQ113BT::_RCD_updateMeasWindow, true},       {&OVKQ113BT::_RCD_AUTO_updateMeasWindow, false},
    };
    WindowFields fields;
    if (!W::beginUpdate(windowTexts_, window, record, fields)) return;
    for (const Row& row : ORDER) (this->*row.update)(fields, window, onTap, withUnit, hold, row.autoMark && autoMark);
}

std::string OVKQ113BT::getReportText(const std::string& record, bool withUnit, int) {
    return W::reportText(windowTexts_, record, withUnit, "RCD AUTO");
}

float OVKQ113BT::toFloat(const std::string& value, const std::string& unit) {
    return InstallationValueParser::toFloat(value, unit);
}

const RangeLimit* OVKQ113BT::insulationLimit(const std::string& voltage) const {
    const struct {
        const char* voltage;
        const RangeLimit& limit;
    } LIMITS[] = {{"100V", insuLimit100V}, {"250V", insuLimit250V}, {"500V", insuLimit500V}, {"1000V", insuLimit1000V}};
    const std::string t = StringUtils::trim(voltage, StringUtils::TRIM_CHARS);
    for (const auto& row : LIMITS)
        if (t == row.voltage) return &row.limit;
    return nullptr;
}

// --- Windows -----------------------------------------------------------------------------------

void OVKQ113BT::_VOLTS_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                        const btframework::MeasWindowTapCallback& onTap, bool withUnit, int,
                                        bool autoMark) {
    W::run(window, T::VOLT_ROWS, functionIs(fields, "VOLTS"), fields, VOLTS_N_PE + 1, onTap, withUnit,
           [&](const W::Rows& rows) { W::fillKeptPlates(windowTexts_, rows, T::VOLT_PLATES, fields, autoMark); });
}

void OVKQ113BT::_PHASE_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                        const btframework::MeasWindowTapCallback& onTap, bool withUnit, int,
                                        bool autoMark) {
    W::run(window, T::PHASE_ROWS, functionIs(fields, "PHASE"), fields, PHASE_L3_L1 + 1, onTap, withUnit,
           [&](const W::Rows& rows) {
               W::fillPhase(windowTexts_, rows, W::field(fields, PHASE_ROTATION), PHASE_PLATES, fields, autoMark);
           });
}

void OVKQ113BT::_EARTH_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                        const btframework::MeasWindowTapCallback& onTap, bool withUnit, int,
                                        bool autoMark) {
    W::run(window, T::EARTH_ROWS, functionIs(fields, "EARTH"), fields, EARTH_LIVE + 1, onTap, withUnit,
           [&](const W::Rows& rows) {
               W::fillEarth(windowTexts_, rows, W::field(fields, EARTH_MODE),
                            InstallationValueParser::limited(W::field(fields, EARTH_VALUE), earthLimit.enabled,
                                                             earthLimit.bound, earthLimit.displayText),
                            autoMark);
           });
}

void OVKQ113BT::_CONT_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                       const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold,
                                       bool autoMark) {
    W::run(window, CONT_ROWS, functionIs(fields, "CONT"), fields, CONT_LIVE + 1, onTap, withUnit,
           [&](const W::Rows& rows) {
               W::setRange(rows, W::field(fields, CONT_CURRENT));
               W::fillMainValue(windowTexts_, rows, W::heldValue(windowTexts_, W::field(fields, CONT_VALUE), OHM, hold),
                                OHM);
               W::setMarks(rows, "valueButton", autoMark, true, hold);
           });
}

void OVKQ113BT::_INSU_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                       const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold,
                                       bool autoMark) {
    W::run(window, T::INSU_ROWS, functionIs(fields, "INSU"), fields, INSU_RANGE + 1, onTap, withUnit,
           [&](const W::Rows& rows) {
               std::string value = W::heldValue(windowTexts_, W::field(fields, INSU_VALUE), MEGOHM, hold);
               if (const RangeLimit* limit = insulationLimit(W::field(fields, INSU_RANGE)))
                   value = InstallationValueParser::limited(value, limit->enabled, limit->bound, limit->displayText);
               W::fillInsulation(windowTexts_, rows, fields, value, hold, autoMark);
           });
}

void OVKQ113BT::_SPD_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                      const btframework::MeasWindowTapCallback& onTap, bool withUnit, int,
                                      bool autoMark) {
    W::run(window, T::SPD_ROWS, functionIs(fields, "SPD"), fields, SPD_AC + 1, onTap, withUnit,
           [&](const W::Rows& rows) { W::fillKeptPlates(windowTexts_, rows, T::SPD_PLATES, fields, autoMark); });
}

void OVKQ113BT::_LOOP_HIGH_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                            const btframework::MeasWindowTapCallback& onTap, bool withUnit, int,
                                            bool autoMark) {
    W::run(window, LOOP_HIGH_ROWS, functionIs(fields, "LOOP HIGH"), fields, LOOP_MODE + 1, onTap, withUnit,
           [&](const W::Rows& rows) {
               // The mode's part before its first ":" names the current: PFC for a loop to earth.
               std::string mode = W::field(fields, LOOP_MODE);
               mode = mode.substr(0, mode.find(':'));
               const char* current = mode.find("L-PE") != std::string::npos ? "PFC:" : "PSC:";
               W::setRange(rows, mode);
               W::fillMainValue(windowTexts_, rows, W::field(fields, LOOP_VALUE), OHM);
               W::setMarks(rows, "valueButton", autoMark, false, 0);
               W::setLabel(rows.joined, "pfcLabel", current);
               W::setLabel(rows.split, "pfcLabel", current);
               W::fillPlates(rows, LOOP_PFC_PLATE, fields);
           });
}

void OVKQ113BT::_LOOP_ATT_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                           const btframework::MeasWindowTapCallback& onTap, bool withUnit, int,
                                           bool autoMark) {
    W::run(window, LOOP_ATT_ROWS, functionIs(fields, "LOOP ATT"), fields, LOOP_MODE + 1, onTap, withUnit,
           [&](const W::Rows& rows) {
               const std::string& mode = W::field(fields, LOOP_MODE);
               const bool showLn = mode != "L-PE 2W";
               W::setRange(rows, mode);
               W::fillMainValue(windowTexts_, rows, W::field(fields, LOOP_VALUE), OHM);
               W::setMarks(rows, "valueButton", autoMark, false, 0);
               W::fillPlates(rows, LOOP_PFC_PLATE, fields);
               W::fillPlates(rows, LOOP_LN_PLATES, fields);
               for (const char* name : LOOP_LN_NODES) {
                   W::setVisible(rows.joined, name, showLn);
                   W::setVisible(rows.split, name, showLn);
               }
           });
}

void OVKQ113BT::_RCD_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                      const btframework::MeasWindowTapCallback& onTap, bool withUnit, int,
                                      bool autoMark) {
    bool matches = false;
    for (const char* function : RCD_FUNCTIONS) matches = matches || functionIs(fields, function);
    W::run(window, RCD_ROWS, matches, fields, RCD_WINDOW_FIELDS, onTap, withUnit, [&](const W::Rows& rows) {
        // "Hi ohm" has no unit: the split row's unit label is empty.
        W::fillRcd(windowTexts_, rows, W::field(fields, RCD_VALUE), W::field(fields, RCD_MODE), autoMark, true);
    });
}

void OVKQ113BT::_RCD_AUTO_updateMeasWindow(const WindowFields& fields, engine::ui::Layout* window,
                                           const btframework::MeasWindowTapCallback& onTap, bool withUnit, int, bool) {
    W::run(window, RCD_AUTO_ROWS, functionIs(fields, "RCD AUTO"), fields, RCD_WINDOW_FIELDS, onTap, withUnit,
           [&](const W::Rows& rows) {
               // A record without its type counts as another type.
               const bool ev = W::field(fields, RCD_TYPE) == "TYPE EV";
               W::fillGrid(rows, ev ? std::span<const W::Slot>(RCD_AUTO_EV_SLOTS) : RCD_AUTO_SLOTS, fields);
           });
}
