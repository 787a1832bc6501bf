/*
 * Builds a grid of cells from a JSON layout or from plain lists, draws it through a kept layer and
 * handles its cursor, taps and entered texts. Cells are reached by tag through byTag_ or walked
 * through _cells; JSON rows and columns count from 1, everything inside from 0. The order of
 * building matters: cells come first, then sizes, then merges, which add up those sizes, then
 * borders, which follow the merged cells. Changes go between beginUpdating() and endUpdating(),
 * and the outermost end redraws the cells and then the cursor. The cursor is a child of the sheet
 * but is drawn after the kept layer, so its moving arrows leave the cells' picture alone.
 */
#include "spreadsheet/Sheet.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "core/AppShell.h"
#include "engine/CreateWith.h"
#include "engine/Director.h"
#include "engine/EaseIn.h"
#include "engine/EaseOut.h"
#include "engine/MoveBy.h"
#include "engine/RepeatForever.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sequence.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "engine/render/DrawSignature.h"
#include "engine/render/RenderContext.h"

namespace spreadsheet {

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* CURSOR = "cursor";
constexpr const char* BORDERS = "borders";
constexpr float CURSOR_MARGIN = 21.0f; // the frame stands this far (times k) outside the cell
constexpr float ARROW_BOUNCE = 12.0f;
constexpr int MAX_REF = 1 << 20; // a reference beyond this is clamped; the grid ends at 256 anyway

// One static array serves each missing or mistyped member, so arrayMember can hand out a reference
// that never dangles and its callers can loop without a check.
const rapidjson::Value& emptyArray() {
    static const rapidjson::Value empty(rapidjson::kArrayType);
    return empty;
}

const rapidjson::Value* member(const rapidjson::Value& v, const char* name) {
    if (!v.IsObject()) return nullptr;
    auto it = v.FindMember(name);
    return it == v.MemberEnd() ? nullptr : &it->value;
}

const rapidjson::Value& arrayMember(const rapidjson::Value& v, const char* name) {
    const rapidjson::Value* m = member(v, name);
    return m && m->IsArray() ? *m : emptyArray();
}

// An integer member; 0 when missing or not a number.
int intMember(const rapidjson::Value& v, const char* name) {
    const rapidjson::Value* m = member(v, name);
    if (!m || !m->IsNumber()) return 0;
    if (m->IsInt()) return m->GetInt();
    // The value is clamped before the cast, because converting a double outside the range of int
    // is undefined. 3.7 gives 3, and 1e30 gives MAX_REF.
    const double d = m->GetDouble();
    return d > MAX_REF ? MAX_REF : d < -MAX_REF ? -MAX_REF : static_cast<int>(d);
}

float floatMember(const rapidjson::Value& v, const char* name, float otherwise) {
    const rapidjson::Value* m = member(v, name);
    return m && m->IsNumber() ? static_cast<float>(m->GetDouble()) : otherwise;
}

std::string textMember(const rapidjson::Value& v, const char* name) {
    const rapidjson::Value* m = member(v, name);
    return m && m->IsString() ? std::string(m->GetString(), m->GetStringLength()) : std::string();
}

float thicknessOf(const std::string& style) {
    if (style == "thick" || style == "double") return 3.0f;
    if (style == "medium") return 2.0f;
    return 1.0f;
}

Rect unite(const Rect& a, const Rect& b) {
    const float x0 = std::min(a.origin.x, b.origin.x), y0 = std::min(a.origin.y, b.origin.y);
    const float x1 = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const float y1 = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Multiplies the scales of the node itself and of its ancestors up to the root with the device
// scale, so the result turns the node's units into screen units.
float totalScale(const engine::Node* node) {
    float s = AppShell::getDeviceTypeScale();
    for (const engine::Node* n = node; n; n = n->getParent()) s *= n->getScale();
    return s;
}

engine::Sprite* bar(engine::Node* layer, float w, float h, const Vec2& centre, float rotation,
                    const engine::Color3B& colour, int z) {
    auto* sprite = engine::Sprite::create();
    if (!sprite) return nullptr;
    sprite->setTextureRect(Rect(0, 0, w, h));
    sprite->setColor(colour);
    sprite->setPosition(centre);
    sprite->setRotation(rotation);
    layer->addChild(sprite, z);
    return sprite;
}

// The two moves cancel out, so each round ends where it began and the arrow doesn't drift however
// long it repeats. One round takes half a second.
void bounce(engine::Node* arrow, const Vec2& out) {
    arrow->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::EaseIn::create(engine::MoveBy::create(0.3f, out), 3.0f),
                                 engine::EaseOut::create(engine::MoveBy::create(0.2f, Vec2(-out.x, -out.y)), 3.0f))));
}

} // namespace

// ---- Creating ------------------------------------------------------------------

Sheet* Sheet::create(const rapidjson::Value& value, bool preview) {
    return engine::createWith<Sheet>([&](Sheet& s) { return s.init(value, preview); });
}

Sheet* Sheet::create(unsigned rows, unsigned cols) {
    return engine::createWith<Sheet>([&](Sheet& s) { return s.init(rows, cols); });
}

