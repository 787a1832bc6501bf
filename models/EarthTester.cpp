#include "models/EarthTester.h"

#include <cctype>

#include "core/StringUtils.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Layout.h"
#include "models/MeterViews.h"

using btframework::DataListColInfo;
using engine::Size;
using engine::Sprite;
using engine::Vec2;
using engine::ui::Layout;

namespace {

constexpr auto CENTER = engine::TextHAlignment::CENTER;

// The function column has no entry in CELL_RULES, because createDataListContent builds that cell
// itself from the caption and a second line.
const DataListColInfo COLUMNS[] = {
    MeterViews::dateTimeColumn(),
    {"datalist.function", 0.8f, CENTER, btframework::COLUMN_FUNCTION, true},
    {"datalist.value", 1.5f, CENTER, btframework::COLUMN_VALUE, true},
    MeterViews::locationColumn(),
    MeterViews::comment1Column(),
    MeterViews::comment2Column(),
    MeterViews::serialNoColumn(),
    MeterViews::endOfColumns(),
};

// The cells that need no more than a rule; column 20 is the model's caption.
using Cell = MeterViews::CellText;
using ET = EarthTester;
const MeterViews::ListCellRule CELL_RULES[] = {
    MeterViews::DATE_TIME_CELL,
    {btframework::COLUMN_VALUE, Cell::FIELD_PAIR, ET::VALUE_FIELD, ET::UNIT_FIELD, " ", ET::VALUE_FIELD + 1, 16, false},
    {btframework::COLUMN_LOCATION, Cell::LOCATION, ET::LATITUDE_FIELD, 0, nullptr, ET::LATITUDE_FIELD + 2, 16, false},
    {btframework::COLUMN_COMMENT1, Cell::FIELD, ET::COMMENT1_FIELD, 0, nullptr, ET::COMMENT1_FIELD + 1, 16, true},
    {btframework::COLUMN_COMMENT2, Cell::FIELD, ET::COMMENT2_FIELD, 0, nullptr, ET::COMMENT2_FIELD + 1, 16, true},
    {btframework::COLUMN_SERIAL, Cell::FIELD, ET::SERIAL_FIELD, 0, nullptr, ET::SERIAL_FIELD + 1, 16, false},
};

constexpr int BAR_PIECES = 41;
constexpr double BAR_PIECE_VALUE = 50.0;
// Lies above the full bar of 41 * 50 = 2050, so a value with ">" lights every piece when the
// factor is 1.
constexpr double BAR_OVER_RANGE = 2152.5;

bool holdsOmega(const std::string& text) { return MeterModel::contains(text, MeterModel::OMEGA); }

} // namespace

// --- Shared views ---------------------------------------------------------------------

const DataListColInfo* EarthTester::getDataListColInfo() { return COLUMNS; }

std::string EarthTester::earthCaption() { return getFunctionName("EARTH", ""); }

// A word without a name of its own becomes the earth caption or stays as it is, depending on the
// trait.
std::string EarthTester::functionCaption(const std::string& word) {
    return getFunctionName(word, traits_.captionFallsBackToEarth ? earthCaption() : word);
}

std::string EarthTester::functionShortCaption(const std::string& word) {
    const std::string fallback = traits_.captionFallsBackToEarth ? getFunctionShortName("EARTH", earthCaption()) : word;
    return getFunctionShortName(word, fallback);
}

engine::Node* EarthTester::createDataListContent(const std::vector<std::string>& fields, const DataListColInfo* column,
                                                 const Size& cellSize) {
    if (!column) return nullptr;
    if (column->columnId != btframework::COLUMN_FUNCTION)
        return MeterViews::createListCell(CELL_RULES, fields, column, cellSize);
    if (fields.size() <= FUNCTION_FIELD) return nullptr;
    const std::string& function = fields[FUNCTION_FIELD];
    const std::string& acdc = field(fields, ACDC_FIELD);
    std::string second;
    if (traits_.rangeLine && holdsOmega(function))
        second = "\n" + function;
    else if (fields.size() >= DISPLAY_FIELDS && !acdc.empty())
        second = "\n" + acdc;
    return MeterViews::fitListLabel(
        MeterViews::listLabel(functionCaption(function) + second, column, cellSize, 16, false),
        functionShortCaption(function) + second);
}

