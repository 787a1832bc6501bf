/*
 * Draws one record as the instrument's screen. create() hands the BUILDERS table and this object
 * to the shared face, which runs the builder that matches the record's Function. The builders
 * place fixed grid positions through the static Face helpers, while face_ holds what must outlast
 * a frame, such as the live-voltage warning and the measuring mark. Records can be shorter than
 * the full layout, so most fields are drawn only after a size check, and the others rely on a
 * missing field reading as empty text. Plates and boxes are drawn before the text and pictures
 * that lie on them.
 */
#include "models/OVKQ113BTDisplay.h"

#include "models/MeterModel.h"
#include "models/OVKQ113BTRecords.h"

using engine::Node;
using Face = InstallationFace;
using Fields = OVKQ113BTDisplay::Fields;

namespace {

using enum OVKQ113BTRecords::Field;

const engine::Color3B& BLACK = Face::BLACK;
const engine::Color4F& BLACK_LINE = Face::BLACK_LINE;
const engine::Color3B AC30_GREY{64, 64, 64};

const std::string& at(const Fields& f, std::size_t i) { return MeterModel::field(f, i); }
bool has(const std::string& text, const char* part) { return MeterModel::contains(text, part); }
constexpr auto valueIf = &Face::valueIf;
// The text ahead of the first mark. Without the mark, find() gives npos and substr() returns the
// whole text, so "PASS:2" cut at ":" gives "PASS" and a plain "PASS" stays as it is.
std::string before(const std::string& text, const char* mark) { return text.substr(0, text.find(mark)); }

// RCD type marks: the type picture (and the S mark of a selective type) at
// grid y 224, right after the type text. The text of `wide` rows is centred
// in 68 grid units from x 160 (offset D), the others in 56 (offset F); the
// pictures sit at their base x less the offset.
struct TypeMark {
    const char* type;
    const char* picture;
    bool wide;
    int pictureX;
    int sMarkX; // 0: not selective
};
// Rows are matched against the whole type text, including "-S", so a selective type needs a row of
// its own. A type with no row still gets its text, but no picture.
const TypeMark TYPE_MARKS[] = {
    {"TYPE AC", "Q113/type_ac.png", true, 228, 0},  {"TYPE AC-S", "Q113/type_ac.png", false, 216, 227},
    {"TYPE A", "Q113/type_a.png", true, 229, 0},    {"TYPE A-S", "Q113/type_a.png", false, 218, 229},
    {"TYPE B", "Q113/type_b.png", true, 229, 0},    {"TYPE B-S", "Q113/type_b.png", false, 218, 229},
    {"TYPE F", "Q113/type_f.png", true, 229, 0},    {"TYPE F-S", "Q113/type_f.png", false, 218, 229},
    {"TYPE EV", "Q113/type_ev.png", false, 216, 0},
};
constexpr float TYPE_MARK_Y = 224;

// The RCD AUTO rows: trip times at 0° and 180° under a grid y top of
// `top` (plus 30 for an EV device, whose rows are the AC 30 mA ones).
struct AutoRow {
    const char* label;
    std::size_t at0, at180;
    float top;
};
// The boxes are 29 units high and the tops lie 30 apart, which leaves one unit between rows. A new
// row has to keep that step.
const AutoRow AUTO_ROWS[] = {{"x1/2", AUTO_HALF_0, AUTO_HALF_180, 79},
                             {" x1", AUTO_ONE_0, AUTO_ONE_180, 109},
                             {" x5", AUTO_FIVE_0, AUTO_FIVE_180, 139}};
// Equal to the row step: on an EV face the x1/2 row moves from 79 to 109, just under the DC row,
// which takes the place at 79.
constexpr float EV_ROW_SHIFT = 30;
constexpr float DC_ROW_TOP = 79;

// The 180° column's values start here; the captions end before the 0° values.
constexpr float COLUMN_0 = 32, COLUMN_180 = 116;

// One trip time of the AUTO face: unit label (unless "Hi ohm"), then value.
// A unit of the 0° column stays clear of the 180° value.
void autoCell(Node* face, const std::string& value, const std::string& unit, float valueX, float unitX, float top) {
    // "Hi ohm" stands in place of a time, so it gets no unit. Only a value of the 0° column has a
    // neighbour to its right, hence the test on valueX.
    if (value != "Hi ohm") {
        engine::Label* u = Face::text(face, unit, BLACK, unitX, top + 19, 16);
        if (valueX < COLUMN_180) Face::keepLeftOf(u, COLUMN_180, false);
    }
    Face::text(face, value, BLACK, valueX, top + 16, 24);
}

// A row caption, shrunk where it would run into the 0° value.
void autoCaption(Node* face, const char* text, const engine::Color3B& colour, float y, float size) {
    // Captions have the 28 units from x 4 to 32. At half the text size per character, "AC30mA" in
    // size 12 would take 36, so the shrinking is needed even for the fixed captions used here.
    Face::keepLeftOf(Face::text(face, text, colour, 4, y, size), COLUMN_0, true);
}

// The DC 6 mA value rule: cut before "ms", then before "s" (unit " s"); an
// over-range value gets a leading blank.
std::string dcValue(const std::string& field, std::string& unit) {
    // "ms" has to be cut first because it contains "s". "25ms" becomes "25" with unit "ms"; "1.2s"
    // has no "ms", so the second cut gives "1.2" with unit " s"; ">300ms" becomes " >300". "Hi
    // ohm" passes unchanged with unit "ms", which autoCell then leaves out.
    std::string value = before(field, "ms");
    unit = "ms";
    if (has(value, "s")) {
        value = before(value, "s");
        unit = " s";
    }
    if (has(value, ">")) value = " " + value;
    return value;
}

} // namespace

