// Phase checker Q109 (OVKQ109BT).
//
// Line format (after the tag "OVKQ109BT,"), thirteen fields, no final comma:
//   <function>,<result>,<v>,<u>,<v2>,<u2>,<v3>,<u3>,<v4>,<u4>,<phase>,<ohm>,<clmp>
// function "Δ結線" (delta: v R-S, v2 S-T, v3 T-R, v4 S-E) or "単相" (single
// phase: v L-N, v2 L-E, v4 N-E); result a text that may name conductors
// ("R", "S", "T", "L", "N", "E"), or "START", "STBY", "END"; a value may
// begin with "<" or ">"; u4 "V" or "Ohm"; phase holds "正相" or "逆相"; ohm
// and clmp hold "ON" when lit and "!" when they blink. A line of either
// wiring with fewer fields, or whose value is no value text, makes no record
// (LineShapes).
//
// Record: Date,Time, the thirteen fields unchanged, Latitude,Longitude,
// Comment1,Comment2,SerialNo and a final empty field:
//   OVKQ109BT,Δ結線,正常,200,V,201,V,199,V,0,V,正相,,  ->  …,Δ結線,正常,…,正相,,,35.5,139.25,,,SN,

#include "models/OVKQ109BT.h"

#include <cctype>
#include <cstdio>

#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "models/LineShapes.h"
#include "models/MeterViews.h"

using engine::Size;
using engine::Sprite;
using engine::TextHAlignment;
using engine::Vec2;
using engine::ui::Layout;

