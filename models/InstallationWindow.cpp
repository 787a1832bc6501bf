/*
 * Builds, fills and removes the rows of labels and value plates that show a record in a
 * measurement window. A spec yields two rows: a joined one with value and unit in one plate, and a
 * split one with the unit on its own label. run creates both, lets the fill callback write them
 * and shows one. Nodes are found by name, so the names in the specs tie build to the fill
 * functions. beginUpdate has to come first for a record, since it splits the fields and drops kept
 * texts when the function changes; reportText later returns what the fill functions stored.
 */
#include "models/InstallationWindow.h"

#include <algorithm>
#include <utility>

#include "core/LegibleText.h"
#include "core/LocalizedString.h"
#include "core/StringUtils.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "models/InstallationValueParser.h"
#include "models/InstallationWindowTables.h"
#include "models/MeterViews.h"

using btframework::StringUtils;
using engine::Label;
using engine::Size;
using engine::ui::Button;
using engine::ui::Layout;

namespace {

// Placeholders for labels that get their text later: the shorter one is for SUBCAPTION elements,
// the longer for other elements and for new plates.
constexpr const char* SIX_BLANKS = "      ";
constexpr const char* FIVE_BLANKS = "     ";

// Column geometry of the grid slots.
constexpr float SLOT_PITCH = 192;
// These hold for column 1; each further column adds SLOT_PITCH, so the plate of column 2 starts at
// 128 + 192 = 320.
constexpr float SLOT_STEP_X = 96, SLOT_PLATE_LEFT = 128, SLOT_UNIT_X = 240;

// Each side grows on its own and none shrinks: a 300 x 100 window asked to cover 200 x 150 becomes
// 300 x 150.
void growToCover(engine::Node* window, const Size& size) {
    const Size now = window->getContentSize();
    const Size grown(std::max(now.width, size.width), std::max(now.height, size.height));
    if (grown != now) window->setContentSize(grown);
}

// The meter windows' label (white, soft shadow), boxed to a line width when
// given and shrinking into it no lower than the legible size of the space.
Label* windowLabel(const std::string& text, float size, float lineWidth, engine::TextHAlignment align,
                   const engine::Node* space) {
    Label* label = MeterViews::windowLabel(text, size);
    if (!label) return nullptr;
    label->setHorizontalAlignment(align);
    // A line width of 0 or less leaves the label unboxed at its full size.
    if (lineWidth > 0) MeterViews::fitWindowLabel(label, lineWidth, space);
    return label;
}

// The shorter form the texts give for an element's text (a literal's is
// keyed by the literal itself); empty when none.
std::string shorterText(const InstallationWindow::Element& e) {
    if (!e.text) return "";
    const std::string shorter = btframework::LegibleText::shortForm(e.text);
    // The short form needs the same "EV/" as the full text. An empty one stays empty, or the
    // prefix alone would pass for a shorter text.
    return shorter.empty() || e.source != InstallationWindow::Source::EV_KEY ? shorter : "EV/" + shorter;
}

std::string elementText(const InstallationWindow::Element& e) {
    using Source = InstallationWindow::Source;
    if (!e.text) return e.kind == InstallationWindow::Kind::SUBCAPTION ? FIVE_BLANKS : SIX_BLANKS;
    switch (e.source) {
    // The key is its own fallback, so a key without a translation is shown as it stands in the
    // table.
    case Source::KEY: return InstallationWindow::text(e.text, e.text);
    case Source::EV_KEY: return "EV/" + InstallationWindow::text(e.text, e.text);
    case Source::LITERAL: break;
    }
    return e.text;
}

void addPlate(Layout* row, const char* name, float left, float y, const Size& size, int z, unsigned marks,
              const btframework::MeasWindowTapCallback& onTap, const engine::Node* space) {
    auto* plate = Button::create("plate_sel_0.png", "plate_sel_1.png");
    if (!plate) return;
    plate->setContentSize(size);
    if (name) plate->setName(name);
    plate->setScale9Enabled(true);
    // left is the plate's edge while the position is its centre: left 128 with width 96 gives x
    // 176.
    plate->setPosition(left + size.width / 2, y);
    if (onTap) plate->addTouchEventListener(onTap);
    if (auto* value = windowLabel(SIX_BLANKS, 20, size.width - 2 * MeterViews::PLATE_TEXT_INSET,
                                  engine::TextHAlignment::CENTER, space)) {
        value->setPosition(size.width / 2, size.height / 2);
        // setValue and valueOf look for this child name below the plate, so it must change in all
        // three places together.
        value->setName("value");
        plate->addChild(value);
    }
    // The names "min" and "max" are the ones setMarks looks up; on a plate built without these
    // marks its lookup finds nothing and changes nothing.
    if (marks & InstallationWindow::MIN_MAX_MARKS) {
        MeterViews::addPlateMark(plate, "label_max.png", "max", true);
        MeterViews::addPlateMark(plate, "label_min.png", "min", true);
    }
    if (marks & InstallationWindow::AUTO_MARK) MeterViews::addPlateMark(plate, "label_auto.png", "auto", false);
    row->addChild(plate, z);
}

Label* addLabel(Layout* row, const InstallationWindow::Element& e, const engine::Node* space,
                const std::string& name = "") {
    using Kind = InstallationWindow::Kind;
    const bool boxed = e.kind == Kind::POINT || e.kind == Kind::STEP || e.kind == Kind::UNIT;
    // In a grid slot the step stands left of the plate and the unit right of it, so these
    // alignments lean both texts towards the plate.
    const engine::TextHAlignment align = e.kind == Kind::UNIT ? engine::TextHAlignment::LEFT
                                         : boxed              ? engine::TextHAlignment::RIGHT
                                                              : engine::TextHAlignment::CENTER;
    // Captions are centred in the room left of the main plate (twice their x)
    // and fit it, as the meter windows' captions do: a fixed text too long
    // for it at a legible size takes its shorter form.
    const float width = boxed ? e.width : std::max(2 * e.x - 4, 0.0f);
    // A caption centred at x 64 may be 2 * 64 - 4 = 124 wide. Below x 2 the width becomes 0
    // instead of negative, which windowLabel takes as no box.
    Label* label = windowLabel(elementText(e), e.fontSize, width, align, space);
    if (!label) return nullptr;
    // Units and subcaptions take no shorter form; windowLabel has already fitted them to their
    // width.
    if (e.kind != Kind::UNIT && e.kind != Kind::SUBCAPTION)
        btframework::LegibleText::fit(label, shorterText(e), 1, btframework::LegibleText::legibleSize(space));
    // The height has to be read after the fitting above, which can change both the text and its
    // size.
    const float h = label->getContentSize().height;
    float y = e.y;
    // The table's y is the bottom edge of a caption, the top edge of a subcaption or point, and
    // the centre of the other kinds: a caption 30 high at y 100 is centred at 115.
    if (e.kind == Kind::CAPTION) y += h / 2;
    if (e.kind == Kind::SUBCAPTION || e.kind == Kind::POINT) y -= h / 2;
    label->setPosition(e.x, y);
    // A name passed in wins over the table's; the grid needs this because its names are put
    // together from the cell at run time.
    if (!name.empty())
        label->setName(name);
    else if (e.name)
        label->setName(e.name);
    row->addChild(label);
    return label;
}

} // namespace

