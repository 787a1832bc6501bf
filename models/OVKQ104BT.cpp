// Insulation and continuity tester OVKQ104BT.
//
// Line format (after the tag "OVKQ104BT,"):
//   <function>,<place>,<circuit>,<value>,<unit>[,<last>]
//   <function>,<place>,<circuit>,<value>,<unit>,<clock>,<1min>,<1min unit>,<DAR>,<PI>[,<COMP>]
// function: "VOLT", "CONT" or a test voltage ("50V" ... "1000V"); value may
// begin with "<" or ">"; a voltage line's last field is "AC", "DC", or "DC-"
// / "DC+" for a DC value sent without its sign. A line of more than nine
// fields carries the timed block of a timed insulation test. START and END
// come as marker lines ("OVKQ104BT,START"). A reading of fewer than five
// fields, or whose value is no value text, makes no record (LineShapes).
//
// Record: Date,Time,Function,Place,Circuit,Value,Unit,Latitude,Longitude,
// Comment1,Comment2,SerialNo, then the AC/DC text of a voltage reading
// (Meas.info), then the timed block Meas.info,1min,Unit,DAR,PI,COMP of a
// line that carries one (an empty 1min, DAR or PI written "----"). Markers:
// the five line fields and three empty ones; an END marker also repeats the
// last timed block seen. Drawing record: "OVKQ104BT,",Date,Time,Function,
// Value,Unit,Latitude,Longitude, two empty comments, SerialNo.

#include "models/OVKQ104BT.h"

#include "core/DataListColInfo.h"
#include "core/RangeSetupSettings.h"
#include "engine/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "models/LineShapes.h"
#include "models/MeterViews.h"
#include "models/OVKQ104BTDisplay.h"

using engine::Size;
using engine::TextHAlignment;
using engine::Vec2;
using engine::ui::Layout;