namespace {

// Shared by every instance: building a list cell clears it, building the detail panel sets it, and
// the base class gets its address through tables(). While it is true, createDisplay and
// manageBlinkTimer hide nothing, so blinking parts stand still.
bool gDetailOpened = false;

// Texts the display compares the record with.
const char* const REVERSE_PHASE = "逆相";
const char* const CORRECT_PHASE = "正相";
const char* const UNDECIDED = "判定不可";
const char* const ABNORMAL_VOLTAGE = "電圧異常";
const char* const REVERSED = "逆接続";
const char* const NOT_CONNECTED = "未接続";
const char* const V_CONNECTION = "V結線";

// The wiring record's head (WiringTester::HeadField), then this model's fields.
using enum WiringTester::HeadField;
// Positions in the finished record, not in the line: Date and Time come first, so a payload field
// n is record field n + 2. The phase, payload field 10, is therefore 12. LATITUDE is followed by
// the longitude at 16, which has no name here.
enum Field : std::size_t {
    VALUE3 = 8,
    UNIT3 = 9,
    VALUE4 = 10,
    UNIT4 = 11,
    PHASE = 12,
    OHM_FIELD = 13,
    CLMP_FIELD = 14,
    LATITUDE = 15,
    COMMENT1 = 17,
    COMMENT2 = 18,
    SERIAL = 19
};
// Covers the fields up to OHM_FIELD (13), so the display may index those directly. The clmp field
// at 14 may be absent and is read through field().
constexpr std::size_t DISPLAY_FIELDS = 14;
// Covers the fields up to UNIT4 (11). The phase at 12 lies beyond it, so the window reads it
// through field().
constexpr std::size_t WINDOW_FIELDS = 12;

// Picture names by id; null: no picture.
const char* const PICTURES[] = {
    "single",    "delta",    "reverse",  "correct",  "ng",       "normal",   "R",
    "S",         "T",        "L",        "N",        "E",        "abnormal", "reverseconnect",
    "noconnect", "vconnect", "ohmmode",  "vmode",    "warn",     "ohm",      "clmp",
    "syonari1",  "dainari1", "syonari2", "dainari2", "syonari3", "dainari3", "syonari4",
    "dainari4",  "vcon",     nullptr,    nullptr,    "ohmwaku",  "clmpwaku",
};
// The position in PICTURES is the id, and the null entries hold places 30 and 31 so that "ohmwaku"
// stays 32 and "clmpwaku" 33. Inserting or removing an entry shifts all ids after it, including
// the numbers written into VALUES.
constexpr int PICTURE_IDS = sizeof PICTURES / sizeof PICTURES[0];

// The four values: field, box, and the ids of their "<" and ">" pictures.
struct ValueSlot {
    std::size_t field;
    // createValue takes half of this as the drawing point, so the height selects the row: 810,
    // 640, 470 and 300 give y = 405, 320, 235 and 150.
    Size box;
    int less, more;
};
const ValueSlot VALUES[] = {
    {VALUE_FIELD, {480, 810}, 21, 22},
    {VALUE2_FIELD, {480, 640}, 23, 24},
    {VALUE3, {480, 470}, 25, 26},
    {VALUE4, {480, 300}, 27, 28},
};

// Letters a Result may name, in the order they are drawn.
struct Letter {
    char letter;
    int id;
};
// The letters are searched in the whole result text, which is why createDisplay must rule out
// START, STBY and END first. The pictures of R and T are also remembered there for the alternating
// blink.
const Letter LETTERS[] = {{'R', OVKQ109BT::LETTER_R}, {'S', OVKQ109BT::LETTER_S}, {'T', OVKQ109BT::LETTER_T},
                          {'L', OVKQ109BT::LETTER_L}, {'N', OVKQ109BT::LETTER_N}, {'E', OVKQ109BT::LETTER_E}};

// A reading of either wiring brings its thirteen payload fields; the four
// values may also hold the letters the digits draw ("O" as 0, "F") (LineShapes).
bool isDisplayDigits(const std::string& value) {
    // Passes when no character lies outside the set, so an empty text passes this test too.
    return value.find_first_not_of("0123456789OF.<>- ") == std::string::npos;
}
constexpr std::size_t LINE_FIELDS = 13;
// Field numbers here count from the function as 0 in the payload: 2, 4, 6 and 8 are the values
// that the record holds at 4, 6, 8 and 10.
constexpr LineShapes::Shape LINE_SHAPES[] = {
    LineShapes::of({0, OVKQ109BT::DELTA}, LINE_FIELDS, {2, 4, 6, 8}, isDisplayDigits),
    LineShapes::of({0, OVKQ109BT::SINGLE}, LINE_FIELDS, {2, 4, 6, 8}, isDisplayDigits),
};
constexpr LineShapes::Table LINES{"OVKQ109BT", LINE_SHAPES};

constexpr float DIGIT_SCALE = 0.45f;
// Shift per missing character when createValue aligns a short number to the right. The step
// between drawn digits comes from the picture width instead.
constexpr float CELL = 50;

// The fourth value is the column id. Ids 20, 40 and 50 are built in createDataListContent, the
// others through CELLS, so a new column needs an entry in one of the two.
const btframework::DataListColInfo COLUMNS[] = {
    MeterViews::dateTimeColumn(),
    {"datalist.wiring", 0.8f, TextHAlignment::CENTER, 20, true},
    {"datalist.phase", 0.7f, TextHAlignment::CENTER, 30, true},
    {"datalist.value", 1.2f, TextHAlignment::CENTER, 50, true},
    {"datalist.result", 1.1f, TextHAlignment::CENTER, 40, true},
    {"datalist.location", 0.7f, TextHAlignment::CENTER, 60, false},
    MeterViews::comment1Column(70),
    {"datalist.comment2", 1.0f, TextHAlignment::LEFT, 80, false},
    {"datalist.serialno", 0.7f, TextHAlignment::CENTER, 90, false},
    MeterViews::endOfColumns(),
};

using Cell = MeterViews::CellText;
// The sixth value is one past the last field the cell reads. The location reads latitude and
// longitude, hence LATITUDE + 2 where the others have + 1.
const MeterViews::ListCellRule CELLS[] = {
    MeterViews::DATE_TIME_CELL,
    {30, Cell::FIELD, PHASE, 0, nullptr, PHASE + 1, 14, false},
    {60, Cell::LOCATION, LATITUDE, 0, nullptr, LATITUDE + 2, 16, false},
    {70, Cell::FIELD, COMMENT1, 0, nullptr, COMMENT1 + 1, 16, true},
    {80, Cell::FIELD, COMMENT2, 0, nullptr, COMMENT2 + 1, 16, true},
    {90, Cell::FIELD, SERIAL, 0, nullptr, SERIAL + 1, 16, false},
};

// An exact comparison: any other function text gives no wiring cell in the list and no pair labels
// in the window.
bool isWiringKind(const std::string& function) { return function == OVKQ109BT::DELTA || function == OVKQ109BT::SINGLE; }

// --- Window ---
constexpr Size WINDOW_MINIMUM{768, 60};
constexpr Size ROW{768, 48};
const char* const PAIR_LABELS[] = {"L-N", "L-E", "N-E", "R-S", "S-T", "T-R", "S-E"};

// A window label whose initial text's left edge lies at the point.
engine::Label* createLabel(engine::Node* parent, float fontSize, const char* name, const Vec2& point,
                           const char* initial = "  ") {
    // The position is worked out once, from the width of the initial text. A text set later does
    // not move the label, so it no longer starts at the given point if its width differs.
    auto* label = MeterViews::windowLabel(initial, fontSize);
    if (!label) return nullptr;
    label->setPosition(point.x + label->getContentSize().width / 2, point.y);
    label->setName(name);
    parent->addChild(label);
    return label;
}

engine::ui::Button* createPlateButton(engine::Node* row, const Size& size, const char* name, const Vec2& corner,
                                      const btframework::MeasWindowTapCallback& onTap) {
    auto* button = WiringTester::createPlate(size, onTap);
    if (!button) return nullptr;
    // The corner is the lower left one, while the position is the button's middle. The phase
    // button, 58 by 48 at (64, 0), is set at (93, 24) and ends at x = 122, where the result button
    // begins.
    button->setPosition(corner.x + size.width / 2, corner.y + size.height / 2);
    button->setName(name);
    row->addChild(button);
    return button;
}

} // namespace

