#pragma once
// Builders of what the meter models show: instrument pictures placed by their
// edges, data-list cells from a per-model rule table, the detail panel, and
// the panes of the report sheet's measurement window. Static only; every
// builder returns an auto-released node (or null where stated). Font sizes
// are design units, never multiplied by the UI scale.
//
// Pictures: addPicture(parent, path, point, corner) puts the picture so that
// the corner (fractions of its size: LEFT_TOP is (0, 1)) lies on the point.
// The sprite keeps its centre anchor, so scaling and turning act about its
// centre; it is named after its path, so tests and callers can find which
// pictures a display shows. A missing picture is left out (null).
//
// List cells: a model lists its columns as ListCellRule rows and calls
// createListCell(rules, fields, column, cellSize); columns that need more than
// a rule can say are handled by the model before that call (listLabel gives
// the common label for any text).
//
// Measurement window (one function, e.g. insulation):
//     growToAtLeast(window, MIN_WINDOW_SIZE);
//     if (record.empty()) { hidePanePair(window, "insu"); return; }
//     ... fields, min/max, limits ...
//     showPanePair(window, "insu", {"function.insu", true}, onTap, range, value, unit, withUnit, hold, autoMark);
// The pair is "insu0" (value and unit in "value") and "insu1" (value in
// "value", unit in its own "unit" label), each made on first use.

#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "core/DataListColInfo.h"
#include "core/ModelDelegate.h"
#include "engine/Types.h"
#include "models/MeterModel.h"

namespace engine {
class Label;
class Node;
class Sprite;
namespace ui {
class Button;
class Layout;
} // namespace ui
} // namespace engine

class MeterViews {
public:
    static constexpr const char* LIST_FONT = "fonts/mplus-1c-regular.ttf";
    // Lines of a wrapped list label, in ems of its font size.
    static constexpr float LIST_LINE_EM = 1.0f;
    // A wrapped list label keeps its own lines while they fit at this share
    // of its font size or more (Label::setShrinkBeforeWrap).
    static constexpr float LIST_KEEP_LINES_SHARE = 0.8f;
    static constexpr const char* DETAIL_FONT = "fonts/mplus-1c-medium.ttf";

    // --- Pictures ---------------------------------------------------------------
    static constexpr engine::Vec2 LEFT_TOP{0.0f, 1.0f};
    static constexpr engine::Vec2 LEFT_BOTTOM{0.0f, 0.0f};
    static constexpr engine::Vec2 LEFT_MIDDLE{0.0f, 0.5f};
    static constexpr engine::Vec2 RIGHT_TOP{1.0f, 1.0f};
    static constexpr engine::Vec2 RIGHT_MIDDLE{1.0f, 0.5f};
    static constexpr engine::Vec2 CENTRE{0.5f, 0.5f};
    static constexpr engine::Vec2 CENTRE_TOP{0.5f, 1.0f};

    // An empty layout of the canvas size (origin lower left, y upwards).
    static engine::ui::Layout* createCanvas(const engine::Size& size);
    // The picture with its corner at point, added to parent; null when missing.
    static engine::Sprite* addPicture(engine::Node* parent, const std::string& path, const engine::Vec2& point,
                                      const engine::Vec2& corner, int z = 0);
    // Width of a picture that addPicture placed (0 for null).
    static float widthOf(const engine::Sprite* picture);
    // The seven-segment characters shared by the displays ("standard/seg_..."),
    // then the given model pictures.
    static std::vector<std::string> segmentPictures(std::initializer_list<const char*> more = {});

    // --- Column tables ----------------------------------------------------------
    // The rows that the models' column tables share: date and time, location,
    // comment 1 and 2, the serial number (hidden until chosen) and the closing
    // row. OVKQ110BT gives the four of the
    // location block other ids.
    static constexpr btframework::DataListColInfo dateTimeColumn() {
        return {"datalist.datetime", 1.3f, engine::TextHAlignment::CENTER, btframework::COLUMN_DATE_TIME, true};
    }
    static constexpr btframework::DataListColInfo locationColumn(int id = btframework::COLUMN_LOCATION) {
        return {"datalist.location", 0.8f, engine::TextHAlignment::CENTER, id, true};
    }
    static constexpr btframework::DataListColInfo comment1Column(int id = btframework::COLUMN_COMMENT1) {
        return {"datalist.comment1", 1.15f, engine::TextHAlignment::LEFT, id, true};
    }
    static constexpr btframework::DataListColInfo comment2Column(int id = btframework::COLUMN_COMMENT2) {
        return {"datalist.comment2", 1.15f, engine::TextHAlignment::LEFT, id, true};
    }
    static constexpr btframework::DataListColInfo serialNoColumn(int id = btframework::COLUMN_SERIAL) {
        return {"datalist.serialno", 0.8f, engine::TextHAlignment::CENTER, id, false};
    }
    static constexpr btframework::DataListColInfo endOfColumns() {
        return {nullptr, 0.0f, engine::TextHAlignment::LEFT, 0, false};
    }

