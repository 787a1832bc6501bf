// Lux meter OVKQ110BT.
//
// Line format (after the tag "OVKQ110BT,"):
//   <range>,<value>,<unit>,<mode>
// e.g. "OVKQ110BT,2000, 0742,lx,AUTO-RANGE". The range is the full scale in
// lx ("20" ... "200000"); the value is five display characters, the first
// being the place of the leading one, or " -OL- " over range; the mode is
// "AUTO-RANGE" under automatic ranging. START and END come as marker lines;
// an END line repeats the last reading (EndRepeatingMeter).
//
// Record: Date,Time, every payload field in order (Range,Value,Unit,Mode for
// the usual four), Latitude,Longitude,Comment1,Comment2,SerialNo and one
// empty field, then ",END" on an END record. Drawing record: "OVKQ110BT,",
// Date,Time, the function ("AUTO-RANGE", else range and unit run together),
// the trimmed Value, Unit, Latitude,Longitude, two empty comments, SerialNo,
// an empty field (+ ",END").

#include "models/OVKQ110BT.h"

#include "core/DataListColInfo.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Layout.h"
#include "models/MeterViews.h"
#include "models/PictureName.h"

using engine::TextHAlignment;
using engine::Vec2;

namespace {

// Tuning of the digit places: left margin and pitch less the gap, the gap,
// and the scale of digit pictures.
constexpr float seg_width = 154.66663f;
constexpr float seg_ofs = 25.0f;
constexpr float seg_scale = 0.98f;
// Parts of picture names.
const char* const SEPARATOR = "_";
const char* const AUTO_RANGE = "auto-range";

const btframework::DataListColInfo COLUMNS[] = {
    MeterViews::dateTimeColumn(),
    {"datalist.function", 0.6f, TextHAlignment::CENTER, btframework::COLUMN_LOCATION, true},
    {"datalist.range", 1.1f, TextHAlignment::CENTER, btframework::COLUMN_FUNCTION, true},
    {"datalist.value", 1.2f, TextHAlignment::CENTER, btframework::COLUMN_VALUE, true},
    MeterViews::locationColumn(50),
    MeterViews::comment1Column(60),
    MeterViews::comment2Column(70),
    MeterViews::serialNoColumn(80),
    MeterViews::endOfColumns(),
};

// Line fields after the tag.
enum LineField : std::size_t { LINE_RANGE, LINE_VALUE, LINE_UNIT, LINE_MODE };

// Record fields of a four-field payload.
enum Field : int {
    RANGE = 2,
    VALUE = EndRepeatingMeter::VALUE_FIELD,
    UNIT = EndRepeatingMeter::UNIT_FIELD,
    MODE = 5,
    LATITUDE = 6,
    COMMENT1 = 8,
    COMMENT2 = 9,
    SERIAL = 10
};
constexpr std::size_t DISPLAY_FIELDS = MODE + 1;

using Cell = MeterViews::CellText;
const MeterViews::ListCellRule CELLS[] = {
    MeterViews::DATE_TIME_CELL,
    {btframework::COLUMN_FUNCTION, Cell::FIELD, RANGE, 0, nullptr, RANGE + 1, 16, false},
    {btframework::COLUMN_VALUE, Cell::FIELD_PAIR, VALUE, UNIT, " ", UNIT + 1, 16, false},
    {btframework::COLUMN_LOCATION, Cell::FIELD, MODE, 0, nullptr, MODE + 1, 16, false},
    {btframework::COLUMN_COMMENT1, Cell::LOCATION, LATITUDE, 0, nullptr, LATITUDE + 2, 16, false},
    {btframework::COLUMN_COMMENT2, Cell::FIELD, COMMENT1, 0, nullptr, COMMENT1 + 1, 16, true},
    {btframework::COLUMN_SERIAL, Cell::FIELD, COMMENT2, 0, nullptr, COMMENT2 + 1, 16, true},
    {btframework::COLUMN_MODEL, Cell::FIELD, SERIAL, 0, nullptr, SERIAL + 1, 16, false},
};

const char* const AUTO_RANGE_MODE = "AUTO-RANGE";
const char* const OVER_RANGE_VALUE = " -OL- ";
const char* const ZERO_VALUE = "    00";

// Display: 1024 x 683.333, origin lower left. Overlays are canvas-sized
// pictures hung from the top left corner and scaled by 0.98 about their
// centre; digit places hang 150 below the top.
const engine::Size CANVAS{1024, 683.333f};
constexpr float OVERLAY_SCALE = 0.98f;
constexpr float DIGIT_DROP = 150;
constexpr int DIGIT_PLACES = 4;

std::string lcdPicture(const std::string& name) { return "Q110/lcd/" + name + ".png"; }
// "Q110/lcd/<kind>_<word>.png" for a plain word.
std::string lcdPicture(const char* kind, const std::string& word) {
    return PictureName::of(std::string("Q110/lcd/") + kind + SEPARATOR, word);
}

engine::Sprite* addOverlay(engine::Node* canvas, const std::string& picture, bool scaled = true) {
    auto* sprite = MeterViews::addPicture(canvas, picture, Vec2(0, CANVAS.height), MeterViews::LEFT_TOP);
    if (sprite && scaled) sprite->setScale(OVERLAY_SCALE);
    return sprite;
}

// What steps 6 and 7 of the display add for a range (besides the digits).
struct RangeArt {
    const char* range;
    const char* picture; // shown unless over range
    bool leadingOne;     // the head picture when the value's first character is "1"
};
const RangeArt RANGE_ART[] = {
    {"200000", "lcd_none", true},
    {"20000", "lcd_none", false},
    {"200", "lcd_dot", false},
};

void drawDigits(engine::Node* canvas, const std::string& value) {
    int place = 0;
    for (std::size_t i = 1; i < value.size() && place < DIGIT_PLACES; ++i) {
        const char c = value[i];
        std::string picture;
        if (c >= '0' && c <= '9')
            picture = std::string("Q110/seg/seg_") + c + ".png";
        else if (c == '-')
            picture = lcdPicture("lcd_bar");
        else if (c != ' ')
            continue; // a decimal point or the like takes no place
        const float left = seg_width + place * (seg_width + seg_ofs);
        if (auto* sprite =
                MeterViews::addPicture(canvas, picture, Vec2(left, CANVAS.height - DIGIT_DROP), MeterViews::LEFT_TOP))
            sprite->setScale(seg_scale);
        ++place;
    }
}

} // namespace

