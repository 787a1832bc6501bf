// Wiring tester R108U BT (DUVA108DAV).
//
// Line format (after the tag "OVKQ108A ,", a blank before the comma), fifteen
// fields each followed by ",":
//   <wiring>,<result>,<v1>,<u1>,<v2>,<u2>,<v3>,<u3>,<v4>,<u4>,<mode>,<inv>,<live1>,<live2>,<live3>,
// wiring "1P", "2P" or "3P"; result a fixed text or "VOLT" for the voltage
// function (v1 L-N, v2 L-E, v3 N-E); v4 with the N-E indicators of three-wire
// wiring (">20.0" beyond its range); live2 and live3 non-empty when v2 (L2-E)
// and v3 (L1-E) of one-wire wiring are live. A line of fewer fields, or whose
// v1 to v4 is no value text, makes no record (LineShapes).
//
// Record: Date,Time, the payload with its first "Ohm" written "Ω", then
// Latitude,Longitude,memo1,memo2,SerialNo and a final empty field:
//   OVKQ108A ,3P,正常,230,V,,,,,>20.0,V,,,,,,  ->  …,3P,正常,230,V,,,,,>20.0,V,,,,,,35.5,139.25,,,SN,
// Drawing record: "OVKQ108A ,", Date, Time, wiring, result, an empty unit,
// location, comments, serial, ",".

#include "models/DUVA108DAV.h"

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "models/MeterViews.h"
#include "models/PictureName.h"

using engine::Size;
using engine::Vec2;
using engine::ui::Layout;