namespace {

// Returned as a pointer without a count, so the end entry has to stay last. The function and
// Meas.info cells are built in createDataListContent, the others through CELLS.
const btframework::DataListColInfo COLUMNS[] = {
    MeterViews::dateTimeColumn(),
    {"datalist.function", 0.8f, TextHAlignment::CENTER, btframework::COLUMN_FUNCTION, true},
    {"datalist.value", 1.5f, TextHAlignment::CENTER, btframework::COLUMN_VALUE, true},
    MeterViews::locationColumn(),
    MeterViews::comment1Column(),
    MeterViews::comment2Column(),
    MeterViews::serialNoColumn(),
    {"datalist.measureinfo", 1.0f, TextHAlignment::LEFT, btframework::COLUMN_MODEL, false},
    MeterViews::endOfColumns(),
};

// Record fields.
enum Field : std::size_t {
    FUNCTION = 2,
    VALUE = 5,
    UNIT = 6,
    LATITUDE = 7,
    COMMENT1 = 9,
    COMMENT2 = 10,
    SERIAL = 11,
    // Holds the AC/DC text of a voltage reading or the clock that opens a timed block. A reading
    // with neither ends its record at SERIAL.
    MEAS_INFO = 12,
    ONE_MINUTE = 13,
    ONE_MINUTE_UNIT = 14,
    DAR = 15,
    PI = 16,
};
// Line fields after the tag, and those of a timed block.
enum LineField : std::size_t {
    LINE_FUNCTION,
    LINE_PLACE,
    LINE_CIRCUIT,
    LINE_VALUE,
    LINE_UNIT,
    // A timed block keeps its order on the way into the record, where line fields 5 to 10 become
    // fields 12 to 17: 1min moves from 6 to 13, DAR from 8 to 15 and PI from 9 to 16.
    LINE_ONE_MINUTE = 6,
    LINE_DAR = 8,
    LINE_PI = 9,
};
constexpr std::size_t LINE_FIELDS = LINE_UNIT + 1; // a payload is padded to this many
// The shortest timed line has ten fields, ending with PI at index 9; COMP at index 10 may be
// absent.
constexpr std::size_t BLOCK_AFTER = 9;             // more payload fields than this carry a timed block
// The window parts index the record directly up to UNIT, which is 6.
constexpr std::size_t WINDOW_FIELDS = 7;           // a window or report text needs this many record fields
constexpr std::size_t VOLTAGE_FIELDS = 13;         // a voltage record with its AC/DC text
// PI + 1: the list cell needs the block as far as PI but not COMP.
constexpr std::size_t TIMED_FIELDS = 17;
// From the first "VOLT" to the value field: past Place and Circuit in a
// record body ("VOLT,pp,cc,"), right after "VOLT," in a drawing body.
constexpr std::size_t RECORD_VALUE_OFFSET = 11;
constexpr std::size_t DRAWING_VALUE_OFFSET = 5;

using Cell = MeterViews::CellText;
// The function and Meas.info columns have no rule here, because createDataListContent answers them
// before it turns to this table.
const MeterViews::ListCellRule CELLS[] = {
    MeterViews::DATE_TIME_CELL,
    {btframework::COLUMN_VALUE, Cell::FIELD_PAIR, VALUE, UNIT, " ", VALUE + 1, 16, false},
    {btframework::COLUMN_LOCATION, Cell::LOCATION, LATITUDE, 0, nullptr, LATITUDE + 2, 16, false},
    {btframework::COLUMN_COMMENT1, Cell::FIELD, COMMENT1, 0, nullptr, COMMENT1 + 1, 16, true},
    {btframework::COLUMN_COMMENT2, Cell::FIELD, COMMENT2, 0, nullptr, COMMENT2 + 1, 16, true},
    {btframework::COLUMN_SERIAL, Cell::FIELD, SERIAL, 0, nullptr, SERIAL + 1, 16, false},
};

// Range codes of the test voltages and the ceilings below which a bound
// (MΩ) switches a limit on.
struct RangeCode {
    int code;
    const char* voltage;
    double ceiling;
};
// rangeLimits runs parallel to this table: entry i of both belongs to the same test voltage, so
// order and count have to agree. The voltage text is compared whole, so "50V" does not match
// "250V".
const RangeCode RANGE_CODE_TABLE[OVKQ104BT::RANGE_CODES] = {
    {110, "50V", 104.95},  {120, "100V", 209.95},   {130, "125V", 262.45},
    {140, "250V", 524.95}, {150, "500V", 20990.05}, {160, "1000V", 41990.05},
};

// A reading brings the five fields of every line; its value, and the 1min,
// DAR and PI of a timed block, are values. The bare tag is taken as it comes
// (LineShapes).
constexpr LineShapes::Shape LINE_SHAPES[] = {
    LineShapes::of({LINE_FUNCTION, ""}, 0, {}),
    LineShapes::of({}, LINE_FIELDS, {LINE_VALUE, LINE_ONE_MINUTE, LINE_DAR, LINE_PI}),
};
constexpr LineShapes::Table LINES{"OVKQ104BT", LINE_SHAPES};

// The timed block as a record writes it: an empty 1min, DAR or PI is "----".
const bool DASHED_WHEN_EMPTY[OVKQ104BT::BLOCK_FIELDS] = {false, true, false, true, true, false};

// --- Measurement window ---------------------------------------------------------

const Size WINDOW_MINIMUM{768, 48};
const Size ROW_WITH_UNIT{704, 48};
const Size ROW_BARE{768, 48};
constexpr float ROW_HEIGHT = 48;

// The timed results of the insulation rows: caption, its centre x, the
// button and its left edge and widths (with unit, bare).
struct TimedButton {
    const char* caption;
    float captionX;
    const char* name;
    float left;
    float width;
    float bareWidth;
};
const TimedButton TIMED_BUTTONS[] = {
    {"1min:", 224, "1minButton", 256, 128, 96},
    {"DAR:", 416, "DARButton", 448, 96, 96},
    {"PI:", 576, "PIButton", 608, 96, 96},
};
// The bare 1min button ends at 256 + 96 = 352 and the DAR caption is centred at 416, so the unit
// stands between them.
constexpr float ONE_MINUTE_UNIT_X = 368;

// Adds the captions and empty buttons once, when a row is created. The texts arrive later through
// setButtonValue and setLabel, which find their targets by the names given here, so a renamed
// child would stay blank.
void addTimedButtons(Layout* row, bool bare, const btframework::MeasWindowTapCallback& onTap) {
    for (const auto& t : TIMED_BUTTONS) {
        if (auto* caption = MeterViews::windowLabel(t.caption, 16)) {
            caption->setPosition(t.captionX, ROW_HEIGHT / 2 - caption->getContentSize().height / 2);
            row->addChild(caption);
        }
        const Size size(bare ? t.bareWidth : t.width, ROW_HEIGHT);
        if (auto* button = MeterViews::createValueButton(size, onTap, row)) {
            // The table gives left edges but a button is placed by its centre: the 1min button
            // goes to 256 + 64 = 320 with its unit, and to 256 + 48 = 304 in the bare row.
            button->setPosition(t.left + size.width / 2, size.height / 2);
            button->setName(t.name);
            row->addChild(button);
        }
    }
    // The row with units shows the 1min unit inside the button, so only the bare row needs a
    // separate label.
    if (!bare) return;
    if (auto* unit = MeterViews::windowLabel("      ", 20)) {
        unit->setPosition(ONE_MINUTE_UNIT_X, ROW_HEIGHT / 2);
        unit->setName("1min_unit");
        row->addChild(unit);
    }
}

// The continuity rows mark their hold with text in the plate's upper left corner.
void addTextMarks(Layout* row, bool, const btframework::MeasWindowTapCallback&) {
    // The value button has to exist already, which is why obtainRow creates the pane before it
    // calls the decoration.
    auto* button = row->getChildByName("valueButton");
    if (!button) return;
    for (const char* mark : {"max", "min"}) {
        // The second letter tells the two names apart: 'a' in "max", 'i' in "min".
        auto* label = engine::Label::createWithTTF(mark[1] == 'a' ? "MAX" : "MIN", MeterViews::DETAIL_FONT, 12);
        if (!label) continue;
        label->setTextColor(engine::Color4B(203, 69, 91, 255));
        label->enableShadow(engine::Color4B(0, 0, 0, 154), Size(1, -1), 2);
        label->setAnchorPoint(MeterViews::LEFT_TOP);
        label->setPosition(0, button->getContentSize().height);
        label->setName(mark);
        // Both marks share one corner and start hidden, so they must not be visible together.
        label->setVisible(false);
        button->addChild(label);
    }
}

// One kind of row in the window. The prefix plus "0" (with unit) or "1" (bare) names its two rows,
// and insulationPart looks up "insu0" and "insu1" literally, so prefix and literals have to change
// together. A null decorate means nothing is added.
struct RowKind {
    const char* prefix;
    MeterViews::PaneStyle style;
    void (*decorate)(Layout* row, bool bare, const btframework::MeasWindowTapCallback& onTap);
};
const RowKind INSULATION{"insu", {"function.insu", true, true, true}, addTimedButtons};
const RowKind VOLTAGE{"volt", {"function.volt", false, true, false}, nullptr};
const RowKind CONTINUITY{"cont", {"function.cont", false, false, true}, addTextMarks};

Layout* obtainRow(Layout* window, const RowKind& kind, bool bare, const btframework::MeasWindowTapCallback& onTap) {
    const std::string name = std::string(kind.prefix) + (bare ? "1" : "0");
    // An existing row is returned untouched. Decorating it again on a later reading would stack a
    // second set of buttons or marks on the first.
    if (auto* row = window->getChildByNameAs<Layout>(name)) return row;
    auto* row = MeterViews::obtainPane(window, name, bare, kind.style, onTap);
    if (!row) return nullptr;
    row->setContentSize(bare ? ROW_BARE : ROW_WITH_UNIT);
    if (kind.decorate) kind.decorate(row, bare, onTap);
    MeterViews::growToAtLeast(window, row->getContentSize());
    return row;
}

void showRows(Layout* window, const RowKind& kind, const btframework::MeasWindowTapCallback& onTap,
              const std::string& range, const std::string& value, const std::string& unit, bool withUnit, int hold,
              bool autoMark) {
    // Both rows are created here first, so that they have their own size and decoration before
    // showPanePair works on the pair.
    obtainRow(window, kind, false, onTap);
    obtainRow(window, kind, true, onTap);
    MeterViews::showPanePair(window, kind.prefix, kind.style, onTap, range, value, unit, withUnit, hold, autoMark);
}

void setLabel(engine::Node* parent, const char* name, const std::string& text) {
    // Callers pass the result of a child lookup straight in, so a missing row or button ends here
    // and the text is dropped.
    if (!parent) return;
    if (auto* label = parent->getChildByNameAs<engine::Label>(name)) label->setString(text);
}

void setButtonValue(engine::Node* row, const char* button, const std::string& text) {
    // A button's text is a child label named "value", whereas the bare row's 1min unit is a direct
    // child of the row and goes through setLabel.
    if (row) setLabel(row->getChildByName(button), "value", text);
}

} // namespace

