/*
 * Draws the face of one instrument record as text, boxes, lines and icons under a node. create
 * hands the record to face_ together with BUILDERS, which pairs Function names with the builder
 * methods here; a builder gets the record's fields and the time step and reads its columns by the
 * indexes of OVKQ112BTRecords::Field. The static Face calls place plain pieces, while warnings,
 * the measuring mark, the phase disc and the F keys go through the member face_, which the
 * builders share from call to call. The tables in the unnamed namespace hold the rows, column
 * layouts and state texts the builders loop over.
 */
#include "models/OVKQ112BTDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

#include "core/LocalizedString.h"
#include "engine/Sprite.h"
#include "models/MeterModel.h"
#include "models/OVKQ112BTRecords.h"

using engine::Node;
using Face = InstallationFace;
using Fields = OVKQ112BTDisplay::Fields;

namespace {

using enum OVKQ112BTRecords::Field;

// Bound as references, not copied, so nothing is read from Face while statics are initialised,
// whichever source file's statics come first.
const engine::Color3B& BLACK = Face::BLACK;
const engine::Color4F& BLACK_LINE = Face::BLACK_LINE;
const engine::Color4F PALE_BLUE{182 / 255.0f, 218 / 255.0f, 1, 1};
const engine::Color4F RED_LINE{1, 0, 0, 1};
const engine::Color3B RED{255, 0, 0};

// Builders ask for fields a short record may lack, STATUS for one, without looking at the size
// first, so this has to accept an index past the end. Some pass the address of the result on, so
// it must stay a reference to a lasting string.
const std::string& at(const Fields& f, std::size_t i) { return MeterModel::field(f, i); }
bool has(const std::string& text, const char* part) { return MeterModel::contains(text, part); }
constexpr auto valueIf = &Face::valueIf;

// The localised text of a key; one built from instrument text that the table
// lacks shows the instrument's own text rather than nothing.
std::string localizedOr(const std::string& key, const std::string& fallback) {
    // Null and an empty text both give the fallback. The text is copied before returning, since
    // the strings T passes in are temporaries that end with its call.
    const char* text = btframework::LocalizedString::getString(key.c_str(), fallback.c_str());
    return text && *text ? std::string(text) : fallback;
}
// The key is its own fallback, so a missing entry shows on the face as its key.
std::string T(const char* key) { return localizedOr(key, key); }

std::string trimmed(const std::string& text) { return MeterModel::trimmed(text); }

// --- EV/VOLTS rows -----------------------------------------------------------------
struct VoltRow {
    // Top edge of the row's box; the label and unit go 19 below it, the larger value 16 below it.
    float top;
    const char* label; // null: no label
    const char* unit;
    std::size_t field;
};
// EV/VOLTS keeps its voltages where VOLTS does.
const VoltRow EV_VOLT_ROWS[] = {
    {62, "L1-PE", "V", VOLTS_L_PE},
    {152, nullptr, "Hz", VOLTS_HZ},
    {92, "L2(N)-PE", "V", VOLTS_L_N},
    {122, "L1-L2(N)", "V", VOLTS_N_PE},
};

// --- RCD auto-sequence tables ------------------------------------------------------
enum class Columns { NONE, BOTH, ONLY_0, ONLY_180 };
struct PhaseLayout {
    bool ev;
    const char* phase;
    Columns columns;
};
// The phase text must match exactly; one not listed gives no table at all. EV records may write
// the double phase with or without the first degree sign. EV has no ONLY_180 layout: its Ramp row
// has no 180° cell, and such a layout would make that row read field 0.
const PhaseLayout PHASE_LAYOUTS[] = {
    {false, "0°/180°", Columns::BOTH}, {false, "180°", Columns::ONLY_180}, {false, "0°", Columns::ONLY_0},
    {true, "0°/180°", Columns::BOTH},  {true, "0/180°", Columns::BOTH},    {true, "0°", Columns::ONLY_0},
};
struct AutoRow {
    const char* label;
    float labelSize;
    std::size_t at0;
    std::size_t at180; // NO_CELL: only the first column has a cell
    const char* unit;
};
// Field 0 is the marker, so no row can have its 180° cell in that field.
constexpr std::size_t NO_CELL = 0;
const AutoRow AUTO_ROWS[] = {{"x1/2", 16, AUTO_HALF_0, AUTO_HALF_180, "ms"},
                             {" x1", 16, AUTO_ONE_0, AUTO_ONE_180, "ms"},
                             {"Ramp", 16, AUTO_RAMP_0, AUTO_RAMP_180, "mA"}};
// The EV ramp result is a single value, so it stands in the first column even when both columns
// are shown.
const AutoRow EV_AUTO_ROWS[] = {{" x1", 12, EV_RCD_AC_0, EV_RCD_AC_180, "ms"},
                                {"Ramp", 16, EV_RCD_RAMP, NO_CELL, "mA"}};
// Box tops by row number, 30 apart for boxes 29 high. There must be at least as many entries as
// the longer row table has rows.
constexpr float ROW_TOPS[] = {79, 109, 139};

// The value columns; captions and 0° units stay clear of the next one.
constexpr float COLUMN_0 = 35, COLUMN_180 = 121;

// Takes the unit off the field and draws it apart in a smaller size: "25.3ms" with the unit "ms"
// becomes "25.3" and "ms". A field that does not contain the unit is shown whole.
void autoCell(Node* face, const std::string& field, const char* unit, float valueX, float unitX, float top) {
    std::string value = field;
    const auto u = value.find(unit);
    if (u != std::string::npos) value = value.substr(0, u);
    // "Hi ohm" is not a number, so no unit is drawn beside it.
    if (value != "Hi ohm") {
        engine::Label* shown = Face::text(face, unit, BLACK, unitX, top + 19, 16);
        // Only the 0° column has a neighbour on its right, so only its unit has to end before
        // COLUMN_180.
        if (valueX < COLUMN_180) Face::keepLeftOf(shown, COLUMN_180, false);
    }
    Face::text(face, value, BLACK, valueX, top + 16, 24);
}

// The phase field picks the columns, then the head and the rows follow. A single column stands on
// the left for either angle, so 180° alone uses the place that 0° has in the double table.
void autoTable(Node* face, const Fields& f, bool ev) {
    Columns columns = Columns::NONE;
    for (const auto& l : PHASE_LAYOUTS)
        if (l.ev == ev && at(f, RCD_PHASE) == l.phase) columns = l.columns;
    if (columns == Columns::NONE) return;
    const bool both = columns == Columns::BOTH;
    // Both widths leave room for the last unit, which starts at x 106 with one column and at x 192
    // with two.
    const float width = both ? 208 : 125;
    Face::box(face, 0, 62, width, 16, Face::VALUE_BOX);
    if (both) {
        Face::text(face, "  0°", BLACK, 66, 70, 16);
        Face::text(face, "180°", BLACK, 150, 70, 16);
    } else {
        Face::text(face, columns == Columns::ONLY_180 ? "180°" : "  0°", BLACK, 66, 70, 16);
    }
    // The two tables differ in length and so in type; as spans they can share one conditional and
    // one loop.
    const auto rows = ev ? std::span<const AutoRow>(EV_AUTO_ROWS) : std::span<const AutoRow>(AUTO_ROWS);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const AutoRow& row = rows[r];
        const float top = ROW_TOPS[r];
        const std::size_t first = columns == Columns::ONLY_180 ? row.at180 : row.at0;
        const bool second = both && row.at180 != NO_CELL;
        // A row needs all its cells: with both columns, an empty 180° value hides the 0° value
        // too. The rows after it keep their places, because top comes from r and not from the
        // number of rows drawn.
        if (at(f, first).empty() || (second && at(f, row.at180).empty())) continue;
        Face::box(face, 0, top, width, 29, Face::VALUE_BOX);
        Face::keepLeftOf(Face::text(face, row.label, BLACK, 4, top + 19, row.labelSize), COLUMN_0, true);
        autoCell(face, at(f, first), row.unit, COLUMN_0, 106, top);
        if (second) autoCell(face, at(f, row.at180), row.unit, COLUMN_180, 192, top);
    }
}

