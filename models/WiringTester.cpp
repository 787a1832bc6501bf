/*
 * Turns a wiring tester's text lines into records and draws what they say: list cells, the detail
 * panel, seven-segment values and the result rows of the measurement window. A model hands over
 * its Tables; a line must carry the tag and pass the line shapes before the model's body function
 * rearranges it, and the result is then stamped for a device. Display code takes its texts from
 * the split record by field index. Opening the detail panel sets a flag that the next blinkResult
 * call with a picture uses up. Window rows are found again by child name, so the names set while
 * building must match those used while filling.
 */
#include "models/WiringTester.h"

#include <algorithm>

#include "engine/Blink.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "models/MeterViews.h"

using engine::Label;
using engine::Size;
using engine::Sprite;
using engine::Vec2;
using engine::ui::Button;
using engine::ui::Layout;

namespace {

const engine::Color4B BLACK{0, 0, 0, 255};

// The detail screen's own blink of a result picture: once a second for an hour.
constexpr float DETAIL_BLINK_SECONDS = 3600;
constexpr int DETAIL_BLINKS = 3600;

// The Q107 and Q108 seven-segment walks.
constexpr float VALUE_LINE = 416, VALUE_LEFT = 165;
constexpr float DIGIT_SCALE = 0.55f;
constexpr std::size_t VALUE_SHORT = 4, VALUE2_SHORT = 6; // Value lengths below which blanks move the pen
// Both the width to which a short second value is padded and the number of digits after which its
// row stops.
constexpr int VALUE2_CELLS = 4;
// The second value from x 30 on the line 104. Our 60 x 100 digits drawn at
// 0.55 leave 7 between their pictures (their ink 14, leaning): a point
// (ink 10.5 at 0.75) takes 5 more, so 4 stay clear on either side of it; its
// ink foot stands 2 above the digits' on the face frame's inner edge.
// Our ">" (40 x 100, its ink the whole picture) ending at 30 would lie on
// the frame's left side (inner edge at 9) and its foot on the bottom one
// (29): it ends at 35, its ink 5 clear of the left side and 4 below the
// digits' centre, clear of the bottom, still clear of a fourth digit's ink
// (from 47).
constexpr WiringTester::DigitRow VALUE2_ROW{"", 30, 104, DIGIT_SCALE, 0.5f, 10, 17, 0.75f, 5, 57, 35, 4};

// Compares plain byte values, so the bytes of a multi-byte character such as "¥" are not digits
// and need no cast first.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Prefix "Q107/" and digit '5' give "Q107/seg/seg_5.png"; the digit is added as a character, not
// as a number.
std::string digitPicture(const std::string& prefix, char digit) { return prefix + "seg/seg_" + digit + ".png"; }

} // namespace

const btframework::DataListColInfo* WiringTester::wiringColumns() {
    using engine::TextHAlignment;
    // Static because callers get a bare pointer to it. No count goes with the pointer, so the end
    // entry has to stay last.
    static const btframework::DataListColInfo columns[] = {
        MeterViews::dateTimeColumn(),
        {"datalist.wiring", 0.6f, TextHAlignment::CENTER, WIRING_COLUMN, true},
        {"datalist.result", 0.8f, TextHAlignment::CENTER, RESULT_COLUMN, true},
        {"datalist.value", 1.5f, TextHAlignment::CENTER, VALUE_COLUMN, true},
        MeterViews::locationColumn(LOCATION_COLUMN),
        MeterViews::comment1Column(COMMENT1_COLUMN),
        MeterViews::comment2Column(COMMENT2_COLUMN),
        MeterViews::serialNoColumn(SERIAL_COLUMN),
        MeterViews::endOfColumns(),
    };
    return columns;
}