// --- Identity and link ------------------------------------------------------------

OVKQ104BT::OVKQ104BT()
    : DrawingMeterModel({{"Q104", "OVKQ104BT",
                          "Date,Time,Function,Place,Circuit,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,"
                          "Meas.info,1min,Unit,DAR,PI,COMP"},
                         TAG,
                         LATITUDE}) {}

btframework::BTDevice* OVKQ104BT::createDevice(std::string& serialNo, std::string& address) {
    return createBT10Link(serialNo, address);
}

// Loads one limit per test voltage, each at the index of its entry in RANGE_CODE_TABLE;
// applyRangeLimit relies on that pairing.
void OVKQ104BT::onBeginTransaction(bool notReport) {
    for (int i = 0; i < RANGE_CODES; ++i)
        rangeLimits[i].begin(notReport, RANGE_CODE_TABLE[i].code, RANGE_CODE_TABLE[i].ceiling);
}

// --- Records ------------------------------------------------------------------------

std::size_t OVKQ104BT::findDigitFrom(const std::string& text, std::size_t start) {
    // A start beyond the text gives 0, while a text without a digit from start on gives start
    // itself, so the result can be used as an insert position either way.
    if (start >= text.size()) return 0;
    for (std::size_t i = start; i < text.size(); ++i)
        if (text[i] >= '0' && text[i] <= '9') return i;
    return start;
}