engine::Node* EarthTester::createDrawingDataListContent(const std::vector<std::string>& fields,
                                                        const DataListColInfo* column, const Size& cellSize) {
    if (!column || column->columnId != btframework::COLUMN_FUNCTION || fields.size() <= Drawing::FUNCTION)
        return nullptr;
    const std::string& function = fields[Drawing::FUNCTION];
    const std::string second = traits_.rangeLine && holdsOmega(function) ? "\n" + function : "";
    return MeterViews::fitListLabel(
        MeterViews::listLabel(functionCaption(function) + second, column, cellSize, 16, true),
        functionShortCaption(function) + second);
}

engine::Node* EarthTester::createMeasDetail(const std::vector<std::string>& fields, const Size& panelSize) {
    const std::string& function = field(fields, FUNCTION_FIELD);
    const std::string caption =
        functionCaption(function) + " " + (holdsOmega(function) ? function : field(fields, ACDC_FIELD));
    MeterViews::DetailStyle style;
    style.valueRightInset = traits_.detailValueInset;
    style.unitRightInset = traits_.detailUnitInset;
    return MeterViews::createDetailPanel(panelSize, caption, field(fields, VALUE_FIELD), field(fields, UNIT_FIELD),
                                         style);
}

std::string EarthTester::createMiniMeasViewText(const std::vector<std::string>& fields) {
    if (!hasSummaryValue(fields)) return "";
    const std::string& function = fields[Drawing::FUNCTION];
    return getFunctionName(function, earthCaption()) + (holdsOmega(function) ? function : "") + " " +
           fields[Drawing::VALUE] + " " + fields[Drawing::UNIT];
}

// --- Line steps ---------------------------------------------------------------------

std::string EarthTester::cutAcDc(std::string& payload) {
    // Searching from the end leaves the earlier commas alone: "VOLT,12.3,V,DC-" returns "DC-" and
    // leaves "VOLT,12.3,V". A payload ending in a comma also returns "", but loses that comma.
    const auto comma = payload.rfind(',');
    if (comma == std::string::npos) return "";
    std::string acdc = payload.substr(comma + 1);
    payload.erase(comma);
    return acdc;
}

std::size_t EarthTester::signPosition(const std::string& payload) {
    const auto volt = payload.find(VOLT);
    if (volt == std::string::npos) return 0;
    // Starting at "VOLT" skips digits of earlier fields; in "VOLT,12.3,V" the result is 5. The
    // cast is needed because isdigit is undefined for negative char values, which the bytes of "Ω"
    // can have.
    for (std::size_t i = volt; i < payload.size(); ++i)
        if (std::isdigit(static_cast<unsigned char>(payload[i]))) return i;
    return volt;
}

void EarthTester::applyDcSign(std::string& payload, std::string& acdc, bool insertMinus) {
    const bool minus = acdc == "DC-";
    if (!minus && acdc != "DC+") return;
    // "VOLT,12.3,V" with "DC-" becomes "VOLT,-12.3,V". insertMinus holds back only the minus; a
    // plus is inserted regardless.
    if (!minus || insertMinus) payload.insert(signPosition(payload), minus ? "-" : "+");
    // Set even when no minus was inserted, so later code sees plain "DC" and a second call adds no
    // second sign.
    acdc = "DC";
}

std::string EarthTester::limitedRecord(const std::string& record, const RangeLimit& limit) {
    if (!limit.enabled) return record;
    const auto fields = splitFields(record);
    const std::string& value = field(fields, VALUE_FIELD);
    // Values holding "R" are instrument messages rather than readings, so no bound applies to
    // them.
    if (contains(value, "R")) return record;

    const bool greaterThan = contains(value, ">");
    double number = 0.0;
    // The leading ">" has to go before the number can be read; text without a number leaves the
    // record untouched.
    if (!readLeadingNumber(greaterThan ? value.substr(1) : value, number)) return record;
    float reading = toFloatClamped(number);
    // The bound is compared in base units: "1.05" with unit "kΩ" counts as about 1050 and exceeds
    // a bound of 1000.
    if (contains(field(fields, UNIT_FIELD), "k")) reading *= 1000.0f;

    // A reading equal to the bound passes, but ">2000" at a bound of 2000 means more than the
    // bound and is replaced.
    const bool beyond = limit.bound < reading || (greaterThan && limit.bound == reading);
    // A value that already shows the limit's text returns early, which keeps the record from being
    // rebuilt and gaining a trailing comma.
    if (!beyond || limit.displayText == value) return record;

    std::string rebuilt;
    // Each field, the last included, is followed by a comma, and only the value is exchanged.
    for (std::size_t i = 0; i < fields.size(); ++i) rebuilt += (i == VALUE_FIELD ? limit.displayText : fields[i]) + ",";
    return rebuilt;
}