// --- Control pilot -----------------------------------------------------------------
struct PilotState {
    const char* state;
    const char* key;
    const char* picture;
};
const PilotState PILOT_STATES[] = {
    {"A", "value.cplt.a", "Q113/cplt_a.png"},
    {"B", "value.cplt.b", "Q113/cplt_b.png"},
    {"C", "value.cplt.c", "Q113/cplt_c.png"},
    {"D", "value.cplt.d", "Q113/cplt_d.png"},
};
// The state's text in brackets from x 107, ")" after it, before the
// state's picture at x 187 (whose ink starts 3 further on).
constexpr float PILOT_TEXT_X = 107, PILOT_PICTURE_X = 187;
// The maximum current's caption on two lines of size 12 around the line
// 164: 10 apart, full-width glyphs (a whole em tall) of the two lines
// would cross, so they stand the size and 2 apart.
constexpr float CAPTION_MIDDLE = 164, CAPTION_PITCH = 14;

struct PilotText {
    const char* text;
    double volts;
};
// Readings given as a limit instead of a number, with the voltage each is drawn at: "<2.0" lies on
// the zero line, ">15.0" at 15 V. They are compared whole, so blanks must be trimmed off first, as
// pilotWaveform does.
const PilotText PILOT_TEXTS[] = {{"<2.0", 0}, {">15.0", 15}, {">-2.0", 0}, {"<-15.0", -15}};

} // namespace