// Moves the sign from the last field into the value. The body has to contain "VOLT", which both
// callers check first; a last field other than "DC-" or "DC+" changes nothing.
void OVKQ104BT::insertValueSign(std::string& body, std::string& lastField, std::size_t valueOffset) {
    const char* sign = lastField == "DC-" ? "-" : lastField == "DC+" ? "+" : nullptr;
    if (!sign) return;
    // In "VOLT,01,02, 12.3,V" the value starts at 11 and its first digit is at 12, so "DC-" gives
    // " -12.3" with the blank still in front. The record offset counts on a place and circuit of
    // two characters each.
    body.insert(findDigitFrom(body, body.find("VOLT") + valueOffset), sign);
    // The sign is in the value now, so a record that adds this field afterwards shows plain "DC".
    lastField = "DC";
}

// Shared first step of both parsers: checks the line, splits it and collects a timed block. On a
// refused line it returns false before payload or held is touched.
bool OVKQ104BT::readPayload(const std::string& line, Payload& payload, Block& held) {
    std::string text;
    if (!takePayload(line, TAG, text)) return false;
    // Markers carry no value, so they skip the shape check that a reading has to pass.
    if (!isMarker(text) && !LineShapes::accept(LINES, text)) return false;
    const auto comma = text.rfind(',');
    // Taken from the text before padding; afterwards the last element of a short payload could be
    // an empty filler. Without a comma there is no last field.
    payload.lastField = comma == std::string::npos ? std::string() : text.substr(comma + 1);
    payload.fields = splitFields(text);
    // Lets the parsers index the five line fields without a check, even for a marker of one word.
    if (payload.fields.size() < LINE_FIELDS) payload.fields.resize(LINE_FIELDS);
    payload.block.clear();
    if (payload.fields.size() > BLOCK_AFTER) {
        for (std::size_t i = 0; i < BLOCK_FIELDS; ++i) payload.block.push_back(field(payload.fields, LINE_FIELDS + i));
        // Only a line with a timed block replaces the held one, so plain readings in between leave
        // it for the END marker.
        held = payload.block;
    }
    return true;
}