// Three Functions share rcdDisplay, which reads the Function field again to choose the unit. The
// header leaves the array's length open, so code that needs the length must stand below this
// definition.
const Face::BuilderRow<OVKQ113BTDisplay> OVKQ113BTDisplay::BUILDERS[] = {
    {"VOLTS", &OVKQ113BTDisplay::voltsDisplay},
    {"PHASE", &OVKQ113BTDisplay::phaseDisplay},
    {"EARTH", &OVKQ113BTDisplay::earthDisplay},
    {"CONT", &OVKQ113BTDisplay::contDisplay},
    {"INSU", &OVKQ113BTDisplay::insuDisplay},
    {"SPD", &OVKQ113BTDisplay::spdDisplay},
    {"LOOP HIGH", &OVKQ113BTDisplay::loopHighDisplay},
    {"LOOP ATT", &OVKQ113BTDisplay::loopAttDisplay},
    {"RCD", &OVKQ113BTDisplay::rcdDisplay},
    {"RCD RAMP", &OVKQ113BTDisplay::rcdDisplay},
    {"RCD Uc", &OVKQ113BTDisplay::rcdDisplay},
    {"RCD AUTO", &OVKQ113BTDisplay::rcdAutoDisplay},
};

OVKQ113BTDisplay::OVKQ113BTDisplay() : face_({Face::KeyCentring::BYTE_COUNT, false}) {}

Node* OVKQ113BTDisplay::create(const std::string& record, float timeStep) {
    return face_.build(*this, BUILDERS, record, timeStep);
}

// --- Shared pieces -------------------------------------------------------------------

// The live voltage right of the panel in standby; with `warning` it also
// runs the live-voltage warning, which is cleared whenever none is shown.
void OVKQ113BTDisplay::standby(Node* face, const Fields& f, std::size_t field, bool warning, float dt) {
    // The voltage counts as shown only when the field exists, the status is STBY and the text is
    // not empty. With `warning` false the method returns before it touches the warning state;
    // otherwise each call either updates or clears it, so a warning does not outlive the reading
    // that caused it.
    const bool shown = f.size() >= field + 1 && at(f, STATUS) == "STBY" && !at(f, field).empty();
    if (shown) Face::upperReadout(face, "V", &at(f, field));
    if (!warning) return;
    if (shown)
        face_.updateWarning(face, true, dt <= 0);
    else
        face_.clearWarning();
}

