#pragma once
// The report sheet's measurement window of the installation testers (Q112,
// Q113), built once for both and varied by tables.
//
// The sheet passes its window layout every frame. Each window of a test
// function keeps two rows in it, found again by name on every call:
//   stem + "0"  the joined row: every plate shows value and unit in one text,
//               visible when the sheet enters values with their unit;
//   stem + "1"  the split row: the bare value on the plate, the unit in its
//               own label to the right, visible otherwise.
// Rows lie unpositioned at the window layout's origin, on top of each other.
// Positions are centres in the row (y up from its lower edge); a plate is
// given by its left edge. A tap on a plate hands the sheet the text of the
// plate's "value" label, so that label holds exactly what the cell is to get.
//
// A window, in steps (run):
//   1. Not its Function: remove both rows (with clean-up) and stop.
//   2. Fewer fields than it reads: stop, nothing changes.
//   3. Build each missing row from the window's Element table, then grow the
//      window layout to cover both rows.
//   4. The window's fill sets texts and marks; then one row is made visible.
//
// The dispatcher (beginUpdate) keeps the window layout at least 864 x 48,
// forgets the Function on a record without one (fewer than 8 fields; no
// window runs) and empties the kept texts when the Function changes. The
// kept texts are the main plate's texts as last shown (the report text of
// automatic entry) and the minimum and maximum of the hold.
//
// The automatic RCD sequences show grids of slots (Slot): slot "11" is the
// step label "11Label", the plate "11Button" and, in the split row, the unit
// label "11unit"; column c has its step label centred on x 96 + 192(c-1), its
// plate's left edge on 128 + 192(c-1) and its unit label on 240 + 192(c-1).
// fillGrid reads the slots in table order and carries the last unit found to
// a value without one ("25ms", "40" shows "40ms"); "Hi ohm" clears it.

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/ModelDelegate.h"
#include "engine/Types.h"
#include "models/InstallationLineConverter.h"
#include "models/MeterViews.h"
#include "models/MinMaxHold.h"

namespace engine {
class Node;
namespace ui {
class Layout;
} // namespace ui
} // namespace engine

class InstallationWindow {
public:
    static constexpr const char* FONT = MeterViews::LIST_FONT; // every window label
    static constexpr engine::Size MIN_SIZE{864.0f, 48.0f};
    static constexpr std::size_t FUNCTION_FIELD = InstallationLineConverter::FUNCTION;
    static constexpr const char* HI_OHM = "Hi ohm";

    // --- Row tables -------------------------------------------------------------
    enum class Kind {
        CAPTION,    // font 16, centred; lower edge on y
        SUBCAPTION, // font 16, centred; upper edge on y (the "range" line)
        POINT,      // line width `width`, right-aligned, shrinks to fit; upper edge on y
        STEP,       // as POINT, centred on (x, y)
        PLATE,      // value plate: left edge x, centre y, "value" label of six blanks
        UNIT,       // split row only: line width 30, left-aligned, shrinks, font 20
    };
    enum class Source { LITERAL, KEY, EV_KEY }; // EV_KEY: "EV/" + the key's text
    enum class In { BOTH, JOINED, SPLIT };
    enum Marks : unsigned { NO_MARKS = 0, AUTO_MARK = 1, MIN_MAX_MARKS = 2 };

