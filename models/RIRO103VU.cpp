// Insulation tester Q103.
//
// Line format (one CR LF line per reading, after the link's framing):
//     RIRO103VU,<range>,<value>,<unit>
//   range  the test voltage: "125V", "250V", "500V" or "1000V"
//   value  digits and "."; a leading ">" marks a reading beyond the range
//          (">209.9" full scale at 125-500 V, ">2099" at 1000 V)
//   unit   "MOhm" or "GOhm" (the first "Ohm" is written "Ω" in the record)
//   RIRO103VU,START / RIRO103VU,END   a measurement begins / ends
//   A reading of other than three fields, or whose value is no value text,
//   makes no record (LineShapes).
//
// Record: Date,Time,Range,Value,Unit,Latitude,Longitude,memo1,memo2,SerialNo
// (markers: Date,Time,START,,Latitude,... one field fewer than a reading).
// Drawing record: "RIRO103VU," followed by the record.

#include "models/RIRO103VU.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/ClippingNode.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Layout.h"
#include "models/LineShapes.h"
#include "models/MeterViews.h"

using btframework::DataListColInfo;
using engine::Vec2;

namespace {

// A reading brings its range, value and unit (LineShapes).
constexpr LineShapes::Shape LINE_SHAPES[] = {
    LineShapes::of({}, 3, {1}),
};
constexpr LineShapes::Table LINES{"RIRO103VU", LINE_SHAPES};

// Canvas size in pixels. The drawing code writes heights as H minus a distance, so they count down
// from the top edge.
constexpr float W = 1024.0f;
constexpr float H = 480.0f;

// Per test voltage: its range text, limit code and ceiling (MΩ), display
// picture, the full-scale text that keeps its ">", and the needle's offset
// (decades below 1 MΩ at the zero end of the scale).
struct TestVoltage {
    // Compared whole by testVoltageOf, but only as a part of the record's text by createDisplay.
    // No range text lies inside another, so at most one picture matches a single range.
    const char* range;
    int code;
    double ceiling;
    const char* picture;
    // Compared as exact text, so it has to match the instrument's spelling, decimals included.
    const char* fullScale;
    double needleOffset;
};

// Row order matters: row i belongs to rangeLimits[i], filled in onBeginTransaction and found again
// by pointer distance in applyRangeLimit. The size comes from TEST_VOLTAGES, so raising that
// constant without adding a row leaves a null range text, which the string comparison in
// testVoltageOf must not meet.
constexpr TestVoltage TEST_VOLTAGE_TABLE[RIRO103VU::TEST_VOLTAGES] = {
    {"125V", 130, 209.95, "Q103/125v.png", ">209.9", 1.507519},
    {"250V", 140, 209.95, "Q103/250v.png", ">209.9", 1.507519},
    {"500V", 150, 209.95, "Q103/500v.png", ">209.9", 1.507519},
    {"1000V", 160, 2099.05, "Q103/1000v.png", ">2099", 0.507519},
};

// The display's other pictures: scales, needle, readout and lamps.
constexpr const char* DISPLAY_PICTURES[] = {
    "Q103/scale_high.png", "Q103/scale_low.png", "Q103/scale_p_mask.png", "Q103/scale_p.png", "Q103/seg_bar.png",
    "Q103/seg_0.png",      "Q103/seg_1.png",     "Q103/seg_2.png",        "Q103/seg_3.png",   "Q103/seg_4.png",
    "Q103/seg_5.png",      "Q103/seg_6.png",     "Q103/seg_7.png",        "Q103/seg_8.png",   "Q103/seg_9.png",
    "Q103/seg_gt.png",     "Q103/seg_p.png",     "Q103/seg_mohm.png",     "Q103/led_off.png", "Q103/led_green.png",
    "Q103/led_red.png",
};

// The caller trims the text first, since the comparison is exact. The result points into the
// static table, so it stays valid and its distance from the first row is the voltage's index. A
// marker such as "START" or an empty text gives null.
const TestVoltage* testVoltageOf(const std::string& trimmedRange) {
    for (const auto& tv : TEST_VOLTAGE_TABLE)
        if (trimmedRange == tv.range) return &tv;
    return nullptr;
}

// Degrees per decade of the megohm scale.
constexpr double DEGREES_PER_DECADE = 21.7931764;

// Readout: pictures hang from this line, starting at this x.
constexpr float SEGMENT_TOP = H - 396.0f;
// The first digit starts here; a leading ">" hangs to the left of this x, so digits keep their
// place with or without it.
constexpr float SEGMENT_LEFT = 398.0f;
// Step for a character that has no picture, so that what follows it does not slide into its place.
constexpr float UNKNOWN_ADVANCE = 57.0f;

// Handed out as a bare pointer without a length, so the end entry has to stay last.
const DataListColInfo COLUMNS[] = {
    MeterViews::dateTimeColumn(),
    {"datalist.range", 0.8f, engine::TextHAlignment::CENTER, btframework::COLUMN_FUNCTION, true},
    {"datalist.value", 1.5f, engine::TextHAlignment::CENTER, btframework::COLUMN_VALUE, true},
    MeterViews::locationColumn(),
    MeterViews::comment1Column(),
    MeterViews::comment2Column(),
    MeterViews::serialNoColumn(),
    MeterViews::endOfColumns(),
};

using Cell = MeterViews::ListCellRule;
using Drawing = btframework::DrawingRecordLayout;
using Text = MeterViews::CellText;

// Record fields; a drawing record's are one further on (its first field is
// the line tag).
enum Field : int { RANGE = 2, VALUE = 3, UNIT = 4, LATITUDE = 5, COMMENT1 = 7, COMMENT2 = 8, SERIAL = 9 };
// The sixth entry of a row is the field count that takes in the last field the cell uses: UNIT + 1
// for value and unit, LATITUDE + 2 for the location because it spans latitude and longitude.
const Cell CELLS[] = {
    MeterViews::DATE_TIME_CELL,
    {btframework::COLUMN_FUNCTION, Text::CAPTION_FIELD, RANGE, -1, "function.insu", RANGE + 1, 16, false},
    {btframework::COLUMN_VALUE, Text::FIELD_PAIR, VALUE, UNIT, " ", UNIT + 1, 16, false},
    {btframework::COLUMN_LOCATION, Text::LOCATION, LATITUDE, -1, nullptr, LATITUDE + 2, 16, false},
    {btframework::COLUMN_COMMENT1, Text::FIELD, COMMENT1, -1, nullptr, COMMENT1 + 1, 16, true},
    {btframework::COLUMN_COMMENT2, Text::FIELD, COMMENT2, -1, nullptr, COMMENT2 + 1, 16, true},
    {btframework::COLUMN_SERIAL, Text::FIELD, SERIAL, -1, nullptr, SERIAL + 1, 16, false},
};
// Drawing record fields are one further on.
const Cell DRAWING_CELLS[] = {
    {btframework::COLUMN_FUNCTION, Text::CAPTION_FIELD, Drawing::FUNCTION, -1, "function.insu", Drawing::FUNCTION + 1,
     16, true},
};

const MeterViews::PaneStyle PANE_STYLE{"function.insu", true};

// The text the readout shows: ">" dropped except from the full-scale texts.
std::string displayTextOf(const std::vector<std::string>& fields) {
    // Covers an empty or short record, and makes the unchecked indexing of RANGE and VALUE below
    // valid. The empty text turns into bars in addReadout.
    if (fields.size() <= VALUE) return "";
    const std::string& value = fields[VALUE];
    if (!MeterModel::contains(value, ">")) return value;
    const auto* tv = testVoltageOf(MeterModel::trimmed(fields[RANGE]));
    // The match is per voltage: ">209.9" keeps its sign at 500V, but at 1000V, where full scale is
    // ">2099", it is shown as "209.9".
    if (tv && value == tv->fullScale) return value;
    // The value holds a ">" here, so it has at least one character and substr(1) cannot throw.
    return value.substr(1);
}

// Seven-segment readout from x = SEGMENT_LEFT, then the MΩ sign.
void addReadout(engine::Node* canvas, const std::string& text) {
    float x = SEGMENT_LEFT;
    // No value, as in an empty record or a START or END record, shows four bars; the loop below
    // then has nothing to do and the unit sign follows the bars.
    if (text.empty()) {
        for (int i = 0; i < 4; ++i)
            x += MeterViews::widthOf(
                MeterViews::addPicture(canvas, "Q103/seg_bar.png", Vec2(x, SEGMENT_TOP), MeterViews::LEFT_TOP));
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 0 && c == '>') {
            // Drawn leftwards from the start line without moving x.
            MeterViews::addPicture(canvas, "Q103/seg_gt.png", Vec2(SEGMENT_LEFT, SEGMENT_TOP), MeterViews::RIGHT_TOP);
        } else if (c >= '0' && c <= '9') {
            const std::string path = std::string("Q103/seg_") + c + ".png";
            x += MeterViews::widthOf(MeterViews::addPicture(canvas, path, Vec2(x, SEGMENT_TOP), MeterViews::LEFT_TOP));
        } else if (c == '.') {
            // The point gets no width of its own: it ends at x, over the right edge of the digit
            // before it, and the next digit starts at the same x.
            MeterViews::addPicture(canvas, "Q103/seg_p.png", Vec2(x, SEGMENT_TOP), MeterViews::RIGHT_TOP);
        } else {
            x += UNKNOWN_ADVANCE;
        }
    }
    MeterViews::addPicture(canvas, "Q103/seg_mohm.png", Vec2(x, SEGMENT_TOP), MeterViews::LEFT_TOP);
}

