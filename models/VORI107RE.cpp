// Wiring tester Q107 (VORI107RE).
//
// Line format (after the tag "VORI107RE,"):
//   <function>,<value>,<unit>,<result>,<value2>,<unit2>,<more>...
// result: one of the fixed texts of RESULT_TEXTS; value2 "Hi" when the
// instrument reads beyond its range. START and END come as marker lines. A
// 3W line of fewer than seven fields, or whose value or value2 is no value
// text, makes no record (LineShapes).
//
// Record: Date,Time,Function,Result,Value,Unit,Value2,Unit2,Noise,Latitude,
// Longitude,Comment1,Comment2,SerialNo and a final empty field. A payload of
// seven or more fields is reordered to function, result, value, unit,
// value2, unit2 (the rest dropped); a shorter one is kept as it comes. Then
// the first rule that applies: the first "Ohm" becomes "Ω," (one more field,
// the Noise), or a marker gets ",,", or the last "V" becomes "V,":
//   VORI107RE,3W,230,V,正常,1.5,V,0  ->  …,3W,正常,230,V,1.5,V,,35.5,139.25,,,SN,
// Drawing record: "VORI107RE,", Date, Time, function, result, an empty unit,
// location, comments, serial (no final comma).

#include "models/VORI107RE.h"

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/ui/Layout.h"
#include "models/LineShapes.h"
#include "models/MeterViews.h"
#include "models/PictureName.h"

using engine::Size;

namespace {

bool gDetailOpened = false;

// Result texts and the picture code each selects; "正常" with a Value2 that is
// no number text reads as E not connected.
const WiringTester::ResultCode RESULT_TEXTS[] = {
    {WiringTester::NORMAL, "ok"},          {WiringTester::VOLTAGE_ABNORMAL, "err_v"},
    {WiringTester::REVERSED_LN, "rev_ln"}, {WiringTester::REVERSED_LE, "rev_le"},
    {WiringTester::REVERSED_NE, "rev_ne"}, {WiringTester::NO_E, "nc_e"},
    {WiringTester::NO_N, "nc_n"},          {WiringTester::NE_UNDECIDED, "und_ne"},
};
const char* const HI = "Hi";
const char* const SEPARATOR = "_";

// The wiring record's head (WiringTester::HeadField), then this model's fields.
using enum WiringTester::HeadField;
enum Field : std::size_t { NOISE = 8, LATITUDE = 9, COMMENT1 = 11, COMMENT2 = 12, SERIAL = 13 };
constexpr std::size_t FULL_FIELDS = 14;
// Line fields after the tag, in the line's order.
enum LineField : std::size_t { LINE_FUNCTION, LINE_VALUE, LINE_UNIT, LINE_RESULT, LINE_VALUE2, LINE_UNIT2 };
constexpr std::size_t REORDERED_FIELDS = 7;
constexpr std::size_t DRAWING_FIELDS = 4;

const WiringTester::ListFields LIST_FIELDS{LATITUDE, COMMENT1, COMMENT2, SERIAL};

const char* const PICTURES = "Q107/lcd/";
// The display's only wiring function.
constexpr const char* FUNCTION_3W = "3W";

// A reading line of the wiring function brings its seven payload fields;
// Value and Value2 (or "Hi" beyond the range) are values (LineShapes).
bool isHi(const std::string& value) { return value == HI; }
constexpr LineShapes::Shape LINE_SHAPES[] = {
    LineShapes::of({LINE_FUNCTION, FUNCTION_3W}, REORDERED_FIELDS, {LINE_VALUE, LINE_VALUE2}, isHi),
};
constexpr LineShapes::Table LINES{"VORI107RE", LINE_SHAPES};

// The result faces a reading may bring, in the order of the result table, each
// blinking one's blinking part after it, then the same beyond the range. Decoded
// ahead while measuring, so a new result does not wait for its face.
const std::vector<std::string>& resultFaces() {
    static const std::vector<std::string> faces = [] {
        std::vector<std::string> out;
        for (const char* value2 : {"0", HI})
            for (const auto& r : RESULT_TEXTS) {
                const std::string name = VORI107RE::resultPictureName(FUNCTION_3W, r.text, value2);
                out.push_back(PictureName::of(PICTURES, name));
                if (WiringTester::isBlinkingResult(r.text))
                    out.push_back(PictureName::of(PICTURES, name + SEPARATOR + "blk"));
            }
        return out;
    }();
    return faces;
}

} // namespace