// Some Functions share a builder; earthDisplay, insuDisplay, rcdDisplay and rcdAutoDisplay
// therefore look at FUNCTION again to choose the title, the F keys or the unit.
const Face::BuilderRow<OVKQ112BTDisplay> OVKQ112BTDisplay::BUILDERS[] = {
    {"EV/VOLTS", &OVKQ112BTDisplay::evVoltsDisplay}, {"EV/EARTH", &OVKQ112BTDisplay::earthDisplay},
    {"VOLTS", &OVKQ112BTDisplay::voltsDisplay},      {"PHASE", &OVKQ112BTDisplay::phaseDisplay},
    {"EARTH", &OVKQ112BTDisplay::earthDisplay},      {"CONT", &OVKQ112BTDisplay::contDisplay},
    {"INSU", &OVKQ112BTDisplay::insuDisplay},        {"EV/INSU", &OVKQ112BTDisplay::insuDisplay},
    {"SPD", &OVKQ112BTDisplay::spdDisplay},          {"LOOP HIGH", &OVKQ112BTDisplay::loopHighDisplay},
    {"LOOP ATT", &OVKQ112BTDisplay::loopAttDisplay}, {"ELB", &OVKQ112BTDisplay::rcdDisplay},
    {"ELB RAMP", &OVKQ112BTDisplay::rcdDisplay},     {"ELB AUTO", &OVKQ112BTDisplay::rcdAutoDisplay},
    {"EV/ELB", &OVKQ112BTDisplay::rcdAutoDisplay},   {"EV/CPLT", &OVKQ112BTDisplay::cpltDisplay},
    {"EV/LOCK", &OVKQ112BTDisplay::lockDisplay},
};

OVKQ112BTDisplay::OVKQ112BTDisplay() : face_({Face::KeyCentring::MEASURED_WIDTH}) {}

Node* OVKQ112BTDisplay::create(const std::string& record, float timeStep) {
    return face_.build(*this, BUILDERS, record, timeStep);
}

// --- Shared pieces -------------------------------------------------------------------

void OVKQ112BTDisplay::liveWarning(Node* face, const Fields& f, std::size_t field, float dt) {
    // The warning belongs to standby with a live reading present. Any other record has to clear
    // it, because face_ lives on after the node of an earlier frame.
    if (at(f, STATUS) == "STBY" && f.size() > field && !at(f, field).empty())
        face_.updateWarning(face, true, dt <= 0);
    else
        face_.clearWarning();
}

void OVKQ112BTDisplay::statusTail(Node* face, const Fields& f, int type, float x, float dt) {
    face_.liveMark(face, f, type, x, dt);
}

// --- Voltage, phase, earth ---------------------------------------------------------

void OVKQ112BTDisplay::voltsDisplay(Node* face, const Fields& f, float) { Face::voltsFace(face, T("Q112.volt"), f); }

void OVKQ112BTDisplay::evVoltsDisplay(Node* face, const Fields& f, float) {
    Face::drawFuncname(face, "EV/" + T("Q112.volt"));
    // Box, label and unit appear even when the record ends early; only the value depends on its
    // length.
    for (const VoltRow& row : EV_VOLT_ROWS) {
        Face::box(face, 12, row.top, 196, 29, Face::VALUE_BOX);
        if (row.label) Face::text(face, row.label, BLACK, 28, row.top + 19, 16);
        Face::text(face, row.unit, BLACK, 178, row.top + 19, 16);
        if (f.size() > row.field) Face::text(face, at(f, row.field), BLACK, 104, row.top + 16, 24);
    }
}