OVKQ110BT::OVKQ110BT()
    : EndRepeatingMeter(
          {{"Q110", "OVKQ110BT", "Date,Time,Range,Value,Unit,Mode,Latitude,Longitude,Comment1,Comment2,SerialNo"},
           TAG,
           LATITUDE},
          {parseRecord, parseDrawing}) {}

btframework::BTDevice* OVKQ110BT::createDevice(std::string& serialNo, std::string& address) {
    return createBT10Link(serialNo, address);
}

MeterModel::Parsed OVKQ110BT::parseRecord(const std::string& line, std::string& remembered) {
    const auto reading = readLine(TAG, line, remembered);
    if (!reading || reading->fields.size() <= LINE_UNIT) return std::nullopt;
    std::string body;
    for (const auto& f : reading->fields) body += f + ",";
    if (holdsStart(body)) body += ",,";
    return Parts{"", body, reading->end ? ",,END" : ","};
}

MeterModel::Parsed OVKQ110BT::parseDrawing(const std::string& line, std::string& remembered) {
    const auto reading = readLine(TAG, line, remembered);
    if (!reading) return std::nullopt;
    const auto& p = reading->fields;
    std::string body;
    if (p.size() > LINE_UNIT) {
        const bool autoRange = p.size() > LINE_MODE && p[LINE_MODE] == AUTO_RANGE_MODE;
        const std::string function = autoRange ? std::string(AUTO_RANGE_MODE) : p[LINE_RANGE] + p[LINE_UNIT];
        body = function + "," + trimmed(p[LINE_VALUE]) + "," + p[LINE_UNIT] + ",";
    } else {
        body = p[LINE_RANGE] + ",,,";
    }
    return Parts{TAG, body, reading->end ? ",,END" : ","};
}