// Draws the needle clipped by the mask, so that only the part over the mask's shape is seen. If a
// picture or the clipping node cannot be made, the display simply has no needle.
void addNeedle(engine::Node* canvas, double angle) {
    auto* mask = engine::Sprite::create("Q103/scale_p_mask.png");
    auto* needle = engine::Sprite::create("Q103/scale_p.png");
    if (!mask || !needle) return;
    mask->setPosition(W / 2, H - mask->getContentSize().height / 2);
    auto* clip = engine::ClippingNode::create(mask);
    if (!clip) return;
    clip->setInverted(false);
    clip->setAlphaThreshold(0.0f);
    // The needle turns about the middle of its bottom edge. That point sits one needle length
    // below the canvas top, so at angle 0 the tip touches the top edge.
    needle->setAnchorPoint(Vec2(0.5f, 0.0f));
    needle->setPosition(W / 2, H - needle->getContentSize().height);
    needle->setRotation(static_cast<float>(angle));
    needle->setName("Q103/scale_p.png");
    clip->addChild(needle);
    clip->setName("needle");
    canvas->addChild(clip);
}

} // namespace

// The heading lists the fields in the order the Field enum numbers them, Range being 2 and
// SerialNo 9; change both together.
RIRO103VU::RIRO103VU()
    : DrawingMeterModel({{"Q103", "RIRO103VU", "Date,Time,Range,Value,Unit,Latitude,Longitude,memo1,memo2,SerialNo"},
                         TAG,
                         LATITUDE}) {}