// Turns a reference such as "AA3" into column 27 and row 3, both counted from 1: A gives 1, the
// second A gives 1 * 26 + 1. A part that is absent stays at the default of Ref, and other
// characters, lower-case letters included, are skipped. Clamping at each step keeps the products
// far inside int however long the text is.
Sheet::Ref Sheet::parseRef(const std::string& ref) {
    Ref out;
    for (char ch : ref) {
        if (ch >= '0' && ch <= '9')
            out.row = std::min(MAX_REF, out.row * 10 + (ch - '0'));
        else if (ch >= 'A' && ch <= 'Z')
            out.column = std::min(MAX_REF, out.column * 26 + (ch - 'A' + 1));
    }
    return out;
}

// Fills the grid from the bottom right to the top left, so loops over _cells, such as those in
// tapAt and writeCellContents, run in that order. byTag_ has MAX_LINES slots for each row,
// whatever the column count, so a column past the grid finds null and not a cell of the next row.
// A cell that can't be created leaves null too, which is why users of getCell check the result.
void Sheet::createCells(int rows, int cols) {
    _rows = rows;
    _cols = cols;
    byTag_.assign(static_cast<std::size_t>(rows) * MAX_LINES, nullptr);
    _cells.reserve(static_cast<std::size_t>(rows) * cols);
    for (int row = rows - 1; row >= 0; --row) {
        for (int col = cols - 1; col >= 0; --col) {
            Cell* cell = Cell::create();
            if (!cell) continue;
            // Must match Cell::getRow() and getColumn(), which divide the tag by 256: row 2,
            // column 3 has the tag 515.
            const int tag = row * MAX_LINES + col;
            addChild(cell, 0, tag);
            _cells.push_back(cell);
            byTag_[tag] = cell;
        }
    }
}

bool Sheet::init(unsigned rows, unsigned cols) {
    // The limits are checked before the casts to int. A column number of MAX_LINES or more would
    // give a tag that belongs to the next row.
    if (!Layout::init() || rows > MAX_LINES || cols > MAX_LINES) return false;
    createCells(static_cast<int>(rows), static_cast<int>(cols));
    return true;
}

