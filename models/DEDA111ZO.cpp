// Voltage, earth and insulation tester Q111 (DEDA111ZO). Formats are at the
// top of DEDA111ZO.h; the facts of the settings set are in DEDA111ZOSettings.
//
// Live state: the keys "meas.*" of the settings store. Every write goes
// through LiveState, which stores a key only when its value changes and
// deletes only keys that exist; the store is flushed when a transaction
// begins or ends and when the detail panel parks the state, not on every
// display frame.

#include "models/DEDA111ZO.h"

#include <algorithm>
#include <functional>

#include <cfloat>
#include <cstdio>
#include <cstdlib>

#include "core/BTDevice.h"
#include "core/DataListColInfo.h"
#include "core/SettingData.h"
#include "core/StringUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "models/DEDA111ZOSettings.h"
#include "models/LineShapes.h"
#include "models/MeterViews.h"

using engine::Label;
using engine::Size;
using engine::Sprite;
using engine::TextHAlignment;
using engine::Vec2;
using engine::ui::Layout;

namespace {

// --- Live state -------------------------------------------------------------------

struct LiveState {
    // An absent key and a key holding an empty text both read as "" here, so callers treat empty
    // as "nothing known" and cannot tell the two apart.
    static std::string get(const char* key) { return engine::SettingsStore::getInstance()->getStringForKey(key, ""); }
    static void set(const char* key, const std::string& value) {
        auto* store = engine::SettingsStore::getInstance();
        // The hasKey test matters for an empty value: an absent key also reads as "", so without
        // it a first write of "" would be taken for unchanged and the key would not be created.
        if (store->hasKey(key) && store->getStringForKey(key, "") == value) return;
        store->setStringForKey(key, value);
    }
    static void remove(const char* key) {
        auto* store = engine::SettingsStore::getInstance();
        if (store->hasKey(key)) store->deleteValueForKey(key);
    }
    static void flush() { engine::SettingsStore::getInstance()->flush(); }
};

// The seven live keys in the order in which a transaction clears them.
const char* const LIVE_KEYS[] = {DEDA111ZO::VRNG, DEDA111ZO::WARNING, DEDA111ZO::LED,     DEDA111ZO::COMP,
                                 DEDA111ZO::BZR,  DEDA111ZO::FUNC,    DEDA111ZO::SAVE_STR};
// The order in which a start or end line clears them.
const char* const MARKER_KEYS[] = {DEDA111ZO::VRNG, DEDA111ZO::WARNING,  DEDA111ZO::LED, DEDA111ZO::BZR,
                                   DEDA111ZO::FUNC, DEDA111ZO::SAVE_STR, DEDA111ZO::COMP};

void clearLiveKeys() {
    // The parked copies (B_VRNG, B_COMP, B_FUNC) are not in LIVE_KEYS and so outlive this;
    // createMeasDetail relies on that when it parks the state and then clears. Nothing is flushed
    // here: the callers do it.
    for (const char* key : LIVE_KEYS) LiveState::remove(key);
}

// Looks for the part anywhere in the text, not for a whole field, so the order in which callers
// ask for words matters when one text can hold several of them.
bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A line that sets the live state rather than bringing a reading.
bool isStateLine(const std::string& p) {
    // START counts as a state line but END does not: an END line without one of these words goes
    // on through the data branch of parse.
    return has(p, "COMP") || has(p, "WARNING") || has(p, "LED") || has(p, "BZR") || has(p, "VRNG") || has(p, "START");
}

// Line fields after the tag: a state line "<word>,<state>,..."; a data line
// "DATA,<function>,<info>,<sign>,<value>", a voltage's
// "DATA,<function>,VOLT,<AC/DC>,<sign>,<value>".
enum LineField : std::size_t { LINE_WORD, LINE_STATE, LINE_INFO, LINE_ACDC, LINE_VALUE, LINE_VOLTAGE };

// The state words of a payload (or a shown record) applied to the keys, in
// the instrument's order; needs at least three fields.
void applyStateWords(const std::string& text, const std::vector<std::string>& f) {
    if (f.size() <= LINE_INFO) return;
    // The range is moved aside before VRNG is looked at, so a text naming both ends with the new
    // range live. For an earth record shown repeatedly, createDisplay first brings the parked
    // range back and this parks it again, so it survives until another function is shown.
    if (has(text, "EARTH")) {
        LiveState::set(DEDA111ZO::B_VRNG, LiveState::get(DEDA111ZO::VRNG));
        LiveState::remove(DEDA111ZO::VRNG);
    }
    if (has(text, "VRNG")) {
        LiveState::set(DEDA111ZO::VRNG, f[LINE_STATE]);
        // A closing record kept from before the range change must not stand in for readings of the
        // new range.
        LiveState::remove(DEDA111ZO::SAVE_STR);
    }
    // The words are tested one by one, not as alternatives: a payload that names two of them
    // stores the same state field under both keys.
    if (has(text, "WARNING")) LiveState::set(DEDA111ZO::WARNING, f[LINE_STATE]);
    if (has(text, "LED")) LiveState::set(DEDA111ZO::LED, f[LINE_STATE]);
    if (has(text, "COMP")) LiveState::set(DEDA111ZO::COMP, f[LINE_STATE]);
    if (has(text, "BZR")) LiveState::set(DEDA111ZO::BZR, f[LINE_STATE]);
}

// A data line brings its function, info, sign or AC/DC, sign and value; a
// voltage reading (info VOLT) one field more, its value after both signs
// (LineShapes).
constexpr LineShapes::Shape LINE_SHAPES[] = {
    LineShapes::of({LINE_WORD, "DATA"}, {LINE_INFO, "VOLT"}, LINE_VOLTAGE + 1, {LINE_VOLTAGE}),
    LineShapes::of({LINE_WORD, "DATA"}, LINE_VALUE + 1, {LINE_VALUE}),
};
constexpr LineShapes::Table LINES{"DEDA111ZO", LINE_SHAPES};

// Run-together lines that the instrument sends when two lines collide.
const char* const GARBLED[] = {"DAT\nDEDA111ZO,DATA,EARTH", "DATA,EARTH,EARTH,>,2DEDA111ZO", ",>,2ARTH,EARTH"};

// Record fields.
enum Field : std::size_t {
    // The numbering follows the header text given to the base class in the constructor, from Date
    // at 0 to AC/DC at 12. A field added to one has to be added to the other at the same place.
    DATE = 0,
    TIME = 1,
    FUNCTION = 2,
    MEAS_INFO = 3,
    RANGE = 4,
    VALUE = 5,
    UNIT = 6,
    LATITUDE = 7,
    LONGITUDE = 8,
    COMMENT1 = 9,
    COMMENT2 = 10,
    SERIAL = 11,
    ACDC = 12,
};

const btframework::DataListColInfo COLUMNS[] = {
    MeterViews::dateTimeColumn(),
    {"datalist.function", 0.8f, TextHAlignment::CENTER, btframework::COLUMN_FUNCTION, true},
    {"datalist.value", 1.5f, TextHAlignment::CENTER, btframework::COLUMN_VALUE, true},
    MeterViews::locationColumn(),
    MeterViews::comment1Column(),
    MeterViews::comment2Column(),
    MeterViews::serialNoColumn(),
    MeterViews::endOfColumns(),
};

using Cell = MeterViews::CellText;
// The function column has no rule here because its text depends on several fields;
// createDataListContent builds it before falling back to these rules.
const MeterViews::ListCellRule CELLS[] = {
    MeterViews::DATE_TIME_CELL,
    {btframework::COLUMN_VALUE, Cell::FIELD_PAIR, VALUE, UNIT, " ", VALUE + 1, 16, false},
    {btframework::COLUMN_LOCATION, Cell::LOCATION, LATITUDE, 0, nullptr, LATITUDE + 2, 16, false},
    {btframework::COLUMN_COMMENT1, Cell::FIELD, COMMENT1, 0, nullptr, COMMENT1 + 1, 16, true},
    {btframework::COLUMN_COMMENT2, Cell::FIELD, COMMENT2, 0, nullptr, COMMENT2 + 1, 16, true},
    {btframework::COLUMN_SERIAL, Cell::FIELD, SERIAL, 0, nullptr, SERIAL + 1, 14, false},
};

// --- Display ----------------------------------------------------------------------

constexpr float W = 1024, H = 480;
// The function name stays this far inside the face's edges.
constexpr float NAME_MARGIN = 16;

// The value's row: pictures of the signs, digits and point stand on its foot
// line, 200 below its top (H - 170), digits from x 333. Five cells of our
// 132-wide digits would end at 993, over the unit at 850: the row is drawn at
// 0.75, so five cells (99 each) end at 828. Its pictures keep the edge the
// layout gives them (a sign's right or the minus's left, a digit's left, the
// point's right), and their feet.
constexpr float ROW_TOP = H - 170, ROW_LEFT = 333, ROW_SCALE = 0.75f, BLANK_CELL = 132 * ROW_SCALE;
enum class Edge { LEFT, RIGHT };
// Gives the centre of the scaled picture from one of its side edges. The foot is found from the
// full height, then half the scaled height is added: a 132 by 200 picture with its left edge at
// 333 is 99 by 150 on the row, so its centre is x 333 + 49.5 = 382.5, y 310 - 200 + 75 = 185.
Vec2 onRow(float edgeX, Edge edge, const Size& s) {
    const float w = s.width * ROW_SCALE, h = s.height * ROW_SCALE;
    return Vec2(edge == Edge::LEFT ? edgeX + w / 2 : edgeX - w / 2, ROW_TOP - s.height + h / 2);
}

Sprite* addSprite(engine::Node* parent, const std::string& path, float x, float y, float scale = 1.0f) {
    auto* picture = Sprite::create(path);
    // A picture that cannot be created is left out and the rest of the display is still built, so
    // callers that use the result test it first.
    if (!picture) return nullptr;
    picture->setName(path);
    picture->setPosition(x, y);
    if (scale != 1.0f) picture->setScale(scale);
    parent->addChild(picture);
    return picture;
}

// A picture placed by its own size: loaded once, then put where `at` says.
Sprite* placeSprite(engine::Node* parent, const std::string& path, const std::function<Vec2(const Size&)>& at,
                    float scale = 1.0f) {
    auto* picture = addSprite(parent, path, 0, 0, scale);
    // `at` receives the content size without the scale given to this call; onRow multiplies by
    // ROW_SCALE itself, and other callers place by the plain size.
    if (picture) picture->setPosition(at(picture->getContentSize()));
    return picture;
}

Label* addDisplayLabel(engine::Node* parent, const std::string& text, float size) {
    auto* label = Label::createWithTTF(text, MeterViews::DETAIL_FONT, size);
    if (!label) return nullptr;
    label->setTextColor(engine::Color4B(0, 0, 0, 255));
    parent->addChild(label);
    return label;
}

// How many picture widths the test-voltage mark moves to the right, on top of the fixed start in
// createDisplay. With a picture 40 wide, "250V" stands at 250 + 40 + 6.5 * 40 = 550. An unknown
// range adds nothing.
float rangeFactor(const std::string& range) {
    if (range == "50V") return 1.0f;
    if (range == "125V") return 3.5f;
    if (range == "250V") return 6.5f;
    if (range == "500V") return 9.5f;
    return 0.0f;
}

void addDigits(engine::Node* display, std::string val, const std::string& fn) {
    // Index at which padding goes in: behind a leading < or >, so that the sign stays first. For
    // earth it goes in front of everything, which does no harm because signs take no width below.
    const std::size_t lead = fn == "EARTH" ? 0 : (has(val, "<") || has(val, ">")) ? 1 : 0;
    // The point counts as one of these characters. A voltage "1.5" is padded to "  1.5": two blank
    // cells take 198, so with digits 132 wide the 1 starts at 333 + 198 = 531 and the 5 ends at
    // 729.
    const std::size_t n = fn == "EARTH" ? 4 : 5;
    while (val.size() < lead + n) val.insert(lead, " ");
    // Padding stops at lead + 5 at most, so this is true only for a value that came in longer. Its
    // blanks then take no room, which leaves the row to the digits.
    const bool tooLong = val.size() > lead + 5;
    float x = 0;
    for (char c : val) {
        // Signs are drawn by createDisplay at fixed places and must not shift the digits.
        if (c == '+' || c == '-' || c == '<' || c == '>') continue;
        // The point does not advance x: its right edge lies where the next digit starts, so it
        // overlaps the end of the digit before it.
        if (c == '.') {
            placeSprite(
                display, "standard/seg_dot.png", [&](const Size& s) { return onRow(ROW_LEFT + x, Edge::RIGHT, s); },
                ROW_SCALE);
        } else if (c >= '0' && c <= '9') {
            const std::string path = std::string("standard/seg_") + c + ".png";
            // x moves on only after the digit has been placed, and by the picture's own width, so
            // a digit without a picture leaves no gap.
            if (auto* digit = placeSprite(
                    display, path, [&](const Size& s) { return onRow(ROW_LEFT + x, Edge::LEFT, s); }, ROW_SCALE))
                x += digit->getContentSize().width * ROW_SCALE;
        } else if (!tooLong) {
            x += BLANK_CELL;
        }
    }
}

// --- Windows ----------------------------------------------------------------------

MeterViews::PaneStyle paneStyle(const char* key, bool rangeLabel, bool minMax, float left) {
    MeterViews::PaneStyle style;
    style.captionKey = key;
    style.rangeLabel = rangeLabel;
    style.minMaxMarks = minMax;
    style.autoMark = true;
    style.plateLeft = left;
    return style;
}

} // namespace

