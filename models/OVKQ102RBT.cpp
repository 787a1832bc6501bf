// Leakage clamp meter OVKQ102RBT.
//
// Line format (after the tag "OVKQ102RBT,"):
//   <function>,<value>,<unit>,<filter>,<mode>
// e.g. "OVKQ102RBT,40mA, 0.35,mA,WIDE,PEAK". The value is sent as the display
// shows it, blanks included. Lines with 3 or 4 fields have no filter and mode;
// fields after the fifth are dropped. START and END come as marker lines; an
// END line repeats the last reading (EndRepeatingMeter).
//
// Record: Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,
// SerialNo,Filter,Mode (Filter and Mode only for five-field payloads), then
// ",END" on an END record. Drawing record: "OVKQ102RBT," + the record up to
// SerialNo (+ ",END").

#include "models/OVKQ102RBT.h"

#include "core/DataListColInfo.h"
#include "engine/Sprite.h"
#include "engine/ui/Layout.h"
#include "models/MeterViews.h"
#include "models/PictureName.h"

using engine::TextHAlignment;
using engine::Vec2;

namespace {

// getDataListColInfo hands this table out as a bare pointer with no count, so the end entry has to
// remain last. The column ids are what the rules in CELLS match on; a new column needs an entry in
// both tables.
const btframework::DataListColInfo COLUMNS[] = {
    MeterViews::dateTimeColumn(),
    {"datalist.function", 0.8f, TextHAlignment::CENTER, btframework::COLUMN_FUNCTION, true},
    {"datalist.value", 1.4f, TextHAlignment::CENTER, btframework::COLUMN_VALUE, true},
    MeterViews::locationColumn(),
    MeterViews::comment1Column(),
    MeterViews::comment2Column(),
    MeterViews::serialNoColumn(),
    {"datalist.measureinfo", 0.6f, TextHAlignment::CENTER, btframework::COLUMN_MODEL, true},
    MeterViews::endOfColumns(),
};

// Line fields after the tag.
enum LineField : std::size_t { LINE_FUNCTION, LINE_VALUE, LINE_UNIT, LINE_FILTER, LINE_MODE };

// Record fields.
enum Field : int {
    FUNCTION = 2,
    // Shared with the base class so that both read the same columns. In the record order Date,
    // Time, Function, Value, Unit these two have to be 3 and 4, between FUNCTION and LATITUDE.
    VALUE = EndRepeatingMeter::VALUE_FIELD,
    UNIT = EndRepeatingMeter::UNIT_FIELD,
    LATITUDE = 5,
    COMMENT1 = 7,
    COMMENT2 = 8,
    SERIAL = 9,
    // Exists only for a payload of five fields. A shorter one ends its record at SERIAL, and on an
    // END record this index then holds "END".
    FILTER = 10,
    MODE = 11
};
// A three-field payload makes a record of 10 fields, or 11 with END, and stays below this limit; a
// five-field payload makes 12 or 13.
constexpr std::size_t DISPLAY_FIELDS = MODE + 1;

using Cell = MeterViews::CellText;
// The sixth value of a rule is one more than the highest field index its cell uses: UNIT + 1 for
// the value with its unit, LATITUDE + 2 because a location also takes the longitude. Keep it in
// step with the indexes, since records differ in length.
const MeterViews::ListCellRule CELLS[] = {
    MeterViews::DATE_TIME_CELL,
    {btframework::COLUMN_FUNCTION, Cell::FIELD, FUNCTION, 0, nullptr, FUNCTION + 1, 16, false},
    {btframework::COLUMN_VALUE, Cell::FIELD_PAIR, VALUE, UNIT, " ", UNIT + 1, 16, false},
    {btframework::COLUMN_LOCATION, Cell::LOCATION, LATITUDE, 0, nullptr, LATITUDE + 2, 16, false},
    {btframework::COLUMN_COMMENT1, Cell::FIELD, COMMENT1, 0, nullptr, COMMENT1 + 1, 16, true},
    {btframework::COLUMN_COMMENT2, Cell::FIELD, COMMENT2, 0, nullptr, COMMENT2 + 1, 16, true},
    {btframework::COLUMN_SERIAL, Cell::FIELD, SERIAL, 0, nullptr, SERIAL + 1, 16, false},
    {btframework::COLUMN_MODEL, Cell::FIELD_PAIR, FILTER, MODE, "\n", MODE + 1, 14, false},
};

// Display: 1024 x 480, origin lower left. The value's characters hang from
// y 310 at scale 1.3 from x 180 on.
const engine::Size CANVAS{1024, 480};
constexpr float DIGIT_LEFT = 180;
constexpr float DIGIT_TOP = 310;
constexpr float DIGIT_SCALE = 1.3f;
// Comes on top of the picture's unscaled width, so it also absorbs the enlargement: a picture 100
// wide is drawn 130 wide, the next one starts 160 further on, and 30 remain free.
constexpr float DIGIT_GAP = 60;
constexpr float BLANK_ADVANCE = 193;
// Counted from DIGIT_LEFT and equal to two blank advances, so a bare "OL" begins at x 566.
constexpr float OVER_RANGE_START = 386;        // where "OL" begins when nothing precedes it
constexpr std::size_t BLANK_ADVANCE_BELOW = 6; // blanks advance only in values shorter than this

// Annunciators (unscaled, placed by their left and top edges). Each names
// its picture for a reading, or "" when it is not shown.
struct Reading {
    // Trimmed because the unit becomes part of a picture name.
    std::string unit;   // trimmed
    std::string filter; // trimmed
    // Compared whole with "PEAK", so the peak picture needs exactly that text.
    std::string mode;   // as sent
    bool measuring;
};
struct Annunciator {
    // A plain function pointer, so the table's lambdas cannot capture; whatever a new annunciator
    // depends on has to be added to Reading.
    std::string (*picture)(const Reading&);
    float left;
    float top;
};
// The two filter entries exclude each other: "WIDE" picks the first, other non-empty text the
// second, and an empty filter neither. The AC picture does not depend on the reading.
const Annunciator ANNUNCIATORS[] = {
    {[](const Reading& r) { return PictureName::of("Q102/unit_", r.unit); }, 900, 180},
    {[](const Reading&) { return std::string("Q102/unit_AC.png"); }, 0, 380},
    {[](const Reading& r) { return std::string(r.filter == "WIDE" ? "Q102/filter_WIDE.png" : ""); }, 0, 200},
    {[](const Reading& r) {
         return std::string(!r.filter.empty() && r.filter != "WIDE" ? "Q102/filter_5060.png" : "");
     },
     0, 130},
    {[](const Reading& r) { return std::string(r.mode == "PEAK" ? "Q102/mode_peak.png" : ""); }, 900, 330},
    {[](const Reading& r) { return std::string(r.measuring ? "" : "Q102/mater_hold.png"); }, 900, 400},
};

// Places one segment character with its left edge at x; returns its
// unscaled width (0 when the picture is missing).
float addDigit(engine::Node* canvas, const std::string& picture, float x) {
    auto* sprite = MeterViews::addPicture(canvas, picture, Vec2(x, DIGIT_TOP), MeterViews::LEFT_TOP);
    if (!sprite) return 0;
    // The sprite is anchored at its left top corner, so enlarging it leaves that corner at x and
    // DIGIT_TOP.
    sprite->setScale(DIGIT_SCALE);
    return MeterViews::widthOf(sprite);
}

// The cursor is the distance from DIGIT_LEFT to the left edge of the next character. A character
// without a picture here, such as a blank, draws nothing and at most moves the cursor.
void drawValue(engine::Node* canvas, const std::string& value) {
    float cursor = 0;
    for (char c : value) {
        if (c >= '0' && c <= '9') {
            cursor += addDigit(canvas, std::string("standard/seg_") + c + ".png", DIGIT_LEFT + cursor) + DIGIT_GAP;
        } else if (c == '.') {
            auto* dot =
                MeterViews::addPicture(canvas, "standard/seg_dot.png", Vec2(0, DIGIT_TOP), MeterViews::CENTRE_TOP);
            if (dot) {
                // The dot is set back into the space after the preceding digit and leaves the
                // cursor alone, so "3.5" spaces its digits exactly as "35" does. Its width is
                // known only once the sprite exists, hence the first placement at x 0.
                dot->setPositionX(DIGIT_LEFT + cursor - MeterViews::widthOf(dot));
                dot->setScale(DIGIT_SCALE);
            }
        } else if (c == 'L' || c == 'O') {
            // Applies only while nothing has moved the cursor. " OL" keeps the 193 of its blank,
            // and the L of "OL" finds the cursor already beyond 0.
            if (cursor == 0) cursor = OVER_RANGE_START;
            const char* picture = c == 'L' ? "standard/seg_l.png" : "standard/seg_0.png";
            cursor += addDigit(canvas, picture, DIGIT_LEFT + cursor) + DIGIT_GAP;
        } else if (value.size() < BLANK_ADVANCE_BELOW) {
            // " 0.35" has five characters, so its blank moves the first digit from x 180 to 373.
            // In a value of six or more characters a blank takes no room.
            cursor += BLANK_ADVANCE;
        }
    }
}

} // namespace