std::string EarthTester::recordOf(const std::optional<Reading>& reading, btframework::BTDevice* device) const {
    if (!reading) return "";
    const std::string record = stamped(Parsed(reading->parts), device);
    return reading->judged ? applyRangeLimit(record) : record;
}

std::string EarthTester::applyRangeLimit(const std::string& record) const {
    const auto fields = splitFields(record);
    // The function is trimmed before the lookup, so padding in the record does not hide its limit.
    // A null limit leaves the record as it is.
    const RangeLimit* limit = limitFor(trimmed(field(fields, FUNCTION_FIELD)));
    return limit ? limitedRecord(record, *limit) : record;
}

// --- Display --------------------------------------------------------------------------

Layout* EarthTester::createCanvas() { return MeterViews::createCanvas(CANVAS_SIZE); }

Sprite* EarthTester::placeLeft(engine::Node* canvas, const std::string& path, float left, float top) {
    // Engine y grows upwards, so the distance from the top is subtracted from the canvas height:
    // top 60 becomes y 420.
    return MeterViews::addPicture(canvas, path, Vec2(left, CANVAS_SIZE.height - top), MeterViews::LEFT_TOP);
}

Sprite* EarthTester::placeRight(engine::Node* canvas, const std::string& path, float right, float top) {
    return MeterViews::addPicture(canvas, path, Vec2(right, CANVAS_SIZE.height - top), MeterViews::RIGHT_TOP);
}

double EarthTester::barValueOf(const std::string& value, double factor) {
    // With ">" the number itself is ignored. The factor brings small ranges onto the bar's scale:
    // "12.5" with factor 100 gives 1250.
    return (contains(value, ">") ? BAR_OVER_RANGE : leadingNumber(value)) * factor;
}

Sprite* EarthTester::addBar(engine::Node* canvas, double barValue) {
    // Counting down makes the first match the longest bar, and one picture shows the whole bar:
    // 1250 takes number 25. Below 50 nothing is drawn and the result is null.
    for (int i = BAR_PIECES; i >= 1; --i)
        if (barValue >= BAR_PIECE_VALUE * i)
            return placeLeft(canvas, btframework::StringUtils::format("standard/bar_l%02d.png", i), 150, 60);
    return nullptr;
}

void EarthTester::addScale(engine::Node* canvas, int fullScale) {
    // The full scale is part of the file name, so it must be one with a picture; displayPictures
    // lists 20, 200 and 2000. The corner equals that of addBar, which keeps bar and scale aligned.
    placeLeft(canvas, btframework::StringUtils::format("standard/bar_scale%dlinear.png", fullScale), 150, 60);
}

std::vector<std::string> EarthTester::displayPictures() const {
    // These paths repeat those used by the drawing helpers below, so a renamed picture has to be
    // changed in both places.
    return MeterViews::segmentPictures(
        {"Q105DL/seg_c.png", "Q105DL/seg_h.png", "Q105DL/seg_p.png", "Q105DL/seg_r.png", "Q105DL/seg_under.png",
         "standard/unit_ohm.png", "standard/unit_v.png", "standard/mark1_hold.png", "standard/acdc_ac.png",
         "standard/acdc_dc.png", "standard/ltgt_minus.png", "standard/ltgt_lt.png", "standard/ltgt_gt.png",
         "standard/bar_scale20linear.png", "standard/bar_scale200linear.png", "standard/bar_scale2000linear.png"});
}

void EarthTester::addOhmUnit(engine::Node* canvas) { placeLeft(canvas, "standard/unit_ohm.png", 850, 304); }