// --- Identity, link, transactions ---------------------------------------------------

DEDA111ZO::DEDA111ZO()
    : DrawingMeterModel(
          {{"Q111", "DEDA111ZO",
            "Date,Time,Function,MeasInfo,Range,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,AC/DC"},
           TAG,
           LATITUDE}) {}

DEDA111ZO::~DEDA111ZO() {
    // Gives back the reference that useSettings took; the set lives on if someone else still holds
    // one.
    if (settings) settings->release();
}

btframework::BTDevice* DEDA111ZO::createDevice(std::string& serialNo, std::string& address) {
    return createBT10SettingLink(serialNo, address);
}

void DEDA111ZO::onBeginTransaction(bool notReport) {
    // Readings of an earlier transaction must not colour the first display of this one.
    clearLiveKeys();
    LiveState::flush();
    // convertToRecordData hands this to parse, where it decides whether state lines are passed on
    // as raw text.
    notReportTransaction = notReport;
    for (int i = 0; i < 5; ++i) {
        const int code = RANGE_CODES[i];
        // rangeLimits runs parallel to RANGE_CODES, entry by entry, and rangeLimit depends on
        // that. Code 200, which updateEarthWindow asks for, starts with the earth ceiling; the
        // others start without a practical bound.
        rangeLimits[i].begin(notReport, code, code == 200 ? EARTH_CEILING : DBL_MAX);
    }
}