// --- Kept texts and dispatcher ------------------------------------------------------

void InstallationWindow::Texts::clearKept() {
    // The function name is not cleared here: beginUpdate compares it with the next record to
    // notice a change of function.
    minMax.minValue.clear();
    minMax.minUnit.clear();
    minMax.maxValue.clear();
    minMax.maxUnit.clear();
    shownTextWithUnit.clear();
    shownText.clear();
}

// The kept texts are brought up to date even without a window, so they follow the records while
// nothing is shown. A false result tells the caller not to draw, though fields may already be
// filled.
bool InstallationWindow::beginUpdate(Texts& texts, Layout* window, const std::string& record,
                                     std::vector<std::string>& fields) {
    if (window) growToCover(window, MIN_SIZE);
    StringUtils::split(record, ",", fields);
    // Forgetting the function makes the next full record count as a change, which empties the kept
    // texts.
    if (fields.size() <= FUNCTION_FIELD) {
        texts.function.clear();
        return false;
    }
    // Minimum, maximum and shown text belong to one function; kept across a change, they would mix
    // readings of different kinds.
    if (fields[FUNCTION_FIELD] != texts.function) {
        texts.function = fields[FUNCTION_FIELD];
        texts.clearKept();
    }
    return window != nullptr;
}

// The record only decides whether there is something to report; the text itself is the one stored
// by the last fill, so the window has to be updated before this is called.
std::string InstallationWindow::reportText(const Texts& texts, const std::string& record, bool withUnit,
                                           const char* silentFunction) {
    std::vector<std::string> fields;
    StringUtils::split(record, ",", fields);
    if (fields.size() <= FUNCTION_FIELD) return "";
    // A null silentFunction silences nothing.
    if (silentFunction && fields[FUNCTION_FIELD] == silentFunction) return "";
    return withUnit ? texts.shownTextWithUnit : texts.shownText;
}