// The column names have to follow the order of Field. Both parsers are static and keep nothing
// themselves; what they remember between lines comes in as an argument.
OVKQ102RBT::OVKQ102RBT()
    : EndRepeatingMeter({{"Q102", "OVKQ102RBT",
                          "Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,Filter,Mode"},
                         TAG,
                         LATITUDE},
                        {parseRecord, parseDrawing}) {}

btframework::BTDevice* OVKQ102RBT::createDevice(std::string& serialNo, std::string& address) {
    return createBT10Link(serialNo, address);
}

std::string OVKQ102RBT::readingBody(const std::vector<std::string>& payload) {
    std::string body = payload[LINE_FUNCTION] + "," + payload[LINE_VALUE] + "," + payload[LINE_UNIT] + ",";
    // A reading's body ends in a single comma, as in "40mA, 0.35,mA,"; a marker's goes on with two
    // more.
    if (holdsStart(body)) body += ",,";
    return body;
}

MeterModel::Parsed OVKQ102RBT::parseRecord(const std::string& line, std::string& remembered) {
    const auto reading = readLine(TAG, line, remembered);
    // Guards the indexing in readingBody, which reads up to LINE_UNIT without a check of its own.
    if (!reading || reading->fields.size() <= LINE_UNIT) return std::nullopt;
    const auto& p = reading->fields;
    std::string tail;
    // Five fields give ",WIDE,PEAK". With four the tail stays empty, so a filter without a mode is
    // not recorded.
    if (p.size() > LINE_MODE) tail = "," + p[LINE_FILTER] + "," + p[LINE_MODE];
    if (reading->end) tail += ",END";
    return Parts{"", readingBody(p), tail};
}