void DEDA111ZO::onEndTransaction() {
    clearLiveKeys();
    LiveState::flush();
}

const RangeLimit& DEDA111ZO::rangeLimit(int code) const {
    for (int i = 0; i < 5; ++i)
        if (RANGE_CODES[i] == code) return rangeLimits[i];
    // Static because a reference is returned: an unknown code gets a default limit that outlives
    // the call.
    static const RangeLimit none;
    return none;
}

bool DEDA111ZO::checkBuzzer(const std::string& record) { return has(record, "FAIL"); }

// --- Lines to records ----------------------------------------------------------------

std::optional<std::string> DEDA111ZO::payloadOf(const std::string& line) {
    std::string p;
    // The gate for every received line: one that is too short, has no tag, is garbled or fits no
    // accepted shape gives no payload, and then neither the live state nor a record comes of it.
    if (line.size() < 10 || !takePayload(line, TAG, p)) return std::nullopt;
    for (const char* garbled : GARBLED)
        if (has(p, garbled)) return std::nullopt;
    if (!LineShapes::accept(LINES, p)) return std::nullopt;
    return p;
}

void DEDA111ZO::applyLineState(const std::string& p) {
    // Clearing comes before the state words are applied, so a START line that also carries a state
    // word ends with that word set and everything older gone.
    if (has(p, "START") || has(p, "END"))
        for (const char* key : MARKER_KEYS) LiveState::remove(key);
    // Done here as well as in applyStateWords, which returns early for fewer than three fields:
    // even a short range line drops the kept record.
    if (has(p, "VRNG")) LiveState::remove(SAVE_STR);
    if (isStateLine(p)) {
        applyStateWords(p, splitFields(p));
    } else if (has(p, "SAVE")) {
        // Reached only by lines that are not state lines: a saved reading ends the warning and
        // energization shown for the measurement, while range, comparator and function stay.
        LiveState::remove(WARNING);
        LiveState::remove(LED);
        LiveState::remove(SAVE_STR);
    }
}

