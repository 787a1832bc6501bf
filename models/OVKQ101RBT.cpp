// Digital multimeter Q101.
//
// Line format (one CR LF line per reading):
//     OVKQ101RBT,<function>,<mode>,<range>,<sign>,<value>,<unit>
//   item 1 function  "ACmV", "DCmV", "ACV", "DCV", "OHM", "ACA", "DCA"
//   item 2 mode      "" or the function's modes: "SENSOR" (millivolts),
//                    "Duty", "Hz" (volts, amperes), "CAP", "DIODE", "CONT" (OHM)
//   item 3 range     any text: the record says "AUTO"
//   item 4 sign      "+" or "-"
//   item 5 value     the display's characters, blanks included (" 5.00", "OL")
//   item 6 unit      "V", "mV", "A", "mA", "Hz", "kHz", "%", and under OHM
//                    "ohm", "kohm", "Mohm", "nF", "uF" (written "Ω", "kΩ", "μF")
//   A line holding "START" or "END" anywhere repeats the last reading line as a
//   marker record. A line of a known function with fewer items, or whose
//   value is no value text, makes no record (LineShapes).
//
// Record: Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,
// Mode,Range,Value,Unit (markers add a 13th field "START" or "END"). The value
// stays empty until two lines in a row have the same function and mode.

#include "models/OVKQ101RBT.h"

#include "engine/Label.h"
#include "engine/ui/Layout.h"
#include "models/LineShapes.h"
#include "models/MeterViews.h"

using btframework::DataListColInfo;
using engine::Vec2;