// --- Voltage, phase, earth ---------------------------------------------------------

void OVKQ113BTDisplay::voltsDisplay(Node* face, const Fields& f, float) { Face::voltsFace(face, "VOLTS", f); }

int OVKQ113BTDisplay::noPhaseSystemX(int length, int& size) {
    // A character is taken as half the text size wide, and the text is centred in 204 units from x
    // 58. The bare message has 17 bytes: 24 * 17 / 2 = 204, so it fills the space and starts at
    // 58. A longer text drops to size 16; 20 bytes take 160 units and start at (204 - 160) / 2 +
    // 58 = 80. Beyond 25 bytes the start moves left of 58.
    size = length == 17 ? 24 : 16;
    return (204 - size * length / 2) / 2 + 58;
}

void OVKQ113BTDisplay::phaseDisplay(Node* face, const Fields& f, float dt) {
    Face::drawFuncname(face, "PHASE ROTATION");
    if (f.size() <= PHASE_ROTATION) {
        Face::valueBox(face);
    } else {
        const std::string& sequence = at(f, PHASE_ROTATION);
        // phaseDisc() is evaluated first, as an argument, and its result decides the panel colour.
        // The box therefore cannot be drawn ahead of the disc call.
        Face::valueBox(face, Face::panelColour(face_.phaseDisc(face, sequence, dt)));
        // A substring test, because the message may carry further text; noPhaseSystemX() picks the
        // smaller size for that case.
        if (has(sequence, "No 3-phase system")) {
            int size = 0;
            const int x = noPhaseSystemX(static_cast<int>(sequence.size()), size);
            Face::text(face, sequence, BLACK, static_cast<float>(x), 114, static_cast<float>(size));
        } else {
            Face::mainValue(face, sequence);
        }
    }
    // These rows stand outside the branch above, so their labels appear even when the record has
    // no sequence.
    Face::leftRow(face, 158, "L1-L2", "V", valueIf(f, PHASE_L1_L2));
    Face::upperReadout(face, "Hz", valueIf(f, PHASE_HZ));
    Face::leftRow(face, 184, "L2-L3", "V", valueIf(f, PHASE_L2_L3));
    Face::leftRow(face, 210, "L3-L1", "V", valueIf(f, PHASE_L3_L1));
}

void OVKQ113BTDisplay::earthDisplay(Node* face, const Fields& f, float dt) {
    Face::drawFuncname(face, "EARTH");
    Face::valueBox(face);
    Face::unitLabel(face, " Ω");
    if (f.size() > EARTH_VALUE) Face::mainValue(face, at(f, EARTH_VALUE));
    standby(face, f, EARTH_LIVE, true, dt);
    if (f.size() > EARTH_MODE) face_.drawFKey(face, 1, at(f, EARTH_MODE));
    face_.liveMark(face, f, Face::MEAS_SLOW_BLINK, 0, dt);
}

// --- Continuity, insulation, surge protector ----------------------------------------

void OVKQ113BTDisplay::contDisplay(Node* face, const Fields& f, float dt) {
    Face::drawFuncname(face, "CONTINUITY");
    // The judgement is found before the box is drawn because it sets the box colour. It is null
    // when the field is missing and can also be null for a text that judge() does not match; both
    // cases give the plain box and no mark.
    const Face::Judgement* j = f.size() > CONT_PAT ? Face::judge(at(f, CONT_PAT), false) : nullptr;
    Face::valueBox(face, j ? j->colour : Face::VALUE_BOX);
    Face::unitLabel(face, " Ω");
    if (j) Face::icon(face, j->mark, 265, 87);
    if (f.size() > CONT_VALUE) Face::mainValue(face, at(f, CONT_VALUE));
    standby(face, f, CONT_LIVE, true, dt);
    if (f.size() > CONT_NULL) face_.drawFKey(face, 1, "NULL " + at(f, CONT_NULL));
    if (f.size() > CONT_BUZZER) {
        // The plate is drawn with an empty caption because the buzzer picture is laid over it. Any
        // text other than "ON" counts as off, and the threshold text is added only when the buzzer
        // is on.
        face_.drawFKey(face, 2, "");
        const bool on = at(f, CONT_BUZZER) == "ON";
        Face::icon(face, on ? "Q113/bzr_on.png" : "Q113/bzr_off.png", 110, 220);
        if (on) Face::text(face, " <2Ω", BLACK, 100, 212, 16);
    }
    // The judgement field also carries the limit after a colon; the plate shows only the part
    // before it.
    if (f.size() > CONT_PAT) face_.drawFKey(face, 3, before(at(f, CONT_PAT), ":"));
    if (f.size() > CONT_CURRENT) face_.drawFKey(face, 4, at(f, CONT_CURRENT));
    face_.liveMark(face, f, Face::MEAS_SLOW_BLINK, 0, dt);
}