// Works only from its arguments and does not touch the live store; the test voltage is passed in
// because a MEGG line does not carry it.
DEDA111ZO::LineRecord DEDA111ZO::parse(const std::string& line, const std::string& testVoltage, bool notReport) {
    const auto payload = payloadOf(line);
    if (!payload) return {};
    std::string p = *payload;
    // State lines make no record of their own. They go on as raw text so the display can apply
    // them, in a not-for-report transaction or, for START, in both kinds; otherwise the result is
    // empty.
    if (isStateLine(p)) return notReport || has(p, "START") ? LineRecord{std::nullopt, p} : LineRecord{};

    // A data line.
    std::string lastSign;
    // Taken from the whole payload, before the ON or OFF ending is cut off. The display later
    // finds the hold state by the word SAVE in this tail.
    const std::string tail2 = has(p, "SAVE") || has(p, ",H,") ? ",SAVE,H" : "";
    // The ending is cut from the payload so that it is not read as a field, and comes back after
    // the AC/DC field. Without one an empty field keeps its place: ",AC,,SAVE,H" against
    // ",AC,ON,SAVE,H".
    std::string tail1 = ",";
    if (has(p, ",ON")) {
        p.resize(p.size() - 3);
        tail1 = ",ON";
    } else if (has(p, ",OFF")) {
        p.resize(p.size() - 4);
        tail1 = ",OFF";
    }
    std::vector<std::string> f = splitFields(p);
    std::string acdc, voltValue;
    // With the info VOLT the AC/DC word stands where other lines have their sign, and the value
    // lies one field further on. Both are set aside here because the loop below stops at
    // LINE_VALUE.
    if (has(p, "VOLT") && f.size() > LINE_VOLTAGE) {
        acdc = f[LINE_ACDC];
        voltValue = f[LINE_VOLTAGE];
    }
    while (f.size() <= LINE_VALUE) f.emplace_back();

    std::string q;
    // Joins the fields again with the sign glued to the value and the empty sign field dropped.
    // "DATA,MEGG,MEGG,>,100" becomes "DATA,MEGG,MEGG,>100,"; "DATA,VOLT,VOLT,AC,,230" becomes
    // "DATA,VOLT,VOLT,230,". Lines shorter than five fields were filled up with empty ones just
    // before, so the indexing holds.
    for (std::size_t k = LINE_WORD; k <= LINE_VALUE; ++k) {
        if (f[k] == ">" || f[k] == "<") {
            lastSign = f[k];
            // In a voltage line the sign sits at LINE_VALUE, the last turn of the loop, so the
            // value has to be added here together with it.
            if (has(q, "VOLT")) q += lastSign + voltValue + ",";
            continue;
        }
        if (!lastSign.empty()) q += lastSign;
        // Without a sign this field is either empty or the AC/DC word, which is already set aside;
        // adding it would push the value one column to the right.
        if (k == LINE_ACDC && lastSign.empty()) continue;
        if (k == LINE_VALUE && has(q, "VOLT")) {
            q += voltValue + ",";
            break;
        }
        q += f[k] + ",";
    }
    q = replaceFirst(q, "DATA,", "");

    std::string unit;
    // VOLT is asked first because an earth line can bring a voltage as its info: "EARTH,VOLT,..."
    // gets the unit V and not ohms.
    if (has(q, "VOLT")) {
        // Puts in the empty range column. The fixed position fits both "VOLT,VOLT," and
        // "EARTH,VOLT", each ten characters: "VOLT,VOLT,230," becomes "VOLT,VOLT,,230,".
        if (q.size() >= 10) q.insert(10, ",");
        unit = "V";
    } else if (has(q, "MEGG")) {
        // "MEGG,MEGG" is nine characters, so the test voltage lands behind the info: with 500V,
        // "MEGG,MEGG,>100," becomes "MEGG,MEGG,500V,>100,".
        if (q.size() >= 9) q.insert(9, "," + testVoltage);
        unit = OMEGA;
        unit = "M" + unit;
    } else if (has(q, "EARTH")) {
        // "EARTH,EARTH" is eleven characters; the added comma leaves the range empty and moves the
        // value to its own column.
        if (q.size() >= 11) q.insert(11, ",");
        unit = OMEGA;
    }
    q += unit;
    if (has(q, "START") || has(q, "END")) q += ",,";
    return LineRecord{fieldsFirst(q, "," + acdc + tail1 + tail2), std::nullopt};
}

std::string DEDA111ZO::convertToRecordData(const std::string& line, btframework::BTDevice* device) {
    const auto payload = payloadOf(line);
    if (!payload) return "";
    // The state is brought up to date before the range is read for parse, so the record sees what
    // this line cleared or set. A MEGG reading takes its test voltage from the range line that
    // came earlier.
    applyLineState(*payload);
    const LineRecord record = parse(line, LiveState::get(VRNG), notReportTransaction);
    return record.raw ? *record.raw : stamped(record.parts, device);
}

std::string DEDA111ZO::convertToDrawingRecordData(const std::string& line, btframework::BTDevice* device) {
    // Converts through convertToRecordData and therefore changes the live state too; converting
    // one line both ways applies its state twice.
    const std::string r = convertToRecordData(line, device);
    if (r.empty() || has(r, "END")) return "";
    const std::vector<std::string> f = splitFields(r);
    // Raw state payloads are dropped here, being too short for a record; the fields read below go
    // up to SERIAL.
    if (f.size() <= SERIAL) return "";
    // Function and test voltage travel as one field, "MEGG:500V", which the drawing list and the
    // summary text split again at the colon.
    const std::string function = f[FUNCTION] == "MEGG" ? "MEGG:" + f[RANGE] : f[FUNCTION];
    std::string out = TAG + f[DATE] + "," + f[TIME] + "," + function + ",";
    for (std::size_t i : {VALUE, UNIT, LATITUDE, LONGITUDE, COMMENT1, COMMENT2, SERIAL}) out += f[i] + ",";
    if (has(line, "SAVE")) out += "END,";
    return out;
}

// --- Display ---------------------------------------------------------------------------

std::vector<std::string> DEDA111ZO::displayPictures() const {
    // Lists the pictures that createDisplay places, apart from the digits and the point; one added
    // there belongs here as well.
    return MeterViews::segmentPictures(
        {"Q111/50V.png", "Q111/125V.png", "Q111/250V.png", "Q111/500V.png", "Q111/mater_comp.png",
         "Q111/mater_hold.png", "Q111/led_yellow.png", "Q111/led_gray.png", "Q111/energization.png", "Q111/bzr_off.png",
         "standard/unit_v.png", "standard/unit_ohm.png", "standard/unit_mohm.png", "standard/acdc_ac.png",
         "standard/acdc_dc.png", "standard/ltgt_minus.png", "standard/ltgt_gt.png", "standard/ltgt_lt.png"});
}