namespace {

// Record fields.
enum Field : std::size_t {
    // Indexes into the split record, in the order of the column header given to the constructor.
    // Longitude has no name here: the location rule reads it as the field after LATITUDE.
    LATITUDE = 2,
    COMMENT1 = 4,
    COMMENT2 = 5,
    SERIAL = 6,
    FUNCTION = 7,
    MODE = 8,
    RANGE = 9,
    VALUE = 10,
    UNIT = 11
};

// Line items.
enum Item : std::size_t {
    // Indexes into the whole split line, where the tag is item 0. In a payload without its tag
    // each index is one lower, so the value is field 4 there.
    ITEM_FUNCTION = 1,
    ITEM_MODE = 2,
    ITEM_RANGE = 3,
    ITEM_SIGN = 4,
    ITEM_VALUE = 5,
    ITEM_UNIT = 6
};

// Functions in the order they are tested against item 1.
struct Function {
    const char* code;
    // What the record's Function field holds. It differs from the code only for OHM, which becomes
    // "Ω"; the list, display and detail tables below are keyed by this text, not by the code.
    const char* written;
    // Unused places stay null and are skipped by knowsMode.
    const char* modes[3];
    // Whether a "+" is put before the value; a "-" is put there for every function.
    bool plusShown;
};

constexpr Function FUNCTIONS[] = {
    {"ACmV", "ACmV", {"SENSOR"}, false},           {"DCmV", "DCmV", {"SENSOR"}, true},
    {"ACV", "ACV", {"Duty", "Hz"}, false},         {"DCV", "DCV", {"Duty", "Hz"}, true},
    {"OHM", "Ω", {"CAP", "DIODE", "CONT"}, false}, {"ACA", "ACA", {"Duty", "Hz"}, false},
    {"DCA", "DCA", {"Duty", "Hz"}, true},
};

// Matches the whole text, so "ACV" does not match "ACmV". The pointer leads into the constant
// table and stays valid; null means an unknown function.
const Function* functionOf(const std::string& code) {
    for (const auto& f : FUNCTIONS)
        if (code == f.code) return &f;
    return nullptr;
}

// An empty mode gives false, since no table entry is an empty text; parse then writes an empty
// Mode field.
bool knowsMode(const Function& f, const std::string& mode) {
    for (const char* m : f.modes)
        if (m && mode == m) return true;
    return false;
}

// A reading of a known function brings its six payload fields (items 1 to
// 6), the value (item 5) among them (LineShapes).
constexpr LineShapes::Shape LINE_SHAPES[] = {
    LineShapes::of({}, ITEM_UNIT, {ITEM_VALUE - 1}),
};
constexpr LineShapes::Table LINES{"OVKQ101RBT", LINE_SHAPES};

// A row of a table keyed by Function and Mode; a null mode matches any mode.
// The first row that matches wins.
template <typename Row>
const Row* lookUp(const Row* begin, const Row* end, const std::string& function, const std::string& mode) {
    // A row with a mode must stand before the same function's row with a null mode, or it would
    // never be reached. With ("ACV", "Hz") the "Hz" row is found first; ("ACV", "") passes it and
    // "Duty" and ends at the null row.
    for (const Row* row = begin; row != end; ++row)
        if (function == row->function && (!row->mode || mode == row->mode)) return row;
    return nullptr;
}

// --- List cells ---

// Function cell text: the caption key's text (or the Function itself), then a
// literal tail, then the tail key's text.
struct FunctionCell {
    const char* function;
    const char* mode;
    // Null puts the Function text itself at the head.
    const char* headKey;
    const char* tail;
    const char* tailKey;
    // True in the rows whose tail has a line break, so that the label is made for more than one
    // line.
    bool wrap;
};

// Modes without a row of their own take the function's null row: DCV with "Hz" shows just "DCV".
// ACmV with "SENSOR" shows the text of "Q101r.ac.sens", then "RMS" on a second line.
constexpr FunctionCell FUNCTION_CELLS[] = {
    {"ACV", "Hz", nullptr, "\n", "Q101r.hz", true},
    {"ACA", "Hz", nullptr, "\n", "Q101r.hz", true},
    {"ACV", "Duty", nullptr, "\nDUTY", nullptr, true},
    {"ACA", "Duty", nullptr, "\nDUTY", nullptr, true},
    {"ACV", nullptr, nullptr, "\nRMS", nullptr, true},
    {"ACA", nullptr, nullptr, "\nRMS", nullptr, true},
    {"DCV", nullptr, nullptr, "", nullptr, false},
    {"DCA", nullptr, nullptr, "", nullptr, false},
    {"ACmV", "SENSOR", "Q101r.ac.sens", "\nRMS", nullptr, true},
    {"ACmV", nullptr, nullptr, "\nRMS", nullptr, true},
    {"DCmV", "SENSOR", "Q101r.dc.sens", "", nullptr, false},
    {"DCmV", nullptr, nullptr, "", nullptr, false},
    {"Ω", "CONT", "Q101r.cont", "", nullptr, false},
    {"Ω", "DIODE", "Q101r.diode", "", nullptr, false},
    {"Ω", "CAP", "Q101r.cap", "", nullptr, false},
    {"Ω", nullptr, "Q101r.ohm", "", nullptr, false},
};

// The function column has no rule in CELLS; createDataListContent makes that cell itself.
const DataListColInfo COLUMNS[] = {
    MeterViews::dateTimeColumn(),
    {"datalist.function", 0.8f, engine::TextHAlignment::CENTER, btframework::COLUMN_FUNCTION, true},
    {"datalist.value", 1.4f, engine::TextHAlignment::CENTER, btframework::COLUMN_VALUE, true},
    MeterViews::locationColumn(),
    MeterViews::comment1Column(),
    MeterViews::comment2Column(),
    MeterViews::serialNoColumn(),
    MeterViews::endOfColumns(),
};

using Cell = MeterViews::ListCellRule;
using Text = MeterViews::CellText;
// The sixth entry of a row is the highest field index it reads plus one, so a shorter record gives
// no cell instead of a read past its end. Value and unit need 12 fields; the location needs 4, up
// to the longitude. -1 marks an unused second field.
const Cell CELLS[] = {
    MeterViews::DATE_TIME_CELL,
    {btframework::COLUMN_VALUE, Text::FIELD_PAIR, VALUE, UNIT, " ", UNIT + 1, 16, false},
    {btframework::COLUMN_LOCATION, Text::LOCATION, LATITUDE, -1, nullptr, LATITUDE + 2, 16, false},
    {btframework::COLUMN_COMMENT1, Text::FIELD, COMMENT1, -1, nullptr, COMMENT1 + 1, 16, true},
    {btframework::COLUMN_COMMENT2, Text::FIELD, COMMENT2, -1, nullptr, COMMENT2 + 1, 16, true},
    {btframework::COLUMN_SERIAL, Text::FIELD, SERIAL, -1, nullptr, SERIAL + 1, 16, false},
};
// Mode is the higher of the two fields that the function cell reads, so nine fields are enough.
constexpr std::size_t FUNCTION_CELL_NEEDS = MODE + 1;

// --- LCD ---

constexpr float W = 431.0f;
constexpr float H = 303.0f;
// The canvas has its origin at the lower left, so a distance from the top is taken off the height:
// 303 - 117.333 = 185.667.
constexpr float DIGIT_TOP = H - 117.333f;
constexpr float CELL_LEFT[4] = {49.333f, 130.667f, 212.0f, 293.333f};
// Decimal point after p digits: at the left edge of the cell of the digit before it.
constexpr float POINT_LEFT[4] = {0.0f, 49.333f, 130.667f, 212.0f};
constexpr Vec2 UNIT_CORNER{320.0f, 0.0f};

// Each value is a separate bit, so one LCD row can combine several: AC | AUTO is 3.
enum Annunciator : unsigned { AC = 1, AUTO = 2, DC = 4, SENSOR = 8 };

struct Lcd {
    const char* function;
    const char* mode;
    unsigned annunciators;
    const char* icon;
};

// Duty and Hz have rows only for ACV and ACA; DCV and DCA show AUTO and DC in every mode. Ω with
// "CAP" has no row either and takes the last one, which shows AUTO.
constexpr Lcd LCD_TABLE[] = {
    {"ACV", "Duty", 0, nullptr},
    {"ACA", "Duty", 0, nullptr},
    {"ACV", "Hz", AUTO, nullptr},
    {"ACA", "Hz", AUTO, nullptr},
    {"ACV", nullptr, AC | AUTO, nullptr},
    {"ACA", nullptr, AC | AUTO, nullptr},
    {"DCV", nullptr, AUTO | DC, nullptr},
    {"DCA", nullptr, AUTO | DC, nullptr},
    {"ACmV", "SENSOR", AC | AUTO | SENSOR, nullptr},
    {"ACmV", nullptr, AC, nullptr},
    {"DCmV", "SENSOR", AUTO | DC | SENSOR, nullptr},
    {"DCmV", nullptr, DC, nullptr},
    {"Ω", "DIODE", 0, "Q101R/icon_diode.png"},
    {"Ω", "CONT", 0, "Q101R/icon_buzzer.png"},
    {"Ω", nullptr, AUTO, nullptr},
};

constexpr struct {
    Annunciator bit;
    const char* picture;
} ANNUNCIATORS[] = {
    {AC, "Q101R/header_ac.png"},
    {AUTO, "Q101R/header_auto.png"},
    {DC, "Q101R/header_dc.png"},
    {SENSOR, "Q101R/header_sensor.png"},
};

// Unit pictures, tested in this order (each a part of the Unit text).
constexpr struct {
    // A longer unit must stand before the shorter one it contains: "kHz" before "Hz", "mA" before
    // "A", "kΩ" and "MΩ" before "Ω", "mV" before "V". Otherwise the shorter picture would be
    // chosen.
    const char* unit;
    const char* picture;
} UNITS[] = {
    {"kHz", "Q101R/unit_khz.png"},   {"kΩ", "Q101R/unit_kohm.png"}, {"Hz", "Q101R/unit_hz.png"},
    {"mA", "Q101R/unit_ma.png"},     {"A", "Q101R/unit_a.png"},     {"MΩ", "Q101R/unit_mohm.png"},
    {"mV", "Q101R/unit_mv.png"},     {"nF", "Q101R/unit_nf.png"},   {"Ω", "Q101R/unit_ohm.png"},
    {"%", "Q101R/unit_percent.png"}, {"μF", "Q101R/unit_uf.png"},   {"V", "Q101R/unit_v.png"},
};

std::string digitPicture(char c) {
    if (c >= '0' && c <= '9') return std::string("Q101R/seg_") + c + ".png";
    // The letter O is drawn with the zero picture, so "OL" fills two cells.
    if (c == 'O') return "Q101R/seg_0.png";
    if (c == 'L') return "Q101R/seg_l.png";
    // A blank or any other character has no picture; its cell stays empty but still counts as
    // taken.
    return "";
}

constexpr std::size_t DIGIT_CELLS = 4;

// The instrument pads its value with leading blanks (" 1.503" after the sign
// is taken out); a blank takes a cell only while the digits leave one free, so
// that " 0.3" keeps its place and " 1.503" shows all four digits.
void dropPaddingBeyondCells(std::string& text) {
    // The decimal point takes no cell of its own. " 1.503" has 6 characters and needs 5 cells, one
    // too many, so its blank goes; " 0.3" needs 3 and is kept whole.
    const std::size_t cells = text.size() - (text.find('.') != std::string::npos ? 1 : 0);
    // The comparison comes first because the sizes are unsigned and a plain subtraction would wrap
    // round for short texts.
    std::size_t extra = cells > DIGIT_CELLS ? cells - DIGIT_CELLS : 0;
    std::size_t blanks = 0;
    while (blanks < extra && blanks < text.size() && text[blanks] == ' ') ++blanks;
    text.erase(0, blanks);
}

// Takes the text by value because it is cut and rejoined here. "1.503" is split at index 1, the
// point is drawn at x 49.333, and "1503" fills the four cells from the left.
void addSevenSegment(engine::Node* canvas, std::string text) {
    dropPaddingBeyondCells(text);
    const auto point = text.find('.');
    if (point != std::string::npos) {
        const std::string after = text.substr(point + 1);
        text.resize(point);
        // POINT_LEFT has entries for 0 to 3 characters before the point, blanks included. With
        // four or more, no cell is left for decimals, so the point and what follows it are
        // dropped: "1234.5" shows 1234.
        if (point <= 3) {
            MeterViews::addPicture(canvas, "Q101R/seg_dec.png", Vec2(POINT_LEFT[point], DIGIT_TOP),
                                   MeterViews::LEFT_TOP);
            text += after;
        }
    }
    // Characters beyond the fourth cell are not drawn.
    for (std::size_t i = 0; i < text.size() && i < DIGIT_CELLS; ++i) {
        const std::string picture = digitPicture(text[i]);
        if (!picture.empty())
            MeterViews::addPicture(canvas, picture, Vec2(CELL_LEFT[i], DIGIT_TOP), MeterViews::LEFT_TOP);
    }
}

// --- Detail texts ---

struct DetailText {
    const char* function;
    const char* mode;
    const char* text;
};

constexpr DetailText FUNCTION_NAMES[] = {
    {"ACV", "Duty", "DUTY - 交流電圧測定"},
    {"ACV", "Hz", "周波数 - 交流電圧測定"},
    {"ACV", nullptr, "交流電圧(ACV) / RMS"},
    {"DCV", nullptr, "直流電圧(DCV)"},
    {"ACmV", "SENSOR", "ACクランプセンサ / RMS"},
    {"ACmV", nullptr, "交流電圧(ACmV) / RMS"},
    {"DCmV", "SENSOR", "DCクランプセンサ"},
    {"DCmV", nullptr, "直流電圧(DCmV)"},
    {"Ω", "CONT", "導通"},
    {"Ω", "DIODE", "ダイオード"},
    {"Ω", "CAP", "容量"},
    {"Ω", nullptr, "抵抗"},
    {"ACA", "Hz", "周波数 - 交流電流測定"},
    {"ACA", "Duty", "DUTY - 交流電流測定"},
    {"ACA", nullptr, "交流電流(ACA) / RMS"},
    {"DCA", nullptr, "直流電流(DCA)"},
};

// The empty texts matter: without its row, ACV with "Duty" would fall to the null row and show the
// voltage ranges. A function and mode with no row at all also gives no range text.
constexpr DetailText RANGE_TEXTS[] = {
    {"ACV", "Duty", ""},
    {"ACV", "Hz", "オートレンジ\n(99.99/999.9/9.999k/99.99kHz)"},
    {"ACV", nullptr, "オートレンジ\n(6/60/600V)"},
    {"DCV", nullptr, "オートレンジ\n(6/60/600V)"},
    {"ACmV", "SENSOR", "オートレンジ\n(60/200A)"},
    {"DCmV", "SENSOR", "オートレンジ\n(60/200A)"},
    {"Ω", "CONT", ""},
    {"Ω", "DIODE", ""},
    {"Ω", "CAP", ""},
    {"Ω", nullptr, "オートレンジ\n(600/6k/60k/600k/6M/40MΩ)"},
    {"ACA", "Hz", "オートレンジ\n(99.99/999.9/9.999kHz)"},
    {"ACA", "Duty", ""},
    {"ACA", nullptr, "オートレンジ\n(6/10A)"},
};

// The array's length is deduced from the argument, so the end pointer follows the table when rows
// are added.
template <std::size_t N>
const DetailText* lookUpText(const DetailText (&table)[N], const std::string& function, const std::string& mode) {
    return lookUp(table, table + N, function, mode);
}

} // namespace