MeterModel::Parsed OVKQ102RBT::parseDrawing(const std::string& line, std::string& remembered) {
    // Accepts and refuses the same lines as parseRecord but leaves out filter and mode, so a
    // drawing record has the same layout for short and long payloads.
    const auto reading = readLine(TAG, line, remembered);
    if (!reading || reading->fields.size() <= LINE_UNIT) return std::nullopt;
    return Parts{TAG, readingBody(reading->fields), reading->end ? ",END" : ""};
}

engine::Node* OVKQ102RBT::createDisplay(const std::string& record, bool measuring, float) {
    auto* canvas = MeterViews::createCanvas(CANVAS);
    const auto fields = splitFields(record);
    // A record without filter and mode leaves the canvas empty, because both are indexed directly
    // below.
    if (!canvas || fields.size() < DISPLAY_FIELDS) return canvas;
    drawValue(canvas, fields[VALUE]);
    const Reading reading{trimmed(fields[UNIT]), trimmed(fields[FILTER]), fields[MODE], measuring};
    for (const auto& a : ANNUNCIATORS)
        MeterViews::addPicture(canvas, a.picture(reading), Vec2(a.left, a.top), MeterViews::LEFT_TOP);
    return canvas;
}

std::vector<std::string> OVKQ102RBT::displayPictures() const {
    // Has to name each picture that ANNUNCIATORS can ask for; a new unit or filter picture belongs
    // in both places.
    return MeterViews::segmentPictures({"Q102/unit_mA.png", "Q102/unit_A.png", "Q102/unit_AC.png",
                                        "Q102/filter_WIDE.png", "Q102/filter_5060.png", "Q102/mode_peak.png",
                                        "Q102/mater_hold.png"});
}

const btframework::DataListColInfo* OVKQ102RBT::getDataListColInfo() { return COLUMNS; }

engine::Node* OVKQ102RBT::createDataListContent(const std::vector<std::string>& fields,
                                                const btframework::DataListColInfo* column,
                                                const engine::Size& cellSize) {
    return MeterViews::createListCell(CELLS, fields, column, cellSize);
}

engine::Node* OVKQ102RBT::createDrawingDataListContent(const std::vector<std::string>& fields,
                                                       const btframework::DataListColInfo* column,
                                                       const engine::Size& cellSize) {
    return createFunctionCell(fields, column, cellSize, false);
}

engine::Node* OVKQ102RBT::createMeasDetail(const std::vector<std::string>& fields, const engine::Size& panelSize) {
    return MeterViews::createDetailPanel(panelSize, field(fields, FUNCTION), field(fields, VALUE), field(fields, UNIT));
}

std::string OVKQ102RBT::createMiniMeasViewText(const std::vector<std::string>& fields) {
    if (!hasSummaryValue(fields)) return "";
    // Drawing records start with the tag, which shifts their fields by one against Field: the
    // function is at 3, not 2. Use the Drawing indexes here.
    return fields[Drawing::FUNCTION] + localized("datalist.range") + " " + fields[Drawing::VALUE] + " " +
           fields[Drawing::UNIT];
}

std::string OVKQ102RBT::windowRangeText(const std::vector<std::string>& fields) const {
    return field(fields, FUNCTION);
}