    struct Element {
        Kind kind;
        In in;
        const char* name; // null: no name
        const char* text; // literal or key; null: blanks
        Source source;
        float x, y;
        float width;      // line width of a label; a plate's width in the joined row
        float splitWidth; // a plate's width in the split row
        float fontSize;
        int z, splitZ; // local z-order in the joined and split row
        unsigned marks;
    };
    static constexpr Element caption(const char* text, Source source = Source::KEY, float lowerEdge = 24) {
        return {Kind::CAPTION, In::BOTH, nullptr, text, source, 32, lowerEdge, 0, 0, 16, 0, 0, NO_MARKS};
    }
    static constexpr Element subcaption(const char* name, const char* text, float upperEdge = 24) {
        return {Kind::SUBCAPTION, In::BOTH, name, text, Source::LITERAL, 32, upperEdge, 0, 0, 16, 0, 0, NO_MARKS};
    }
    static constexpr Element point(const char* text, float x, float fontSize = 16, float width = 64,
                                   Source source = Source::LITERAL) {
        return {Kind::POINT, In::BOTH, nullptr, text, source, x, 24, width, 0, fontSize, 0, 0, NO_MARKS};
    }
    static constexpr Element step(const char* name, const char* text, float x, float y) {
        return {Kind::STEP, In::BOTH, name, text, Source::LITERAL, x, y, 64, 0, 16, 0, 0, NO_MARKS};
    }
    static constexpr Element plate(const char* name, float left, float y = 24, float width = 128, float splitWidth = 96,
                                   int z = 0, unsigned marks = NO_MARKS) {
        return {Kind::PLATE, In::BOTH, name, nullptr, Source::LITERAL, left, y, width, splitWidth, 20, z, z, marks};
    }
    // The main plate: above its neighbours, with the marks.
    static constexpr Element mainPlate(const char* name, float left, unsigned marks = AUTO_MARK, int z = 1) {
        return plate(name, left, 24, 128, 96, z, marks);
    }
    static constexpr Element unit(const char* name, float x, float y = 24, const char* text = nullptr) {
        return {Kind::UNIT, In::SPLIT, name, text, Source::LITERAL, x, y, 30, 0, 20, 0, 0, NO_MARKS};
    }

    // One grid slot (see the header comment); field < 0: never holds a result.
    enum class Units { TIME, CURRENT }; // "ms" then "s"; "mA"
    static constexpr int NO_FIELD = -1;
    struct Slot {
        const char* cell; // "11"
        int column;       // 1..4
        float y;          // the row's middle
        int field;        // NO_FIELD: the slot stays hidden
        const char* stepText;
        Units units;
        int z, splitZ;
    };

    struct RowsSpec {
        const char* joinedName;
        const char* splitName;
        engine::Size joinedSize, splitSize;
        std::span<const Element> captions; // built first (twin windows differ only there)
        std::span<const Element> elements;
        std::span<const Slot> slots; // built last
    };
    struct Rows {
        engine::ui::Layout* joined = nullptr;
        engine::ui::Layout* split = nullptr;
    };

    // --- Kept texts and dispatcher ----------------------------------------------
    struct Texts {
        std::string function; // the Function of the last record served
        MinMaxHold minMax;
        std::string shownTextWithUnit, shownText;
        // Empties the six kept texts (not the Function).
        void clearKept();
    };
    // Grows the window, splits the record; false when it has no Function
    // (which is then forgotten). A new Function empties the kept texts.
    static bool beginUpdate(Texts& texts, engine::ui::Layout* window, const std::string& record,
                            std::vector<std::string>& fields);
    // "" for a record without a Function or of the Function that keeps no
    // text; else the kept text of the main plate.
    static std::string reportText(const Texts& texts, const std::string& record, bool withUnit,
                                  const char* silentFunction);

    // --- One window ---------------------------------------------------------------
    // A model's window: the record split at ",", then the arguments of the
    // model's updateMeasWindow.
    using Fields = std::vector<std::string>;
    using Updater = void(const Fields& fields, engine::ui::Layout* window,
                         const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold, bool autoMark);
    using Fill = std::function<void(const Rows&)>;
    // Steps 1-4 of the header comment; the rows are passed to fill only when
    // both exist.
    static void run(engine::ui::Layout* window, const RowsSpec& spec, bool matches,
                    const std::vector<std::string>& fields, std::size_t needs,
                    const btframework::MeasWindowTapCallback& onTap, bool withUnit, const Fill& fill);
    static void removeRows(engine::ui::Layout* window, const RowsSpec& spec);
    // Field i, or "" beyond the end.
    static const std::string& field(const std::vector<std::string>& fields, int i);

