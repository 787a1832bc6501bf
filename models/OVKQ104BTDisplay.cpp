/*
 * Turns the split fields of one record into sprites and labels on a fixed canvas. The create
 * method checks the field count first, because the helpers index the fields directly, then
 * branches on the Function field: VOLT goes to addVoltage, everything else, continuity included,
 * to addResistance. The digits, the timed block of a long enough record and the verdict follow for
 * both branches. Nothing is kept between calls, so the measuring and blink states come in as
 * arguments, and the verdict also leaves through the canvas's tag.
 */
#include "models/OVKQ104BTDisplay.h"

#include <cstdio>

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Layout.h"
#include "models/MeterModel.h"
#include "models/MeterViews.h"
#include "models/PictureName.h"

using engine::Node;
using engine::Vec2;
using engine::ui::Layout;

namespace {

const engine::Size CANVAS{1024, 480};
constexpr std::size_t FULL_FIELDS = 12; // fewer: the empty display
// The timed block is read by plain index up to PI, field 16, so it needs at least 17 fields. COMP,
// field 17, may still be absent then.
constexpr std::size_t TIMED_FIELDS = 17;

enum Field : std::size_t {
    FUNCTION = 2,
    VALUE = 5,
    UNIT = 6,
    // Shared by two kinds of record: AC or DC for a voltage, the clock for a timed test.
    MEAS_INFO = 12,
    ONE_MINUTE = 13,
    ONE_MINUTE_UNIT = 14,
    DAR = 15,
    PI = 16,
    COMP = 17
};

// A point given from the top left corner.
Vec2 at(float x, float top) { return Vec2(x, CANVAS.height - top); }

// Tops are measured downwards and flipped by at(): top 170 on the 480 high canvas becomes y 310.
// The result can be null, so callers that move, rotate or hide the sprite test it first.
engine::Sprite* place(Node* canvas, const std::string& picture, float x, float top, const Vec2& corner,
                      float scale = 1.0f) {
    auto* sprite = MeterViews::addPicture(canvas, picture, at(x, top), corner);
    if (sprite) sprite->setScale(scale);
    return sprite;
}

// Thresholds of the logarithmic bar, index 0 to 40, in MΩ of the 5000 scale.
const float LOG_BAR[OVKQ104BTDisplay::BAR_SEGMENTS] = {
    5000, 4000, 3000, 2000, 1000, 900,  800,  700,  600,  500,  400,  300,  200,  100,
    90,   80,   70,   60,   50,   40,   30,   20,   10,   9,    8,    7,    6,    5,
    4,    3,    2,    1,    0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f,
};

// Test voltages: where their picture stands, in picture widths after 350.
struct TestVoltage {
    const char* function;
    float step;
};
const TestVoltage TEST_VOLTAGE_TABLE[] = {
    {"50V", 1}, {"100V", 2}, {"125V", 3.5f}, {"250V", 5}, {"500V", 6.5f}, {"1000V", 7},
};

struct UnitPicture {
    const char* unit;
    const char* picture;
};
// A unit without an entry here is shown as MΩ through DEFAULT_UNIT.
const UnitPicture UNITS[] = {{"Ω", "standard/unit_ohm.png"}, {"GΩ", "standard/unit_gohm.png"}};
const char* const DEFAULT_UNIT = "standard/unit_mohm.png";

struct Verdict {
    const char* comp;
    const char* picture;
    float top;
    int tag;
};
const Verdict VERDICTS[] = {
    {"PASS", "Q104/mater_pass.png", 200, OVKQ104BTDisplay::TAG_PASS},
    {"FAIL", "Q104/mater_fail.png", 250, OVKQ104BTDisplay::TAG_FAIL},
};

void addScale(Node* canvas, int top) {
    char picture[40];
    std::snprintf(picture, sizeof picture, "Q104/bar_scale%dlog.png", top);
    place(canvas, picture, 140, 64, MeterViews::LEFT_TOP, 0.98f);
}

void addUnit(Node* canvas, const char* picture) { place(canvas, picture, 850, 304, MeterViews::LEFT_TOP); }

void addTestVoltage(Node* canvas, const std::string& function) {
    // VOLT is excluded by name because it also holds a V; CONT drops out by having none.
    if (function == "VOLT" || function.find('V') == std::string::npos) return;
    float step = 0;
    for (const auto& v : TEST_VOLTAGE_TABLE)
        if (function == v.function) step = v.step;
    auto* sprite = place(canvas, PictureName::of("Q104/", function), 0, 380, MeterViews::CENTRE_TOP, 1.5f);
    // The place depends on the picture's own width, so it is set after loading. For 500V the step
    // is 6.5, giving x 350 plus 7.5 widths; a function outside the table keeps step 0 and stands
    // one width after 350.
    if (sprite) sprite->setPositionX(350 + (step + 1) * MeterViews::widthOf(sprite));
}

void addVoltage(Node* canvas, const std::vector<std::string>& fields) {
    // The shortest record create accepts ends at index 11, so this field is read through
    // MeterModel::field and not by plain index.
    const std::string acdc = MeterModel::trimmed(MeterModel::field(fields, MEAS_INFO));
    if (acdc == "AC") {
        place(canvas, "standard/acdc_ac.png", 210, 140, MeterViews::LEFT_TOP);
    } else if (acdc == "DC") {
        place(canvas, "standard/acdc_dc.png", 210, 200, MeterViews::LEFT_TOP);
        // The minus has to be drawn here, since addValue skips signs.
        if (MeterModel::contains(MeterModel::field(fields, VALUE), "-"))
            place(canvas, "standard/ltgt_minus.png", 260, 170, MeterViews::LEFT_TOP);
    }
    addUnit(canvas, "standard/unit_v.png");
}

// The function's test voltage in V: the Function without its last "V". Kept
// as a double: only "below 500" is asked, which an integer reading answers the
// same way, and a huge number ("1e20V") must not be cast to int.
double testVoltageOf(const std::string& function) {
    const auto v = function.rfind('V');
    // Without a V the result is 0, which selects the 500 scale.
    if (v == std::string::npos) return 0;
    return MeterModel::leadingNumber(function.substr(0, v) + function.substr(v + 1));
}

void addResistance(Node* canvas, const std::vector<std::string>& fields, bool measuring, bool blink) {
    const std::string& function = fields[FUNCTION];
    const std::string& value = fields[VALUE];
    const std::string& unit = fields[UNIT];
    if (function != "CONT") {
        const bool lowScale = testVoltageOf(function) < 500;
        // A value beyond the range gets no bar, but its scale is still drawn.
        if (!MeterModel::contains(value, ">")) {
            float reading = MeterModel::leadingFloat(value);
            if (unit == "GΩ") reading *= 1000;
            // Both scales share one threshold table, so a reading on the 500 scale is multiplied
            // by ten: 25 MΩ at 250V is looked up as 250 and gives segment 12. At 1000V, 1.2 GΩ has
            // become 1200 and gives segment 4.
            const int segment = OVKQ104BTDisplay::barSegment(lowScale ? reading * 10 : reading);
            if (segment > 0) {
                char picture[40];
                std::snprintf(picture, sizeof picture, "standard/bar_l%02d.png", segment);
                if (auto* bar = place(canvas, picture, 150, 60, MeterViews::LEFT_TOP)) bar->setRotation(0.6f);
            }
        }
        addScale(canvas, lowScale ? 500 : 5000);
        if (measuring) {
            if (auto* mark = place(canvas, "Q104/energization.png", 140, 210, MeterViews::LEFT_TOP))
                mark->setVisible(blink);
        }
    }
    const char* unitPicture = DEFAULT_UNIT;
    for (const auto& u : UNITS)
        if (unit == u.unit) unitPicture = u.picture;
    addUnit(canvas, unitPicture);
    // Stands outside the CONT check, so a held continuity reading is marked too.
    if (!measuring) place(canvas, "standard/mark1_hold.png", 0, 60, MeterViews::LEFT_TOP);
}

// The reading from a pen at x 333 on the line top 170.
void addValue(Node* canvas, const std::string& value) {
    constexpr float PEN_START = 333, TOP = 170, BLANK = 132;
    constexpr std::size_t BLANKS_BELOW = 6; // blanks move the pen only in shorter values
    std::size_t first = 0;
    if (!value.empty() && value[0] == '<') {
        place(canvas, "standard/ltgt_lt.png", 280, TOP, MeterViews::RIGHT_TOP);
        first = 1;
    } else if (!value.empty() && value[0] == '>') {
        place(canvas, "standard/ltgt_gt.png", 333, TOP, MeterViews::RIGHT_TOP);
        first = 1;
    }
    float pen = PEN_START;
    for (std::size_t i = first; i < value.size(); ++i) {
        const char c = value[i];
        if (c >= '0' && c <= '9') {
            pen += MeterViews::widthOf(
                place(canvas, std::string("standard/seg_") + c + ".png", pen, TOP, MeterViews::LEFT_TOP));
        } else if (c == '.') {
            // The dot hangs to the left of the pen and does not advance it, so it takes no room
            // between the digits.
            place(canvas, "standard/seg_dot.png", pen, TOP, MeterViews::RIGHT_TOP);
        } else if (c == '-' || c == '+') {
            continue;
        } else if (value.size() < BLANKS_BELOW) {
            // The length counts the whole text: " 12.3" has 5 characters, so its first digit
            // starts at 333 + 132 = 465, while "  12.3" has 6 and starts at 333.
            pen += BLANK;
        }
    }
}

// The clock of a timed test in half-size digits from a pen at 0, line top 280.
void addClock(Node* canvas, const std::string& clock) {
    constexpr float TOP = 280, SHIFT = 20;
    constexpr std::size_t SHORTEST = 4;
    // Also keeps the AC or DC text of a long voltage record from being treated as a clock.
    if (clock.size() < SHORTEST) return;
    float pen = 0;
    for (std::size_t i = 0; i < clock.size(); ++i) {
        const char c = clock[i];
        if (c >= '0' && c <= '9') {
            const std::string picture = std::string("standard/seg_") + c + ".png";
            if (i == 0 && c == '0') { // a leading zero stays blank
                // The sprite is created only for its width and never added, so "01:30" shows
                // "1:30" with the 1 in its usual place. Zeros further on are drawn.
                if (auto* zero = engine::Sprite::create(picture)) pen += MeterViews::widthOf(zero) / 2;
                continue;
            }
            auto* digit = place(canvas, picture, 0, TOP, MeterViews::CENTRE_TOP, 0.5f);
            const float w = MeterViews::widthOf(digit);
            if (digit) digit->setPositionX(pen - SHIFT + w / 2);
            pen += w / 2;
        } else if (c == ':') {
            auto* colon = place(canvas, "Q104/seg_colon_bk.png", 0, TOP, MeterViews::CENTRE_TOP);
            const float w = MeterViews::widthOf(colon);
            if (colon) colon->setPositionX(pen - SHIFT + w);
            pen += w / 2;
        }
    }
}

void addResultLabel(Node* canvas, const std::string& caption, const std::string& value, float left) {
    if (value.empty()) return;
    auto* label = engine::Label::createWithTTF(caption + value, MeterViews::LIST_FONT, 28);
    if (!label) return;
    label->setTextColor(engine::Color4B(0, 0, 0, 255));
    label->setAnchorPoint(MeterViews::LEFT_TOP);
    label->setPosition(at(left, 435));
    canvas->addChild(label);
}

void addTimedBlock(Node* canvas, const std::vector<std::string>& fields) {
    addClock(canvas, fields[MEAS_INFO]);
    const std::string& oneMinute = fields[ONE_MINUTE];
    // Tested before joining, because the added blank and unit would make the text non-empty and
    // defeat the check in addResultLabel.
    if (!oneMinute.empty()) addResultLabel(canvas, "1min: ", oneMinute + " " + fields[ONE_MINUTE_UNIT], 40);
    addResultLabel(canvas, "DAR: ", fields[DAR], 400);
    addResultLabel(canvas, "PI: ", fields[PI], 800);
}

void addVerdict(Layout* canvas, const std::vector<std::string>& fields) {
    const std::string& comp = MeterModel::field(fields, COMP);
    const std::string& function = fields[FUNCTION];
    // Set first and overwritten on a match, so a missing or unknown verdict leaves TAG_OTHER.
    canvas->setTag(OVKQ104BTDisplay::TAG_OTHER);
    for (const auto& v : VERDICTS) {
        if (comp != v.comp) continue;
        place(canvas, v.picture, 845, v.top, MeterViews::LEFT_TOP, 0.7f);
        canvas->setTag(v.tag);
        // The comparator mark accompanies a verdict only for insulation functions.
        if (function != "CONT" && function != "VOLT")
            place(canvas, "Q104/mater_comp.png", 925, 200, MeterViews::LEFT_TOP, 0.7f);
    }
}

} // namespace