// --- One window -------------------------------------------------------------------

Layout* InstallationWindow::build(const RowsSpec& spec, bool joined, const btframework::MeasWindowTapCallback& onTap,
                                  const engine::Node* space) {
    // The new row has no parent yet; run adds it to the window.
    auto* row = Layout::create();
    if (!row) return nullptr;
    row->setContentSize(joined ? spec.joinedSize : spec.splitSize);
    row->setName(joined ? spec.joinedName : spec.splitName);
    auto addElement = [&](const Element& e) {
        // Elements marked for one form are skipped in the other; those with any other mark go into
        // both rows.
        if ((e.in == In::JOINED && !joined) || (e.in == In::SPLIT && joined)) return;
        if (e.kind == Kind::PLATE)
            addPlate(row, e.name, e.x, e.y, Size(joined ? e.width : e.splitWidth, 48), joined ? e.z : e.splitZ, e.marks,
                     onTap, space);
        else
            addLabel(row, e, space);
    };
    for (const Element& e : spec.captions) addElement(e);
    for (const Element& e : spec.elements) addElement(e);
    for (const Slot& s : spec.slots) {
        // Columns count from 1, so the first one gets no offset.
        const float offset = SLOT_PITCH * float(s.column - 1);
        const std::string cell = s.cell;
        // A null text makes the label start as blanks; fillGrid later finds it by this name and
        // writes the step.
        addLabel(row, step(nullptr, nullptr, SLOT_STEP_X + offset, s.y), space, cell + "Label");
        const std::string plateName = cell + "Button";
        // In column 1 the joined plate spans 128 to 256, while the split one ends at 224 and
        // leaves room for the unit label that only the split row has.
        addPlate(row, plateName.c_str(), SLOT_PLATE_LEFT + offset, s.y, Size(joined ? 128.0f : 96.0f, 48),
                 joined ? s.z : s.splitZ, NO_MARKS, onTap, space);
        if (!joined) {
            addLabel(row, unit(nullptr, SLOT_UNIT_X + offset, s.y), space, cell + "unit");
        }
    }
    return row;
}

void InstallationWindow::removeRows(Layout* window, const RowsSpec& spec) {
    if (!window) return;
    window->removeChildByName(spec.joinedName, true);
    window->removeChildByName(spec.splitName, true);
}

void InstallationWindow::run(Layout* window, const RowsSpec& spec, bool matches, const std::vector<std::string>& fields,
                             std::size_t needs, const btframework::MeasWindowTapCallback& onTap, bool withUnit,
                             const Fill& fill) {
    if (!window) return;
    // A spec that does not match loses its rows, so calling run for several specs in turn leaves
    // only the rows of those that match.
    if (!matches) {
        removeRows(window, spec);
        return;
    }
    // This test comes after the match, so a short record of the right function leaves the former
    // values standing instead of removing the rows.
    if (fields.size() < needs) return;
    Rows rows;
    // Both rows are prepared whichever is shown, so they hold the same reading and differ only in
    // visibility.
    for (bool joined : {true, false}) {
        const char* name = joined ? spec.joinedName : spec.splitName;
        auto* row = window->getChildByNameAs<Layout>(name);
        // An existing row is used again, and its plates keep the tap callback they were built
        // with.
        if (!row && (row = build(spec, joined, onTap, window))) window->addChild(row);
        (joined ? rows.joined : rows.split) = row;
        // The window grows to cover both rows, so its size does not depend on withUnit.
        if (row) growToCover(window, row->getContentSize());
    }
    // fill either gets both rows or is not called.
    if (!rows.joined || !rows.split) return;
    fill(rows);
    rows.joined->setVisible(withUnit);
    rows.split->setVisible(!withUnit);
}