// Builds the body from the five line fields and the tail from the AC/DC text and the timed block.
// A marker's body keeps its closing commas, a reading's loses the last one.
MeterModel::Parsed OVKQ104BT::parseRecord(const std::string& line, Block& held) {
    Payload p;
    if (!readPayload(line, p, held)) return std::nullopt;
    std::string body;
    for (std::size_t i = 0; i < LINE_FIELDS; ++i) body += p.fields[i] + ",";
    std::string suffix;
    if (holdsStart(body)) {
        body += ",,";
    } else if (holdsEnd(body)) {
        body += ",,";
        // The marker has no block of its own. If no timed block has been seen, held is empty and
        // the size check below adds nothing.
        p.block = held;
    } else {
        body.pop_back();
        if (contains(body, "VOLT")) {
            // Has to come before the suffix is built, because it also reduces "DC-" or "DC+" to
            // "DC".
            insertValueSign(body, p.lastField, RECORD_VALUE_OFFSET);
            suffix = "," + p.lastField;
        }
    }
    std::string tail = suffix;
    // The block is either empty or complete. An empty 1min, DAR or PI becomes "----", while the
    // other three fields may stay empty.
    if (p.block.size() == BLOCK_FIELDS)
        for (std::size_t i = 0; i < BLOCK_FIELDS; ++i)
            tail += "," + (p.block[i].empty() && DASHED_WHEN_EMPTY[i] ? std::string("----") : p.block[i]);
    return fieldsFirst(body, tail);
}

// Leaves out place, circuit and timed block, yet goes through readPayload and so updates held just
// as parseRecord does. Parsing one line with both, in either order, leaves the same held block.
MeterModel::Parsed OVKQ104BT::parseDrawing(const std::string& line, Block& held) {
    Payload p;
    if (!readPayload(line, p, held)) return std::nullopt;
    // A marker word may stand in the place field, as in "VOLT,END". It is carried into the body,
    // because the marker tests below look only there.
    const std::string& second = p.fields[LINE_PLACE];
    std::string body = p.fields[LINE_FUNCTION] + "," + (second == "START" || second == "END" ? second + "," : "") +
                       p.fields[LINE_VALUE] + "," + p.fields[LINE_UNIT] + ",";
    if (holdsStart(body)) {
        body += ",,";
    } else if (holdsEnd(body)) {
        // The END of a voltage measurement makes no drawing record, although parseRecord does
        // write one for the list.
        if (contains(body, "VOLT")) return std::nullopt;
        body += ",,";
    } else {
        body.pop_back();
        if (contains(body, "VOLT")) insertValueSign(body, p.lastField, DRAWING_VALUE_OFFSET);
    }
    Parts parts = fieldsFirst(body);
    parts.lead = TAG;
    return parts;
}

// Parses a line for the record and starts a new run when it is a START marker. The held block is a
// member, so the drawing conversion shares it.
std::string OVKQ104BT::convertToRecordData(const std::string& line, btframework::BTDevice* device) {
    const Parsed parsed = parseRecord(line, heldBlock);
    if (parsed && holdsStart(parsed->body)) {
        // Minimum, maximum and report texts belong to one run; without this the first readings
        // would be held against values of the run before. Only this conversion resets them, not
        // the drawing one.
        minMax_.clear();
        lastTextWithUnit.clear();
        lastTextBare.clear();
    }
    return stamped(parsed, device);
}

std::string OVKQ104BT::convertToDrawingRecordData(const std::string& line, btframework::BTDevice* device) {
    return stamped(parseDrawing(line, heldBlock), device);
}

bool OVKQ104BT::checkBuzzer(const std::string& record) { return contains(record, "FAIL"); }