bool OVKQ109BT::detailOpened() { return gDetailOpened; }

// --- Records and tables -----------------------------------------------------------

std::string OVKQ109BT::recordBody(const std::string& payload, const std::vector<std::string>&) { return payload + ","; }

// No drawing mode. The list cells and the detail panel are its own.
const WiringTester::Tables& OVKQ109BT::tables() {
    // A function-local static is built on first use, so it is ready when the constructor hands it
    // to the base class, and it outlives that call. The comma added by recordBody ends the clmp
    // field, which puts the latitude at 15.
    static const Tables tables{TAG,   LINES,         recordBody, nullptr, "", {LATITUDE, COMMENT1, COMMENT2, SERIAL},
                               false, &gDetailOpened};
    return tables;
}

// The column names must keep the order of HeadField and Field: SerialNo is the twentieth name and
// SERIAL is 19. The record's final empty field has no name here.
OVKQ109BT::OVKQ109BT()
    : WiringTester(
          {"Q109", "OVKQ109BT",
           "Date,Time,Function,Result,Value,Unit,Value2,Unit2,Value3,Unit3,Value4,Unit4,Phase,ohm,clmp,Latitude,Longitude,Comment1,Comment2,SerialNo"},
          tables()) {}

// --- Lists and detail -------------------------------------------------------------

const btframework::DataListColInfo* OVKQ109BT::getDataListColInfo() { return COLUMNS; }

// The value cell holds up to four lines of text, so the row gets one and a half times the given
// height: 40 becomes 60.
float OVKQ109BT::getDataListHeight(const std::vector<std::string>&, float height) { return height * 1.5f; }