engine::Node* DEDA111ZO::createDisplay(const std::string& record, bool, bool blink, float) {
    // 1. The shown text: a kept closing record stands in for the latest reading.
    const std::string kept = LiveState::get(SAVE_STR);
    std::string d = record;
    // Two kept records give way to the latest text: a saved one when a voltage comes in, and one
    // that carries the ",H," mark.
    if (!kept.empty() && !((has(kept, "SAVE") && has(record, "VOLT")) || has(kept, ",H,"))) d = kept;

    // 2. Restore the state parked by the detail panel.
    std::vector<std::string> f = splitFields(d);
    std::string bv = LiveState::get(B_VRNG);
    const std::string bc = LiveState::get(B_COMP), bf = LiveState::get(B_FUNC);
    // A range in the shown record wins over the parked one: a record of 500V shows 500V even if
    // 250V was parked. The chosen range then becomes the live one and the parked copy is used up.
    if (f.size() > RANGE && !f[RANGE].empty()) bv = f[RANGE];
    if (!bv.empty()) {
        LiveState::set(VRNG, bv);
        LiveState::remove(B_VRNG);
    }
    if (!bc.empty()) {
        LiveState::set(COMP, bc);
        LiveState::remove(B_COMP);
    }
    if (!bf.empty()) {
        LiveState::set(FUNC, bf);
        LiveState::remove(B_FUNC);
    }
    // 3. The state that the shown text carries.
    applyStateWords(d, f);

    // 4. The layout and the state it shows.
    Layout* display = MeterViews::createCanvas(Size(W, H));
    if (!display) return nullptr;
    // Tag 0 stands for no warning frame; step 9 replaces it with 32 while a red warning blinks on.
    display->setTag(0);
    // Read only after steps 2 and 3, so that restored state and the state in the shown text
    // already count for this display.
    std::string func = LiveState::get(FUNC);
    const std::string warning = LiveState::get(WARNING), led = LiveState::get(LED), bzr = LiveState::get(BZR),
                      comp = LiveState::get(COMP);
    // A full record names its own function, which wins over the stored one for this display but is
    // not written back to the store.
    if (f.size() > ACDC && !has(d, "END") && (f[FUNCTION] == "EARTH" || f[FUNCTION] == "VOLT" || f[FUNCTION] == "MEGG"))
        func = f[FUNCTION];

    // 5. Function name: right of the centre for earth, left for voltage; as
    // far out as the face lets it (our names are longer than the
    // instrument's: twice "Earth resistance" right of the centre is off it).
    if (Label* name = addDisplayLabel(display, nameOf(func), 54)) {
        const Size s = name->getContentSize();
        const float dx = func == "EARTH" ? 2 * s.width : func == "VOLT" ? -2 * s.width : 0;
        // For a name 500 wide the room is 512 - 16 - 250 = 246: earth asks for 1000, gets 246, and
        // the name ends at 1008, 16 short of the edge. The lower bound of 0 keeps the limits of
        // std::clamp in order for a name too wide to move; it stays centred.
        const float room = std::max(W / 2 - NAME_MARGIN - s.width / 2, 0.0f); // the centre's way either side
        name->setName("function");
        name->setPosition(W / 2 + std::clamp(dx, -room, room), (H - 400) - s.height / 2);
    }
    // 6. Test voltage.
    if (func == "MEGG") {
        const std::string range = !bv.empty() ? bv : LiveState::get(VRNG);
        // Only a text that looks like a voltage may become part of a picture path; the bare word
        // VRNG contains a V as well and is kept out.
        if (!has(range, "VRNG") && has(range, "V")) {
            const std::string path = "Q111/" + range + ".png";
            placeSprite(
                display, path,
                [&](const Size& s) { return Vec2(250 + s.width + rangeFactor(range) * s.width, 360 - s.height / 2); },
                2.2f);
        }
    }
    // 7. Comparator.
    if (comp == "ON") {
        placeSprite(
            display, "Q111/mater_comp.png",
            [&](const Size& s) { return Vec2(480 + s.width / 2, (H - 40) - s.height / 2); }, 1.2f);
    }
    // 8. Earth-voltage warning: caption and a blinking LED left of it.
    if (func == "EARTH" && warning == "YELLOW") {
        if (Label* caption = addDisplayLabel(display, localized("Q105dl.earthvoltage"), 48)) {
            // The caption ends at x 850 and the LED is placed against its left side, so a longer
            // translation moves the LED further left rather than under the text.
            const Size c = caption->getContentSize();
            caption->setName("earthvoltage");
            caption->setPosition(850 - c.width / 2, (H - 100) - c.height / 2);
            const std::string path = blink ? "Q111/led_yellow.png" : "Q111/led_gray.png";
            placeSprite(display, path,
                        [&](const Size& s) { return Vec2(850 - c.width - s.width / 2, (H - 100) - c.height / 2); });
        }
    }
    // 9. Red warning: the measuring screen shows its warning frame.
    if (warning == "RED" && blink) display->setTag(32);
    // 10. Energization.
    if (led == "ON") {
        // The lamp is created in both blink phases and only hidden in one, unlike the warning LED,
        // which changes between two pictures.
        if (auto* lamp = placeSprite(display, "Q111/energization.png",
                                     [](const Size& s) { return Vec2(680 + s.width / 2, (H - 40) - s.height / 2); }))
            lamp->setVisible(blink);
    }
    // 11. Buzzer off.
    if (bzr == "ON") {
        placeSprite(
            display, "Q111/bzr_off.png",
            [&](const Size& s) { return Vec2(240 + s.width / 2, (H - 40) - s.height / 2); }, 1.5f);
    }
    // 12. Unit.
    if (f.size() > SERIAL) {
        const std::string& u = f[UNIT];
        std::string path;
        if (u == "V" || (u != OMEGA && f[FUNCTION] == "VOLT"))
            path = "standard/unit_v.png";
        else if (u == OMEGA)
            path = "standard/unit_ohm.png";
        else if (u == std::string("M") + OMEGA)
            path = "standard/unit_mohm.png";
        // A VOLT reading without a unit has been given the V picture's path above; this test keeps
        // the unit off in that case.
        if (!path.empty() && !u.empty()) {
            placeSprite(display, path,
                        [&](const Size& s) { return Vec2(850 + s.width / 2, (H - 304) - s.height / 2); });
        }
    }
    // 13. A state payload shows the kept closing record's value.
    if (f.size() <= SERIAL && (func == "EARTH" || func == "MEGG" || warning == "YELLOW")) {
        d = LiveState::get(SAVE_STR);
        f = splitFields(d);
    }
    // A state payload with no kept value ends here with its indicators alone. Below this line the
    // fields up to SERIAL exist; AC/DC lies one further.
    if (f.size() <= SERIAL) return display;

    // 14. AC/DC, sign and hold indicators.
    const std::string fn = field(f, FUNCTION), info = field(f, MEAS_INFO), val = field(f, VALUE);
    // Goes by the info, not the function, so an earth line that measured a voltage also shows AC
    // or DC. The hold mark is drawn only for readings that are not voltages.
    if (info == "VOLT") {
        const std::string t = trimmed(field(f, ACDC));
        if (t == "AC") {
            placeSprite(
                display, "standard/acdc_ac.png",
                [&](const Size& s) { return Vec2(210 + s.width / 2, (H - 140) - s.height / 2); }, 1.5f);
        } else if (t == "DC") {
            placeSprite(display, "standard/acdc_dc.png",
                        [&](const Size& s) { return Vec2(850 + s.width / 2, (H - 200) - s.height / 2); });
            // addDigits skips the minus, so this is where a negative DC value gets its sign, left
            // of the digits that start at 333.
            if (has(val, "-")) {
                placeSprite(
                    display, "standard/ltgt_minus.png", [](const Size& m) { return onRow(260, Edge::LEFT, m); },
                    ROW_SCALE);
            }
        }
    } else if (has(d, "SAVE") || has(d, ",H,")) {
        placeSprite(
            display, "Q111/mater_hold.png",
            [&](const Size& s) { return Vec2(610 + s.width / 2, (H - 30) - s.height / 2); }, 0.8f);
    }
    // 15. Sign.
    if (has(val, ">")) {
        placeSprite(
            display, "standard/ltgt_gt.png", [](const Size& s) { return onRow(ROW_LEFT, Edge::RIGHT, s); }, ROW_SCALE);
    } else if (has(val, "<")) {
        placeSprite(
            display, "standard/ltgt_lt.png", [](const Size& s) { return onRow(280, Edge::RIGHT, s); }, ROW_SCALE);
    }
    // 16. Digits.
    addDigits(display, val, fn);
    return display;
}