bool Sheet::init(const rapidjson::Value& value, bool preview) {
    // Only an object describes a sheet.
    if (!value.IsObject() || !Layout::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _preview = preview;
    if (!preview) {
        setTouchEnabled(true);
        // The sheet accepts each touch in onTouchBegan, so it must not swallow them, or nodes
        // behind it would get none.
        setSwallowTouches(false);
    }
    const rapidjson::Value& rows = arrayMember(value, "rows");
    const rapidjson::Value& cols = arrayMember(value, "cols");
    const rapidjson::Value& styles = arrayMember(value, "styles");
    const rapidjson::Value& merges = arrayMember(value, "merges");

    // The grid: the last cell with a text or a border, the last merge's end,
    // never beyond what a tag can hold.
    int nRows = 0, nCols = 0;
    static const char* const SHOWN[] = {"text",       "topBorder",   "bottomBorder",
                                        "leftBorder", "rightBorder", "diagonalBorder"};
    // Since "r" and "c" count from 1, the largest of them is also the number of rows or columns. A
    // text at r 5, c 3 together with a merge "A1:D2" gives 5 rows and 4 columns. Entries that hold
    // only things like a font size or an alignment don't enlarge the grid.
    for (const auto& style : styles.GetArray()) {
        if (std::none_of(std::begin(SHOWN), std::end(SHOWN), [&](const char* m) { return member(style, m); })) continue;
        nRows = std::max(nRows, intMember(style, "r"));
        nCols = std::max(nCols, intMember(style, "c"));
    }
    for (const auto& merge : merges.GetArray()) {
        const std::string ref = textMember(merge, "ref");
        const std::size_t colon = ref.find(':');
        if (colon == std::string::npos) continue;
        const Ref end = parseRef(ref.substr(colon + 1));
        nRows = std::max(nRows, end.row);
        nCols = std::max(nCols, end.column ? end.column : 1);
    }
    // The cells must exist before beginUpdating(), which passes the bracket on to the cells
    // present at that moment; one added later would get an endUpdating() without its begin.
    createCells(std::min(nRows, MAX_LINES), std::min(nCols, MAX_LINES));

    // Merges add up the cell sizes, so they follow setCellSize. Borders read the visibility,
    // position and size that the merges leave behind, so they come last.
    beginUpdating();
    setCellText(styles);
    setCellSize(rows, cols);
    setCellStyle(styles);
    setMergeCell(merges);
    setBorders(styles);
    endUpdating();
    return true;
}

// ---- Cells -------------------------------------------------------------------

Cell* Sheet::getCellByTag(int tag) const {
    if (tag < 0 || static_cast<std::size_t>(tag) >= byTag_.size()) return nullptr;
    return byTag_[tag];
}

Cell* Sheet::getCell(int row, int col) const {
    // The column needs its own check, as row 0, column 256 would otherwise yield the tag of row 1,
    // column 0.
    if (row < 0 || col < 0 || row >= MAX_LINES || col >= MAX_LINES) return nullptr;
    return getCellByTag(row * MAX_LINES + col);
}

// A missing "r" or "c" reads as 0 and becomes -1 here, so getCell answers null and the callers
// skip the entry.
Cell* Sheet::cellOf(const rapidjson::Value& entry) const {
    return getCell(intMember(entry, "r") - 1, intMember(entry, "c") - 1);
}

Cell* Sheet::getActiveCell() const { return getCellByTag(_cursorTag); }

// ---- Texts, sizes, styles, merges ---------------------------------------------

void Sheet::setCellText(const rapidjson::Value& styles) {
    if (!styles.IsArray()) return;
    for (const auto& style : styles.GetArray()) {
        const rapidjson::Value* text = member(style, "text");
        if (!text) continue;
        Cell* cell = cellOf(style);
        if (!cell) continue;
        if (!text->IsString()) {
            if (!_preview) cell->setReadOnly(true);
            continue;
        }
        const std::string t(text->GetString(), text->GetStringLength());
        if (cell->_checkBox)
            cell->_ticked = t == cell->_tickedText;
        else
            cell->_text = t;
        // The text has to be stored before setReadOnly, which looks for "☐" in it to decide
        // whether the cell becomes a check box.
        cell->_textChanged = true;
        cell->_contentSet = true;
        if (!_preview) cell->setReadOnly(!t.empty());
    }
}

void Sheet::setCellSize(const rapidjson::Value& rows, const rapidjson::Value& cols) {
    const int nr = std::min<int>(_rows, rows.IsArray() ? rows.Size() : 0);
    const int nc = std::min<int>(_cols, cols.IsArray() ? cols.Size() : 0);
    std::vector<float> widths(nc), heights(nr);
    float totalW = 0, totalH = 0;
    for (int c = 0; c < nc; ++c) {
        // A column without a width adds 0 to the total, so a layout with no widths at all reaches
        // the fallbacks below, while its cells still get DEFAULT_COLUMN_WIDTH.
        totalW += floatMember(cols[c], "width", 0);
        widths[c] = floatMember(cols[c], "width", DEFAULT_COLUMN_WIDTH);
    }
    for (int r = 0; r < nr; ++r) totalH += heights[r] = floatMember(rows[r], "height", 0);
    Size size(totalW, totalH);
    // A sheet with no sizes becomes a square on the shorter side of the visible area, and one with
    // a single known dimension becomes a square of that length: heights adding up to 300 without
    // widths give 300 x 300.
    if (totalW == 0 && totalH == 0) {
        const Size visible = engine::Director::getInstance()->getVisibleSize();
        const float side = std::min(visible.width, visible.height);
        size = Size(side, side);
    } else if (totalW == 0) {
        size.width = totalH;
    } else if (totalH == 0) {
        size.height = totalW;
    }
    setContentSize(size);
    placeCells(widths, heights);
}

// The y axis points up and a cell is anchored at its top-left corner, so rows are measured down
// from the sheet's height. With a height of 50 and rows of 20 and 30, the first row sits at y 50
// and the second at y 30. The content size must therefore be set before this runs. Cells beyond
// the given widths or heights keep their size and place.
void Sheet::placeCells(const std::vector<float>& widths, const std::vector<float>& heights) {
    const float height = getContentSize().height;
    const int nc = std::min<int>(_cols, widths.size()), nr = std::min<int>(_rows, heights.size());
    float top = 0;
    for (int r = 0; r < nr; ++r) {
        float left = 0;
        for (int c = 0; c < nc; ++c) {
            if (Cell* cell = getCell(r, c)) {
                cell->setContentSize(Size(widths[c], heights[r]));
                cell->setPosition(Vec2(left, height - top));
            }
            left += widths[c];
        }
        top += heights[r];
    }
}

// A member that is absent leaves the cell's value alone, while one that is present but not
// understood resets it: alignments fall back to left and bottom, a rotation that is no number to
// 0, and shrink and wrap to false unless they are literally true.
void Sheet::setCellStyle(const rapidjson::Value& styles) {
    if (!styles.IsArray()) return;
    for (const auto& style : styles.GetArray()) {
        Cell* cell = cellOf(style);
        if (!cell) continue;
        cell->_fontSize = floatMember(style, "fontSize", cell->_fontSize);
        if (const rapidjson::Value* h = member(style, "horizontalAlignment")) {
            const std::string t = h->IsString() ? h->GetString() : "";
            cell->_hAlign = t == "right" ? 2 : t == "center" ? 1 : 0;
        }
        if (const rapidjson::Value* v = member(style, "verticalAlignment")) {
            const std::string t = v->IsString() ? v->GetString() : "";
            cell->_vAlign = t == "top" ? 0 : t == "center" ? 1 : 2;
        }
        if (member(style, "rotation")) cell->_rotation = intMember(style, "rotation");
        if (const rapidjson::Value* s = member(style, "shrink")) cell->_shrink = s->IsTrue();
        if (const rapidjson::Value* w = member(style, "wrap")) cell->_wrap = w->IsTrue();
        cell->_textChanged = true;
    }
}

void Sheet::setMergeCell(const rapidjson::Value& merges) {
    if (!merges.IsArray()) return;
    for (const auto& merge : merges.GetArray()) {
        const rapidjson::Value* ref = member(merge, "ref");
        if (ref && ref->IsString()) setMergeCell(std::string(ref->GetString(), ref->GetStringLength()));
    }
}

// "B2:C4" becomes rows 1..3 and columns 1..2. The block's height is summed down its first column
// and its width along its first row, counting only visible cells, so what an earlier merge has
// hidden adds nothing. A reference without letters means the first column; a start without a row
// number finds no anchor and is ignored.
void Sheet::setMergeCell(const std::string& ref) {
    const std::size_t colon = ref.find(':');
    if (colon == std::string::npos || colon == 0) return;
    const Ref start = parseRef(ref.substr(0, colon)), end = parseRef(ref.substr(colon + 1));
    const int r0 = start.row - 1, c0 = start.column ? start.column - 1 : 0;
    // Cells beyond the grid add nothing, so the block is cut to it.
    const int r1 = std::min(end.row - 1, _rows - 1), c1 = std::min(end.column ? end.column - 1 : 0, _cols - 1);
    Cell* anchor = getCell(r0, c0);
    if (!anchor) return;
    float height = 0, width = 0;
    for (int r = r0; r <= r1; ++r)
        if (Cell* cell = getCell(r, c0); cell && cell->isVisible()) height += cell->getContentSize().height;
    for (int c = c0; c <= c1; ++c)
        if (Cell* cell = getCell(r0, c); cell && cell->isVisible()) width += cell->getContentSize().width;
    // The whole block is hidden, the anchor included, and only then is the anchor shown at the
    // block's size. The sums above have to be finished first, since they skip hidden cells.
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (Cell* cell = getCell(r, c)) cell->setVisible(false);
    anchor->setContentSize(Size(width, height));
    anchor->setVisible(true);
}

// ---- Building without a layout ------------------------------------------------

void Sheet::setCellText(const std::vector<std::string>& texts) {
    std::size_t i = 0;
    for (int r = 0; r < _rows; ++r) {
        for (int c = 0; c < _cols; ++c, ++i) {
            if (i >= texts.size()) return;
            Cell* cell = getCell(r, c);
            if (!cell) continue;
            if (cell->_checkBox)
                cell->_ticked = texts[i] == cell->_tickedText;
            else
                cell->_text = texts[i];
            cell->_textChanged = true;
            cell->_contentSet = true;
        }
    }
}

void Sheet::setCellSize(const std::vector<float>& widths, const std::vector<float>& heights) {
    const int nc = std::min<int>(_cols, widths.size()), nr = std::min<int>(_rows, heights.size());
    float totalW = 0, totalH = 0;
    for (int c = 0; c < nc; ++c) totalW += widths[c];
    for (int r = 0; r < nr; ++r) totalH += heights[r];
    setContentSize(Size(totalW, totalH));
    placeCells(widths, heights);
}

// Brackets its own changes, unlike the JSON overload, which relies on the bracket set by init.
void Sheet::setCellStyle(const std::vector<CellStyleInfo>& styles) {
    beginUpdating();
    for (const CellStyleInfo& style : styles) {
        Cell* cell = getCell(style.row, style.column);
        if (!cell) continue;
        cell->_fontSize = style.fontSize;
        cell->_hAlign = style.hAlign;
        cell->_vAlign = style.vAlign;
        cell->_textChanged = true;
    }
    endUpdating();
}

// Here rows and columns count from 0, and hidden cells do count in the sums, in contrast to the
// merge by reference. A block reaching past the grid is cut to it.
void Sheet::setMergeCell(const MergeCellInfo& merge) {
    Cell* anchor = getCell(merge.row, merge.column);
    if (!anchor) return;
    float height = 0, width = 0;
    for (int r = merge.row; r < merge.row + merge.rows && r < _rows; ++r)
        if (Cell* cell = getCell(r, merge.column)) height += cell->getContentSize().height;
    for (int c = merge.column; c < merge.column + merge.columns && c < _cols; ++c)
        if (Cell* cell = getCell(merge.row, c)) width += cell->getContentSize().width;
    for (int r = merge.row; r < merge.row + merge.rows && r < _rows; ++r)
        for (int c = merge.column; c < merge.column + merge.columns && c < _cols; ++c)
            if (Cell* cell = getCell(r, c)) cell->setVisible(false);
    anchor->setContentSize(Size(width, height));
    anchor->setVisible(true);
}

void Sheet::setMergeCell(const std::vector<MergeCellInfo>& merges) {
    beginUpdating();
    for (const MergeCellInfo& merge : merges) setMergeCell(merge);
    endUpdating();
}

// ---- Updates -------------------------------------------------------------------

void Sheet::beginUpdating() {
    invalidateDrawing();
    if (_updateCount++ == 0)
        for (Cell* cell : _cells) cell->beginUpdating();
}

void Sheet::endUpdating() {
    // An end without a begin is ignored, which keeps the count from going negative. The cursor is
    // redrawn after the cells because its frame follows the active cell's place and size.
    if (_updateCount < 1) return;
    if (--_updateCount > 0) return;
    for (Cell* cell : _cells) cell->endUpdating();
    redrawCursor();
}

// ---- Borders -------------------------------------------------------------------

namespace {
enum Side { TOP, BOTTOM, LEFT, RIGHT };
} // namespace

void Sheet::setTopBorder(std::vector<BorderInfo>& list, const rapidjson::Value& style) {
    addSide(list, style, "topBorder", TOP);
}
void Sheet::setBottomBorder(std::vector<BorderInfo>& list, const rapidjson::Value& style) {
    addSide(list, style, "bottomBorder", BOTTOM);
}
void Sheet::setLeftBorder(std::vector<BorderInfo>& list, const rapidjson::Value& style) {
    addSide(list, style, "leftBorder", LEFT);
}
void Sheet::setRightBorder(std::vector<BorderInfo>& list, const rapidjson::Value& style) {
    addSide(list, style, "rightBorder", RIGHT);
}
void Sheet::setDiagonalUpBorder(std::vector<BorderInfo>& list, const rapidjson::Value& style) {
    addDiagonal(list, style, true);
}
void Sheet::setDiagonalDownBorder(std::vector<BorderInfo>& list, const rapidjson::Value& style) {
    addDiagonal(list, style, false);
}

void Sheet::addSide(std::vector<BorderInfo>& list, const rapidjson::Value& style, const char* name, int side) {
    const rapidjson::Value* border = member(style, name);
    if (!border) return;
    Cell* cell = cellOf(style);
    if (!cell) return;
    if (!cell->isVisible()) {
        // A hidden cell's bottom or right edge is drawn when the cell beyond it shows.
        Cell* beyond = side == BOTTOM  ? getCell(cell->getRow() + 1, cell->getColumn())
                       : side == RIGHT ? getCell(cell->getRow(), cell->getColumn() + 1)
                                       : nullptr;
        // In a merge A1:B2, the right edge of the hidden B1 is drawn when C1 is visible, but its
        // bottom edge lies inside the block, next to the hidden B2, and is dropped. The anchor's
        // own sides already have the merged size.
        if (!beyond || !beyond->isVisible()) return;
    }
    BorderInfo info;
    info.style = textMember(*border, "style");
    const float t = thicknessOf(info.style);
    info.lineWidth = t;
    const Vec2 p = cell->getPosition();
    const Size s = cell->getContentSize();
    // The rectangle's origin lies on the cell's edge itself, and drawBorders centres the bar on
    // it. A cell at (10, 100) sized 40 x 20 with a thin border gives (10, 100, 40, 1) at the top,
    // (10, 80, 40, 1) at the bottom and (50, 80, 1, 20) at the right.
    switch (side) {
    case TOP: info.rect = Rect(p.x, p.y, s.width, t); break;
    case BOTTOM: info.rect = Rect(p.x, p.y - s.height, s.width, t); break;
    case LEFT: info.rect = Rect(p.x, p.y - s.height, t, s.height); break;
    default: info.rect = Rect(p.x + s.width, p.y - s.height, t, s.height); break;
    }
    const bool horizontal = side == TOP || side == BOTTOM;
    for (BorderInfo& other : list) {
        const float otherT = horizontal ? other.rect.size.height : other.rect.size.width;
        // Rectangles that only touch count as intersecting.
        if (other.colour == info.colour && other.style == info.style && otherT == t &&
            other.rect.intersectsRect(info.rect)) {
            // Like borders that meet become one bar: (0, 80, 40, 1) and (40, 80, 30, 1) join into
            // (0, 80, 70, 1). The first match in the list takes the new piece and ends the search.
            other.rect = unite(other.rect, info.rect);
            return;
        }
    }
    list.push_back(info);
}

void Sheet::addDiagonal(std::vector<BorderInfo>& list, const rapidjson::Value& style, bool up) {
    const rapidjson::Value* border = member(style, "diagonalBorder");
    if (!border) return;
    const std::string direction = textMember(*border, "direction");
    if (direction != "both" && direction != (up ? "up" : "down")) return;
    Cell* cell = cellOf(style);
    if (!cell || !cell->isVisible()) return;
    BorderInfo info;
    info.style = textMember(*border, "style");
    info.lineWidth = thicknessOf(info.style);
    // This origin is the cell's top-left corner, with the height running down from it, whereas an
    // upright side's rectangle starts at its lower end. The diagonal drawing subtracts half the
    // height accordingly.
    info.rect =
        Rect(cell->getPosition().x, cell->getPosition().y, cell->getContentSize().width, cell->getContentSize().height);
    list.push_back(info);
    // A crossed-out cell takes no input, so the cursor passes over it.
    cell->setReadOnly(true);
}

void Sheet::setBorders(const rapidjson::Value& styles) {
    std::vector<BorderInfo> horizontal, vertical, up, down;
    if (styles.IsArray()) {
        for (const auto& style : styles.GetArray()) {
            setTopBorder(horizontal, style);
            setBottomBorder(horizontal, style);
            setLeftBorder(vertical, style);
            setRightBorder(vertical, style);
            setDiagonalUpBorder(up, style);
            setDiagonalDownBorder(down, style);
        }
    }
    stretchBorders(horizontal, vertical);
    drawBorders(horizontal, vertical, up, down);
}

namespace {
// Widens the span [start, start + length) to [lo, hi] at the end(s) that lie
// strictly inside it (by more than a unit), judging both ends as they were.
void stretchSpan(float& start, float& length, float lo, float hi) {
    const float a = start, b = start + length;
    // A span 10..30 against a cell 0..40 grows to 0..40. A span 0..40 against the neighbour 40..80
    // stays as it is, and the margin of one unit keeps a small rounding error from making it
    // spread there.
    const float na = lo < a && a < hi - 1 ? lo : a;
    const float nb = lo + 1 < b && b < hi ? hi : b;
    start = na;
    length = nb - na;
}
} // namespace

// Lets a border given for a part of a merged block run along the block's whole side. With A1:B1
// merged from two columns of 40, a bottom border set on B1 alone spans 40..80 and is widened to
// 0..80. Edges are compared exactly, so they must be computed here as addSide computes them.
void Sheet::stretchBorders(std::vector<BorderInfo>& horizontal, std::vector<BorderInfo>& vertical) const {
    for (const Cell* cell : _cells) {
        if (!cell->isVisible()) continue;
        const float x0 = cell->getPosition().x, x1 = x0 + cell->getContentSize().width;
        const float y1 = cell->getPosition().y, y0 = y1 - cell->getContentSize().height;
        for (BorderInfo& b : horizontal)
            if (b.rect.origin.y == y0 || b.rect.origin.y == y1) stretchSpan(b.rect.origin.x, b.rect.size.width, x0, x1);
        for (BorderInfo& b : vertical)
            if (b.rect.origin.x == x0 || b.rect.origin.x == x1)
                stretchSpan(b.rect.origin.y, b.rect.size.height, y0, y1);
    }
}

void Sheet::drawBorders(const std::vector<BorderInfo>& horizontal, const std::vector<BorderInfo>& vertical,
                        const std::vector<BorderInfo>& up, const std::vector<BorderInfo>& down) {
    invalidateDrawing();
    // The old layer goes first, so calling this again replaces the borders. The new one has z 1,
    // above the cells at 0 and below the cursor at 3.
    if (auto* old = getChildByName(BORDERS)) removeChild(old);
    auto* layer = engine::ui::Layout::create();
    if (!layer) return;
    layer->setContentSize(getContentSize());
    addChild(layer, 1, BORDERS);
    const engine::Color3B black(0, 0, 0), white(255, 255, 255);
    auto centreH = [](const BorderInfo& b) { return Vec2(b.rect.origin.x + b.rect.size.width / 2, b.rect.origin.y); };
    auto centreV = [](const BorderInfo& b) { return Vec2(b.rect.origin.x, b.rect.origin.y + b.rect.size.height / 2); };
    for (const BorderInfo& b : horizontal) bar(layer, b.rect.size.width, b.rect.size.height, centreH(b), 0, black, 0);
    for (const BorderInfo& b : vertical) bar(layer, b.rect.size.width, b.rect.size.height, centreV(b), 0, black, 0);
    // The white middles of double sides get z 1 inside the layer, so they lie over the black bars
    // at 0 wherever lines cross.
    for (const BorderInfo& b : horizontal)
        if (b.style == "double") bar(layer, b.rect.size.width, 1, centreH(b), 0, white, 1);
    for (const BorderInfo& b : vertical)
        if (b.style == "double") bar(layer, 1, b.rect.size.height, centreV(b), 0, white, 1);
    auto diagonal = [&](const BorderInfo& b, bool isUp, float width, const engine::Color3B& colour) {
        const float W = b.rect.size.width, H = b.rect.size.height;
        // A cell of 30 x 40 gives a bar 50 long at about 53 degrees. Zero width is handled apart
        // to avoid dividing by it.
        const float angle = W != 0 ? std::atan(H / W) * 180.0f / 3.14159265358979f : 90.0f;
        // Engine rotations turn clockwise; the up diagonal turns counter-clockwise.
        bar(layer, std::sqrt(W * W + H * H), width, Vec2(b.rect.origin.x + W / 2, b.rect.origin.y - H / 2),
            isUp ? -angle : angle, colour, 0);
    };
    for (const BorderInfo& b : up) diagonal(b, true, b.lineWidth, black);
    for (const BorderInfo& b : down) diagonal(b, false, b.lineWidth, black);
    for (const BorderInfo& b : up)
        if (b.style == "double") diagonal(b, true, 1, white);
    for (const BorderInfo& b : down)
        if (b.style == "double") diagonal(b, false, 1, white);
}

// ---- Drawing -----------------------------------------------------------------

Rect Sheet::layerExtent() const {
    // Borders on the outer edges stand out by half their width at most.
    const Size size = getContentSize();
    // Bars are centred on the edges and are up to 3 wide, so the margin must be at least 1.5 or
    // the outer borders would be cut off.
    return Rect(-LAYER_MARGIN, -LAYER_MARGIN, size.width + 2 * LAYER_MARGIN, size.height + 2 * LAYER_MARGIN);
}

// Besides marking the area in the layer, this records it for appendDrawSignature. The rising
// number tells apart two repaints of the same rectangle, and the oldest record is dropped once
// PARTS_DESCRIBED of them are held.
void Sheet::invalidateDrawing(const engine::Rect& rect) {
    layer_.invalidate(rect);
    if (lastParts_.size() == PARTS_DESCRIBED) lastParts_.erase(lastParts_.begin());
    lastParts_.push_back(PartRepaint{rect, ++partRepaints_});
}

// Describes what visit would draw without walking the cells: the kept layer is one entry, and each
// recent partial repaint is another with its own pixel box. A state that visit depends on must be
// added here as well, or a change to it would leave the signature the same. False means the
// picture can't be described; a hidden sheet adds nothing and returns true.
bool Sheet::appendDrawSignature(engine::DrawSignature& sig, engine::RenderContext& ctx,
                                const engine::AffineTransform& parentTransform) {
    if (!isVisible()) return true;
    const engine::AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    const Rect extent = layerExtent();
    if (!ctx.isDegenerate(world) && ctx.reachesVisibleArea(world, extent)) {
        const Rect pixels = ctx.pixelBounds(world, extent);
        sig.beginEntry(&pixels);
        sig.add(typeid(Sheet).hash_code());
        sig.add(world);
        sig.add(extent);
        sig.add(ctx.getVisibleArea());
        sig.add(int(getDisplayedOpacity()));
        sig.add(wholeRepaints_);
        if (Layout::appendDrawState(sig) == DrawState::UNDESCRIBED) return false;
        for (const PartRepaint& part : lastParts_) {
            const Rect box = ctx.pixelBounds(world, part.rect);
            sig.beginEntry(&box);
            sig.add(part.number);
        }
    }
    engine::Node* cursor = getChildByName(CURSOR);
    return !cursor || !cursor->isVisible() || cursor->appendDrawSignature(sig, ctx, world);
}

void Sheet::visit(engine::RenderContext& ctx, const engine::AffineTransform& parentTransform) {
    if (!isVisible()) return;
    engine::Node* cursor = getChildByName(CURSOR);
    const bool cursorShown = cursor && cursor->isVisible();
    const engine::AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    // A fade (cascaded opacity) changes every cell's pixels (the signature
    // holds the opacity itself).
    if (getDisplayedOpacity() != layerOpacity_) layer_.invalidate();
    layerOpacity_ = getDisplayedOpacity();
    const Rect extent = layerExtent();
    layer_.draw(ctx, world, extent, [&](engine::RenderContext& layer) {
        // The cursor is hidden while the layer is painted so that it isn't kept in the picture,
        // then gets its former visibility back. Layout::visit receives the parent's transform
        // because it applies the sheet's own.
        if (cursor) cursor->setVisible(false);
        Layout::visit(layer, parentTransform);
        if (cursor) cursor->setVisible(cursorShown);
    });
    if (cursorShown) cursor->visit(ctx, world);
}

// ---- Cursor ------------------------------------------------------------------

void Sheet::redrawCursor() {
    if (_preview) return;
    const float s = totalScale(this);
    // Dividing by the total scale keeps the frame's line and arrows the same size on screen at any
    // zoom. At s = 0.5, k is 1/3 and the margin is 7 sheet units; a cell of 60 x 20 gets a frame
    // of 222 x 102 in its own units, shown as 74 x 34.
    const float k = s > 0 ? 1.0f / s / 6.0f : 1.0f;
    Cell* cell = getActiveCell();
    if (!cell) return;
    auto* cursor = static_cast<engine::Scale9Sprite*>(getChildByName(CURSOR));
    if (!cursor) {
        cursor = engine::Scale9Sprite::create("sheetcursor.png");
        if (!cursor) return;
        cursor->setAnchorPoint(Vec2(0, 1));
        addChild(cursor, 3, CURSOR);
        for (const char* name : {"next_right", "next_down"}) {
            auto* arrow = engine::Sprite::create(std::string(name) + ".png");
            if (!arrow) arrow = engine::Sprite::create(); // a missing picture still keeps the node
            cursor->addChild(arrow, 0, name);
        }
    }
    const Vec2 p = cell->getPosition();
    const Size size = cell->getContentSize();
    cursor->setScale(k);
    cursor->setContentSize(Size((size.width + 2 * CURSOR_MARGIN * k) / k, (size.height + 2 * CURSOR_MARGIN * k) / k));
    cursor->setPosition(Vec2(p.x - CURSOR_MARGIN * k, p.y + CURSOR_MARGIN * k));
    const Size frame = cursor->getContentSize();
    auto* right = cursor->getChildByName("next_right");
    auto* down = cursor->getChildByName("next_down");
    // The running bounce is stopped before the arrow is placed; otherwise repeated redraws would
    // pile up actions and carry the arrow away from the frame.
    right->stopAllActions();
    right->setPosition(Vec2(frame.width, frame.height / 2));
    right->setVisible(_nextEnabled && _nextRight);
    if (right->isVisible()) bounce(right, Vec2(ARROW_BOUNCE, 0));
    down->stopAllActions();
    down->setPosition(Vec2(frame.width / 2, 0));
    down->setVisible(_nextEnabled && !_nextRight);
    if (down->isVisible()) bounce(down, Vec2(0, -ARROW_BOUNCE));
}

void Sheet::setCursor(int row, int col) {
    // The tag is stored before the check because setNextCell searches onward from it when the
    // wanted cell is missing, hidden or read-only.
    _cursorTag = row * MAX_LINES + col;
    Cell* cell = getActiveCell();
    if (cell && cell->isVisible() && cell->isEditable())
        redrawCursor();
    else
        setNextCell(true);
}

// Looks for the next visible editable cell, going along the rows or down the columns and wrapping
// at the end. In a grid of 3 rows and 4 columns, right from row 0, column 3 gives index 4, which
// is row 1, column 0; down from row 2, column 0 gives index 3, which is row 0, column 1. Each
// other cell is tried once, and if none fits the cursor stays. The direction is remembered in any
// case, as it selects the arrow shown.
void Sheet::setNextCell(bool right) {
    _nextRight = right;
    const long n = _rows, m = _cols, total = n * m;
    if (total == 0) return;
    const long r = _cursorTag / MAX_LINES, c = _cursorTag % MAX_LINES;
    for (long k = 1; k < total; ++k) {
        long row, col;
        if (right) {
            const long i = (r * m + c + k) % total;
            row = i / m;
            col = i % m;
        } else {
            const long i = (c * n + r + k) % total;
            row = i % n;
            col = i / n;
        }
        Cell* cell = getCell(static_cast<int>(row), static_cast<int>(col));
        if (!cell || !cell->isVisible() || !cell->isEditable()) continue;
        if (_preview) return;
        _cursorTag = cell->getTag();
        redrawCursor();
        return;
    }
}

// Does nothing until redrawCursor has made the cursor, so a preview is unaffected. The cell isn't
// checked for being editable; that is up to the caller.
void Sheet::moveCursorTo(Cell* cell) {
    if (!cell || !getChildByName(CURSOR)) return;
    _cursorTag = cell->getTag();
    redrawCursor();
}

// ---- Touch -------------------------------------------------------------------

bool Sheet::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    Layout::onTouchBegan(touch, event);
    return true; // every touch, whatever the hit test says
}