// --- Views ----------------------------------------------------------------------------

engine::Node* OVKQ104BT::createDisplay(const std::string& record, bool measuring, bool blink, float) {
    return OVKQ104BTDisplay::create(splitFields(record), measuring, blink);
}

// The bar's segments are left out: they would take more memory than the
// decoding ahead may hold.
std::vector<std::string> OVKQ104BT::displayPictures() const {
    return MeterViews::segmentPictures({"standard/unit_ohm.png",
                                        "standard/unit_gohm.png",
                                        "standard/unit_mohm.png",
                                        "standard/unit_v.png",
                                        "standard/acdc_ac.png",
                                        "standard/acdc_dc.png",
                                        "standard/ltgt_minus.png",
                                        "standard/ltgt_lt.png",
                                        "standard/ltgt_gt.png",
                                        "standard/mark1_hold.png",
                                        "Q104/mater_pass.png",
                                        "Q104/mater_fail.png",
                                        "Q104/mater_comp.png",
                                        "Q104/energization.png",
                                        "Q104/seg_colon_bk.png",
                                        "Q104/bar_scale500log.png",
                                        "Q104/bar_scale5000log.png",
                                        "Q104/50V.png",
                                        "Q104/100V.png",
                                        "Q104/125V.png",
                                        "Q104/250V.png",
                                        "Q104/500V.png",
                                        "Q104/1000V.png"});
}

bool OVKQ104BT::isTestVoltage(const std::string& function) {
    // The V has to follow at least two characters: "50V" has it at 2 and "1000V" at 4, whereas
    // "VOLT" has it at 0 and "CONT" has none.
    const auto v = function.find('V');
    return v != std::string::npos && v >= 2;
}

std::string OVKQ104BT::functionName(const std::string& function) {
    // The inner lookup supplies the family name, VOLT for voltage and INSU for the rest, as second
    // argument to the lookup of the function's own code.
    return getFunctionName(function, getFunctionName(function == "VOLT" ? "VOLT" : "INSU", ""));
}

const btframework::DataListColInfo* OVKQ104BT::getDataListColInfo() { return COLUMNS; }

engine::Node* OVKQ104BT::createDataListContent(const std::vector<std::string>& fields,
                                               const btframework::DataListColInfo* column,
                                               const engine::Size& cellSize) {
    if (!column) return nullptr;
    if (column->columnId == btframework::COLUMN_FUNCTION) {
        if (fields.size() <= FUNCTION) return nullptr;
        const std::string& function = fields[FUNCTION];
        std::string text = functionName(function);
        if (function == "VOLT") {
            // A shorter voltage record has no AC/DC text, and its cell then shows the name alone.
            if (fields.size() >= VOLTAGE_FIELDS) text += "\n" + fields[MEAS_INFO];
        } else if (isTestVoltage(function)) {
            text += "\n" + function;
        }
        return MeterViews::listLabel(text, column, cellSize, 16, false);
    }
    if (column->columnId == btframework::COLUMN_MODEL) {
        // Plain readings end before the block, so their Meas.info cell stays empty.
        if (fields.size() < TIMED_FIELDS) return nullptr;
        return MeterViews::listLabel("1min:" + fields[ONE_MINUTE] + " " + fields[ONE_MINUTE_UNIT] +
                                         "\nDAR:" + fields[DAR] + ", PI:" + fields[PI],
                                     column, cellSize, 14, false);
    }
    return MeterViews::createListCell(CELLS, fields, column, cellSize);
}

engine::Node* OVKQ104BT::createDrawingDataListContent(const std::vector<std::string>& fields,
                                                      const btframework::DataListColInfo* column,
                                                      const engine::Size& cellSize) {
    // This method builds only the function cell; other columns get nullptr.
    if (!column || column->columnId != btframework::COLUMN_FUNCTION || fields.size() <= Drawing::FUNCTION)
        return nullptr;
    const std::string& function = fields[Drawing::FUNCTION];
    std::string text = functionName(function);
    // A drawing record has no AC/DC text, so a voltage shows only its name here, while an
    // insulation reading still gets its test voltage on a second line.
    if (function != "VOLT" && isTestVoltage(function)) text += "\n" + function;
    return MeterViews::listLabel(text, column, cellSize, 16, true);
}