btframework::BTDevice* RIRO103VU::createDevice(std::string& serialNo, std::string& address) {
    return createBT10Link(serialNo, address);
}

// Resets the needle, buzzer and range limits. The minimum, maximum and kept window texts are left
// alone here; a START line empties those.
void RIRO103VU::onBeginTransaction(bool notReport) {
    needleAngle = 0.0;
    // Starting as released means the first reading is judged by the plain threshold, not the one
    // raised by 5 %.
    buzzerReleased = true;
    for (int i = 0; i < TEST_VOLTAGES; ++i)
        rangeLimits[i].begin(notReport, TEST_VOLTAGE_TABLE[i].code, TEST_VOLTAGE_TABLE[i].ceiling);
}

// --- Lines -------------------------------------------------------------------------

MeterModel::Parsed RIRO103VU::parse(const std::string& line) {
    std::string payload;
    if (!takePayload(line, TAG, payload)) return std::nullopt;
    if (isMarker(payload)) {
        // The extra comma gives a marker an empty field where a reading has its value, so the
        // readout finds a value field that is empty.
        payload += ",";
    } else {
        if (!LineShapes::accept(LINES, payload)) return std::nullopt;
        payload = ohmToOmega(payload);
        // Exactly two commas, because a further field would push the location, comments and serial
        // number along and every later index would read the wrong one.
        if (countOf(payload, ',') != 2) return std::nullopt; // Range, Value, Unit
    }
    return fieldsFirst(payload);
}