int OVKQ104BTDisplay::barSegment(float barValue) {
    // Runs from the smallest threshold up and stops at the first one not below the value, so the
    // table must stay in descending order. For 0.35 it passes 0.1, 0.2 and 0.3, stops at 0.4
    // (index 37) and returns 38. Zero gives 41; NaN fails every comparison and gives 0.
    for (int j = BAR_SEGMENTS - 1; j >= 0; --j)
        if (LOG_BAR[j] >= barValue) return j + 1;
    return 0;
}

Layout* OVKQ104BTDisplay::create(const std::vector<std::string>& fields, bool measuring, bool blink) {
    auto* canvas = MeterViews::createCanvas(CANVAS);
    if (!canvas) return nullptr;
    // Must come before any field is read; the return also skips addVerdict, so the tag stays
    // untouched.
    if (fields.size() < FULL_FIELDS) {
        addScale(canvas, 5000);
        addUnit(canvas, DEFAULT_UNIT);
        return canvas;
    }
    const std::string& function = fields[FUNCTION];
    addTestVoltage(canvas, function);
    if (function == "VOLT")
        addVoltage(canvas, fields);
    else
        addResistance(canvas, fields, measuring, blink);
    addValue(canvas, fields[VALUE]);
    if (fields.size() >= TIMED_FIELDS) addTimedBlock(canvas, fields);
    addVerdict(canvas, fields);
    return canvas;
}