void OVKQ113BTDisplay::insuDisplay(Node* face, const Fields& f, float dt) {
    Face::drawFuncname(face, "INSULATION");
    Face::insulationBar(face, at(f, INSU_VALUE), at(f, INSU_RANGE));
    const Face::Judgement* j = f.size() > INSU_PAT ? Face::judge(at(f, INSU_PAT), false) : nullptr;
    Face::valueBox(face, j ? j->colour : Face::VALUE_BOX);
    Face::unitLabel(face, "MΩ");
    if (j) Face::icon(face, j->mark, 265, 87);
    if (f.size() > INSU_VALUE) Face::mainValue(face, at(f, INSU_VALUE));
    Face::insulationRows(face, f);
    // Only the unit is drawn here. The number beside it has two sources, the live voltage in STBY
    // and the output voltage in MEAS, and is placed by hand below. A record has one status, so the
    // two texts cannot overlap.
    Face::upperReadout(face, "V", nullptr);
    if (at(f, STATUS) == "STBY" && f.size() > INSU_LIVE && !at(f, INSU_LIVE).empty()) {
        Face::text(face, at(f, INSU_LIVE), BLACK, 215, 155, 24);
        face_.updateWarning(face, true, dt <= 0);
    } else {
        face_.clearWarning();
    }
    // In MEAS the branch above has just cleared the warning held by face_, so the picture here is
    // placed directly and keeps no state.
    if (at(f, STATUS) == "MEAS") {
        Face::icon(face, "Q113/worning1.png", 187, 142);
        if (f.size() > INSU_OUTPUT) Face::text(face, at(f, INSU_OUTPUT), BLACK, 215, 155, 24);
    }
    if (f.size() > INSU_RANGE) face_.drawFKey(face, 2, at(f, INSU_RANGE));
    if (f.size() > INSU_PAT) face_.drawFKey(face, 3, before(at(f, INSU_PAT), ":"));
    face_.liveMark(face, f, Face::MEAS_SLOW_BLINK, 0, dt);
}

void OVKQ113BTDisplay::spdDisplay(Node* face, const Fields& f, float dt) {
    Face::drawFuncname(face, "SPD(Varistor)");
    Face::spdBar(face, at(f, SPD_DC));
    Face::valueBox(face);
    Face::unitLabel(face, "V");
    Face::leftRow(face, 184, "AC", "V", nullptr);
    // Passing false leaves the warning state alone; this face shows the live voltage without a
    // warning.
    standby(face, f, SPD_LIVE, false, dt);
    face_.drawFKey(face, 2, "1000V");
    // The varistor voltages are hidden while a live measurement runs.
    face_.liveMark(face, f, Face::MEAS_WAIT, 0, dt);
    // Asked after liveMark() so that the answer fits this record and not the frame before. The
    // bar, box, unit and AC label are already drawn and stay visible; only the DC caption and the
    // two voltages are held back.
    if (face_.measLastType() == Face::MEAS_WAIT) return;
    Face::text(face, "DC", BLACK, 4, 125, 24);
    if (f.size() > SPD_DC) Face::mainValue(face, at(f, SPD_DC));
    if (f.size() > SPD_AC) Face::text(face, at(f, SPD_AC), BLACK, 56, 181, 24);
}