engine::Node* OVKQ104BT::createMeasDetail(const std::vector<std::string>& fields, const engine::Size& panelSize) {
    const std::string& function = field(fields, FUNCTION);
    const std::string caption =
        functionName(function) + " " + (isTestVoltage(function) ? function : field(fields, MEAS_INFO));
    return MeterViews::createDetailPanel(panelSize, caption, field(fields, VALUE), field(fields, UNIT));
}

std::string OVKQ104BT::createMiniMeasViewText(const std::vector<std::string>& fields) {
    if (!hasSummaryValue(fields)) return "";
    const std::string& function = fields[Drawing::FUNCTION];
    std::string text = functionName(function);
    if (function != "VOLT" && function != "CONT") text += " " + function;
    return text + " " + fields[Drawing::VALUE] + " " + fields[Drawing::UNIT];
}

// --- Measurement window -----------------------------------------------------------------

float OVKQ104BT::toFloat(const std::string& value, const std::string& unit) {
    std::string text = value;
    const auto gt = value.find('>');
    if (gt != std::string::npos) {
        // A lone ">" has no number behind it and ranks as the largest value.
        if (value.size() < 2) return MinMaxHold::LARGEST;
        text = value.substr(gt + 1);
    }
    text = trimmed(text);
    double x = 0;
    // Text without a leading number is reported as no value instead of 0, which would pass for a
    // minimum.
    if (text.empty() || !readLeadingNumber(text, x)) return MinMaxHold::NO_VALUE;
    if (contains(unit, "G")) x *= 1000;
    return toFloatClamped(x);
}

// Replaces value and unit by the limit's own text when a reading lies above the bound set for its
// test voltage. An unknown voltage, a switched-off limit or a value without a number leaves both
// as they are.
void OVKQ104BT::applyRangeLimit(const std::string& function, std::string& value, std::string& unit) const {
    const std::string voltage = trimmed(function);
    for (int i = 0; i < RANGE_CODES; ++i) {
        if (voltage != RANGE_CODE_TABLE[i].voltage) continue;
        const RangeLimit& limit = rangeLimits[i];
        if (!limit.enabled) return;
        const bool inexact = contains(value, ">");
        double x = 0;
        // The number is read after dropping one character, so ">" has to come first in the value.
        if (!readLeadingNumber(inexact ? value.substr(1) : value, x)) return;
        if (contains(unit, "GΩ")) x *= 1000;
        const float reading = toFloatClamped(x);
        // With a bound of 100, a reading of "100" stays but ">100" is replaced: both read as 100,
        // and the ">" says the true value lies above it.
        if (limit.bound < reading || (limit.bound == reading && inexact)) {
            value = limit.displayText;
            unit = btframework::RangeSetupSettings::getUnit(RANGE_CODE_TABLE[i].code, limit.bound);
        }
        // Each test voltage occurs once in the table, so the search ends at its entry whether or
        // not the limit applied.
        return;
    }
}

// Keeps what the window shows for getReportText, so a report carries the held or limited text and
// not the raw reading.
void OVKQ104BT::keepShownTexts(const std::string& value, const std::string& unit) {
    lastTextWithUnit = value + unit;
    lastTextBare = value;
}