std::string RIRO103VU::convertToRecordData(const std::string& line, btframework::BTDevice* device) {
    const Parsed parsed = parse(line);
    // Only an accepted START line clears the state. A refused line changes nothing, and END keeps
    // the extremes and texts.
    if (parsed && holdsStart(parsed->body)) {
        minMax_.clear();
        lastTextWithUnit.clear();
        lastTextBare.clear();
    }
    return stamped(parsed, device);
}

std::string RIRO103VU::convertToDrawingRecordData(const std::string& line, btframework::BTDevice* device) {
    // Going through convertToRecordData means a START line clears the kept state on this path too.
    // The tag in front is what moves each field one further on.
    return tagged(TAG, convertToRecordData(line, device));
}

// --- Buzzer ------------------------------------------------------------------------

bool RIRO103VU::checkBuzzer(const std::string& record) {
    if (isMarker(record)) {
        buzzerReleased = true;
        return false;
    }
    const auto fields = splitFields(record);
    const std::string range = trimmed(field(fields, RANGE));
    const std::string value = trimmed(field(fields, VALUE));
    // A reading beyond the range lies above the threshold, so it silences the buzzer without its
    // number being read.
    if (contains(value, ">")) {
        buzzerReleased = true;
        return false;
    }
    // 1 kΩ per volt of test voltage, in MΩ; 5 % higher to stop sounding.
    const double volts = range.empty() ? 0.0 : leadingNumber(range.substr(0, range.size() - 1));
    // For "500V" the last character is cut off and 500 gives 0.5 MΩ. An empty range gives 0, which
    // no reading of zero or more falls below.
    float threshold = toFloatClamped(volts * 0.001);
    if (!buzzerReleased) threshold = toFloatClamped(static_cast<double>(threshold) * 1.05);
    // The old state picks the threshold and the new state replaces it, so calls must follow the
    // order of the readings. At 500V, 0.49 sounds; 0.51 then still sounds because it is below
    // 0.525, while 0.51 after a released state stays silent. A reading equal to the threshold
    // passes.
    buzzerReleased = threshold <= leadingFloat(value);
    return !buzzerReleased;
}

// --- Display -----------------------------------------------------------------------

double RIRO103VU::needleTarget(const std::string& record) {
    if (record.empty()) return 0.0;
    const auto fields = splitFields(record);
    const std::string range = trimmed(field(fields, RANGE));
    const std::string value = trimmed(field(fields, VALUE));
    if (contains(value, ">")) return 0.0;
    const float v = leadingFloat(value);
    // Zero, and a negative or unreadable value, sit at the zero end.
    if (!(v > 0.0f)) return 90.0;
    // The two offsets differ by one decade, so the 1000V scale reads ten times higher at the same
    // angle: 1 MΩ at 500V and 10 MΩ at 1000V both give about 57.1 degrees.
    const double offset = range == "1000V" ? 0.507519 : 1.507519;
    // Each decade turns the needle back by the same angle. The minimum holds tiny readings at the
    // zero end: 0.01 MΩ at 500V would come to about 100.7 degrees and stays at 90.
    return std::min(90.0, 90.0 - DEGREES_PER_DECADE * (offset + std::log10(static_cast<double>(v))));
}