// --- Loop ----------------------------------------------------------------------------

void OVKQ113BTDisplay::loopHighDisplay(Node* face, const Fields& f, float dt) { face_.loopHighFace(face, f, dt); }

void OVKQ113BTDisplay::loopAttDisplay(Node* face, const Fields& f, float dt) { face_.loopAttFace(face, f, dt); }

// --- RCD -----------------------------------------------------------------------------

// L-PE voltage and frequency, the selective device's wait and plate 1.
void OVKQ113BTDisplay::rcdSupply(Node* face, const Fields& f) {
    if (f.size() > RCD_LPE_V) Face::upperReadout(face, "V", &at(f, RCD_LPE_V));
    if (f.size() > RCD_LPE_HZ) Face::lowerReadout(face, "Hz", &at(f, RCD_LPE_HZ));
    // An "S" anywhere in the type marks a selective device; this works because "TYPE" and the
    // plain type letters in TYPE_MARKS contain none. An empty wait shows the first hourglass
    // without a number, while "sec" is drawn in both cases.
    if (f.size() > RCD_TYPE && has(at(f, RCD_TYPE), "S")) {
        const std::string& wait = at(f, RCD_LEFT);
        Face::icon(face, wait.empty() ? "Q113/hourglass0.png" : "Q113/hourglass1.png", 4, 193);
        Face::line(face, BLACK_LINE, 4, 217, 91, 217);
        if (!wait.empty()) Face::text(face, wait, BLACK, 32, 207, 24);
        Face::text(face, "sec", BLACK, 57, 210, 16);
    }
    if (f.size() > RCD_MODE) {
        const bool ramp = at(f, RCD_MODE) == "RAMP";
        // RAMP is shown as a picture, so its plate gets a blank caption first; other modes are
        // written as text.
        face_.drawFKey(face, 1, ramp ? " " : at(f, RCD_MODE));
        if (ramp) Face::icon(face, "Q113/ramp.png", 32, 222);
    }
}

void OVKQ113BTDisplay::typeMarks(Node* face, const std::string& type) {
    // The suffix is cut for display and centring only; the table lookup below uses the full type.
    // For "TYPE AC", n is 7 and d is 6: the text starts at 166, is 56 wide, and the picture
    // follows at 228 - 6 = 222. For "TYPE A-S" the text "TYPE A" gives fo = 4, so the text starts
    // at 164, the picture at 214 and the S mark at 225.
    const std::string t = before(type, "-S");
    const int n = static_cast<int>(t.size());
    const int d = (68 - 8 * n) / 2, fo = (56 - 8 * n) / 2;
    face_.drawFKey(face, 3, " ");
    const TypeMark* mark = nullptr;
    for (const auto& m : TYPE_MARKS)
        if (type == m.type) mark = &m;
    // A type without a row is centred by the wide rule.
    const int offset = !mark || mark->wide ? d : fo;
    if (mark) {
        Face::icon(face, mark->picture, static_cast<float>(mark->pictureX - offset), TYPE_MARK_Y);
        if (mark->sMarkX) Face::icon(face, "Q113/smark.png", static_cast<float>(mark->sMarkX - offset), TYPE_MARK_Y);
    }
    Face::text(face, t, BLACK, static_cast<float>(160 + offset), 230, 16);
}