OVKQ101RBT::OVKQ101RBT()
    : MeterModel({{"Q101", "OVKQ101RBT",
                   "Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Mode,Range,Value,Unit"},
                  TAG,
                  LATITUDE}) {}

btframework::BTDevice* OVKQ101RBT::createDevice(std::string& serialNo, std::string& address) {
    return createBTZ1Link(serialNo, address);
}

// --- Lines -------------------------------------------------------------------------

std::string OVKQ101RBT::insertValueSign(const std::string& sign, const std::string& value, bool plusShown) {
    // A value without a digit from 1 to 9 keeps no sign, so "0.000" and "OL" come back unchanged.
    if (value.find_first_of("123456789") == std::string::npos) return value;
    if (!plusShown && sign == "+") return value;
    const auto at = value.find_first_not_of(' ');
    if (at == std::string::npos) return value;
    // The sign goes after the leading blanks, directly before the first character: "-" and " 5.00"
    // give " -5.00".
    return value.substr(0, at) + sign + value.substr(at);
}

// Turns one line into the record's own fields, or nothing when the line makes no record. The
// memory carries the last reading line and its function and mode from call to call; the early
// returns leave it untouched.
MeterModel::Parsed OVKQ101RBT::parse(const std::string& line, Memory& memory) {
    std::string payload;
    if (!takePayload(line, TAG, payload)) return std::nullopt;
    const bool marker = isMarker(line);
    // A marker repeats the last reading, so before the first reading it has nothing to show.
    if (marker && memory.lastLine.empty()) return std::nullopt;
    if (!marker) {
        const auto p = splitFields(payload);
        // Only known functions are held to the line shape. A line with an unknown function goes on
        // and yields a record whose five measurement fields are empty.
        if (functionOf(field(p, ITEM_FUNCTION - 1)) && !LineShapes::accept(LINES, p)) return std::nullopt;
    }
    // A marker is parsed from the stored reading line, so everything below treats both kinds of
    // line alike.
    const auto items = splitFields(marker ? memory.lastLine : line);
    const std::string& function = field(items, ITEM_FUNCTION);
    const std::string& mode = field(items, ITEM_MODE);

    // Four commas make five empty fields: Function, Mode, Range, Value and Unit.
    std::string body = ",,,,";
    if (const Function* f = functionOf(function)) {
        // Must be worked out before the memory is updated below, or every line would count as
        // settled. A marker is compared with the very reading it repeats, so it carries the value
        // even when that reading's own record left it empty.
        const bool settled = function == memory.lastFunction && mode == memory.lastMode;
        std::string unit = field(items, ITEM_UNIT);
        if (std::string(f->written) == OMEGA) unit = replaceFirst(replaceFirst(unit, "ohm", OMEGA), "u", "μ");
        // The second of two lines with DCV, no mode, sign "-", value " 5.00" and unit "V" gives
        // "DCV,,AUTO, -5.00,V"; the first gives the same with an empty value. A mode the function
        // does not list is written as empty, though the settled test uses it as received.
        body = std::string(f->written) + "," + (knowsMode(*f, mode) ? mode : "") + "," +
               (items.size() > ITEM_RANGE ? "AUTO" : "") + "," +
               (items.size() > ITEM_VALUE && settled
                    ? insertValueSign(field(items, ITEM_SIGN), field(items, ITEM_VALUE), f->plusShown)
                    : "") +
               "," + (items.size() > ITEM_UNIT ? unit : "");
    }
    Parts parts = blockFirst(body);
    // A marker does not replace the stored line, so an "END" after a "START" still finds the
    // reading to repeat.
    if (marker)
        parts.tail += holdsStart(line) ? ",START" : ",END";
    else
        memory.lastLine = line;
    memory.lastFunction = function;
    memory.lastMode = mode;
    return parts;
}