void OVKQ112BTDisplay::phaseDisplay(Node* face, const Fields& f, float dt) {
    const bool motor = at(f, PHASE_MODE) == "MOTOR";
    Face::drawFuncname(face, T(motor ? "Q112.phase.motor" : "Q112.phase"));
    if (f.size() <= PHASE_ROTATION) {
        Face::valueBox(face);
    } else {
        const std::string& rotation = at(f, PHASE_ROTATION);
        // The sign gives the direction: above 0 normal, below 0 reversed, and 0 leaves the
        // instrument's own text. It also picks the panel colour, so the disc has to come before
        // the box.
        const int turn = face_.phaseDisc(face, rotation, dt);
        std::string t = turn > 0 ? T("Q112.phase.normal") : turn < 0 ? T("Q112.phase.reversed") : rotation;
        Face::valueBox(face, Face::panelColour(turn));
        // If the translation still holds the English words, the raw text is drawn at a size and
        // position worked out here; a real translation is centred instead.
        if (has(t, "No 3-phase system")) {
            t = T("Q112.phase.no3p");
            if (has(t, "No 3-phase system")) {
                // Half the size is taken as the width of a character. For the plain 17 characters
                // the size is 24 and x is (204 - 24 * 17 / 2) / 2 + 58 = 58; a text of 18 bytes or
                // more drops to size 16.
                const int size = t.size() < 18 ? 24 : 16;
                const int length = static_cast<int>(rotation.size());
                const int x = (204 - size * length / 2) / 2 + 58;
                Face::text(face, rotation, BLACK, static_cast<float>(x), 114, static_cast<float>(size));
            } else {
                Face::centredText(face, t, BLACK, 56, 204, 114, 28, true);
            }
        } else if (has(t, "1")) {
            Face::text(face, t, BLACK, 56, 114, 60);
        } else {
            Face::centredText(face, t, BLACK, 56, 204, 114, 48, true);
        }
    }
    if (motor) {
        static constexpr std::size_t MOTOR_VOLTAGES[] = {PHASE_L1_L2, PHASE_L2_L3, PHASE_L3_L1};
        // Motor mode lists no voltages and only tells that at least one of the three is above 2.0;
        // a reading of exactly 2.0 does not count.
        const bool over = std::any_of(std::begin(MOTOR_VOLTAGES), std::end(MOTOR_VOLTAGES),
                                      [&](std::size_t i) { return MeterModel::leadingNumber(at(f, i)) > 2.0; });
        if (over) {
            Face::text(face, ">2.0V", BLACK, 56, 77, 16);
            Face::icon(face, "Q113/ex.png", 265, 87);
        }
    } else {
        Face::leftRow(face, 158, "L1-L2", "V", valueIf(f, PHASE_L1_L2));
        Face::leftRow(face, 184, "L2-L3", "V", valueIf(f, PHASE_L2_L3));
        Face::leftRow(face, 210, "L3-L1", "V", valueIf(f, PHASE_L3_L1));
    }
    Face::upperReadout(face, "Hz", valueIf(f, PHASE_HZ));
}

void OVKQ112BTDisplay::earthDisplay(Node* face, const Fields& f, float dt) {
    const bool ev = at(f, FUNCTION) == "EV/EARTH";
    const bool check = at(f, EARTH_MODE) == "E-CHECK";
    Face::drawFuncname(face, ev ? "EV/" + T("Q112.earth") : T("Q112.earth"));
    Face::valueBox(face);
    Face::unitLabel(face, " Ω");
    if (f.size() > EARTH_VALUE) Face::mainValue(face, at(f, EARTH_VALUE));
    // The mode decides which columns the record has: E-CHECK is read with the ECHECK indexes, the
    // other modes with the EARTH ones, so neither set may be used before this test.
    if (check) {
        Face::upperReadout(face, "V", valueIf(f, ECHECK_MAINS));
        Face::lowerReadout(face, "Hz", valueIf(f, ECHECK_HZ));
        Face::drawWiringIndicator(face, at(f, ECHECK_L_PE), at(f, ECHECK_L_N), at(f, ECHECK_WIRING));
        // A "-" counts as no comparison value. The check mark hangs on that value, so a PASS
        // without it is not drawn.
        if (f.size() > ECHECK_COMP1 && !at(f, ECHECK_COMP1).empty() && at(f, ECHECK_COMP1) != "-") {
            Face::text(face, at(f, ECHECK_COMP1), BLACK, 121, 210, 16);
            if (at(f, ECHECK_COMP2) == "PASS") Face::icon(face, "Q113/check.png", 104, 203);
        }
    } else {
        if (at(f, STATUS) == "STBY" && f.size() > EARTH_LIVE && !at(f, EARTH_LIVE).empty()) {
            Face::upperReadout(face, "V", &at(f, EARTH_LIVE));
            face_.updateWarning(face, true, dt <= 0);
        } else {
            face_.clearWarning();
        }
        if (f.size() > EARTH_BUZZER && !at(f, EARTH_BUZZER).empty()) {
            // EV/EARTH has its mode on key 2 and its buzzer on key 3, plain EARTH one key lower.
            // The marks at x 110 and 190 fit keys 2 and 3, as in contDisplay and insuDisplay. With
            // "-" the key stays blank and the comparator is left out.
            face_.drawFKey(face, ev ? 3 : 2, "");
            if (at(f, EARTH_BUZZER) != "-") {
                Face::buzzerMark(face, at(f, EARTH_BUZZER), ev ? 190 : 110);
                if (f.size() > EARTH_COMP && !at(f, EARTH_COMP).empty())
                    Face::comparator(face, at(f, EARTH_COMP), 121, 104);
            }
        }
    }
    if (f.size() > EARTH_MODE)
        face_.drawFKey(face, ev ? 2 : 1, localizedOr("Q112.earth." + at(f, EARTH_MODE), at(f, EARTH_MODE)));
    statusTail(face, f, check ? Face::MEAS_WAIT : Face::MEAS_SLOW_BLINK, 0, dt);
}