std::string OVKQ109BT::pairValuesText(const std::vector<std::string>& f) {
    // Relies on each unit standing directly after its value. The unit is shown as recorded, so a
    // fourth value in ohms reads "Ohm" here and not as the symbol the window uses.
    auto pair = [&f](const char* label, std::size_t value) {
        return std::string(label) + field(f, value) + field(f, value + 1);
    };
    const std::string& function = field(f, FUNCTION_FIELD);
    // Single phase has no third value, so N-E comes from the fourth. For delta, the values 200,
    // 201, 199 and 0 in volts give "R-S 200V", "S-T 201V", "T-R 199V" and "S-E 0V" on four lines.
    if (function == SINGLE)
        return pair("L-N ", VALUE_FIELD) + "\n" + pair("L-E ", VALUE2_FIELD) + "\n" + pair("N-E ", VALUE4);
    if (function == DELTA)
        return pair("R-S ", VALUE_FIELD) + "\n" + pair("S-T ", VALUE2_FIELD) + "\n" + pair("T-R ", VALUE3) + "\n" +
               pair("S-E ", VALUE4);
    return "";
}

engine::Node* OVKQ109BT::createDataListContent(const std::vector<std::string>& fields,
                                               const btframework::DataListColInfo* column, const Size& cellSize) {
    // Done before the column check, so a call without a column also ends the detail state and lets
    // the display blink again.
    gDetailOpened = false;
    if (!column) return nullptr;
    switch (column->columnId) {
    case 20:
        // The size is tested first, because a short record has no function field to index.
        if (fields.size() <= FUNCTION_FIELD || !isWiringKind(fields[FUNCTION_FIELD])) return nullptr;
        return MeterViews::listLabel(fields[FUNCTION_FIELD], column, cellSize, 16, false);
    case 40:
        if (fields.size() <= RESULT_FIELD) return nullptr;
        // An empty result is shown as a dash, while a record too short to have the field gets no
        // cell.
        return MeterViews::listLabel(fields[RESULT_FIELD].empty() ? "-" : fields[RESULT_FIELD], column, cellSize, 14,
                                     false);
    case 50:
        if (fields.size() < WINDOW_FIELDS) return nullptr;
        return MeterViews::listLabel(pairValuesText(fields), column, cellSize, 14, false);
    default: return MeterViews::createListCell(CELLS, fields, column, cellSize);
    }
}

engine::Node* OVKQ109BT::createMeasDetail(const std::vector<std::string>& fields, const Size& size) {
    // Set before the panel is made, so the display stops blinking even if no canvas can be
    // created.
    gDetailOpened = true;
    auto* panel = MeterViews::createCanvas(size);
    if (!panel) return nullptr;
    // A non-empty text from field() means the field exists, so indexing it directly afterwards
    // stays within the record. The phase and result below depend on the same check.
    if (!field(fields, FUNCTION_FIELD).empty())
        MeterViews::addDetailLabel(panel, fields[FUNCTION_FIELD], 48, MeterViews::LEFT_MIDDLE,
                                   Vec2(0, size.height / 2 + 60));
    if (!field(fields, PHASE).empty())
        addPanelLabel(panel, fields[PHASE], 48, size, Vec2(size.width / 2, size.height / 2 + 10));
    if (!field(fields, RESULT_FIELD).empty())
        addPanelLabel(panel, fields[RESULT_FIELD], 48, size, Vec2(size.width / 2, size.height / 2 - 50));
    return panel;
}

// --- Display ------------------------------------------------------------------------

Sprite* OVKQ109BT::createSprite(int id) {
    // An id outside the table and a null entry end alike, with a log line and no sprite. Callers
    // must accept null, which the add helper in createDisplay does.
    const char* name = id >= 0 && id < PICTURE_IDS ? PICTURES[id] : nullptr;
    if (!name) {
        engine::log("error");
        return nullptr;
    }
    const std::string path = std::string("Q109/lcd/") + name + ".png";
    auto* sprite = Sprite::create(path);
    if (!sprite) return nullptr;
    const Size s = sprite->getContentSize();
    // The offset uses the unscaled size, although the sprite is drawn at half scale. A picture of
    // 440 by 640 lands at (0, 0). createLed repeats the formula, so a change here has to be made
    // there as well.
    sprite->setPosition(s.width / 2 - 220, s.height / 2 - 320);
    sprite->setScale(0.5f);
    sprite->setName(path);
    return sprite;
}