std::string OVKQ101RBT::convertToRecordData(const std::string& line, btframework::BTDevice* device) {
    // The member memory links successive calls, so lines must be passed in the order they arrive.
    return stamped(parse(line, memory_), device);
}

// --- Lists ---------------------------------------------------------------------------

const DataListColInfo* OVKQ101RBT::getDataListColInfo() { return COLUMNS; }

std::string OVKQ101RBT::functionCellText(const std::string& function, const std::string& mode, bool& wrap) {
    const auto* row = lookUp(std::begin(FUNCTION_CELLS), std::end(FUNCTION_CELLS), function, mode);
    // Set before the early return, so the caller has a defined flag for an unknown function too.
    wrap = row && row->wrap;
    if (!row) return "";
    return (row->headKey ? localized(row->headKey) : function) + row->tail +
           (row->tailKey ? localized(row->tailKey) : "");
}

engine::Node* OVKQ101RBT::createDataListContent(const std::vector<std::string>& fields, const DataListColInfo* column,
                                                const engine::Size& cellSize) {
    // This cell depends on two fields and on localised texts, which a ListCellRule cannot express.
    // An unknown function gives an empty text, for which listLabel returns null.
    if (column && column->columnId == btframework::COLUMN_FUNCTION) {
        if (fields.size() < FUNCTION_CELL_NEEDS) return nullptr;
        bool wrap = false;
        const std::string text = functionCellText(fields[FUNCTION], fields[MODE], wrap);
        return MeterViews::listLabel(text, column, cellSize, 16, wrap);
    }
    return MeterViews::createListCell(CELLS, fields, column, cellSize);
}