void OVKQ113BTDisplay::rcdDisplay(Node* face, const Fields& f, float dt) {
    Face::drawFuncname(face, "RCD");
    Face::valueBox(face);
    if (f.size() > RCD_VALUE) {
        std::string timeUnit;
        // rcdResult() fills timeUnit as well as returning the value, so it must run before the
        // unit is chosen. Ramp results are currents and Uc results voltages; only the plain RCD
        // Function uses timeUnit.
        const std::string value = Face::rcdResult(at(f, RCD_VALUE), timeUnit);
        const std::string& function = at(f, FUNCTION);
        if (value != "Hi ohm")
            Face::unitLabel(face, function == "RCD RAMP" ? "mA" : function == "RCD Uc" ? " V" : timeUnit);
        Face::mainValue(face, value);
    }
    Face::rcdWarnings(face, f, RCD_NPE_FLAG, RCD_UL);
    rcdSupply(face, f);
    if (f.size() > RCD_IDN) face_.drawFKey(face, 2, at(f, RCD_IDN));
    // typeMarks() draws its plate even for an empty text, so the empty type is stopped here.
    if (f.size() > RCD_TYPE && !at(f, RCD_TYPE).empty()) typeMarks(face, at(f, RCD_TYPE));
    if (f.size() > RCD_PHASE && !at(f, RCD_PHASE).empty()) face_.drawFKey(face, 4, " " + at(f, RCD_PHASE));
    if (f.size() > RCD_WIRING)
        Face::drawWiringIndicator(face, at(f, RCD_WIRING_LPE), at(f, RCD_WIRING_LN), at(f, RCD_WIRING));
    face_.liveMark(face, f, Face::MEAS_WAIT, 0, dt);
}

void OVKQ113BTDisplay::rcdAutoDisplay(Node* face, const Fields& f, float dt) {
    Face::drawFuncname(face, "RCD");
    const bool ev = at(f, RCD_TYPE) == "TYPE EV";
    // The size check on the last trip time covers the whole table: a shorter record gets neither
    // the column heads nor the rows, nor the warnings drawn at the end of this block.
    if (f.size() > AUTO_FIVE_180) {
        Face::box(face, 0, 62, 208, 16, Face::VALUE_BOX);
        Face::text(face, "  0°(+)", BLACK, 54, 70, 16);
        Face::text(face, "180°(-)", BLACK, 138, 70, 16);
        const float o = ev ? EV_ROW_SHIFT : 0;
        // The DC row needs both half-waves. If either is empty the row is left out, but the AC
        // rows stay shifted, so its place remains blank.
        if (ev && !at(f, AUTO_DC_0).empty() && !at(f, AUTO_DC_180).empty()) {
            Face::box(face, 0, DC_ROW_TOP, 208, 29, Face::VALUE_BOX);
            autoCaption(face, "DC6mA", BLACK, 98, 14);
            std::string unit;
            std::string value = dcValue(at(f, AUTO_DC_0), unit);
            autoCell(face, value, unit, COLUMN_0, 106, DC_ROW_TOP);
            value = dcValue(at(f, AUTO_DC_180), unit);
            autoCell(face, value, unit, COLUMN_180, 190, DC_ROW_TOP);
        }
        for (const AutoRow& row : AUTO_ROWS) {
            // A row with only one of its two times is skipped whole; the rows below keep their
            // places because each top is fixed in the table.
            if (at(f, row.at0).empty() || at(f, row.at180).empty()) continue;
            const float top = o + row.top;
            Face::box(face, 0, top, 208, 29, Face::VALUE_BOX);
            // Only EV rows have a shift above zero. They carry two captions, the current at top +
            // 6 and the multiplier at top + 19.
            if (o > 0) autoCaption(face, "AC30mA", AC30_GREY, top + 6, 12);
            autoCaption(face, row.label, BLACK, top + 19, 16);
            autoCell(face, before(at(f, row.at0), "ms"), "ms", COLUMN_0, 106, top);
            autoCell(face, before(at(f, row.at180), "ms"), "ms", COLUMN_180, 190, top);
        }
        Face::rcdWarnings(face, f, RCD_NPE_FLAG, RCD_UL);
    }
    rcdSupply(face, f);
    // An EV face gets no plate 2; its row captions already name the DC and AC test currents.
    if (f.size() > RCD_IDN && !ev) face_.drawFKey(face, 2, at(f, RCD_IDN));
    if (f.size() > RCD_TYPE && !at(f, RCD_TYPE).empty()) typeMarks(face, at(f, RCD_TYPE));
    if (f.size() > RCD_WIRING)
        Face::drawWiringIndicator(face, at(f, RCD_WIRING_LPE), at(f, RCD_WIRING_LN), at(f, RCD_WIRING));
    face_.liveMark(face, f, Face::MEAS_WAIT, 208, dt);
}