const std::string& InstallationWindow::field(const std::vector<std::string>& fields, int i) {
    static const std::string EMPTY;
    // The negative test must come before the cast, which would turn -1 into a huge index. The
    // static empty string gives the returned reference something that outlives the call.
    return i >= 0 && std::size_t(i) < fields.size() ? fields[std::size_t(i)] : EMPTY;
}

// --- Filling ----------------------------------------------------------------------

std::string InstallationWindow::withUnitText(const std::string& value, const std::string& unit) {
    const std::string t = StringUtils::trim(value, StringUtils::TRIM_CHARS);
    // A blank value stays empty, so a unit does not appear alone: "12" with "V" gives "12V", and
    // "" gives "".
    return t.empty() ? t : t + unit;
}

void InstallationWindow::fillPlate(const Rows& rows, const char* plate, const std::string& value,
                                   const std::string& unit, const char* unitLabel) {
    setValue(rows.joined, plate, withUnitText(value, unit));
    // The split plate takes the value untrimmed, and its unit label is written even when the value
    // is blank.
    setValue(rows.split, plate, value);
    if (unitLabel) setLabel(rows.split, unitLabel, unit);
}

void InstallationWindow::setValue(engine::Node* row, const char* plate, const std::string& text) {
    engine::Node* button = row ? row->getChildByName(plate) : nullptr;
    // A row without this plate, or a plate without a value label, is passed over silently, so one
    // fill function can serve specs with different plates.
    if (auto* label = button ? button->getChildByNameAs<Label>("value") : nullptr) label->setString(text);
}

void InstallationWindow::setLabel(engine::Node* row, const char* label, const std::string& text) {
    if (auto* l = row ? row->getChildByNameAs<Label>(label) : nullptr) l->setString(text);
}

void InstallationWindow::setVisible(engine::Node* row, const char* name, bool visible) {
    if (engine::Node* node = row ? row->getChildByName(name) : nullptr) node->setVisible(visible);
}

void InstallationWindow::setMark(engine::Node* row, const char* plate, const char* mark, bool visible) {
    engine::Node* button = row ? row->getChildByName(plate) : nullptr;
    setVisible(button, mark, visible);
}

void InstallationWindow::setMarks(const Rows& rows, const char* plate, bool autoMark, bool minMax, int hold) {
    // The casts give the braced list one element type, which the loop needs to deduce it.
    for (engine::Node* row : {static_cast<engine::Node*>(rows.joined), static_cast<engine::Node*>(rows.split)}) {
        MeterViews::showAutoMark(row ? row->getChildByName(plate) : nullptr, autoMark);
        // Without minMax the two hold marks stay as they are, whatever hold says.
        if (!minMax) continue;
        // A hold of 1 shows the minimum mark, 2 the maximum mark, and any other value hides both.
        setMark(row, plate, "min", hold == 1);
        setMark(row, plate, "max", hold == 2);
    }
}

std::string InstallationWindow::valueOf(engine::Node* row, const char* plate) {
    engine::Node* button = row ? row->getChildByName(plate) : nullptr;
    auto* label = button ? button->getChildByNameAs<Label>("value") : nullptr;
    // For a row filled by fillPlate the text includes the unit when the row is the joined one, and
    // leaves it out when it is the split one.
    return label ? label->getString() : "";
}

void InstallationWindow::fillPlates(const Rows& rows, std::span<const PlateField> plates,
                                    const std::vector<std::string>& fields) {
    for (const PlateField& p : plates) fillPlate(rows, p.plate, field(fields, p.field), p.unit, p.unitLabel);
}