// --- LCD -------------------------------------------------------------------------------

engine::Node* OVKQ101RBT::createDisplay(const std::string& record, bool, float) {
    auto* canvas = MeterViews::createCanvas(engine::Size(W, H));
    if (!canvas) return nullptr;
    const auto fields = splitFields(record);
    // From here on each early return hands back the canvas with what has been drawn so far, so a
    // short or unknown record shows an emptier display, not null.
    if (fields.size() <= MODE) return canvas;
    const auto* lcd = lookUp(std::begin(LCD_TABLE), std::end(LCD_TABLE), fields[FUNCTION], field(fields, MODE));
    if (!lcd) return canvas;
    // All annunciator pictures hang from the same point, the canvas's upper left corner.
    for (const auto& a : ANNUNCIATORS)
        if (lcd->annunciators & a.bit) MeterViews::addPicture(canvas, a.picture, Vec2(0, H), MeterViews::LEFT_TOP);
    if (lcd->icon) MeterViews::addPicture(canvas, lcd->icon, Vec2(0, 0), MeterViews::LEFT_BOTTOM);

    if (fields.size() <= UNIT) return canvas;
    std::string value = fields[VALUE];
    const std::string& unit = fields[UNIT];
    // The sign must leave the text before the digits are laid out, since it would take a cell
    // there. " -5.00" becomes " 5.00": an empty first cell, then 5, 0, 0, with the point at x
    // 130.667.
    if (const auto minus = value.find('-'); minus != std::string::npos) {
        value.erase(minus, 1);
        MeterViews::addPicture(canvas, "Q101R/icon_minus.png", Vec2(0, 0), MeterViews::LEFT_BOTTOM);
    }
    // A plus has no picture here and is just taken out.
    if (const auto plus = value.find('+'); plus != std::string::npos) value.erase(plus, 1);
    addSevenSegment(canvas, value);
    for (const auto& u : UNITS) {
        if (contains(unit, u.unit)) {
            MeterViews::addPicture(canvas, u.picture, UNIT_CORNER, MeterViews::LEFT_BOTTOM);
            // Stops at the first match; "kHz" also contains "Hz" and would otherwise get two
            // pictures.
            break;
        }
    }
    return canvas;
}