// --- Lists, detail, summary -------------------------------------------------------------

const btframework::DataListColInfo* DEDA111ZO::getDataListColInfo() { return COLUMNS; }

engine::Node* DEDA111ZO::createDataListContent(const std::vector<std::string>& fields,
                                               const btframework::DataListColInfo* column, const Size& cellSize) {
    if (!column) return nullptr;
    if (column->columnId == btframework::COLUMN_FUNCTION) {
        if (fields.size() <= FUNCTION) return nullptr;
        std::string text;
        // The unit is asked before the function: a voltage measured under the earth function is
        // listed as voltage. A record that fits none of the three gets an empty label.
        if (field(fields, UNIT) == "V")
            text = nameOf("VOLT");
        else if (fields[FUNCTION] == "MEGG")
            text = nameOf("MEGG") + "\n" + field(fields, RANGE);
        else if (fields[FUNCTION] == "EARTH")
            text = nameOf("EARTH");
        return MeterViews::listLabel(text, column, cellSize, 16, false);
    }
    return MeterViews::createListCell(CELLS, fields, column, cellSize);
}

engine::Node* DEDA111ZO::createDrawingDataListContent(const std::vector<std::string>& fields,
                                                      const btframework::DataListColInfo* column,
                                                      const Size& cellSize) {
    // Null for every other column: only the function cell needs its own text here.
    if (!column || column->columnId != btframework::COLUMN_FUNCTION || fields.size() <= Drawing::FUNCTION)
        return nullptr;
    std::vector<std::string> parts;
    btframework::StringUtils::split(fields[Drawing::FUNCTION], ":", parts);
    std::string text = nameOf(field(parts, 0));
    if (parts.size() > 1) text += "\n" + nameOf(parts[1]);
    return MeterViews::listLabel(trimmed(text), column, cellSize, 16, true);
}

std::string DEDA111ZO::createMiniMeasViewText(const std::vector<std::string>& fields) {
    // The indexing below has no size checks of its own and relies on this test.
    if (!hasSummaryValue(fields)) return "";
    std::vector<std::string> parts;
    btframework::StringUtils::split(fields[Drawing::FUNCTION], ":", parts);
    std::string text = nameOf(field(parts, 0));
    // Name and test voltage stay on one line here, where the list cell breaks between them.
    if (parts.size() > 1) text += nameOf(parts[1]);
    return trimmed(text) + " " + fields[Drawing::VALUE] + " " + fields[Drawing::UNIT];
}