namespace {

// Set by createMeasDetail and passed to blinkResult by createDisplay. It belongs to the file, not
// to an object, so all instances share it.
bool gDetailOpened = false;

const WiringTester::ResultCode RESULT_TEXTS[] = {
    {WiringTester::NORMAL, "_ok"},
    {WiringTester::VOLTAGE_ABNORMAL, "_err_v"},
    {WiringTester::REVERSED_LN, "_rev_ln"},
    {WiringTester::REVERSED_LE, "_rev_le"},
    {WiringTester::REVERSED_NE, "_rev_ne"},
    {"L1-E逆接続", "_rev_l1e"},
    {"L2-E逆接続", "_rev_l2e"},
    {WiringTester::NO_E, "_nc_e"},
    {WiringTester::NO_N, "_nc_n"},
    {WiringTester::NE_UNDECIDED, "_und_ne"},
    {WiringTester::OVER_VOLTAGE, "_err_v"},
};

// The wiring record's head (WiringTester::HeadField), then this model's fields.
using enum WiringTester::HeadField;
enum Field : std::size_t {
    VALUE3 = 8,
    VALUE4 = 10,
    UNIT4 = 11,
    MODE = 12,
    INV = 13,
    LIVE1 = 14,
    LIVE2 = 15,
    LIVE3 = 16,
    LATITUDE = 17,
    MEMO1 = 19,
    MEMO2 = 20,
    SERIAL = 21
};
// Smallest field counts accepted before indexing. 17 reaches LIVE3, 12 reaches UNIT4 and 9 reaches
// VALUE3, so code that reads a later field must raise its constant as well.
constexpr std::size_t DISPLAY_FIELDS = 21;
constexpr std::size_t HEIGHT_FIELDS = 17;
constexpr std::size_t RESULT_WINDOW_FIELDS = 12;
constexpr std::size_t VOLT_WINDOW_FIELDS = 9;
// One more line of a "1P" value cell: the row grows by √1.5, two by 1.5.
constexpr double LIVE_LINE_GROWTH = 1.224744871391589;

// Result (30) and value (40) cells are this model's own.
const WiringTester::ListFields LIST_FIELDS{LATITUDE, MEMO1, MEMO2, SERIAL};

// A reading of each wiring brings its fifteen payload fields and the final
// comma's empty one; v1 to v4 are values (LineShapes).
constexpr std::size_t LINE_FIELDS = 16;
constexpr LineShapes::Shape LINE_SHAPES[] = {
    LineShapes::of({0, "1P"}, LINE_FIELDS, {2, 4, 6, 8}),
    LineShapes::of({0, "2P"}, LINE_FIELDS, {2, 4, 6, 8}),
    LineShapes::of({0, "3P"}, LINE_FIELDS, {2, 4, 6, 8}),
};
constexpr LineShapes::Table LINES{"DUVA108DAV", LINE_SHAPES};

// The drawing list shows an empty wiring text as an empty label.
const WiringTester::Tables TABLES = WiringTester::poleTables(DUVA108DAV::TAG, LINES, LIST_FIELDS, true, &gDetailOpened);

const char* const PICTURES = "R108U/lcd/";
std::string face(const char* name) { return std::string(PICTURES) + name; }

// --- Display ---
constexpr float SEG_SCALE = 0.76785713f;
constexpr float BLANK_STEP = 49.142857f;
constexpr float VALUE1_LINE = 429, VALUE1_LEFT = 160;
const char* const VOLT_FONT = "fonts/mplus-1m-medium.ttf";

std::string segPicture(char digit) { return std::string("Q108/seg/seg_") + digit + ".png"; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Adds the label to the canvas before it has a position, so the caller must place it. Returns null
// when the font can't be loaded.
engine::Label* voltLabel(engine::Node* canvas, const std::string& text, float size) {
    auto* label = engine::Label::createWithTTF(text, VOLT_FONT, size);
    if (!label) return nullptr;
    label->setTextColor(engine::Color4B(0, 0, 0, 255));
    canvas->addChild(label);
    return label;
}

// A missing label counts as zero-sized, so its partner in a pair can still be placed.
Size sizeOf(const engine::Label* label) { return label ? label->getContentSize() : Size(); }

// The value and its "V" with centres from their sizes (value vw x vh, unit uw x uh).
using PairPlace = Vec2 (*)(const Size& v, const Size& u, bool unit);
// Creates both labels before placing either, because each centre may depend on both sizes. The
// place function is asked twice, with the flag choosing value or unit.
void addVoltPair(engine::Node* canvas, const std::string& value, PairPlace place) {
    auto* v = voltLabel(canvas, value, 36);
    auto* u = voltLabel(canvas, "V", 24);
    if (v) v->setPosition(place(sizeOf(v), sizeOf(u), false));
    if (u) u->setPosition(place(sizeOf(v), sizeOf(u), true));
}
// Centres the value on x 232 and puts the unit to its right, with bottom edges at 300 and 304. A
// value of 60 x 40 and a unit of 14 x 28 get the centres (232, 320) and (269, 318).
Vec2 middlePlace(const Size& v, const Size& u, bool unit) {
    return unit ? Vec2(232 + v.width / 2 + u.width / 2, u.height / 2 + 304) : Vec2(232, v.height / 2 + 300);
}
// The value starts at x 326 and grows to the right, its middle at 143. The unit's bottom edge lies
// 4 above the value's: sizes 60 x 40 and 14 x 28 give (356, 143) and (393, 141).
Vec2 rightPlace(const Size& v, const Size& u, bool unit) {
    return unit ? Vec2(326 + v.width + u.width / 2, 143 - v.height / 2 + 4 + u.height / 2)
                : Vec2(326 + v.width / 2, 143);
}
// Mirrors rightPlace: the unit ends at x 135 and the value ends where the unit begins, so longer
// values grow to the left. A 60 wide value with a 14 wide unit gets the centres 91 and 128.
Vec2 leftPlace(const Size& v, const Size& u, bool unit) {
    return unit ? Vec2(135 - u.width / 2, 143 - v.height / 2 + 4 + u.height / 2)
                : Vec2(135 - u.width - v.width / 2, 143);
}

// Expects the text as createDisplay prepares it, with a blank after "<". The sign takes no place
// itself, but that blank does, so "< 5" draws the 5 one blank step in.
void drawValue1(engine::Node* canvas, const std::string& value1) {
    std::size_t i = 0;
    if (!value1.empty() && value1[0] == '<') {
        WiringTester::addCentred(
            canvas, "Q108/ltgt_lt.png",
            [](const Size& s) { return Vec2(VALUE1_LEFT - s.width / 2, VALUE1_LINE - s.height / 2 - 20); }, SEG_SCALE);
        i = 1;
    }
    float x = 0;
    for (; i < value1.size(); ++i) {
        const char c = value1[i];
        if (isDigit(c)) {
            auto* digit = WiringTester::addCentred(
                canvas, segPicture(c),
                [x](const Size& s) { return Vec2(VALUE1_LEFT + x + s.width / 2, VALUE1_LINE - s.height / 2); },
                SEG_SCALE);
            // The picture's width is scaled here to find the next place, plus a gap of 2. A
            // picture 64 wide moves x by about 51.1. A digit whose picture is missing takes no
            // room.
            if (digit) x += digit->getContentSize().width * SEG_SCALE + 2;
        } else {
            // Whatever is not a digit leaves an empty place, a decimal point included.
            x += BLANK_STEP;
        }
    }
}

// Value4 from x 96.857147 as the Q108's second value, with its own digit
// scale and steps. Its line stands 12 above the instrument's 104 so that our
// digits' feet clear the face frame (at 104 they lay on it). Our digits drawn
// at 0.76785713 leave 2 between their pictures (ink 11, leaning): an unscaled
// point (ink 14) takes 11 more, so 4 stay clear on either side of it; its ink
// foot stands 2 above the digits'. The ">" ends 4.6 before the digits'
// row, 10 below their centre, clear of the frame.
const WiringTester::DigitRow VALUE4_ROW{"Q108/",    96.857147f, 116, SEG_SCALE, SEG_SCALE, 2,
                                        BLANK_STEP, 1,          11,  65,        92.2f,     10};

// --- Window ---
const WiringTester::ResultRowStyle ROW_STYLE{{296, 424}, false};
constexpr Size VOLT_ROW{496, 48};
struct VoltSlot {
    const char* label;
    const char* caption;
    const char* button;
    const char* unit;
    float right; // of the caption; the button starts there
    std::size_t field;
};
const VoltSlot VOLT_SLOTS[] = {
    {"label1", "L-N:", "value1Button", "unit1", 96, VALUE_FIELD},
    {"label2", "L-E:", "value2Button", "unit2", 240, VALUE2_FIELD},
    {"label3", "N-E:", "value3Button", "unit3", 384, VALUE3},
};

// Finds the row by name and builds it just the first time, so repeated updates reuse the same
// widgets. An existing row keeps the tap callback it was created with.
Layout* obtainVoltRow(Layout* window, const char* name, bool bare, const btframework::MeasWindowTapCallback& onTap) {
    if (auto* row = window->getChildByNameAs<Layout>(name)) return row;
    auto* row = MeterViews::createCanvas(VOLT_ROW);
    if (!row) return nullptr;
    const float mid = VOLT_ROW.height / 2;
    if (auto* range = MeterViews::windowLabel("     ", 16)) {
        range->setPosition(32, mid);
        range->setName("range");
        row->addChild(range);
    }
    // Bare buttons are narrower to leave room for a separate unit label: the first spans 96 to
    // 192, with its unit centred at 200.
    const float width = bare ? 96 : 112;
    for (const auto& slot : VOLT_SLOTS) {
        if (auto* caption = MeterViews::windowLabel(slot.caption, 14)) {
            const Size c = caption->getContentSize();
            // Right-aligns the caption at the start of the button and rests its bottom edge on the
            // middle of the row.
            caption->setPosition(slot.right - c.width / 2, mid + c.height / 2);
            caption->setName(slot.label);
            row->addChild(caption);
        }
        if (auto* button = WiringTester::createPlate(Size(width, VOLT_ROW.height), onTap)) {
            button->setPosition(slot.right + width / 2, mid);
            button->setName(slot.button);
            row->addChild(button);
        }
        // Full rows get no unit label, because updateMeasWindowVolt appends the "V" to the button
        // text there.
        if (!bare) continue;
        if (auto* unit = MeterViews::windowLabel("      ", 20)) {
            unit->setPosition(slot.right + 104, mid);
            unit->setName(slot.unit);
            row->addChild(unit);
        }
    }
    row->setName(name);
    window->addChild(row);
    // Rows are added to a window that may be smaller than they are, so it is enlarged to at least
    // the row size.
    MeterViews::growToAtLeast(window, VOLT_ROW);
    return row;
}

} // namespace

const WiringTester::Tables& DUVA108DAV::tables() { return TABLES; }

DUVA108DAV::DUVA108DAV()
    : WiringTester(
          {"R108U", "DUVA108DAV",
           "Date,Time,Wiring,Result,Value1,Unit,Value2,Unit2,Value3,Unit3,Value4,Unit4,Mode,Inv,Live1,Live2,Live3,Latitude,Longitude,memo1,memo2,SerialNo"},
          tables()) {}

// --- Lists and detail -------------------------------------------------------------

float DUVA108DAV::getDataListHeight(const std::vector<std::string>& fields, float height) {
    if (fields.size() < HEIGHT_FIELDS || fields[FUNCTION_FIELD] != "1P") return height;
    float h = height;
    if (!fields[LIVE2].empty()) h = static_cast<float>(h * LIVE_LINE_GROWTH);
    if (!fields[LIVE3].empty()) h = static_cast<float>(h * LIVE_LINE_GROWTH);
    return h;
}

std::string DUVA108DAV::valueCellText(const std::vector<std::string>& fields) {
    // Blanks that right-align a value of n bytes after its caption.
    auto pad = [](int width, const std::string& value) {
        const int n = width - 2 * static_cast<int>(value.size());
        return std::string(n > 0 ? static_cast<std::size_t>(n) : 0, ' ') + value + " V";
    };
    if (field(fields, FUNCTION_FIELD) == "1P" && fields.size() > VALUE_FIELD) {
        std::string text = "L1-L2:" + pad(8, fields[VALUE_FIELD]);
        if (!field(fields, LIVE3).empty()) text += "\nL1-E:  " + pad(8, field(fields, VALUE3));
        if (!field(fields, LIVE2).empty()) text += "\nL2-E:  " + pad(7, field(fields, VALUE2_FIELD));
        return text;
    }
    if (fields.size() > UNIT_FIELD) return fields[VALUE_FIELD] + " " + fields[UNIT_FIELD];
    return "";
}

engine::Node* DUVA108DAV::createDataListContent(const std::vector<std::string>& fields,
                                                const btframework::DataListColInfo* column, const Size& cellSize) {
    if (!column) return nullptr;
    if (column->columnId == RESULT_COLUMN) {
        if (fields.size() <= RESULT_FIELD) return nullptr;
        return MeterViews::listLabel(fields[RESULT_FIELD] == VOLT ? "-" : fields[RESULT_FIELD], column, cellSize, 16,
                                     false);
    }
    if (column->columnId == VALUE_COLUMN)
        return MeterViews::listLabel(valueCellText(fields), column, cellSize, 16, false);
    return WiringTester::createDataListContent(fields, column, cellSize);
}

engine::Node* DUVA108DAV::createMeasDetail(const std::vector<std::string>& fields, const Size& panelSize) {
    if (field(fields, RESULT_FIELD) != VOLT) return WiringTester::createMeasDetail(fields, panelSize);
    gDetailOpened = true;
    return MeterViews::createCanvas(panelSize);
}

// --- Display ------------------------------------------------------------------------

std::string DUVA108DAV::resultPictureName(const std::string& wiring, const std::string& result) {
    const std::string code = wiring == "3P" ? "3p" : wiring == "2P" ? "2p" : wiring == "1P" ? "200" : wiring;
    return "result_" + code + resultCode(RESULT_TEXTS, result);
}

engine::Node* DUVA108DAV::createDisplay(const std::string& record, bool, bool blink, float) {
    auto* canvas = MeterViews::createCanvas(Size(480, 704));
    if (!canvas) return nullptr;
    const auto f = splitFields(record);
    if (f.size() < DISPLAY_FIELDS) return canvas;

    if (f[RESULT_FIELD] == VOLT) {
        const bool twoValues = !f[VALUE2_FIELD].empty();
        addFace(canvas, face(twoValues ? "lcd_volts.png" : "lcd_volts_2p.png"));
        addVoltPair(canvas, f[VALUE_FIELD], middlePlace);
        if (twoValues) addVoltPair(canvas, f[VALUE2_FIELD], rightPlace);
        if (!f[VALUE3].empty()) addVoltPair(canvas, f[VALUE3], leftPlace);
        return canvas;
    }

    const std::string value1 = replaceFirst(f[VALUE_FIELD], "<", "< ");
    const std::string& result = f[RESULT_FIELD];
    const std::string name = resultPictureName(f[FUNCTION_FIELD], result);
    const std::string wiringCode = f[FUNCTION_FIELD] == "3P" ? "3p" : f[FUNCTION_FIELD] == "1P" ? "200" : "";
    const bool live1 = !f[LIVE1].empty() && result != NORMAL;
    auto* picture = addFace(canvas, PictureName::of(PICTURES, name));
    if (isBlinkingResult(result)) {
        addFace(canvas, PictureName::of(PICTURES, name + "_blk"));
        blinkResult(picture, gDetailOpened, blink);
    }
    drawValue1(canvas, value1);
    if (wiringCode == "3p") {
        const std::string& unit4 = f[UNIT4];
        bool value4Part = true;
        if (f[MODE] != "OFF") {
            addFace(canvas, face("result_ne_on.png"));
        } else if (!(unit4 == "V" && f[VALUE4] == ">20.0")) {
            addFace(canvas, face("result_ne_off.png"));
            value4Part = false;
        }
        if (value4Part) {
            if (!unit4.empty()) addFace(canvas, face(unit4 == "V" ? "result_v.png" : "result_ohm.png"));
            drawDigitRow(canvas, VALUE4_ROW, f[VALUE4], value1.size());
        }
    }
    if (!f[INV].empty()) addFace(canvas, face("result_inv.png"));
    if (live1) addFace(canvas, face("result_live.png"));
    if (wiringCode == "200") {
        if (!f[LIVE3].empty()) addVoltPair(canvas, f[VALUE3], rightPlace);
        if (!f[LIVE2].empty()) addVoltPair(canvas, f[VALUE2_FIELD], leftPlace);
    }
    return canvas;
}

// --- Report sheet -------------------------------------------------------------------

void DUVA108DAV::updateMeasWindow(const std::string& record, Layout* window,
                                  const btframework::MeasWindowTapCallback& onTap, bool withUnit, int, bool) {
    if (!window) return;
    MeterViews::growToAtLeast(window, VOLT_ROW);
    // Both updates run for the same record. Each hides its own rows when the record belongs to the
    // other, so a window can switch between result and voltage display.
    updateMeasWindowResult(record, window, onTap, withUnit, false);
    updateMeasWindowVolt(record, window, onTap, withUnit, false);
}

void DUVA108DAV::updateMeasWindowResult(const std::string& record, Layout* window,
                                        const btframework::MeasWindowTapCallback& onTap, bool withUnit, bool) {
    if (!window) return;
    auto* full = obtainResultRow(window, "rs0", false, ROW_STYLE, onTap);
    auto* bare = obtainResultRow(window, "rs1", true, ROW_STYLE, onTap);
    if (record.empty()) return hideRows(window, {"rs0", "rs1"});
    const auto f = splitFields(record);
    if (f.size() < RESULT_WINDOW_FIELDS) return;
    if (f[RESULT_FIELD] == VOLT) return hideRows(window, {"rs0", "rs1"});
    const ResultTexts texts{f[FUNCTION_FIELD], f[RESULT_FIELD], f[VALUE_FIELD], f[UNIT_FIELD], f[VALUE4], f[UNIT4]};
    fillResultRow(full, false, texts, false);
    fillResultRow(bare, true, texts, false);
    if (full) full->setVisible(withUnit);
    if (bare) bare->setVisible(!withUnit);
}

void DUVA108DAV::updateMeasWindowVolt(const std::string& record, Layout* window,
                                      const btframework::MeasWindowTapCallback& onTap, bool withUnit, bool) {
    if (!window) return;
    auto* full = obtainVoltRow(window, "volt0", false, onTap);
    auto* bare = obtainVoltRow(window, "volt1", true, onTap);
    if (record.empty()) return hideRows(window, {"volt0", "volt1"});
    const auto f = splitFields(record);
    if (f.size() < VOLT_WINDOW_FIELDS) return;
    if (f[RESULT_FIELD] != VOLT) return hideRows(window, {"volt0", "volt1"});
    for (auto* row : {full, bare}) {
        if (!row) continue;
        const bool isBare = row == bare;
        setText(row, "range", f[FUNCTION_FIELD]);
        for (const auto& slot : VOLT_SLOTS) {
            const std::string& value = f[slot.field];
            const bool shown = !value.empty();
            setShown(row, slot.label, shown);
            setShown(row, slot.button, shown);
            setButtonText(row, slot.button, isBare ? value : value + "V");
            if (isBare) {
                setShown(row, slot.unit, shown);
                setText(row, slot.unit, "V");
            }
        }
    }
    if (full) full->setVisible(withUnit);
    if (bare) bare->setVisible(!withUnit);
}

std::string DUVA108DAV::getReportText(const std::string& record, bool, int) {
    const auto f = splitFields(record);
    return f.size() > RESULT_FIELD ? f[RESULT_FIELD] : std::string();
}