void EarthTester::addHoldMark(engine::Node* canvas) { placeLeft(canvas, "standard/mark1_hold.png", 0, 60); }

void EarthTester::addVoltageMarks(engine::Node* canvas, const std::string& acdc, const std::string& value,
                                  const VoltageMarks& places) {
    const std::string kind = trimmed(acdc);
    if (kind == "AC") {
        placeLeft(canvas, "standard/acdc_ac.png", places.ac.x, places.ac.y);
    } else if (kind == "DC") {
        placeLeft(canvas, "standard/acdc_dc.png", places.dc.x, places.dc.y);
        // addValueDigits skips sign characters, so this mark is what shows a negative DC reading.
        // An AC value gets no minus.
        if (contains(value, "-")) placeLeft(canvas, "standard/ltgt_minus.png", places.minus.x, places.minus.y);
    }
}

namespace {

// The picture of an instrument message character: by its place k, the
// second place naming the message.
const char* messagePicture(const std::string& value, int k) {
    static const struct {
        char c;
        const char* picture;
    } named[] = {
        {'C', "Q105DL/seg_c.png"},
        {'H', "Q105DL/seg_h.png"},
        {'P', "Q105DL/seg_p.png"},
        {'S', "standard/seg_5.png"},
    };
    // Only the second place depends on the value; the others are fixed. A four-letter message with
    // C second is drawn as r, c, the under picture and h.
    switch (k) {
    case 1:
        for (const auto& n : named)
            if (value.size() > 1 && value[1] == n.c) return n.picture;
        return "Q105DL/seg_under.png";
    case 2: return "Q105DL/seg_under.png";
    case 3: return "Q105DL/seg_h.png";
    default: return "Q105DL/seg_r.png";
    }
}

} // namespace

void EarthTester::addValueDigits(engine::Node* canvas, const std::string& value, const DigitRules& rules) {
    // A sign takes up a character without taking a digit place, so signed values may be one longer
    // before blanks stop counting.
    const std::size_t longest = (contains(value, "-") || contains(value, "+")) ? 6 : 5;
    const bool message = rules.instrumentMessages && value.size() == 4 && contains(value, "R");
    // d is the running offset from DIGIT_LEFT, and k counts places for messagePicture. For "-12.5"
    // the sign moves neither, and the 5 starts two digit widths in.
    float d = 0.0f;
    int k = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Comparison signs hang on a fixed right edge and leave d alone, so the digits start at
        // the same place with or without them.
        if (i == 0 && c == '<' && rules.ltRightEdge >= 0) {
            placeRight(canvas, "standard/ltgt_lt.png", rules.ltRightEdge, DIGIT_TOP);
            continue;
        }
        if (i == 0 && c == '>') {
            placeRight(canvas, "standard/ltgt_gt.png", rules.gtRightEdge, DIGIT_TOP);
            continue;
        }
        if (c == '+' || c == '-') continue;
        if (c == '.') {
            // The dot ends where the next digit begins and adds no width, so digits keep their
            // spacing.
            placeRight(canvas, "standard/seg_dot.png", DIGIT_LEFT + d, DIGIT_TOP);
            ++k;
            continue;
        }
        if (message) {
            // Messages begin one blank further right, at 333 + 132 = 465. d is zero only before
            // the first character, so the shift happens once.
            if (d == 0.0f) d = BLANK_WIDTH;
            d += MeterViews::widthOf(placeRight(canvas, messagePicture(value, k), DIGIT_LEFT + d, DIGIT_TOP));
            ++k;
            continue;
        }
        std::string picture;
        if (std::isdigit(static_cast<unsigned char>(c)))
            picture = btframework::StringUtils::format("standard/seg_%c.png", c);
        else if (rules.overRangeLetters && c == 'O')
            picture = "standard/seg_0.png";
        else if (rules.overRangeLetters && c == 'L')
            picture = "standard/seg_l.png";
        if (!picture.empty()) {
            // The offset grows by the picture's own width, so a narrower or wider segment picture
            // moves all digits after it.
            d += MeterViews::widthOf(placeLeft(canvas, picture, DIGIT_LEFT + d, DIGIT_TOP));
        } else if (!rules.blankOnlyWhenShort || value.size() <= longest) {
            // A character without a picture still holds a place open. With blankOnlyWhenShort, the
            // blank in "> 12.3" takes no room, as that value has 6 characters.
            d += BLANK_WIDTH;
        }
        ++k;
    }
}