// --- Continuity, insulation, surge protector ----------------------------------------

void OVKQ112BTDisplay::contDisplay(Node* face, const Fields& f, float dt) {
    Face::drawFuncname(face, T("Q112.cont"));
    Face::valueBox(face);
    Face::unitLabel(face, " Ω");
    if (f.size() > CONT_VALUE) Face::mainValue(face, at(f, CONT_VALUE));
    // Same condition as in liveWarning, so the voltage and its warning come and go together.
    if (at(f, STATUS) == "STBY" && f.size() > CONT_LIVE && !at(f, CONT_LIVE).empty())
        Face::upperReadout(face, "V", &at(f, CONT_LIVE));
    liveWarning(face, f, CONT_LIVE, dt);
    if (f.size() > CONT_ZERO) face_.drawFKey(face, 1, "0ADJ " + at(f, CONT_ZERO));
    // The comparator depends on the buzzer field: if that is empty, neither is drawn.
    if (f.size() > CONT_BUZZER && !at(f, CONT_BUZZER).empty()) {
        face_.drawFKey(face, 2, "");
        Face::buzzerMark(face, at(f, CONT_BUZZER), 110);
        if (f.size() > CONT_COMP && !at(f, CONT_COMP).empty()) Face::comparator(face, at(f, CONT_COMP), 129, 112);
    }
    statusTail(face, f, Face::MEAS_SLOW_BLINK, 0, dt);
}

void OVKQ112BTDisplay::insuDisplay(Node* face, const Fields& f, float dt) {
    const std::string& range = at(f, INSU_RANGE);
    Face::drawFuncname(face, at(f, FUNCTION) == "EV/INSU" ? "EV/" + T("Q112.insu") : T("Q112.insu"));
    Face::insulationBar(face, at(f, INSU_VALUE), range);
    Face::valueBox(face);
    Face::unitLabel(face, "MΩ");
    if (f.size() > INSU_VALUE) Face::mainValue(face, at(f, INSU_VALUE));
    Face::insulationRows(face, f);
    // No value is passed because the status decides it below: the live voltage in STBY, the output
    // voltage in MEAS. Both use the same place, and a record has only one status, so they never
    // overlap.
    Face::upperReadout(face, "V", nullptr);
    if (at(f, STATUS) == "STBY" && f.size() > INSU_LIVE && !at(f, INSU_LIVE).empty())
        Face::text(face, at(f, INSU_LIVE), BLACK, 215, 155, 24);
    liveWarning(face, f, INSU_LIVE, dt);
    if (at(f, STATUS) == "MEAS") {
        Face::icon(face, "Q113/worning1.png", 187, 142);
        if (f.size() > INSU_OUTPUT) Face::text(face, at(f, INSU_OUTPUT), BLACK, 215, 155, 24);
    }
    if (f.size() > INSU_RANGE) face_.drawFKey(face, 2, range);
    if (f.size() > INSU_BUZZER && !at(f, INSU_BUZZER).empty()) {
        face_.drawFKey(face, 3, "");
        if (at(f, INSU_BUZZER) != "-") {
            Face::buzzerMark(face, at(f, INSU_BUZZER), 190);
            if (f.size() > INSU_COMP && !at(f, INSU_COMP).empty()) Face::comparator(face, at(f, INSU_COMP), 129, 112);
        }
    }
    statusTail(face, f, Face::MEAS_SLOW_BLINK, 0, dt);
}