// The head fields, function to unit, sit at the same index for each model, while location,
// comments and serial come from the model's ListFields.
engine::Node* WiringTester::createWiringListCell(const ListFields& at, const std::vector<std::string>& fields,
                                                 const btframework::DataListColInfo* column, const Size& cellSize) {
    using Cell = MeterViews::CellText;
    // The sixth entry is one past the field's index. Location is two past, since the longitude
    // follows the latitude: with the Q107's latitude at 9 it is 11.
    const MeterViews::ListCellRule cells[] = {
        MeterViews::DATE_TIME_CELL,
        {WIRING_COLUMN, Cell::FIELD, FUNCTION_FIELD, 0, nullptr, FUNCTION_FIELD + 1, 16, false},
        {RESULT_COLUMN, Cell::FIELD, RESULT_FIELD, 0, nullptr, RESULT_FIELD + 1, 16, false},
        {VALUE_COLUMN, Cell::FIELD_PAIR, VALUE_FIELD, UNIT_FIELD, " ", VALUE_FIELD + 1, 16, false},
        {LOCATION_COLUMN, Cell::LOCATION, at.latitude, 0, nullptr, at.latitude + 2, 16, false},
        {COMMENT1_COLUMN, Cell::FIELD, at.comment1, 0, nullptr, at.comment1 + 1, 16, true},
        {COMMENT2_COLUMN, Cell::FIELD, at.comment2, 0, nullptr, at.comment2 + 1, 16, true},
        {SERIAL_COLUMN, Cell::FIELD, at.serial, 0, nullptr, at.serial + 1, 16, false},
    };
    return MeterViews::createListCell(cells, fields, column, cellSize);
}

engine::Node* WiringTester::createDrawingFunctionCell(const std::vector<std::string>& fields,
                                                      const btframework::DataListColInfo* column, const Size& cellSize,
                                                      bool keepEmpty) {
    // The size test comes before the field is read below, so a record too short to hold a function
    // gives no cell.
    if (!column || column->columnId != btframework::COLUMN_FUNCTION || fields.size() <= Drawing::FUNCTION)
        return nullptr;
    const std::string& function = fields[Drawing::FUNCTION];
    // Without keepEmpty an empty function goes to listLabel as it is, and the cell stays without a
    // label.
    if (!keepEmpty || !function.empty()) return MeterViews::listLabel(function, column, cellSize, 16, true);
    // listLabel gives no label for "": make one and empty it.
    auto* label = MeterViews::listLabel(" ", column, cellSize, 16, true);
    if (label) label->setString("");
    return label;
}

// Exact text match. The Q107 adds a second "_blk" face for each of these results, so a result
// added here also needs that picture.
bool WiringTester::isBlinkingResult(const std::string& result) {
    return result == NO_E || result == NO_N || result == NE_UNDECIDED;
}

// The first equal text wins. An unknown result gives "" and not null, because callers build a
// std::string from it: the Q107's picture name then ends after the separator, as in "result_3w_".
const char* WiringTester::resultCode(std::span<const ResultCode> codes, const std::string& result) {
    for (const auto& r : codes)
        if (result == r.text) return r.code;
    return "";
}

// --- Line parsers --------------------------------------------------------------------

namespace {

// A pole tester's line fields after the tag begin with its Function and Result.
enum PoleField : std::size_t { POLE_FUNCTION, POLE_RESULT };

// The body of an accepted line of the tables' tag; nullopt for any other line.
std::optional<std::string> bodyOf(const WiringTester::Tables& tables, WiringTester::Body body,
                                  const std::string& line) {
    std::string payload;
    // A model without a body function is refused first, before the line is looked at; takePayload
    // then checks the tag and fills the payload.
    if (!body || !MeterModel::takePayload(line, tables.tag, payload)) return std::nullopt;
    const auto fields = MeterModel::splitFields(payload);
    // The shape is checked on the split fields before the body function runs, so a refused line
    // never reaches the reordering.
    if (!LineShapes::accept(tables.lines, fields)) return std::nullopt;
    // The body gets the raw payload as well as the fields, since some bodies keep the text as it
    // came, as the Q107's does for a short line.
    return body(payload, fields);
}

} // namespace