Sprite* OVKQ109BT::createValue(const std::string& text, const Size& box) {
    auto* container = Sprite::create();
    // Text starting with a blank gives an empty container, which is why createDisplay strips
    // blanks first. Empty text also passes through and draws nothing.
    if (!container || (!text.empty() && text[0] == ' ')) return container;
    // The decimal point counts in text.size() but takes no cell, so a text with one is measured
    // against five. "200" has 4 - 3 = 1 free cell and "12.3" has 5 - 4 = 1, so in a box 480 wide
    // both start at x = 240 - 80 + 50 = 210.
    const int cells = text.find('.') != std::string::npos ? 5 : 4;
    float x = box.width / 2 - 80 + static_cast<float>(cells - static_cast<int>(text.size())) * CELL;
    const float y = box.height / 2;
    for (char c : text) {
        std::string picture;
        if (c == '.') {
            if (auto* dot = Sprite::create("Q109/seg/seg_dot.png")) {
                dot->setScale(DIGIT_SCALE);
                // x already stands at the next digit, so the point is set back by 54 into the gap.
                // x is not advanced, and the following digit keeps its place.
                dot->setPosition(x - 54, y - dot->getContentSize().height / 2);
                dot->setName("Q109/seg/seg_dot.png");
                container->addChild(dot);
            }
            continue;
        }
        if (c == '0' || c == 'O')
            picture = "Q109/seg/seg_0.png";
        else if (c == 'F')
            picture = "Q109/seg/seg_F.png";
        else if (c >= '1' && c <= '9')
            picture = std::string("Q109/seg/seg_") + c + ".png";
        else
            continue;
        auto* digit = Sprite::create(picture);
        if (!digit) continue;
        const Size s = digit->getContentSize();
        digit->setScale(DIGIT_SCALE);
        digit->setPosition(x, y - s.height / 2);
        digit->setName(picture);
        container->addChild(digit);
        x += s.width * 0.25f + 24;
    }
    return container;
}

Sprite* OVKQ109BT::createLed(int code) {
    // Any code other than green gives the red bar. LED_NONE has to be filtered out by the caller,
    // as createDisplay does.
    auto* led = Sprite::create(code == LED_GREEN ? "Q109/lcd/green_bar.png" : "Q109/lcd/red_bar.png");
    if (!led) return nullptr;
    const Size s = led->getContentSize();
    led->setPosition(s.width / 2 - 220, s.height / 2 - 320);
    led->setScale(0.5f);
    led->setName(code == LED_GREEN ? "Q109/lcd/green_bar.png" : "Q109/lcd/red_bar.png");
    return led;
}

void OVKQ109BT::manageBlinkTimer(float period, float frameTime, Sprite* r, Sprite* t, const std::string& result) {
    // The time is summed over calls, because the sprites are new in every display and cannot carry
    // the blink state themselves.
    blinkElapsed += frameTime;
    if (blinkElapsed >= period) {
        // One call advances by one step at most, however long the frame was, and the time beyond
        // the period is dropped.
        blinkStep = (blinkStep + 1) % 4;
        blinkVisible = !blinkVisible;
        blinkElapsed = 0;
    }
    // The alternation needs both letters drawn and a reversed connection in the result. The step
    // has advanced by now, so the rhythm runs on for other results too.
    if (!r || !t || !contains(result, REVERSED)) return;
    // The four steps show both letters, T alone, both, then R alone. With the detail panel open,
    // steps 1 and 3 leave the two sprites untouched.
    if (blinkStep == 0 || blinkStep == 2) {
        r->setVisible(true);
        t->setVisible(true);
    } else if (!gDetailOpened) {
        r->setVisible(blinkStep != 1);
        t->setVisible(blinkStep != 3);
    }
}