void OVKQ112BTDisplay::spdDisplay(Node* face, const Fields& f, float dt) {
    Face::drawFuncname(face, T("Q112.spd"));
    Face::spdBar(face, at(f, SPD_DC));
    Face::valueBox(face);
    Face::unitLabel(face, "V");
    // Placed without its value, so that the row is there during a measurement too, when the method
    // returns before the readings.
    Face::leftRow(face, 184, "AC", "V", nullptr);
    // A live voltage above 30 V is shown in place of the DC reading.
    const bool liveField = at(f, STATUS) == "STBY" && f.size() > SPD_LIVE && !at(f, SPD_LIVE).empty();
    // The reading is cut to whole volts before the comparison: 30.9 becomes 30 and does not count
    // as live, 31.0 does.
    const bool live =
        f.size() > SPD_LIVE && !at(f, SPD_LIVE).empty() && std::trunc(MeterModel::leadingNumber(at(f, SPD_LIVE))) > 30;
    if (!liveField)
        face_.clearWarning();
    else if (live)
        face_.updateWarning(face, true, dt <= 0);
    face_.drawFKey(face, 2, "1000V");
    // While measuring, the mark replaces the readings. With a dt of 0 this is skipped, so a still
    // picture of a MEAS record shows its readings.
    if (dt > 0 && f.size() > STATUS && at(f, STATUS) == "MEAS") {
        face_.drawMeasuring(face, Face::MEAS_WAIT, 0, 86);
        return;
    }
    face_.drawMeasuring(face, Face::MEAS_RESET, 0, 0);
    if (live)
        Face::mainValue(face, at(f, SPD_LIVE));
    else
        Face::text(face, "DC", BLACK, 4, 125, 24);
    if (f.size() > SPD_DC) Face::mainValue(face, at(f, SPD_DC));
    if (f.size() > SPD_AC) Face::text(face, at(f, SPD_AC), BLACK, 56, 181, 24);
}

// --- Loop ----------------------------------------------------------------------------

void OVKQ112BTDisplay::loopHighDisplay(Node* face, const Fields& f, float dt) { face_.loopHighFace(face, f, dt); }

void OVKQ112BTDisplay::loopAttDisplay(Node* face, const Fields& f, float dt) { face_.loopAttFace(face, f, dt); }

// --- RCD -----------------------------------------------------------------------------

std::string OVKQ112BTDisplay::tripValue(const std::string& field, std::string& timeUnit) {
    return Face::rcdResult(field, timeUnit);
}

// The strip of RCD status elements: warnings, readouts, plates, wiring and
// the measuring mark at tailX.
void OVKQ112BTDisplay::rcdStatus(Node* face, const Fields& f, bool testModeKey, float tailX, float dt) {
    Face::rcdWarnings(face, f, RCD_WARNING, RCD_UL);
    if (f.size() > RCD_LPE_V) Face::upperReadout(face, "V", &at(f, RCD_LPE_V));
    if (f.size() > RCD_LPE_HZ) Face::lowerReadout(face, "Hz", &at(f, RCD_LPE_HZ));
    // rcdAutoDisplay passes false for EV/ELB, which leaves key 1 undrawn. For RAMP the key gets a
    // blank text and the picture on top.
    if (testModeKey && f.size() > RCD_MODE) {
        const bool ramp = at(f, RCD_MODE) == "RAMP";
        face_.drawFKey(face, 1, ramp ? " " : at(f, RCD_MODE));
        if (ramp) Face::icon(face, "Q113/ramp.png", 32, 222);
    }
    if (f.size() > RCD_IDN && !at(f, RCD_IDN).empty()) face_.drawFKey(face, 2, at(f, RCD_IDN));
    if (f.size() > RCD_PHASE && !at(f, RCD_PHASE).empty()) face_.drawFKey(face, 3, at(f, RCD_PHASE));
    Face::drawWiringIndicator(face, at(f, RCD_WIRING_LPE), at(f, RCD_WIRING_LN), at(f, RCD_WIRING));
    statusTail(face, f, Face::MEAS_WAIT, tailX, dt);
}

void OVKQ112BTDisplay::rcdDisplay(Node* face, const Fields& f, float dt) {
    std::string timeUnit;
    // Has to run before the unit is drawn, because it fills timeUnit.
    const std::string value = tripValue(at(f, RCD_VALUE), timeUnit);
    Face::drawFuncname(face, T("Q112.rcd"));
    Face::valueBox(face);
    // A ramp test gives a current, so its unit is mA whatever timeUnit says; "Hi ohm" gets none.
    if (value != "Hi ohm") Face::unitLabel(face, at(f, FUNCTION) == "ELB RAMP" ? "mA" : timeUnit);
    if (f.size() > RCD_VALUE) Face::mainValue(face, value);
    rcdStatus(face, f, true, 0, dt);
}

void OVKQ112BTDisplay::rcdAutoDisplay(Node* face, const Fields& f, float dt) {
    const bool ev = at(f, FUNCTION) == "EV/ELB";
    Face::drawFuncname(face, ev ? "EV/" + T("Q112.rcd") : T("Q112.rcd"));
    // The table needs a record that reaches the last ramp column, for EV/ELB as well; a shorter
    // one shows the title and the status elements only.
    if (f.size() > AUTO_RAMP_180) autoTable(face, f, ev);
    // 208 is the full width of the double table, so the measuring mark is placed from its right
    // edge on.
    rcdStatus(face, f, !ev, 208, dt);
}