    // --- Filling --------------------------------------------------------------------
    // The field trimmed, followed by the unit when the trimmed text is not empty.
    static std::string withUnitText(const std::string& value, const std::string& unit);
    // Joined plate: withUnitText(value, unit); split plate: value as it is;
    // the split row's unit label (when named) the unit.
    static void fillPlate(const Rows& rows, const char* plate, const std::string& value, const std::string& unit,
                          const char* unitLabel);
    static void setValue(engine::Node* row, const char* plate, const std::string& text);
    static void setLabel(engine::Node* row, const char* label, const std::string& text);
    static void setVisible(engine::Node* row, const char* name, bool visible);
    static void setMark(engine::Node* row, const char* plate, const char* mark, bool visible);
    // The "auto" mark, and with hold the "min" (hold 1) and "max" (hold 2) marks.
    static void setMarks(const Rows& rows, const char* plate, bool autoMark, bool minMax, int hold);
    // The text of a plate's "value" label ("" when absent).
    static std::string valueOf(engine::Node* row, const char* plate);

    // A plate filled from one field (joined: trimmed with unit; split: as it is).
    struct PlateField {
        const char* plate;
        int field;
        const char* unit;
        const char* unitLabel; // split row's unit label; null: none
    };
    static void fillPlates(const Rows& rows, std::span<const PlateField> plates,
                           const std::vector<std::string>& fields);
    // fillPlates, then keeps the first plate's texts and sets its "auto" mark.
    static void fillKeptPlates(Texts& texts, const Rows& rows, std::span<const PlateField> plates,
                               const std::vector<std::string>& fields, bool autoMark);
    // The main plate "valueButton" with the split row's "unit": the value
    // (already held and limited) with its unit, kept as the report text.
    static void fillMainValue(Texts& texts, const Rows& rows, const std::string& value, const std::string& unit);
    // Both rows' second line "range".
    static void setRange(const Rows& rows, const std::string& text);

    // The phase word of a result code: "1.2.3", "3.2.1" localised, "-.-.-"
    // nothing, anything else the error word.
    static std::string phaseWord(const std::string& result);
    // "resultButton" shows (and keeps) the word; the other plates append their
    // unit to the untrimmed field, empty or not.
    static void fillPhase(Texts& texts, const Rows& rows, const std::string& result, std::span<const PlateField> plates,
                          const std::vector<std::string>& fields, bool autoMark);
    // Takes the reading into the minimum and maximum, then gives the reading,
    // or with hold 1 or 2 the kept minimum or maximum.
    static std::string heldValue(Texts& texts, const std::string& value, const char* unit, int hold);
    // Earth: the mode line and the (limited) resistance.
    static void fillEarth(Texts& texts, const Rows& rows, const std::string& mode, const std::string& value,
                          bool autoMark);
    // Insulation: field 15 on the mode line, the shown (held, limited) value
    // with the hold marks, the one-minute value, DAR and PI as they came.
    static void fillInsulation(Texts& texts, const Rows& rows, const std::vector<std::string>& fields,
                               const std::string& value, int hold, bool autoMark);
    // RCD: the reading split into value and unit ("25ms", "1.5s", "18mA",
    // "1.2V"; none of them: "ms"); "Hi ohm" stands alone on the joined plate,
    // and with hiOhmClearsUnit the unit label is empty too.
    static void fillRcd(Texts& texts, const Rows& rows, const std::string& reading, const std::string& mode,
                        bool autoMark, bool hiOhmClearsUnit);

    // Cuts the value before the first unit text and sets unit; false when absent.
    static bool cutAtUnit(std::string& value, const char* unitText, std::string& unit);
    static void fillGrid(const Rows& rows, std::span<const Slot> slots, const std::vector<std::string>& fields);

    // The localised text of a key; the fallback when the key is missing.
    static std::string text(const char* key, const std::string& fallback);

private:
    // The rows' labels are fitted at a legible size in the units of `space`
    // (the window they go into).
    static engine::ui::Layout* build(const RowsSpec& spec, bool joined, const btframework::MeasWindowTapCallback& onTap,
                                     const engine::Node* space);
};