    // --- Data-list cells --------------------------------------------------------
    enum class CellText {
        DATE_TIME,     // the date, "\n", the time (the record's first two fields)
        FIELD,         // field `first`
        FIELD_PAIR,    // field `first`, `text` (a separator), field `second`
        CAPTION_FIELD, // localised `text` (a key), "\n", field `first`
        LOCATION,      // "datalist.with" / "datalist.without" from latitude `first` and longitude first + 1
    };
    struct ListCellRule {
        int columnId;
        CellText kind;
        int first;
        int second;       // FIELD_PAIR only
        const char* text; // separator or caption key
        int needs;        // fields the record must have (LOCATION: for "with")
        float fontSize;
        bool wrap;
    };
    // The date-and-time cell that every model lists first.
    static constexpr ListCellRule DATE_TIME_CELL{btframework::COLUMN_DATE_TIME,
                                                 CellText::DATE_TIME,
                                                 MeterModel::DATE_FIELD,
                                                 MeterModel::TIME_FIELD,
                                                 nullptr,
                                                 MeterModel::TIME_FIELD + 1,
                                                 14,
                                                 false};
    // The cell of the column's id by the rules; null when no rule has the id,
    // the record has fewer than `needs` fields, or the text is empty.
    static engine::Node* createListCell(std::span<const ListCellRule> rules, const std::vector<std::string>& fields,
                                        const btframework::DataListColInfo* column, const engine::Size& cellSize);
    // The text a rule gives ("" when the record is too short).
    static std::string cellText(const ListCellRule& rule, const std::vector<std::string>& fields);
    // "datalist.with" when both coordinates are present and neither is "-".
    static std::string locationCellText(const std::vector<std::string>& fields, std::size_t latitudeIndex);
    // The list label: regular font, white, the cell's size as dimensions,
    // shrunk to fit no lower than legible (else drawn cut), the column's alignment, centred vertically; null for "".
    // With wrap its lines stand one em apart, and it is broken between words
    // only when its own lines would shrink below LIST_KEEP_LINES_SHARE of
    // the font size.
    static engine::Label* listLabel(const std::string& text, const btframework::DataListColInfo* column,
                                    const engine::Size& cellSize, float fontSize, bool wrap);
    // Fits a list label at a legible size (the lists stand at the UI scale),
    // else in the shorter text; the label.
    static engine::Label* fitListLabel(engine::Label* label, const std::string& shorter);

    // --- Detail panel -----------------------------------------------------------
    struct DetailStyle {
        float captionSize = 48;
        float unitSizePortrait = 48;
        float unitSizeLandscape = 48;
        float valueRightInset = 77; // right edges' distances from the panel's right edge
        float unitRightInset = 5;
    };
    // A layout of the panel size with three black labels: the caption (left
    // edge x 0, centre y H/2 + 65), the value (right edge W - 77; centre H/2
    // in portrait, 88 pt, else H/2 - 8, 60 pt) and the unit (right edge W - 5,
    // centre H/2 - 16); a wide unit pushes the value left (keepValueLeftOfUnit).
    static engine::ui::Layout* createDetailPanel(const engine::Size& panelSize, const std::string& caption,
                                                 const std::string& value, const std::string& unit,
                                                 const DetailStyle& style);
    // The least gap between a detail value and its unit.
    static constexpr float DETAIL_UNIT_GAP = 8.0f;
    // Moves a value label placed by its right edge left of the unit label
    // (DETAIL_UNIT_GAP between them), shrinking it when it would then start
    // left of x 0. Nothing for an empty unit.
    static void keepValueLeftOfUnit(engine::Label* value, engine::Label* unit);
    // The same with the common sizes (caption and unit 48 pt).
    static engine::ui::Layout* createDetailPanel(const engine::Size& panelSize, const std::string& caption,
                                                 const std::string& value, const std::string& unit);
    // A black label in the detail font whose point `corner` (fractions of its
    // size, e.g. LEFT_MIDDLE) lies at the position.
    static engine::Label* addDetailLabel(engine::Node* panel, const std::string& text, float size,
                                         const engine::Vec2& corner, const engine::Vec2& position);
    // Portrait when the visible width is smaller than its height.
    static bool isPortrait();