void Sheet::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    const Vec2 d = touch->getLocation() - touch->getStartLocation();
    // The distance is taken before converting to the sheet's space, so the tap limit doesn't
    // change with the zoom. Only the start and end points count, not the path between them.
    if (std::sqrt(d.x * d.x + d.y * d.y) < TAP_DISTANCE) tapAt(convertToNodeSpace(touch->getLocation()));
    Layout::onTouchEnded(touch, event);
}

void Sheet::tapAt(const Vec2& p) {
    for (Cell* cell : _cells) {
        if (!cell->isVisible()) continue;
        const Rect box = cell->getBoundingBox();
        if (p.x < box.origin.x || p.x > box.origin.x + box.size.width || p.y < box.origin.y ||
            p.y > box.origin.y + box.size.height)
            continue;
        if (!cell->isEditable()) {
            // A read-only check box reports its tap but doesn't take the cursor.
            if (cell->_checkBox && _delegate) _delegate->onCellTapped(this, cell);
            continue;
        }
        // The delegate is called before the cursor moves, so during the call getActiveCell() still
        // gives the previous cell unless the delegate moves the cursor itself.
        if (_delegate) _delegate->onCellTapped(this, cell);
        if (cell->getTag() != _cursorTag) {
            if (!_preview) {
                _cursorTag = cell->getTag();
                redrawCursor();
            }
            return;
        }
    }
}