MeterModel::Parsed WiringTester::parseRecord(const Tables& tables, const std::string& line) {
    const auto body = bodyOf(tables, tables.record, line);
    if (!body) return std::nullopt;
    // A record carries no tag, and the closing comma gives it its final empty field.
    return Parts{"", *body, ","};
}

MeterModel::Parsed WiringTester::parseDrawing(const Tables& tables, const std::string& line) {
    const auto body = bodyOf(tables, tables.drawing, line);
    if (!body) return std::nullopt;
    // Unlike a record, a drawing record starts with the tag, and its end is the model's choice: ""
    // for the Q107, which leaves the serial last.
    return Parts{tables.tag, *body, tables.drawingEnd};
}

// Keeps the field order of the line, which already begins with function and result as the record
// does; just the Ohm text is changed.
std::string WiringTester::poleBody(const std::string& payload, const std::vector<std::string>&) {
    return ohmToOmega(payload);
}

std::string WiringTester::poleDrawingBody(const std::string&, const std::vector<std::string>& fields) {
    // The two commas at the end leave an empty unit after the result, as in the Q107's drawing
    // body.
    return field(fields, POLE_FUNCTION) + "," + field(fields, POLE_RESULT) + ",,";
}

// --- Records, lists and detail from the tables --------------------------------------

std::string WiringTester::convertToRecordData(const std::string& line, btframework::BTDevice* device) {
    return stamped(parseRecord(tables_, line), device);
}

std::string WiringTester::convertToDrawingRecordData(const std::string& line, btframework::BTDevice* device) {
    // A model without a drawing body gets its line back unchanged. Going on would have
    // parseDrawing refuse it instead.
    if (!tables_.drawing) return line;
    return stamped(parseDrawing(tables_, line), device);
}

engine::Node* WiringTester::createDataListContent(const std::vector<std::string>& fields,
                                                  const btframework::DataListColInfo* column, const Size& cellSize) {
    return createWiringListCell(tables_.fields, fields, column, cellSize);
}

engine::Node* WiringTester::createDrawingDataListContent(const std::vector<std::string>& fields,
                                                         const btframework::DataListColInfo* column,
                                                         const Size& cellSize) {
    if (!tables_.drawing) return nullptr;
    return createDrawingFunctionCell(fields, column, cellSize, tables_.keepEmptyFunction);
}

engine::Node* WiringTester::createMeasDetail(const std::vector<std::string>& fields, const Size& panelSize) {
    // The flag belongs to the model's tables, not to this object, so it is shared by all displays
    // of that model. It stays set through steady results until blinkResult clears it.
    if (tables_.detailOpened) *tables_.detailOpened = true;
    return createResultDetail(fields, panelSize, FUNCTION_FIELD, RESULT_FIELD);
}

engine::Node* WiringTester::addPanelLabel(engine::Node* panel, const std::string& text, float fontSize,
                                          const Size& size, const Vec2& centre) {
    if (!panel) return nullptr;
    auto* label = Label::createWithTTF(text, MeterViews::DETAIL_FONT, fontSize, size, engine::TextHAlignment::CENTER,
                                       engine::TextVAlignment::CENTER);
    if (!label) return nullptr;
    label->setTextColor(BLACK);
    // Wrapping is off so that a long result stays on one line and is shrunk to the box instead.
    label->enableWrap(false);
    label->setOverflow(Label::Overflow::SHRINK);
    label->setPosition(centre);
    panel->addChild(label);
    return label;
}

// Empty texts are skipped, so a record without function and result still gives a panel, just a
// blank one.
Layout* WiringTester::createResultDetail(const std::vector<std::string>& fields, const Size& size,
                                         std::size_t functionIndex, std::size_t resultIndex) {
    auto* panel = MeterViews::createCanvas(size);
    if (!panel) return nullptr;
    const std::string& function = field(fields, functionIndex);
    const std::string& result = field(fields, resultIndex);
    if (!function.empty())
        MeterViews::addDetailLabel(panel, function, 48, MeterViews::LEFT_MIDDLE, Vec2(0, size.height / 2 + 65));
    // The undecided N-E result gets the smaller font, and only in landscape.
    const float resultSize = !MeterViews::isPortrait() && result == NE_UNDECIDED ? 54 : 60;
    if (!result.empty()) addPanelLabel(panel, result, resultSize, size, Vec2(size.width / 2, size.height / 2));
    return panel;
}