engine::Node* OVKQ109BT::createDisplay(const std::string& record, bool, bool, float frameTime) {
    auto* canvas = MeterViews::createCanvas(Size(480, 720));
    if (!canvas) return nullptr;
    const auto f = splitFields(record);
    // A short record leaves the canvas empty and does not advance the blink timer.
    if (f.size() < DISPLAY_FIELDS) return canvas;
    // Passes null through instead of adding it, so a missing picture drops out of the display, and
    // the return value can still be kept for R and T.
    auto add = [canvas](Sprite* sprite) {
        if (sprite) canvas->addChild(sprite);
        return sprite;
    };

    for (const auto& v : VALUES) {
        if (contains(f[v.field], "<")) add(createSprite(v.less));
        if (contains(f[v.field], ">")) add(createSprite(v.more));
    }
    for (const auto& v : VALUES) {
        std::string text = f[v.field];
        if (text.empty()) continue;
        // The comparison sign has its own picture, so it is removed before the digits are drawn.
        if (text[0] == '<' || text[0] == '>') text.erase(0, 1);
        // Blanks are counted after the sign is gone, so "< 0.5" becomes "0.5". A blank left in
        // front would make createValue draw nothing. The cast is needed because isspace is
        // undefined for negative char values.
        std::size_t blanks = 0;
        while (blanks < text.size() && std::isspace(static_cast<unsigned char>(text[blanks]))) ++blanks;
        add(createValue(text.substr(blanks), v.box));
    }
    if (f[UNIT4] == "V") add(createSprite(V_MODE));
    if (f[UNIT4] == OHM_TEXT) add(createSprite(OHM_MODE));

    const std::string& function = f[FUNCTION_FIELD];
    const std::string& result = f[RESULT_FIELD];
    // A V connection takes the place of the delta picture, even though the function text is still
    // the delta one.
    if (contains(result, V_CONNECTION))
        add(createSprite(V_WIRING));
    else if (function == DELTA)
        add(createSprite(DELTA_WIRING));
    if (function == SINGLE) add(createSprite(SINGLE_PHASE));

    // The checks below overwrite one another, so the last one that matches decides the lamp. With
    // the phase correct and the result reversed, it goes from green to red.
    int led = LED_NONE;
    const std::string& phase = f[PHASE];
    if (contains(phase, REVERSE_PHASE)) {
        add(createSprite(REVERSE));
        led = LED_RED;
    }
    if (contains(phase, CORRECT_PHASE)) {
        add(createSprite(CORRECT));
        led = LED_GREEN;
    }

    Sprite* r = nullptr;
    Sprite* t = nullptr;
    // These words contain S, T, R, N or E and would light conductor letters that the result does
    // not name.
    if (result != "START" && result != "STBY" && result != "END") {
        if (contains(result, UNDECIDED)) {
            add(createSprite(NG));
            add(createSprite(WARN));
            led = LED_RED;
        }
        if (contains(result, NORMAL)) {
            add(createSprite(NORMAL_RESULT));
            led = LED_GREEN;
        }
        for (const auto& l : LETTERS) {
            if (result.find(l.letter) == std::string::npos) continue;
            Sprite* letter = add(createSprite(l.id));
            if (l.letter == 'R') r = letter;
            if (l.letter == 'T') t = letter;
        }
        if (contains(result, ABNORMAL_VOLTAGE)) {
            add(createSprite(ABNORMAL));
            add(createSprite(WARN));
            led = LED_RED;
        }
        if (contains(result, REVERSED)) {
            add(createSprite(REVERSE_CONNECT));
            led = LED_RED;
        }
        if (contains(result, NOT_CONNECTED)) {
            add(createSprite(NO_CONNECT));
            led = LED_RED;
        }
        if (contains(result, V_CONNECTION)) {
            if (auto* v = createSprite(V_CONNECT)) {
                // Uses the visibility from before this call's timer update, which comes at the
                // end. A change of blinkVisible therefore shows in the next display.
                if (!gDetailOpened) v->setVisible(blinkVisible);
                add(v);
            }
            // Comes last among the result checks, so for a V connection the phase alone decides:
            // correct is green, and anything else, an empty phase included, is red.
            led = contains(phase, CORRECT_PHASE) ? LED_GREEN : LED_RED;
        }
    }

    // The ohm and clmp indications; a record of 14 fields has no clmp field.
    const std::pair<std::size_t, std::pair<int, int>> indications[] = {{OHM_FIELD, {OHM, OHM_FRAME}},
                                                                       {CLMP_FIELD, {CLMP, CLMP_FRAME}}};
    for (const auto& [index, ids] : indications) {
        const std::string& text = field(f, index);
        const bool blinking = contains(text, "!");
        if (contains(text, "ON")) {
            if (auto* sprite = createSprite(ids.first)) {
                // "ON" with "!" blinks in normal view. With the detail panel open it stays lit and
                // the frame picture below is added.
                if (blinking && !gDetailOpened) sprite->setVisible(blinkVisible);
                add(sprite);
            }
        }
        // Depends on "!" alone, so the frame also appears for a field that does not hold "ON".
        if (blinking && gDetailOpened) add(createSprite(ids.second));
    }
    if (led != LED_NONE) add(createLed(led));
    // Must follow the letter search, because it changes the visibility of the R and T sprites just
    // added.
    manageBlinkTimer(BLINK_PERIOD, frameTime, r, t, result);
    return canvas;
}