// ---- Report contents -------------------------------------------------------------

int Sheet::writeCellContents(Writer& writer) const {
    int count = 0;
    writer.StartObject();
    writer.Key("styles");
    writer.StartArray();
    for (const Cell* cell : _cells) {
        if (!cell->isVisible() || (cell->_readOnly && !cell->_checkBox) || !cell->_contentSet) continue;
        const std::string& text = cell->getShownText();
        writer.StartObject();
        writer.Key("r");
        writer.Int(cell->getRow() + 1);
        writer.Key("c");
        writer.Int(cell->getColumn() + 1);
        writer.Key("text");
        writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
        writer.EndObject();
        if (!text.empty()) ++count;
    }
    writer.EndArray();
    writer.EndObject();
    return count;
}

// Entries for read-only cells other than check boxes are ignored, so stored contents can't
// overwrite the form's fixed texts. Cells without an entry keep what they have. Nothing is redrawn
// here, so the caller brackets the call with beginUpdating() and endUpdating().
void Sheet::setCellContents(const rapidjson::Value& sheetObject) {
    const rapidjson::Value* styles = member(sheetObject, "styles");
    if (!styles || !styles->IsArray()) return;
    for (const auto& entry : styles->GetArray()) {
        const rapidjson::Value* text = member(entry, "text");
        if (!text || !text->IsString()) continue;
        Cell* cell = cellOf(entry);
        if (!cell || (cell->_readOnly && !cell->_checkBox)) continue;
        const std::string t(text->GetString(), text->GetStringLength());
        if (cell->_checkBox)
            cell->_ticked = t == cell->_tickedText;
        else
            cell->_text = t;
        cell->_textChanged = true;
        cell->_contentSet = true;
    }
}

} // namespace spreadsheet