// --- Detail ------------------------------------------------------------------------------

std::string OVKQ101RBT::createMeasDetailFunctionName(const std::string& function, const std::string& mode) {
    const auto* row = lookUpText(FUNCTION_NAMES, function, mode);
    // A function without a row is shown under its own text.
    return row ? row->text : function;
}

std::string OVKQ101RBT::createMeasDetailRangeText(const std::string& function, const std::string& mode) {
    const auto* row = lookUpText(RANGE_TEXTS, function, mode);
    return row ? row->text : "";
}

engine::Node* OVKQ101RBT::createMeasDetail(const std::vector<std::string>& fields, const engine::Size& panelSize) {
    const std::string& function = field(fields, FUNCTION);
    const std::string& mode = field(fields, MODE);
    // The three sizes are the caption's and the unit's in portrait and in landscape; the two right
    // insets keep the defaults of DetailStyle.
    auto* panel =
        MeterViews::createDetailPanel(panelSize, createMeasDetailFunctionName(function, mode), field(fields, VALUE),
                                      field(fields, UNIT), MeterViews::DetailStyle{24, 48, 32});
    const std::string range = createMeasDetailRangeText(function, mode);
    if (panel && !range.empty()) {
        // The range stands as far below the panel's middle (65) as the caption stands above it,
        // with its right edge 8 from the panel's.
        auto* label = MeterViews::addDetailLabel(panel, range, 18, MeterViews::RIGHT_MIDDLE,
                                                 Vec2(panelSize.width - 8, panelSize.height / 2 - 65));
        if (label) {
            label->setHorizontalAlignment(engine::TextHAlignment::RIGHT);
            label->enableWrap(true);
        }
    }
    return panel;
}