Sprite* WiringTester::addCentred(engine::Node* parent, const std::string& path, const CentreOf& centre, float scale) {
    if (!parent || path.empty()) return nullptr;
    auto* picture = Sprite::create(path);
    if (!picture) return nullptr;
    // The centre is worked out from the unscaled size, and the scale then shrinks the picture
    // around that point. A caller that needs a drawn edge in a fixed place must multiply by the
    // scale itself, as the ">" of drawDigitRow does.
    picture->setPosition(centre(picture->getContentSize()));
    picture->setScale(scale);
    picture->setName(path);
    parent->addChild(picture);
    return picture;
}

// Unscaled, the picture would have its left edge at -110 and its top at 864; scaling to 0.7 draws
// the edges in towards the centre. Faces laid over each other line up only when their pictures
// have the same size.
Sprite* WiringTester::addFace(engine::Node* parent, const std::string& path) {
    return addCentred(
        parent, path, [](const Size& s) { return Vec2(s.width / 2 - 110, 864 - s.height / 2); }, 0.7f);
}

void WiringTester::blinkResult(Sprite* picture, bool& openedFromDetail, bool blink) {
    // Leaves before the flag is touched, so a missing picture does not use up the detail screen's
    // blink.
    if (!picture) return;
    if (openedFromDetail) {
        if (auto* action = engine::Blink::create(DETAIL_BLINK_SECONDS, DETAIL_BLINKS)) picture->runAction(action);
        openedFromDetail = false;
    } else {
        // Here the caller makes the blink, by passing a changing value from one display to the
        // next.
        picture->setVisible(blink);
    }
}

void WiringTester::drawValue(engine::Node* canvas, const std::string& prefix, const std::string& value) {
    // A leading "<" is drawn to the left of the first digit and does not move the pen, so "<10"
    // has its digits where "10" has them.
    std::size_t i = 0;
    if (!value.empty() && value[0] == '<') {
        addCentred(
            canvas, prefix + "ltgt_lt.png",
            [](const Size& s) { return Vec2(VALUE_LEFT - s.width / 2, VALUE_LINE - s.height / 2 - 20); }, DIGIT_SCALE);
        i = 1;
    }
    float x = 0;
    for (; i < value.size(); ++i) {
        const char c = value[i];
        if (isDigit(c)) {
            auto* digit = addCentred(
                canvas, digitPicture(prefix, c),
                [x](const Size& s) { return Vec2(VALUE_LEFT + x + s.width / 2, VALUE_LINE - s.height / 2); },
                DIGIT_SCALE);
            // The pen moves by half the unscaled width plus 15. With digits 60 wide that is 45, so
            // "230" has its centres at x 195, 240 and 285. A digit without a picture takes no
            // room.
            if (digit) x += digit->getContentSize().width / 2 + 15;
        } else if (value.size() < VALUE_SHORT) {
            // In a text of up to three characters, "<" included, each character that is no digit
            // moves the pen: " 5" puts the 5 at 215 instead of 195.
            x += 20;
        }
    }
}

int WiringTester::countDigits(const std::string& text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), isDigit));
}

// Right-aligns a short value by counting digits alone: "1.5" has two, so two blanks go in front.
// The limit of 3 must stay below VALUE2_CELLS, or the cast could turn a negative count into a huge
// one.
std::string WiringTester::padToFourDigits(const std::string& text) {
    const int digits = countDigits(text);
    return digits <= 3 ? std::string(static_cast<std::size_t>(VALUE2_CELLS - digits), ' ') + text : text;
}

