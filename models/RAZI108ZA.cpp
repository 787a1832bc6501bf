// Wiring tester Q108BT (RAZI108ZA).
//
// Line format (after the tag "RAZI108ZA,"), nine fields each followed by ",":
//   <function>,<result>,<value>,<unit>,<value2>,<unit2>,<inv>,<mode>,<live>,
// function "2P" or "3P"; unit2 "V" or a resistance unit ("Ohm"); inv and
// live non-empty when lit; mode "OFF" when the N-E check is off.
//
// Record: Date,Time,Function,Result,Value,Unit,Value2,Unit2,Inv,Mode,Live,
// Latitude,Longitude,Comment1,Comment2,SerialNo and a final empty field: the
// payload as it comes, its first "Ohm" written "Ω":
//   RAZI108ZA,3P,正常,230,V,>20.0,V,,OFF,,  ->  …,3P,正常,230,V,>20.0,V,,OFF,,35.5,139.25,,,SN,
// START and END lines get no form of their own. A 2P or 3P line of fewer
// fields, or whose value or value2 is no value text, makes no record
// (LineShapes). Drawing record: "RAZI108ZA,",
// Date, Time, function, result, an empty unit, location, comments, serial, ",".

#include "models/RAZI108ZA.h"

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Layout.h"
#include "models/MeterViews.h"
#include "models/PictureName.h"

using engine::Size;
using engine::ui::Layout;

namespace {

// Set by createMeasDetail and handed to blinkResult by createDisplay. It has file scope, so all
// objects of this model share it.
bool gDetailOpened = false;

const WiringTester::ResultCode RESULT_TEXTS[] = {
    {WiringTester::NORMAL, "_ok"},          {WiringTester::VOLTAGE_ABNORMAL, "_err_v"},
    {WiringTester::NO_E, "_nc_e"},          {WiringTester::NO_N, "_nc_n"},
    {WiringTester::REVERSED_LE, "_rev_le"}, {WiringTester::REVERSED_LN, "_rev_ln"},
    {WiringTester::REVERSED_NE, "_rev_ne"}, {WiringTester::NE_UNDECIDED, "_und_ne"},
    {WiringTester::OVER_VOLTAGE, "_err_v"},
};

// The wiring record's head (WiringTester::HeadField), then this model's fields.
using enum WiringTester::HeadField;
enum Field : std::size_t { INV = 8, MODE = 9, LIVE = 10, LATITUDE = 11, COMMENT1 = 13, COMMENT2 = 14, SERIAL = 15 };
// createDisplay indexes the fields directly up to LIVE (10), so this count has to stay above 10.
// With 15, the serial number is the one named field that may be absent.
constexpr std::size_t FULL_FIELDS = 15;
// Covers the fields up to UNIT (5), which updateMeasWindow indexes directly. It fetches the second
// value and its unit through field() because they may lie beyond this count.
constexpr std::size_t WINDOW_FIELDS = 6;

const WiringTester::ListFields LIST_FIELDS{LATITUDE, COMMENT1, COMMENT2, SERIAL};

// A two- or three-pole reading brings its nine payload fields and the final
// comma's empty one; Value and Value2 are values (LineShapes).
constexpr std::size_t LINE_FIELDS = 10;
constexpr LineShapes::Shape LINE_SHAPES[] = {
    LineShapes::of({0, "2P"}, LINE_FIELDS, {2, 4}),
    LineShapes::of({0, "3P"}, LINE_FIELDS, {2, 4}),
};
constexpr LineShapes::Table LINES{"RAZI108ZA", LINE_SHAPES};

const WiringTester::Tables TABLES = WiringTester::poleTables(RAZI108ZA::TAG, LINES, LIST_FIELDS, false, &gDetailOpened);

const char* const PICTURES = "Q108/lcd/";
const WiringTester::ResultRowStyle ROW_STYLE{{304, 432}, true};

// Takes fixed names only; text from a record goes through PictureName::of instead.
std::string face(const char* name) { return std::string(PICTURES) + name; }

} // namespace