// Besides building the picture, this moves needleAngle on and stores segmentText, so each call
// with a positive dt advances the needle.
engine::Node* RIRO103VU::createDisplay(const std::string& record, bool newMeasurement, float dt) {
    auto* canvas = MeterViews::createCanvas(engine::Size(W, H));
    if (!canvas) return nullptr;
    const auto fields = record.empty() ? std::vector<std::string>{} : splitFields(record);
    const std::string range = trimmed(field(fields, RANGE));

    // The needle eases towards its target: one sixteenth of the way per 20 ms
    // upwards, one nineteenth downwards; a long frame never carries it past.
    const double target = needleTarget(record);
    if (dt > 0.0f) {
        const double previous = needleAngle;
        // A growing angle moves towards the zero end, so the needle falls back to zero a little
        // faster than it climbs to high readings.
        const double c = previous < target ? 15.0 : 18.0;
        const double next = static_cast<float>((previous * c + target) / (c + 1.0));
        const double steps = static_cast<double>(dt) / 0.02;
        // One 20 ms step covers 1/(c + 1) of the way, so capping the steps at c + 1 ends on the
        // target. From 0 to 90, a dt of 0.02 gives 5.625 degrees, 0.04 gives 11.25, and 0.32 or
        // more gives 90.
        needleAngle = previous + (next - previous) * std::min(steps, c + 1.0);
    } else {
        // Without elapsed time there is nothing to ease, so the needle jumps to its target.
        needleAngle = target;
    }

    for (const auto& tv : TEST_VOLTAGE_TABLE)
        if (range.empty() || contains(range, tv.range))
            MeterViews::addPicture(canvas, tv.picture, Vec2(W, H / 2), MeterViews::RIGHT_MIDDLE);
    // With no range known, both scales are drawn, just as all four voltage pictures are.
    if (range.empty()) {
        MeterViews::addPicture(canvas, "Q103/scale_high.png", Vec2(W / 2, H / 2), MeterViews::CENTRE);
        MeterViews::addPicture(canvas, "Q103/scale_low.png", Vec2(W / 2, H / 2), MeterViews::CENTRE);
    } else {
        const char* scale = contains(range, "1000V") ? "Q103/scale_high.png" : "Q103/scale_low.png";
        MeterViews::addPicture(canvas, scale, Vec2(W / 2, H / 2), MeterViews::CENTRE);
    }
    // Added after the scales so that the needle lies over them.
    addNeedle(canvas, needleAngle);

    segmentText = displayTextOf(fields);
    addReadout(canvas, segmentText);

    const bool lampsOn = newMeasurement && fields.size() > VALUE;
    // The lamp shows the state checkBuzzer left behind; nothing is judged here. That call has to
    // come first for the lamp to match this record.
    const char* lamp = !lampsOn ? "Q103/led_off.png" : buzzerReleased ? "Q103/led_green.png" : "Q103/led_red.png";
    for (float x : {44.0f, 932.0f}) MeterViews::addPicture(canvas, lamp, Vec2(x, H - 264), MeterViews::LEFT_TOP);
    return canvas;
}

// Names the pictures createDisplay and its helpers draw. A new voltage picture joins through the
// table; any other has to be added to DISPLAY_PICTURES.
std::vector<std::string> RIRO103VU::displayPictures() const {
    std::vector<std::string> pictures;
    for (const auto& tv : TEST_VOLTAGE_TABLE) pictures.emplace_back(tv.picture);
    pictures.insert(pictures.end(), std::begin(DISPLAY_PICTURES), std::end(DISPLAY_PICTURES));
    return pictures;
}

// --- Lists, detail, summary ---------------------------------------------------------

const DataListColInfo* RIRO103VU::getDataListColInfo() { return COLUMNS; }

engine::Node* RIRO103VU::createDataListContent(const std::vector<std::string>& fields, const DataListColInfo* column,
                                               const engine::Size& cellSize) {
    return MeterViews::createListCell(CELLS, fields, column, cellSize);
}

engine::Node* RIRO103VU::createDrawingDataListContent(const std::vector<std::string>& fields,
                                                      const DataListColInfo* column, const engine::Size& cellSize) {
    // Needs its own table, since the indices in CELLS do not count the leading tag.
    return MeterViews::createListCell(DRAWING_CELLS, fields, column, cellSize);
}