void WiringTester::drawValue2(engine::Node* canvas, const std::string& prefix, const std::string& value2,
                              std::size_t valueLength) {
    DigitRow row = VALUE2_ROW;
    // Points into the caller's string, which outlives the call; drawDigitRow makes its own copy.
    row.prefix = prefix.c_str();
    drawDigitRow(canvas, row, value2, valueLength);
}

// Traced with VALUE2_ROW, 60-wide digits, "1.5" and a first value of three characters: two blanks
// move the pen to 34, the 1 is centred at 94, the pen goes to 74, the point lands at 116.5, the
// pen goes to 79 and the 5 is centred at 139.
void WiringTester::drawDigitRow(engine::Node* canvas, const DigitRow& row, const std::string& value,
                                std::size_t valueLength) {
    const std::string prefix = row.prefix;
    std::string rest = value;
    if (!rest.empty() && rest[0] == '>') {
        addCentred(
            canvas, prefix + "ltgt_gt.png",
            [&row](const Size& s) {
                // Keeps the drawn right edge at gtRight whatever the width: 40 wide at 0.55 ending
                // at 35 is centred at 24.
                return Vec2(row.gtRight - s.width * row.digitScale / 2, row.line - s.height / 2 - row.gtDrop);
            },
            row.digitScale);
        // Taken off before padding; left in, it would be walked over like a blank and could move
        // the digits.
        rest.erase(0, 1);
    }
    const std::string padded = padToFourDigits(rest);
    float x = 0;
    float lastWidth = 0, lastAdvance = 0; // of the digit before, unscaled width and its move of the pen
    int drawn = 0;
    for (std::size_t i = 0; i < padded.size() && drawn < VALUE2_CELLS; ++i) {
        const char c = padded[i];
        if (c == '.') {
            // Half way between the picture before (ending at the pen less the
            // advance plus its half width and half its drawn width) and the
            // next, pointRoom on.
            const float centre = x + lastWidth / 2 - lastAdvance / 2 + row.pointRoom / 2;
            addCentred(
                canvas, prefix + "seg/seg_dot.png",
                [&row, centre](const Size& s) {
                    return Vec2(row.left + centre, row.line - s.height / 2 - row.pointDrop);
                },
                row.pointScale);
            x += row.pointRoom;
        } else if (isDigit(c)) {
            auto* digit = addCentred(
                canvas, digitPicture(prefix, c),
                [&row, x](const Size& s) { return Vec2(row.left + x + s.width / 2, row.line - s.height / 2); },
                row.digitScale);
            // Counted even when its picture is missing, so the row still ends after four digits.
            ++drawn;
            if (digit) {
                lastWidth = digit->getContentSize().width;
                lastAdvance = lastWidth * row.advanceShare + row.advanceAdd;
                // The advance is remembered along with the width because a following point needs
                // both to find the gap: 60 wide gives 60 * 0.5 + 10 = 40.
                x += lastAdvance;
            }
        } else if (valueLength < VALUE2_SHORT) {
            // valueLength is the length of the first value, not of this one: beside a first value
            // of six or more characters the padding no longer shifts the digits.
            x += row.blankStep;
        }
    }
}

// --- Measurement window -------------------------------------------------------------

Button* WiringTester::createPlate(const Size& size, const btframework::MeasWindowTapCallback& onTap) {
    auto* button = MeterViews::createValueButton(size, onTap);
    // Nine-part scaling lets one plate picture stretch to the differing button widths with its
    // corners kept.
    if (button) button->setScale9Enabled(true);
    return button;
}