// --- Report sheet -------------------------------------------------------------------

void OVKQ109BT::createTemplateMeasWindow(Layout* window, const btframework::MeasWindowTapCallback& onTap,
                                         const std::string& name) {
    // The rows are built once per window. Later updates find them by name and change only texts
    // and visibility.
    if (window->getChildByName(name)) return;
    auto* row = MeterViews::createCanvas(ROW);
    if (!row) return;
    // "rs0" writes the unit into the button text. The other row has separate unit labels and
    // narrows its value buttons from 128 to 96 to make room for them.
    const bool bare = name != "rs0";
    const float width = bare ? 96 : 128;
    createLabel(row, 16, "range", Vec2(32, 24));
    if (auto* phase = createPlateButton(row, Size(58, 48), "phaseButton", Vec2(64, 0), onTap)) {
        // The plate's own label is removed before the new one is added, so that the button has one
        // child named "value".
        if (auto* old = phase->getChildByName("value")) old->removeFromParent();
        createLabel(phase, 20, "value", Vec2(29, 24));
    }
    if (auto* result = createPlateButton(row, Size(128, 48), "resultButton", Vec2(122, 0), onTap)) {
        if (auto* old = result->getChildByName("value")) old->removeFromParent();
        createLabel(result, 20, "value", Vec2(64, 24));
        MeterViews::addPlateMark(result, "label_auto.png", "auto", false);
    }
    struct Slot {
        // The delta and the single-phase label lie on the same spot, and applyMeasWindow shows one
        // of them. The third value exists for delta alone and has no second label.
        const char* labels[2];
        const char* button;
        float left;
        const char* unit;
    };
    const Slot slots[] = {
        {{"R-S", "L-N"}, "value1Button", 250, "unit1"},
        {{"S-T", "L-E"}, "value2Button", 378, "unit2"},
        {{"T-R", nullptr}, "value3Button", 506, "unit3"},
        {{"S-E", "N-E"}, "value4Button", 634, "unit4"},
    };
    for (const auto& s : slots) {
        for (const char* label : s.labels)
            if (label) createLabel(row, 16, label, Vec2(s.left + 14, 54));
        auto* button = createPlateButton(row, Size(width, 48), s.button, Vec2(s.left, 0), onTap);
        // Values 1 to 3 by createLabel at the button's centre (their initial
        // text's left edge there); value 4 keeps the plate's centred label.
        if (button && std::string(s.unit) != "unit4") {
            if (auto* old = button->getChildByName("value")) old->removeFromParent();
            createLabel(button, 20, "value", Vec2(width / 2, 24));
        }
        // The row with units in its buttons gets no unit labels. applyMeasWindow still addresses
        // them by name in both rows, so setText and setShown have to cope with a missing child.
        if (!bare) continue;
        if (std::string(s.unit) == "unit4") {
            if (auto* unit = MeterViews::windowLabel("  ", 20)) {
                // The same x as the other units, 634 + 112 = 746, but given as the label's
                // position and not as its left edge.
                unit->setPosition(746, 24);
                unit->setName("unit4");
                row->addChild(unit);
            }
        } else {
            createLabel(row, 20, s.unit, Vec2(s.left + 112, 24));
        }
    }
    row->setName(name);
    window->addChild(row);
    MeterViews::growToAtLeast(window, ROW);
}