// --- Charger -------------------------------------------------------------------------

double OVKQ112BTDisplay::pilotVoltage(const std::string& text) {
    for (const auto& p : PILOT_TEXTS)
        if (text == p.text) return p.volts;
    return MeterModel::leadingNumber(text);
}

int OVKQ112BTDisplay::waveformLevel(double volts) {
    // 0 V lies on y 87 and 12 V are 40 units, with y growing downwards: 12 V gives 47, -12 V gives
    // 127, and 5 V gives 70.33, cut to 70.
    const double level = 87 - volts * 40 / 12;
    // Clamped before the cast so that no reading overflows an int.
    return static_cast<int>(std::clamp(level, -1e6, 1e6));
}

std::vector<OVKQ112BTDisplay::Segment> OVKQ112BTDisplay::pilotWaveform(const Fields& f) {
    const std::string a = trimmed(at(f, CPLT_VTOP)), b = trimmed(at(f, CPLT_VBASE)), d = trimmed(at(f, CPLT_DUTY)),
                      fr = trimmed(at(f, CPLT_FREQ));
    // Both an empty field and the dashes mean that there is no reading.
    auto usable = [](const std::string& s) { return !s.empty() && s != "---.-"; };
    std::vector<Segment> s;
    if (usable(a) && usable(b) && usable(d)) {
        // The top level is kept in the upper half, 37 to 87 or 15 V to 0 V, and the base level
        // below in the lower half, 87 to 137. A reading beyond that is drawn at the edge of its
        // half.
        const auto o = static_cast<float>(std::clamp(waveformLevel(pilotVoltage(a)), 37, 87));
        const auto m = static_cast<float>(std::clamp(waveformLevel(pilotVoltage(b)), 87, 137));
        const double duty = MeterModel::leadingNumber(d);
        // One period is 60 wide, from x 211 to 271, and the pulse is drawn in three widths only: a
        // quarter, a half or three quarters of it. The limits lie between readings of one decimal,
        // so 39.9 gives 15, while 40.0 and 60.0 both give 30.
        const float r = duty < 39.95 ? 15.0f : duty < 60.05 ? 30.0f : 45.0f;
        // The second pulse falls inside the picture only for the narrower widths: 271 + 30 is 301,
        // but 271 + 45 is 316, past the end at 311, so the widest pulse simply runs to the edge.
        const bool two = duty < 60.05;
        s.push_back({191, m, 211, m});
        s.push_back({211, o, 211 + r, o});
        s.push_back({211 + r, m, 271, m});
        if (two) {
            s.push_back({271, o, 271 + r, o});
            s.push_back({271 + r, m, 311, m});
        } else {
            s.push_back({271, o, 311, o});
        }
        // With both levels on the zero line there are no edges to draw.
        if (m != o) {
            for (float x : {211.0f, 211 + r, 271.0f}) s.push_back({x, o, x, m});
            if (two) s.push_back({271 + r, o, 271 + r, m});
        }
    } else if (fr == "DC" && usable(a)) {
        // A constant voltage has no base or duty, so it becomes one level line across the whole
        // picture.
        const auto l = static_cast<float>(std::clamp(waveformLevel(pilotVoltage(a)), 37, 87));
        s.push_back({191, l, 311, l});
    }
    return s;
}