void InstallationWindow::fillKeptPlates(Texts& texts, const Rows& rows, std::span<const PlateField> plates,
                                        const std::vector<std::string>& fields, bool autoMark) {
    fillPlates(rows, plates, fields);
    // The list must not be empty, and its order counts: the first plate gives the reported text
    // and carries the auto mark.
    const PlateField& main = plates.front();
    texts.shownTextWithUnit = withUnitText(field(fields, main.field), main.unit);
    texts.shownText = field(fields, main.field);
    setMarks(rows, main.plate, autoMark, false, 0);
}

void InstallationWindow::fillMainValue(Texts& texts, const Rows& rows, const std::string& value,
                                       const std::string& unit) {
    // The names are fixed, so a spec filled through here has to call its main plate "valueButton"
    // and its unit label "unit".
    fillPlate(rows, "valueButton", value, unit, "unit");
    texts.shownTextWithUnit = withUnitText(value, unit);
    texts.shownText = value;
}

void InstallationWindow::setRange(const Rows& rows, const std::string& text) {
    setLabel(rows.joined, "range", text);
    setLabel(rows.split, "range", text);
}

std::string InstallationWindow::phaseWord(const std::string& result) {
    const std::string t = StringUtils::trim(result, StringUtils::TRIM_CHARS);
    // The two known orders fall back to the trimmed text itself when no translation exists.
    if (t == "1.2.3") return text("value.phase.123", t);
    if (t == "3.2.1") return text("value.phase.321", t);
    if (t == "-.-.-") return "";
    // Everything else ends here, an empty result included; only "-.-.-" gives an empty text.
    return text("value.phase.err", "Err");
}

void InstallationWindow::fillPhase(Texts& texts, const Rows& rows, const std::string& result,
                                   std::span<const PlateField> plates, const std::vector<std::string>& fields,
                                   bool autoMark) {
    const std::string word = phaseWord(result);
    setValue(rows.joined, "resultButton", word);
    setValue(rows.split, "resultButton", word);
    // A word has no unit, so both report forms are the same.
    texts.shownTextWithUnit = texts.shownText = word;
    setMarks(rows, "resultButton", autoMark, false, 0);
    for (const PlateField& p : plates) {
        const std::string& value = field(fields, p.field);
        // The unit is appended directly, not through withUnitText, so it shows even beside an
        // empty value.
        setValue(rows.joined, p.plate, value + p.unit);
        setValue(rows.split, p.plate, value);
        // Each plate passed to this function needs a unitLabel, since the name goes into the
        // lookup without a null test.
        setLabel(rows.split, p.unitLabel, p.unit);
    }
}

std::string InstallationWindow::heldValue(Texts& texts, const std::string& value, const char* unit, int hold) {
    // The reading is taken before the hold is applied, so it can itself become the minimum or
    // maximum shown in this update.
    texts.minMax.take(value, unit, InstallationValueParser::toFloat);
    std::string shown = value, shownUnit = unit;
    texts.minMax.apply(hold, shown, shownUnit);
    // Only the value goes back; the caller shows a unit of its own, as fillInsulation does with
    // its fixed one.
    return shown;
}

void InstallationWindow::fillEarth(Texts& texts, const Rows& rows, const std::string& mode, const std::string& value,
                                   bool autoMark) {
    setRange(rows, mode);
    fillMainValue(texts, rows, value, InstallationWindowTables::OHM);
    setMarks(rows, "valueButton", autoMark, false, 0);
}

void InstallationWindow::fillInsulation(Texts& texts, const Rows& rows, const std::vector<std::string>& fields,
                                        const std::string& value, int hold, bool autoMark) {
    using Field = InstallationLineConverter::SharedField;
    static constexpr PlateField MINUTE[] = {
        {"1minButton", Field::INSU_1MIN, InstallationWindowTables::MEGOHM, "1min_unit"}};
    // The ratios as they came.
    static constexpr std::pair<const char*, Field> RATIOS[] = {{"DARButton", Field::INSU_DAR},
                                                               {"PIButton", Field::INSU_PI}};
    setRange(rows, field(fields, Field::INSU_RANGE));
    // The value comes from the caller and not from the record's fields, so a held text can stand
    // here instead of the current reading.
    fillMainValue(texts, rows, value, InstallationWindowTables::MEGOHM);
    setMarks(rows, "valueButton", autoMark, true, hold);
    fillPlates(rows, MINUTE, fields);
    for (const auto& [plate, at] : RATIOS) {
        // The ratios have no unit, so both rows take the same text.
        setValue(rows.joined, plate, field(fields, at));
        setValue(rows.split, plate, field(fields, at));
    }
}