engine::Node* DEDA111ZO::createMeasDetail(const std::vector<std::string>& fields, const Size& panelSize) {
    Layout* panel = MeterViews::createCanvas(panelSize);
    if (!panel) return nullptr;
    const float w = panelSize.width, h = panelSize.height;
    std::string title = getFunctionName(field(fields, FUNCTION), nameOf("MEGG"));
    // parse fills AC/DC only for voltages, so for an insulation reading this adds just the space
    // between the name and the test voltage that follows.
    if (!has(field(fields, FUNCTION), "VOLT")) title += " " + field(fields, ACDC);
    title += field(fields, RANGE);
    MeterViews::addDetailLabel(panel, title, 34, MeterViews::LEFT_MIDDLE, Vec2(0, h / 2 + 55));
    const bool portrait = MeterViews::isPortrait();
    MeterViews::addDetailLabel(panel, field(fields, VALUE), portrait ? 80.0f : 60.0f, MeterViews::RIGHT_MIDDLE,
                               Vec2(w - 77, h / 2 + (portrait ? 0.0f : -8.0f)));
    MeterViews::addDetailLabel(panel, field(fields, UNIT), 48, MeterViews::RIGHT_MIDDLE, Vec2(w - 5, h / 2 - 16));

    // Park the live state for the display of this record.
    const std::string vrng = LiveState::get(VRNG);
    // The range is parked only when there is one, so an earlier parked range is not overwritten
    // with nothing. Comparator and function may be parked empty, which createDisplay reads as
    // nothing to restore.
    if (!vrng.empty()) LiveState::set(B_VRNG, vrng);
    LiveState::set(B_COMP, LiveState::get(COMP));
    LiveState::set(B_FUNC, LiveState::get(FUNC));
    // Must follow the parking above, which reads these keys. The next createDisplay brings the
    // parked values back.
    clearLiveKeys();
    LiveState::flush();
    return panel;
}

std::string DEDA111ZO::nameOf(const std::string& word) { return getFunctionName(word, word); }

// --- Measurement windows and report text ---------------------------------------------------

float DEDA111ZO::toFloat(const std::string& text) {
    // Over-range counts as larger than any reading, so it can become the maximum but does not
    // displace a numeric minimum.
    if (has(text, ">")) return FLT_MAX;
    double value = 0;
    // FLT_MIN marks a text without a number, and updateMeggWindow tests for exactly this value. It
    // is a tiny positive number, not the lowest float, so it must not be compared as if it were a
    // reading.
    if (!readLeadingNumber(trimmed(text), value)) return FLT_MIN;
    return toFloatClamped(value);
}

bool DEDA111ZO::beyondLimit(const std::string& value, const RangeLimit& limit) {
    std::string s = value;
    bool over = false;
    if (has(s, ">")) {
        // Takes the sign to be the first character, which is why callers pass trimmed text.
        s.erase(0, 1);
        over = true;
    }
    double v = 0;
    if (!readLeadingNumber(s, v)) return false;
    const double bound = limit.bound;
    // At a bound of 100, "100" is still within the limit while ">100" is beyond it, since the true
    // value lies above. A text without a number was already answered with false.
    return bound < v || (bound == v && over);
}

void DEDA111ZO::updateMeasWindow(const std::string& record, Layout* window,
                                 const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold,
                                 bool autoEntry) {
    MeterViews::growToAtLeast(window, MeterViews::MIN_WINDOW_SIZE);
    const std::vector<std::string> f = splitFields(record);
    if (f.size() <= TIME) {
        // A record without even date and time resets the key, so the next real one starts with
        // fresh minimum and maximum; the panes stay as they are.
        windowKey.clear();
        return;
    }
    // Minimum and maximum hold for one function and range, for example "MEGG500V". Going to 250V
    // makes another key and drops them together with the report texts.
    const std::string key = field(f, FUNCTION) + field(f, RANGE);
    if (key != windowKey) {
        windowKey = key;
        minText.clear(), minUnit.clear(), maxText.clear(), maxUnit.clear();
        reportTextWithUnit.clear(), reportTextWithoutUnit.clear();
    }
    reportRecord_ = record;
    // All three are called for each record: the two whose function does not match hide their
    // panes, and only the matching one writes the report texts.
    updateVoltWindow(window, onTap, f, withUnit, autoEntry);
    updateEarthWindow(window, onTap, f, withUnit, autoEntry);
    updateMeggWindow(window, onTap, f, withUnit, hold, autoEntry);
}

namespace {

// The pair of a function's panes, made on first use; shown per withUnit when
// the record is of the function, else both hidden. False when hidden.
bool obtainPair(Layout* window, const char* base, const MeterViews::PaneStyle& style,
                const btframework::MeasWindowTapCallback& onTap, const std::vector<std::string>& f,
                const char* function, bool withUnit, Layout*& full, Layout*& bare) {
    // The pane named with "0" shows the value with its unit, the one with "1" without; at most one
    // of the pair is visible.
    full = MeterViews::obtainPane(window, std::string(base) + "0", false, style, onTap);
    bare = MeterViews::obtainPane(window, std::string(base) + "1", true, style, onTap);
    // More than UNIT fields are required so that the callers may index value and unit directly
    // once this returns true.
    const bool shown = f.size() > UNIT && f[FUNCTION] == function;
    if (full) full->setVisible(shown && withUnit);
    if (bare) bare->setVisible(shown && !withUnit);
    return shown;
}

} // namespace

void DEDA111ZO::updateVoltWindow(Layout* window, const btframework::MeasWindowTapCallback& onTap,
                                 const std::vector<std::string>& f, bool withUnit, bool autoEntry) {
    Layout *full = nullptr, *bare = nullptr;
    if (!obtainPair(window, "volt", paneStyle("function.volt", true, false, 64), onTap, f, "VOLT", withUnit, full,
                    bare))
        return;
    // A voltage has no range, so its AC/DC word takes the place of the range text in the pane.
    const std::string t = f[VALUE], u = f[UNIT], range = field(f, ACDC);
    reportTextWithUnit = t + u;
    reportTextWithoutUnit = t;
    MeterViews::fillPane(full, range, reportTextWithUnit, u, 0, autoEntry);
    MeterViews::fillPane(bare, range, t, u, 0, autoEntry);
}