bool VORI107RE::detailOpened() { return gDetailOpened; }

// --- Records and tables -----------------------------------------------------------

std::string VORI107RE::recordBody(const std::string& payload, const std::vector<std::string>& p) {
    std::string body = payload;
    if (p.size() >= REORDERED_FIELDS)
        body = p[LINE_FUNCTION] + "," + p[LINE_RESULT] + "," + p[LINE_VALUE] + "," + p[LINE_UNIT] + "," +
               p[LINE_VALUE2] + "," + p[LINE_UNIT2] + ",";
    if (contains(body, OHM_TEXT)) {
        body = replaceFirst(body, OHM_TEXT, std::string(OMEGA) + ",");
    } else if (isMarker(body)) {
        body += ",,";
    } else if (const auto v = body.rfind('V'); v != std::string::npos) {
        body.insert(v + 1, ",");
    }
    return body;
}

std::string VORI107RE::drawingBody(const std::string& payload, const std::vector<std::string>& p) {
    std::string body = p.size() >= DRAWING_FIELDS ? p[LINE_FUNCTION] + "," + p[LINE_RESULT] + ",," : payload;
    if (isMarker(body)) body += ",,";
    return body;
}

// Its drawing record ends with the serial.
const WiringTester::Tables& VORI107RE::tables() {
    static const Tables tables{.tag = TAG,
                               .lines = LINES,
                               .record = recordBody,
                               .drawing = drawingBody,
                               .drawingEnd = "",
                               .fields = LIST_FIELDS,
                               .keepEmptyFunction = false,
                               .detailOpened = &gDetailOpened};
    return tables;
}

VORI107RE::VORI107RE()
    : WiringTester(
          {"Q107", "VORI107RE",
           "Date,Time,Function,Result,Value,Unit,Value2,Unit2,Noise,Latitude,Longitude,Comment1,Comment2,SerialNo"},
          tables()) {}

// --- Display ------------------------------------------------------------------------

bool VORI107RE::isNumberText(const std::string& text) {
    if (text.empty()) return false;
    for (unsigned char c : text) {
        const bool allowed = (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '>' || c == 0xC2 || c == 0xA5;
        if (!allowed) return false;
    }
    return true;
}

std::string VORI107RE::resultPictureName(const std::string& function, const std::string& result,
                                         const std::string& value2) {
    std::string code = resultCode(RESULT_TEXTS, result);
    if (result == NORMAL && !isNumberText(value2)) code = "nc_e";
    std::string name = std::string("result") + SEPARATOR + PictureName::lowerAscii(function) + SEPARATOR + code;
    if (value2 == HI) name += std::string(SEPARATOR) + "hiv";
    return name;
}

engine::Node* VORI107RE::createDisplay(const std::string& record, bool measuring, bool blink, float) {
    auto* canvas = MeterViews::createCanvas(Size(480, 704));
    if (!canvas) return nullptr;
    const auto fields = splitFields(record);
    if (measuring) {
        addFace(canvas, std::string(PICTURES) + "measuring.png");
        engine::TextureCache::getInstance().prefetch(resultFaces());
    }
    if (fields.size() < FULL_FIELDS) {
        addFace(canvas, std::string(PICTURES) + "lcd_default.png");
        return canvas;
    }
    const std::string& result = fields[RESULT_FIELD];
    const std::string name = resultPictureName(fields[FUNCTION_FIELD], result, fields[VALUE2_FIELD]);
    auto* picture = addFace(canvas, PictureName::of(PICTURES, name));
    if (isBlinkingResult(result)) {
        addFace(canvas, PictureName::of(PICTURES, name + SEPARATOR + "blk"));
        blinkResult(picture, gDetailOpened, blink);
    }
    if (!fields[NOISE].empty()) addFace(canvas, std::string(PICTURES) + "result_noise.png");
    drawValue(canvas, "Q107/", fields[VALUE_FIELD]);
    drawValue2(canvas, "Q107/", fields[VALUE2_FIELD], fields[VALUE_FIELD].size());
    return canvas;
}