void InstallationWindow::fillRcd(Texts& texts, const Rows& rows, const std::string& reading, const std::string& mode,
                                 bool autoMark, bool hiOhmClearsUnit) {
    // Looked for in this order; the value keeps the text before the last found.
    static constexpr const char* UNITS[] = {"ms", "s", "mA", "V"};
    setRange(rows, mode);
    std::string value = reading, unit = "ms";
    // "ms" has to be tried before "s": "25ms" is cut to "25" at once, whereas "s" first would
    // leave "25m". A reading without any unit keeps the default "ms".
    for (const char* u : UNITS) cutAtUnit(value, u, unit);
    const bool hiOhm = value == HI_OHM;
    if (hiOhm && hiOhmClearsUnit) unit.clear();
    // The joined text leaves the unit off for HI_OHM in either case; hiOhmClearsUnit only decides
    // whether the split row's unit label is emptied too.
    const std::string joined = hiOhm ? value : withUnitText(value, unit);
    setValue(rows.joined, "valueButton", joined);
    setValue(rows.split, "valueButton", value);
    setLabel(rows.split, "unit", unit);
    texts.shownTextWithUnit = joined;
    texts.shownText = value;
    setMarks(rows, "valueButton", autoMark, false, 0);
}

// Cuts at the first match and drops all that follows it. On no match both strings stay unchanged,
// so the caller's earlier unit remains in force.
bool InstallationWindow::cutAtUnit(std::string& value, const char* unitText, std::string& unit) {
    const std::size_t at = value.find(unitText);
    if (at == std::string::npos) return false;
    value.erase(at);
    unit = unitText;
    return true;
}

void InstallationWindow::fillGrid(const Rows& rows, std::span<const Slot> slots,
                                  const std::vector<std::string>& fields) {
    std::string carried; // the unit found last in this update
    for (const Slot& s : slots) {
        std::string stepText, value, unitText;
        std::string v = field(fields, s.field);
        // A slot without a field or with an empty one keeps its three texts empty, which blanks
        // and hides the cell, so nothing of an earlier record is left in it.
        if (s.field >= 0 && !v.empty()) {
            if (s.units == Units::TIME) {
                cutAtUnit(v, "ms", carried);
                cutAtUnit(v, "s", carried);
            } else {
                cutAtUnit(v, "mA", carried);
            }
            // The slots after this one show no unit until one of them brings its own again.
            if (v == HI_OHM) carried.clear();
            stepText = s.stepText;
            value = v;
            // A unit carries over to later slots: with "12ms" and then "15" in two TIME slots,
            // both show "ms".
            unitText = carried;
        }
        // Visibility hangs on the step text, so a slot whose stepText is empty stays hidden even
        // when it has a value.
        const bool shown = !stepText.empty();
        const std::string cell = s.cell;
        const std::string label = cell + "Label", plate = cell + "Button", unitName = cell + "unit";
        for (engine::Node* row : {static_cast<engine::Node*>(rows.joined), static_cast<engine::Node*>(rows.split)}) {
            setLabel(row, label.c_str(), stepText);
            setVisible(row, label.c_str(), shown);
            setVisible(row, plate.c_str(), shown);
        }
        setValue(rows.joined, plate.c_str(), withUnitText(value, unitText));
        setValue(rows.split, plate.c_str(), value);
        // The unit label is handled outside the loop because build creates it in the split row
        // only.
        setLabel(rows.split, unitName.c_str(), unitText);
        setVisible(rows.split, unitName.c_str(), shown);
    }
}

std::string InstallationWindow::text(const char* key, const std::string& fallback) {
    const char* found = btframework::LocalizedString::getString(key, nullptr);
    // An empty translation counts as a missing one. The result is a copy, so it does not depend on
    // how long the found text lives.
    return found && *found ? std::string(found) : fallback;
}