void OVKQ104BT::insulationPart(const std::vector<std::string>& fields, Layout* window,
                               const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold,
                               bool autoMark) {
    const std::string& function = fields[FUNCTION];
    // Insulation is the remaining case: a function that is neither VOLT nor CONT is treated as a
    // test voltage.
    if (function == "VOLT" || function == "CONT") {
        MeterViews::hidePanePair(window, INSULATION.prefix);
        return;
    }
    std::string value = fields[VALUE], unit = fields[UNIT];
    // The order matters. take records the raw reading, apply may swap in the held minimum or
    // maximum, and the range limit then works on what will be shown. Limiting first would feed the
    // limit's text into the minimum and maximum.
    minMax_.take(value, unit, toFloat);
    minMax_.apply(hold, value, unit);
    applyRangeLimit(function, value, unit);
    showRows(window, INSULATION, onTap, function, value, unit, withUnit, hold, autoMark);
    keepShownTexts(value, unit);

    // A reading without a timed block has shorter records; field() is used in place of an index,
    // and the buttons are written again on each reading so that no earlier result stays visible.
    const std::string& oneMinute = field(fields, ONE_MINUTE);
    const std::string& oneMinuteUnit = field(fields, ONE_MINUTE_UNIT);
    auto* full = window->getChildByName("insu0");
    auto* bare = window->getChildByName("insu1");
    setButtonValue(full, "1minButton", oneMinute + oneMinuteUnit);
    setButtonValue(bare, "1minButton", oneMinute);
    setLabel(bare, "1min_unit", oneMinuteUnit);
    for (auto* row : {full, bare}) {
        setButtonValue(row, "DARButton", field(fields, DAR));
        setButtonValue(row, "PIButton", field(fields, PI));
    }
}

void OVKQ104BT::voltagePart(const std::vector<std::string>& fields, Layout* window,
                            const btframework::MeasWindowTapCallback& onTap, bool withUnit) {
    // Meas.info is used as the range text below, so a voltage record that ends before it hides the
    // rows.
    if (fields[FUNCTION] != "VOLT" || fields.size() < VOLTAGE_FIELDS) {
        MeterViews::hidePanePair(window, VOLTAGE.prefix);
        return;
    }
    const std::string& value = fields[VALUE];
    const std::string& unit = fields[UNIT];
    // Voltages have no minimum or maximum hold: the tracker restarts at each reading, and the rows
    // are shown with hold 0 and no automatic mark.
    minMax_.restartAt(value, unit);
    showRows(window, VOLTAGE, onTap, fields[MEAS_INFO], value, unit, withUnit, 0, false);
    keepShownTexts(value, unit);
}

void OVKQ104BT::continuityPart(const std::vector<std::string>& fields, Layout* window,
                               const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold,
                               bool autoMark) {
    if (fields[FUNCTION] != "CONT") {
        MeterViews::hidePanePair(window, CONTINUITY.prefix);
        return;
    }
    std::string value = fields[VALUE], unit = fields[UNIT];
    // Uses the same tracker as the insulation rows but no range limit, since limits exist only per
    // test voltage.
    minMax_.take(value, unit, toFloat);
    minMax_.apply(hold, value, unit);
    showRows(window, CONTINUITY, onTap, "", value, unit, withUnit, hold, autoMark);
    keepShownTexts(value, unit);
}

// Passes the record to three parts, each of which shows its rows or hides them. Their conditions
// exclude each other, so at most one kind of row is shown and only its part updates the tracker
// and the report texts.
void OVKQ104BT::updateMeasWindow(const std::string& record, Layout* window,
                                 const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold,
                                 bool autoMark) {
    if (!window) return;
    MeterViews::growToAtLeast(window, WINDOW_MINIMUM);
    if (record.empty()) {
        // An empty record clears the window by hiding the rows; they are kept and used again for
        // the next reading.
        for (const RowKind* kind : {&INSULATION, &VOLTAGE, &CONTINUITY}) MeterViews::hidePanePair(window, kind->prefix);
        return;
    }
    const auto fields = splitFields(record);
    // A record too short to hold value and unit leaves the window as it was, unlike an empty one.
    if (fields.size() < WINDOW_FIELDS) return;
    insulationPart(fields, window, onTap, withUnit, hold, autoMark);
    voltagePart(fields, window, onTap, withUnit);
    continuityPart(fields, window, onTap, withUnit, hold, autoMark);
}

// The record only decides whether there is a text at all. The text itself is the one kept by the
// last updateMeasWindow, so the window has to be updated with the reading first; after a START
// both texts are empty.
std::string OVKQ104BT::getReportText(const std::string& record, bool withUnit, int) {
    if (splitFields(record).size() < WINDOW_FIELDS) return "";
    return withUnit ? lastTextWithUnit : lastTextBare;
}