engine::Node* RIRO103VU::createMeasDetail(const std::vector<std::string>& fields, const engine::Size& panelSize) {
    // Uses the Field indices, so it expects a record without the line tag, unlike
    // createMiniMeasViewText.
    return MeterViews::createDetailPanel(panelSize, localized("function.insu") + " " + field(fields, RANGE),
                                         field(fields, VALUE), field(fields, UNIT));
}

std::string RIRO103VU::createMiniMeasViewText(const std::vector<std::string>& fields) {
    // Has to pass before the fields are indexed, as the lines below do not check the count.
    if (!hasSummaryValue(fields)) return "";
    return localized("function.insu") + fields[Drawing::FUNCTION] + " " + fields[Drawing::VALUE] + " " +
           fields[Drawing::UNIT];
}

// --- Measurement window --------------------------------------------------------------

float RIRO103VU::toFloat(const std::string& value) {
    // Tested before the number is read, because a text beginning with ">" has no leading number
    // and would otherwise count as no value.
    if (contains(value, ">")) return FLT_MAX;
    double number = 0.0;
    // FLT_MIN is a tiny positive number, so the mark for no value stays distinct from a real
    // reading of 0.
    if (!readLeadingNumber(trimmed(value), number)) return FLT_MIN;
    return toFloatClamped(number);
}

// Replaces value in place when it exceeds the limit set for its test voltage. An unknown range or
// a limit that is not enabled leaves it as it came.
void RIRO103VU::applyRangeLimit(const std::string& range, std::string& value, const std::string& unit) const {
    const auto* tv = testVoltageOf(trimmed(range));
    if (!tv) return;
    // The distance from the first table row is the index that onBeginTransaction used to fill the
    // limits.
    const RangeLimit& limit = rangeLimits[tv - TEST_VOLTAGE_TABLE];
    if (!limit.enabled) return;
    std::string text = trimmed(value);
    const bool inexact = contains(text, ">");
    if (inexact) text.erase(0, 1);
    float reading = leadingFloat(text);
    if (contains(unit, "G")) reading *= 1000.0f; // GΩ to MΩ
    // A reading equal to the bound is still shown, unless ">" says it is really higher. With a
    // bound of 100 MΩ, "100" stays, while ">100", "100.1" and 0.2 GΩ, counted as 200, become the
    // limit's text.
    if (limit.bound < reading || (limit.bound == reading && inexact)) value = limit.displayText;
}

void RIRO103VU::updateMeasWindow(const std::string& record, engine::ui::Layout* window,
                                 const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold,
                                 bool autoMark) {
    MeterViews::growToAtLeast(window, MeterViews::MIN_WINDOW_SIZE);
    if (record.empty()) {
        MeterViews::hidePanePair(window, "insu");
        return;
    }
    const auto fields = splitFields(record);
    // A record too short for a unit leaves the window and the kept texts as they were.
    if (fields.size() <= UNIT) return;
    const std::string& range = fields[RANGE];
    // Value and unit are copies because the hold and the limit may overwrite them.
    std::string value = fields[VALUE];
    std::string unit = fields[UNIT];

    // The order counts: the extremes take the raw reading, the hold then swaps in what is to be
    // shown, and the limit comes last so that it also covers a held value. Limiting first would
    // feed the limit's text to the extremes.
    minMax_.take(value, unit, [](const std::string& text, const std::string&) { return toFloat(text); });
    minMax_.apply(hold, value, unit);
    applyRangeLimit(range, value, unit);

    MeterViews::showPanePair(window, "insu", PANE_STYLE, onTap, range, value, unit, withUnit, hold, autoMark);
    // Kept after hold and limit, so the report repeats what the window shows.
    lastTextWithUnit = value + unit;
    lastTextBare = value;
}

// Returns the texts kept by the last updateMeasWindow, so that has to run for this record first.
// The record itself only decides whether there is a reading to report, and the hold is ignored
// because the kept texts already include it.
std::string RIRO103VU::getReportText(const std::string& record, bool withUnit, int) {
    if (splitFields(record).size() <= UNIT) return "";
    return withUnit ? lastTextWithUnit : lastTextBare;
}