void OVKQ112BTDisplay::cpltDisplay(Node* face, const Fields& f, float) {
    Face::drawFuncname(face, "EV/" + T("Q112.CP"));
    Face::leftRow(face, 54, "Vtop", "V", valueIf(f, CPLT_VTOP));
    Face::leftRow(face, 80, "Vbase", "V", valueIf(f, CPLT_VBASE));
    Face::leftRow(face, 106, "DUTY", "％", valueIf(f, CPLT_DUTY));
    Face::line(face, BLACK_LINE, 4, 139, 111, 139);
    // A constant voltage has no frequency: the field then reads DC and gets no unit.
    if (f.size() > CPLT_FREQ && !has(at(f, CPLT_FREQ), "DC")) Face::text(face, "Hz", BLACK, 88, 132, 16);
    if (f.size() > CPLT_FREQ) Face::text(face, at(f, CPLT_FREQ), BLACK, 4, 129, 24);
    Face::box(face, 4, 146, 312, 66, Face::VALUE_BOX);
    const std::string caption = T("Q112.CP.maxc");
    // Only the first line break splits the caption; its parts go to y 157 and 171. A caption on
    // one line is drawn larger.
    if (const auto lf = caption.find('\n'); lf != std::string::npos) {
        Face::text(face, caption.substr(0, lf), BLACK, 8, CAPTION_MIDDLE - CAPTION_PITCH / 2, 12);
        Face::text(face, caption.substr(lf + 1), BLACK, 8, CAPTION_MIDDLE + CAPTION_PITCH / 2, 12);
    } else {
        Face::text(face, caption, BLACK, 8, 165, 16);
    }
    Face::text(face, "A", BLACK, 176, 165, 16);
    Face::text(face, "CP STATE", BLACK, 8, 191, 16);
    Face::text(face, at(f, CPLT_MAX_CURRENT), BLACK, 104, 162, 24);
    // Stays null for a letter not in the table; the face then shows dashes, with no text in
    // brackets and no picture.
    const PilotState* state = nullptr;
    for (const auto& p : PILOT_STATES)
        if (at(f, CPLT_STATE) == p.state) state = &p;
    Face::text(face, state ? state->state : "---", BLACK, 95, 188, 24);
    if (state) {
        Face::bracketedText(face, T(state->key), BLACK, PILOT_TEXT_X, 191, 16, PILOT_PICTURE_X);
        Face::icon(face, state->picture, PILOT_PICTURE_X, 146);
    }
    // The zero line, at the level waveformLevel gives for 0 V.
    Face::line(face, PALE_BLUE, 175, 87, 319, 87);
    for (const Segment& s : pilotWaveform(f)) Face::line(face, BLACK_LINE, s.x1, s.y1, s.x2, s.y2, 3);
    Face::line(face, PALE_BLUE, 171, 36, 171, 136, 3);
    Face::line(face, PALE_BLUE, 172, 36, 174, 40, 2);
    Face::line(face, PALE_BLUE, 170, 36, 168, 40, 2);
    Face::line(face, PALE_BLUE, 171, 137, 315, 137, 3);
    Face::line(face, PALE_BLUE, 315, 136, 311, 134, 2);
    Face::line(face, PALE_BLUE, 315, 138, 311, 140, 2);
    // The two red lines mark -12 V at y 127 and 12 V at y 47 on the scale of waveformLevel; a
    // change of that scale has to move them too.
    Face::line(face, RED_LINE, 175, 127, 319, 127);
    Face::line(face, RED_LINE, 175, 47, 319, 47);
    Face::text(face, "Vtop", RED, 177, 41, 12);
    Face::text(face, "Vbase", RED, 177, 120, 12);
}

void OVKQ112BTDisplay::lockDisplay(Node* face, const Fields& f, float dt) {
    // A string object, so that the choice between it and the field below is a reference and copies
    // nothing.
    static const std::string NO_VALUE = " ---.-";
    Face::drawFuncname(face, "EV/" + T("Q112.lock"));
    struct LockRow {
        float y;
        const char* key;
        std::size_t value, result;
    };
    for (const LockRow& row : {LockRow{51, "Q112.lock.lock", LOCK_VALUE, LOCK_RESULT},
                               LockRow{77, "Q112.lock.unlock", UNLOCK_VALUE, UNLOCK_RESULT}}) {
        Face::line(face, BLACK_LINE, 4, row.y + 7, 195, row.y + 7);
        Face::text(face, T(row.key), BLACK, 4, row.y, 16);
        Face::text(face, " Ω", BLACK, 168, row.y, 16);
        const std::string& v = at(f, row.value);
        Face::text(face, v.empty() ? NO_VALUE : v, BLACK, 96, row.y - 3, 24);
        if (at(f, row.result) == "PASS") Face::icon(face, "Q113/check.png", 195, row.y - 9);
    }
    Face::valueBox(face);
    Face::unitLabel(face, " Ω");
    // The unlock value takes the main place as soon as there is one; until then the lock value
    // stands there.
    Face::mainValue(face, !at(f, UNLOCK_VALUE).empty() ? at(f, UNLOCK_VALUE) : at(f, LOCK_VALUE));
    // As in spdDisplay, a dt of 0 draws a MEAS record like a finished one, here with its verdict.
    if (dt > 0 && f.size() > STATUS && at(f, STATUS) == "MEAS") {
        face_.drawMeasuring(face, Face::MEAS_WAIT, 264, 86);
    } else {
        face_.drawMeasuring(face, Face::MEAS_RESET, 0, 0);
        // The verdict waits for both results. Good needs PASS twice; any other text in either
        // field gives the other picture.
        if (!at(f, LOCK_RESULT).empty() && !at(f, UNLOCK_RESULT).empty())
            Face::icon(face,
                       at(f, LOCK_RESULT) == "PASS" && at(f, UNLOCK_RESULT) == "PASS" ? "Q113/good.png" : "Q113/ng.png",
                       265, 87);
    }
    // Runs whether or not a measurement is shown, so that leaving standby clears the warning.
    liveWarning(face, f, LOCK_WARNING, dt);
}