engine::Node* OVKQ110BT::createDisplay(const std::string& record, bool measuring, float) {
    auto* canvas = MeterViews::createCanvas(CANVAS);
    if (!canvas) return nullptr;
    addOverlay(canvas, lcdPicture("lcd_default"));
    const auto fields = splitFields(record);
    if (fields.size() < DISPLAY_FIELDS) return canvas;
    const std::string range = PictureName::lowerAscii(fields[RANGE]);
    const std::string unit = PictureName::lowerAscii(fields[UNIT]);
    const std::string mode = PictureName::lowerAscii(fields[MODE]);
    const std::string& value = fields[VALUE];

    addOverlay(canvas, lcdPicture("range", range));
    if (mode == AUTO_RANGE) {
        addOverlay(canvas, lcdPicture("range", AUTO_RANGE));
    } else {
        addOverlay(canvas, lcdPicture("mode", mode));
        addOverlay(canvas, lcdPicture("range_fix"));
    }
    const bool overRange = value == OVER_RANGE_VALUE;
    if (overRange) addOverlay(canvas, lcdPicture("lcd_ol"));
    for (const auto& art : RANGE_ART) {
        if (range != art.range) continue;
        if (!overRange) addOverlay(canvas, lcdPicture(art.picture));
        if (art.leadingOne && !value.empty() && value[0] == '1') addOverlay(canvas, lcdPicture("lcd_head"));
    }
    if (!overRange) drawDigits(canvas, value);
    addOverlay(canvas, lcdPicture("unit", unit));
    if (!measuring) addOverlay(canvas, lcdPicture("mode_hold"), false);
    return canvas;
}

const btframework::DataListColInfo* OVKQ110BT::getDataListColInfo() { return COLUMNS; }

engine::Node* OVKQ110BT::createDataListContent(const std::vector<std::string>& fields,
                                               const btframework::DataListColInfo* column,
                                               const engine::Size& cellSize) {
    return MeterViews::createListCell(CELLS, fields, column, cellSize);
}

engine::Node* OVKQ110BT::createDrawingDataListContent(const std::vector<std::string>& fields,
                                                      const btframework::DataListColInfo* column,
                                                      const engine::Size& cellSize) {
    return createFunctionCell(fields, column, cellSize, true);
}

engine::Node* OVKQ110BT::createMeasDetail(const std::vector<std::string>& fields, const engine::Size& panelSize) {
    auto* panel = MeterViews::createCanvas(panelSize);
    if (!panel) return nullptr;
    const float w = panelSize.width, h = panelSize.height;
    const std::string& mode = field(fields, MODE);
    const std::string modeText = mode == AUTO_RANGE_MODE ? "Auto" : mode;
    const std::string& value = field(fields, VALUE);
    MeterViews::addDetailLabel(panel, field(fields, RANGE) + " lx Range", 24, MeterViews::LEFT_MIDDLE,
                               Vec2(140, h / 2 + 65));
    MeterViews::addDetailLabel(panel, modeText, 24, MeterViews::LEFT_MIDDLE, Vec2(0, h / 2 + 65));
    const bool portrait = MeterViews::isPortrait();
    auto* label = MeterViews::addDetailLabel(panel, (value == ZERO_VALUE ? "0" : value) + " lx",
                                             portrait ? 60.0f : 54.0f, MeterViews::CENTRE, Vec2(w / 2, h / 2));
    if (label) {
        label->setDimensions(w, h);
        label->setAlignment(TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
        label->enableWrap(false);
        label->setOverflow(engine::Label::Overflow::SHRINK);
    }
    return panel;
}

std::string OVKQ110BT::createMiniMeasViewText(const std::vector<std::string>& fields) {
    if (!hasSummaryValue(fields)) return "";
    const std::string& function = fields[Drawing::FUNCTION];
    const std::string caption = function == AUTO_RANGE_MODE ? "AUTO" : function + localized("datalist.range");
    return caption + " " + fields[Drawing::VALUE] + " " + fields[Drawing::UNIT];
}

std::string OVKQ110BT::windowRangeText(const std::vector<std::string>& fields) const {
    return field(fields, RANGE) + "\nlx Range";
}