// --- Measurement window -------------------------------------------------------------

bool EarthTester::updateWindowPart(const WindowPart& part, const std::string& record, Layout* window,
                                   const btframework::MeasWindowTapCallback& onTap, bool withUnit, bool autoMark,
                                   std::string& textWithUnit, std::string& textWithoutUnit) {
    MeterViews::PaneStyle style;
    style.captionKey = part.captionKey;
    style.rangeLabel = part.rangeField >= 0;
    style.autoMark = part.autoMark;
    const std::string base = part.pane;
    // Both panes are obtained before the record is looked at, so even an empty record creates the
    // pair, which is then hidden. "0" shows the value with unit, "1" without.
    auto* full = MeterViews::obtainPane(window, base + "0", false, style, onTap);
    auto* bare = MeterViews::obtainPane(window, base + "1", true, style, onTap);
    if (record.empty()) {
        MeterViews::hidePanePair(window, base);
        return false;
    }
    const auto fields = splitFields(record);
    // A short record neither fills nor hides the pair, so its previous content stays. minFields
    // has to be at least 5, because the unit is read directly below.
    if (fields.size() < part.minFields) return false;
    // The function is compared untrimmed, and each record matches just one of the two kinds, so a
    // voltage record hides the earth pair.
    if ((fields[FUNCTION_FIELD] == VOLT) != part.voltage) {
        MeterViews::hidePanePair(window, base);
        return false;
    }
    const std::string range = part.rangeField >= 0 ? field(fields, static_cast<std::size_t>(part.rangeField)) : "";
    const std::string& value = fields[VALUE_FIELD];
    const std::string& unit = fields[UNIT_FIELD];
    textWithUnit = value + unit;
    textWithoutUnit = value;
    // Both panes are filled whatever withUnit says, so the hidden one holds the same reading; only
    // the visibility differs.
    MeterViews::fillPane(full, range, textWithUnit, unit, 0, autoMark);
    MeterViews::fillPane(bare, range, textWithoutUnit, unit, 0, autoMark);
    if (full) full->setVisible(withUnit);
    if (bare) bare->setVisible(!withUnit);
    return true;
}

void EarthTester::updatePart(const WindowPart& part, const std::string& record, Layout* window,
                             const btframework::MeasWindowTapCallback& onTap, bool withUnit, bool autoMark) {
    std::string withUnitText, withoutUnitText;
    // The kept texts change only after a pair was filled. Empty, short or other-function records
    // leave the earlier texts in place, so the part that does not match cannot overwrite those of
    // the one that does.
    if (!updateWindowPart(part, record, window, onTap, withUnit, part.autoMark && autoMark, withUnitText,
                          withoutUnitText) ||
        !traits_.keepsWindowTexts)
        return;
    windowTextWithUnit = withUnitText;
    windowTextWithoutUnit = withoutUnitText;
}

void EarthTester::updateMeasWindow(const std::string& record, Layout* window,
                                   const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold,
                                   bool autoMark) {
    (void)hold;
    // The window gets its minimum size before either part obtains its panes in it.
    MeterViews::growToAtLeast(window, MeterViews::MIN_WINDOW_SIZE);
    updateMeasWindowEarth(record, window, onTap, withUnit, autoMark);
    updateMeasWindowVolt(record, window, onTap, withUnit, autoMark);
}

void EarthTester::updateMeasWindowEarth(const std::string& record, Layout* window,
                                        const btframework::MeasWindowTapCallback& onTap, bool withUnit, bool autoMark) {
    updatePart(traits_.earthPart, record, window, onTap, withUnit, autoMark);
}

void EarthTester::updateMeasWindowVolt(const std::string& record, Layout* window,
                                       const btframework::MeasWindowTapCallback& onTap, bool withUnit, bool autoMark) {
    // Runs on earth records too, since this call is what hides a voltage pair left from an earlier
    // record.
    updatePart(traits_.voltPart, record, window, onTap, withUnit, autoMark);
}