Layout* WiringTester::obtainResultRow(Layout* window, const std::string& name, bool bare, const ResultRowStyle& style,
                                      const btframework::MeasWindowTapCallback& onTap) {
    if (!window) return nullptr;
    // An existing row comes back as it was built; bare and style count only the first time. A name
    // must therefore keep to one kind of row.
    if (auto* row = window->getChildByNameAs<Layout>(name)) return row;
    auto* row = MeterViews::createCanvas(RESULT_ROW);
    if (!row) return nullptr;
    const float mid = RESULT_ROW.height / 2;
    // The blanks only hold the place until fillResultRow finds the label by its name.
    if (auto* range = MeterViews::windowLabel("     ", 16)) {
        range->setPosition(32, mid);
        range->setName("range");
        row->addChild(range);
    }
    auto addButton = [&](const char* buttonName, float width, float centreX, int z) -> Button* {
        auto* button = createPlate(Size(width, RESULT_ROW.height), onTap);
        if (!button) return nullptr;
        button->setPosition(centreX, mid);
        button->setName(buttonName);
        row->addChild(button, z);
        return button;
    };
    if (auto* result = addButton("resultButton", 128, 128, 1); result && style.withAutoMark)
        MeterViews::addPlateMark(result, "label_auto.png", "auto", false);
    // The result button covers x 64 to 192. Plain value buttons follow without gaps, 192 to 320
    // and 320 to 448; bare ones cover 192 to 288 and 320 to 416, which leaves 32 after each for
    // its unit.
    const float width = bare ? 96 : 128;
    addButton("value1Button", width, bare ? 240 : 256, 0);
    addButton("value2Button", width, bare ? 368 : 384, 0);
    if (bare) {
        const char* const units[] = {"unit1", "unit2"};
        for (int k = 0; k < 2; ++k) {
            if (auto* unit = MeterViews::windowLabel("      ", 20)) {
                unit->setPosition(style.unitX[k], mid);
                unit->setName(units[k]);
                row->addChild(unit);
            }
        }
    }
    // Without this name the next call would not find the row and would add a second one.
    row->setName(name);
    window->addChild(row);
    MeterViews::growToAtLeast(window, RESULT_ROW);
    return row;
}

// A missing parent or label is passed over silently, which lets callers chain a child lookup
// straight into it.
void WiringTester::setText(engine::Node* parent, const char* name, const std::string& text) {
    if (!parent) return;
    if (auto* label = parent->getChildByNameAs<Label>(name)) label->setString(text);
}

void WiringTester::setButtonText(engine::Node* row, const char* button, const std::string& text) {
    // The button's text is its child named "value"; a button not found arrives in setText as null
    // and is ignored.
    if (row) setText(row->getChildByName(button), "value", text);
}

void WiringTester::setShown(engine::Node* parent, const char* name, bool shown) {
    if (!parent) return;
    if (auto* child = parent->getChildByName(name)) child->setVisible(shown);
}

// Rows are hidden, not removed, and names not built yet are skipped. Neither obtainResultRow nor
// fillResultRow makes a hidden row visible again, so that is left to the caller.
void WiringTester::hideRows(Layout* window, std::initializer_list<const char*> names) {
    for (const char* name : names) setShown(window, name, false);
}

// Pass the same bare as when the row was built: only bare rows have the unit labels, and a plain
// row shows the unit behind the value, "230" and "V" as "230V".
void WiringTester::fillResultRow(Layout* row, bool bare, const ResultTexts& t, bool autoEntry) {
    if (!row) return;
    setText(row, "range", t.wiring);
    setButtonText(row, "resultButton", t.result);
    MeterViews::showAutoMark(row->getChildByName("resultButton"), autoEntry);
    setButtonText(row, "value1Button", bare ? t.value1 : t.value1 + t.unit1);
    // The unit decides whether the button shows; a value with an empty unit stays hidden.
    setShown(row, "value1Button", !t.unit1.empty());
    setButtonText(row, "value2Button", bare ? t.value2 : t.value2 + t.unit2);
    setShown(row, "value2Button", !t.unit2.empty());
    if (bare) {
        setText(row, "unit1", t.unit1);
        setText(row, "unit2", t.unit2);
    }
}

// A record too short to hold a result gives an empty string, the same as one whose result field is
// empty.
std::string WiringTester::resultOf(const std::string& record) {
    const auto fields = splitFields(record);
    return fields.size() > RESULT_FIELD ? fields[RESULT_FIELD] : std::string();
}