const WiringTester::Tables& RAZI108ZA::tables() { return TABLES; }

RAZI108ZA::RAZI108ZA()
    : WiringTester(
          {"Q108", "RAZI108ZA",
           "Date,Time,Function,Result,Value,Unit,Value2,Unit2,Inv,Mode,Live,Latitude,Longitude,Comment1,Comment2,SerialNo"},
          tables()) {}

// --- Display ------------------------------------------------------------------------

std::string RAZI108ZA::resultPictureName(const std::string& function, const std::string& result) {
    const std::string poles = function == "2P" ? "2p" : function == "3P" ? "3p" : function;
    return "result_" + poles + resultCode(RESULT_TEXTS, result);
}

engine::Node* RAZI108ZA::createDisplay(const std::string& record, bool, bool blink, float) {
    auto* canvas = MeterViews::createCanvas(Size(480, 704));
    if (!canvas) return nullptr;
    const auto fields = splitFields(record);
    if (fields.size() < FULL_FIELDS) {
        addFace(canvas, face("lcd_default.png"));
        return canvas;
    }
    const std::string& result = fields[RESULT_FIELD];
    const std::string name = resultPictureName(fields[FUNCTION_FIELD], result);
    auto* picture = addFace(canvas, PictureName::of(PICTURES, name));
    if (isBlinkingResult(result)) {
        addFace(canvas, PictureName::of(PICTURES, name + "_blk"));
        blinkResult(picture, gDetailOpened, blink);
    }
    drawValue(canvas, "Q108/", fields[VALUE_FIELD]);
    if (fields[FUNCTION_FIELD] == "3P") {
        const std::string& unit2 = fields[UNIT2_FIELD];
        const std::string& value2 = fields[VALUE2_FIELD];
        bool showValue2 = true;
        if (fields[MODE] == "OFF") {
            if (!(unit2 == "V" && value2 == ">20.0")) {
                addFace(canvas, face("result_ne_off.png"));
                showValue2 = false;
            }
        } else {
            addFace(canvas, face("result_ne_on.png"));
        }
        if (showValue2) {
            if (!unit2.empty()) addFace(canvas, face(unit2 == "V" ? "result_v.png" : "result_ohm.png"));
            drawValue2(canvas, "Q108/", value2, fields[VALUE_FIELD].size());
        }
    }
    if (!fields[INV].empty()) addFace(canvas, face("result_inv.png"));
    if (!fields[LIVE].empty()) addFace(canvas, face("result_live.png"));
    return canvas;
}

// --- Report sheet -------------------------------------------------------------------

void RAZI108ZA::updateMeasWindow(const std::string& record, Layout* window,
                                 const btframework::MeasWindowTapCallback& onTap, bool withUnit, int, bool autoEntry) {
    if (!window) return;
    MeterViews::growToAtLeast(window, RESULT_ROW);
    auto* full = obtainResultRow(window, "rs0", false, ROW_STYLE, onTap);
    auto* bare = obtainResultRow(window, "rs1", true, ROW_STYLE, onTap);
    if (record.empty()) {
        hideRows(window, {"rs0", "rs1"});
        return;
    }
    const auto f = splitFields(record);
    if (f.size() < WINDOW_FIELDS) return;
    const ResultTexts texts{f[FUNCTION_FIELD], f[RESULT_FIELD],        f[VALUE_FIELD],
                            f[UNIT_FIELD],     field(f, VALUE2_FIELD), field(f, UNIT2_FIELD)};
    fillResultRow(full, false, texts, autoEntry);
    fillResultRow(bare, true, texts, autoEntry);
    if (full) full->setVisible(withUnit);
    if (bare) bare->setVisible(!withUnit);
}

std::string RAZI108ZA::getReportText(const std::string& record, bool, int) { return resultOf(record); }