    // --- Measurement window -----------------------------------------------------
    static constexpr engine::Size MIN_WINDOW_SIZE{192.0f, 48.0f};
    static constexpr engine::Size PANE_SIZE{192.0f, 48.0f};
    struct PaneStyle {
        const char* captionKey = nullptr; // caption label text key; null: no caption
        bool minMaxMarks = false;         // "max" and "min" marks on the value button
        bool rangeLabel = true;           // the "range" label
        bool autoMark = true;             // the "auto" mark on the value button
        bool captionCentred = false;      // caption centred on the pane's middle, not standing on it
        float plateLeft = 64;             // the value button's left edge; caption and range
                                          // centred at half of it, the "unit" label 112 right of it
    };
    // A window label: regular font, white, soft shadow, centred text.
    static engine::Label* windowLabel(const std::string& text, float size);
    // Makes the label one line of that width, its text shrunk to fit no
    // lower than the legible size in the units of `space` (the window; null:
    // design units); the label.
    static engine::Label* fitWindowLabel(engine::Label* label, float width, const engine::Node* space = nullptr);
    // A caption of the text of the key in one line of that width: shrunk no
    // lower than the legible size, else the key's shorter form.
    static engine::Label* windowCaption(const char* key, float width, const engine::Node* space);
    // A value plate ("plate_sel_0.png", pressed "plate_sel_1.png") stretched
    // to size, reporting touches to onTap, with a "value" label of six blanks
    // at its centre, fitted as fitWindowLabel does. The caller places and names it.
    static engine::ui::Button* createValueButton(const engine::Size& size,
                                                 const btframework::MeasWindowTapCallback& onTap,
                                                 const engine::Node* space = nullptr);
    // A hidden mark picture on a value plate, named `name`, a third of it
    // outside the plate: at its upper left corner (MIN, MAX) or its lower
    // right (AUTO).
    static void addPlateMark(engine::Node* plate, const char* picture, const char* name, bool upperLeft);
    // Shows or hides the plate's AUTO mark "auto", where it has one. The
    // plate's "value" text keeps to the plate less PLATE_TEXT_INSET on each
    // side, and while the mark shows to the room left of it less
    // PLATE_MARK_GAP, shrunk to fit: the mark covers no foot of the text.
    static void showAutoMark(engine::Node* plate, bool shown);
    static constexpr float PLATE_TEXT_INSET = 4, PLATE_MARK_GAP = 3;
    // Content size at least `minimum` in each dimension.
    static void growToAtLeast(engine::Node* window, const engine::Size& minimum);
    // The window's child pane of that name, made on first use (bare: the pane
    // without unit, with its own "unit" label), after which the window grows
    // to cover it. The value button reports touches to onTap.
    static engine::ui::Layout* obtainPane(engine::ui::Layout* window, const std::string& name, bool bare,
                                          const PaneStyle& style, const btframework::MeasWindowTapCallback& onTap);
    // Sets "range", "value", "unit" (bare panes) and the marks: "max" shown
    // when hold is 2, "min" when 1, "auto" when autoMark.
    static void fillPane(engine::ui::Layout* pane, const std::string& range, const std::string& value,
                         const std::string& unit, int hold, bool autoMark);
    // base + "0" gets value + unit in "value", base + "1" the value and the
    // unit apart; the first is shown when withUnit, the second otherwise.
    static void showPanePair(engine::ui::Layout* window, const std::string& base, const PaneStyle& style,
                             const btframework::MeasWindowTapCallback& onTap, const std::string& range,
                             const std::string& value, const std::string& unit, bool withUnit, int hold, bool autoMark);
    // Hides base + "0" and base + "1" where they exist.
    static void hidePanePair(engine::ui::Layout* window, const std::string& base);
    // The "value" text of a pane's value button ("" when there is none).
    static std::string paneValue(engine::ui::Layout* window, const std::string& paneName);
};