void OVKQ109BT::applyMeasWindow(const std::string& record, Layout* row, bool withUnit, int, bool autoEntry) {
    if (!row) return;
    if (record.empty()) {
        row->setVisible(false);
        return;
    }
    const auto f = splitFields(record);
    // A record that is too short leaves the row with its previous texts.
    if (f.size() < WINDOW_FIELDS) return;
    const std::string& function = f[FUNCTION_FIELD];
    const std::string wiring = isWiringKind(function) ? function : "";
    // A fourth unit that is neither ohms nor volts becomes empty, and that hides the fourth button
    // further down.
    const std::string unit4 = f[UNIT4] == OHM_TEXT ? OMEGA : f[UNIT4] == "V" ? "V" : "";
    const bool delta = wiring == DELTA;
    const std::string volts = withUnit ? "V" : "";

    setText(row, "range", wiring);
    setButtonText(row, "phaseButton", field(f, PHASE));
    setButtonText(row, "resultButton", f[RESULT_FIELD]);
    MeterViews::showAutoMark(row->getChildByName("resultButton"), autoEntry);
    setButtonText(row, "value1Button", f[VALUE_FIELD] + volts);
    setButtonText(row, "value2Button", f[VALUE2_FIELD] + volts);
    setButtonText(row, "value3Button", f[VALUE3] + volts);
    setShown(row, "value3Button", delta);
    setShown(row, "value4Button", !unit4.empty());
    setButtonText(row, "value4Button", f[VALUE4] + (withUnit ? unit4 : ""));

    // All seven labels are hidden first, because the row is reused and may still show the pairs of
    // the other wiring.
    for (const char* label : PAIR_LABELS) setShown(row, label, false);
    // Both lists are named variables so that their arrays outlive the choice made in the loop
    // below.
    const std::initializer_list<const char*> single = {"L-N", "L-E", "N-E"};
    const std::initializer_list<const char*> deltaLabels = {"R-S", "S-T", "T-R", "S-E"};
    if (wiring == SINGLE || delta) {
        for (const char* label : delta ? deltaLabels : single) {
            setText(row, label, label);
            setShown(row, label, true);
        }
    }
    setText(row, "unit1", "V");
    setText(row, "unit2", "V");
    setText(row, "unit3", "V");
    setShown(row, "unit3", delta);
    setText(row, "unit4", unit4);
}

void OVKQ109BT::updateMeasWindow(const std::string& record, Layout* window,
                                 const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold,
                                 bool autoEntry) {
    if (!window) return;
    MeterViews::growToAtLeast(window, WINDOW_MINIMUM);
    // Both rows are made before the empty-record check, so they exist for every later lookup by
    // name.
    createTemplateMeasWindow(window, onTap, "rs0");
    createTemplateMeasWindow(window, onTap, "rs1");
    auto* full = window->getChildByNameAs<Layout>("rs0");
    auto* bare = window->getChildByNameAs<Layout>("rs1");
    if (record.empty()) {
        hideRows(window, {"rs0", "rs1"});
        return;
    }
    // Both rows are filled with the same record, and the visibility is set afterwards. This also
    // brings a row back after an empty record has hidden it.
    applyMeasWindow(record, full, withUnit, hold, autoEntry);
    applyMeasWindow(record, bare, withUnit, hold, autoEntry);
    if (full) full->setVisible(withUnit);
    if (bare) bare->setVisible(!withUnit);
}

// The report shows the result text whether or not a unit is asked for, and the hold argument has
// no effect.
std::string OVKQ109BT::getReportText(const std::string& record, bool, int) { return resultOf(record); }