void DEDA111ZO::updateEarthWindow(Layout* window, const btframework::MeasWindowTapCallback& onTap,
                                  const std::vector<std::string>& f, bool withUnit, bool autoEntry) {
    Layout *full = nullptr, *bare = nullptr;
    MeterViews::PaneStyle earthStyle = paneStyle("function.earth", false, false, 64);
    earthStyle.captionCentred = true; // no "range" under it: the title stands at the middle
    if (!obtainPair(window, "earth", earthStyle, onTap, f, "EARTH", withUnit, full, bare)) return;
    std::string t = f[VALUE];
    const std::string u = f[UNIT];
    const RangeLimit& limit = rangeLimit(200);
    // An empty value is left empty rather than tested; a value beyond the limit is replaced by the
    // limit's text in the panes and in both report texts.
    if (limit.enabled && !trimmed(t).empty() && beyondLimit(trimmed(t), limit)) t = limit.displayText;
    // An empty reading gives an empty text, not a lone unit.
    reportTextWithUnit = trimmed(t).empty() ? "" : trimmed(t) + u;
    reportTextWithoutUnit = t;
    MeterViews::fillPane(full, "", reportTextWithUnit, u, 0, autoEntry);
    MeterViews::fillPane(bare, "", t, u, 0, autoEntry);
}

void DEDA111ZO::updateMeggWindow(Layout* window, const btframework::MeasWindowTapCallback& onTap,
                                 const std::vector<std::string>& f, bool withUnit, int hold, bool autoEntry) {
    Layout *full = nullptr, *bare = nullptr;
    if (!obtainPair(window, "megg", paneStyle("function.megg", true, true, 90), onTap, f, "MEGG", withUnit, full, bare))
        return;
    const std::string r = f[RANGE];
    std::string t = f[VALUE], u = f[UNIT];
    // Keeps the smaller or larger of two readings as text together with its unit, so the value is
    // later shown as the instrument sent it. The first reading is taken as it comes.
    auto keep = [&](std::string& held, std::string& heldUnit, bool smaller) {
        if (held.empty()) held = t, heldUnit = u;
        if (t == held) return;
        const float a = toFloat(held), b = toFloat(t);
        // A held text without a number gives way to any different one, while a new text without a
        // number does not displace a readable one. For the maximum, held "150" and new ">2000"
        // compare as 150 and FLT_MAX, so ">2000" is kept.
        if (a == FLT_MIN || (b != FLT_MIN && (smaller ? b < a : b > a))) held = t, heldUnit = u;
    };
    keep(minText, minUnit, true);
    if (hold == 1) t = minText, u = minUnit;
    keep(maxText, maxUnit, false);
    if (hold == 2) t = maxText, u = maxUnit;

    static const struct {
        const char* range;
        int code;
    } RANGES[] = {{"50V", 110}, {"125V", 130}, {"250V", 140}, {"500V", 150}};
    // The codes have to occur in RANGE_CODES, otherwise rangeLimit answers with its default. A
    // range outside this table is shown without a limit.
    for (const auto& entry : RANGES) {
        if (trimmed(r) != entry.range) continue;
        const RangeLimit& limit = rangeLimit(entry.code);
        // Applied after the minimum and maximum are updated, so those keep the measured texts and
        // only what is shown and reported is replaced.
        if (limit.enabled && !trimmed(t).empty() && beyondLimit(trimmed(t), limit)) t = limit.displayText;
    }
    reportTextWithUnit = trimmed(t).empty() ? "" : trimmed(t) + u;
    reportTextWithoutUnit = t;
    MeterViews::fillPane(full, r, reportTextWithUnit, u, hold, autoEntry);
    MeterViews::fillPane(bare, r, t, u, hold, autoEntry);
}

std::string DEDA111ZO::getReportText(const std::string& record, bool withUnit, int) {
    engine::log("[getReportText]%s", record.c_str());
    // A record without a reading of the three functions answers nothing rather
    // than the texts of an earlier reading.
    const std::vector<std::string> f = splitFields(record);
    const std::string& fn = field(f, FUNCTION);
    if (f.size() <= UNIT || (fn != "VOLT" && fn != "EARTH" && fn != "MEGG")) return "";
    // The texts come from the last updateMeasWindow call, with hold and limits already applied;
    // the record passed in only decides whether there is an answer. The window therefore has to be
    // updated with a record before its text is asked for.
    return withUnit ? reportTextWithUnit : reportTextWithoutUnit;
}

// --- Instrument settings ---------------------------------------------------------------------

void DEDA111ZO::useSettings(btframework::SettingData* set) {
    // The same set again changes no reference counts.
    if (set == settings) return;
    // The link and the context may still hold the old set: they keep their own
    // references, so releasing ours leaves it alive while they use it.
    if (set) set->retain();
    if (settings) settings->release();
    settings = set;
}

void DEDA111ZO::createData() {
    auto* set = DEDA111ZOSettings::createDefaults();
    useSettings(set);
    // Drops the reference that came with the creation; useSettings has taken its own, so the set
    // stays alive in `settings`.
    if (set) set->release();
}

void DEDA111ZO::replaceParam(int index, std::string code, std::string value, int number) {
    // The set is made on first use, so a parameter can arrive before the setup view has been
    // opened.
    if (!settings) createData();
    DEDA111ZOSettings::replaceParam(*settings, index, std::move(code), std::move(value), number);
}

bool DEDA111ZO::MessageBoxClosing(const btframework::MessageBox*, MessageBoxResult result) {
    if (result == MessageBoxResultYes && settings) {
        // The rules run before the dispatch, so the receivers of the event get the adjusted set.
        // Any answer other than yes changes nothing.
        DEDA111ZOSettings::applyRules(*settings);
        DEDA111ZOSettings::dispatch(DEDA111ZOSettings::EVENT_APPLY_DEVICE, settings);
    }
    return true;
}

void DEDA111ZO::createDeviceSetupView(engine::ui::ListView* list, btframework::SettingData* set, bool) {
    if (set)
        useSettings(set);
    else
        createData();
    // `settings` must be in place first, since the view is built from this model. Without a given
    // set the model starts over from the defaults, even if it held a set before.
    DEDA111ZOSettings::buildView(list, this);
}

void DEDA111ZO::touchButtonCallback(engine::Ref* sender, int type) { DEDA111ZOSettings::onTouch(this, sender, type); }
