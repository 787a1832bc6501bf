#pragma once
// One worksheet of a report template shown as a grid of Cell nodes.
//
// Built from one sheet object of the layout JSON:
//   {"rows":[{"height":20}],"cols":[{"width":64.03}],
//    "styles":[{"r":1,"c":1,"fontSize":11,"text":"Name","bottomBorder":{"style":"thin","rgb":""}}],
//    "merges":[{"ref":"A1:C2"}]}
// Rows and columns count from 0 inside the sheet and from 1 in the JSON; a
// cell is found by its tag row * 256 + column.
//
// Building (init):
//   1. the grid is as large as the last style with a text or a border and
//      the last merge's end, at most MAX_LINES rows and columns (the tag
//      holds 8 bits of each); row and column lists do not count;
//   2. cells are made from the bottom-right one to the top-left one (that is
//      the order of _cells, which the cursor and the contents rely on);
//   3. texts (a template text makes the cell read-only, a "☐" in it a check
//      box), sizes (column widths, row heights; the first row at the top),
//      styles, merges (the anchor grows over the hidden block), borders
//      (joined, stretched over merged edges, drawn in the "borders" layer at
//      z 1), all inside one update bracket, so each cell redraws once.
// In preview mode the sheet takes no touches, draws no cursor, and only
// diagonal borders make cells read-only.
//
// Children: cells (z 0), "borders" (z 1), "cursor" (z 3, edit mode only).
// Drawing: the cells and borders are one kept layer (engine::KeptLayer); the
// cursor is drawn over it every frame. The kept layer is painted anew, and
// nothing else makes it stale:
//   - whole, when an update begins (beginUpdating), the borders change
//     (drawBorders), or the displayed opacity changes (a fade);
//   - whole, when the sheet's mapping to the target, the visible area or the
//     pixel box it covers changes (a scroll, a zoom: the layer's own check);
//   - only around a cell that redraws by itself (Cell::redraw, its text
//     set): its box before and after.
// Whoever changes what a cell or border draws some other way calls
// invalidateDrawing().
// Report contents, one sheet object: {"styles":[{"r":1,"c":2,"text":"x"}]}.

#include <string>
#include <vector>

#include "engine/render/KeptLayer.h"
#include "engine/ui/Layout.h"
#include "rapidjson/document.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "spreadsheet/BorderInfo.h"
#include "spreadsheet/Cell.h"
#include "spreadsheet/CellStyleInfo.h"
#include "spreadsheet/MergeCellInfo.h"
#include "spreadsheet/SheetDelegate.h"

namespace spreadsheet {

class Sheet : public engine::ui::Layout {
public:
    static constexpr int MAX_LINES = 256;
    static constexpr float TAP_DISTANCE = 10.0f;
    static constexpr float DEFAULT_COLUMN_WIDTH = 67.04f;
    // The kept layer reaches this far past the sheet's edges, wider than any
    // border; nothing outside it is ever seen.
    static constexpr float LAYER_MARGIN = 8.0f;
    using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

    // Null when the value is not an object.
    static Sheet* create(const rapidjson::Value& value, bool preview);
    // A sheet of rows x cols empty cells, without a layout (at most 256 each).
    static Sheet* create(unsigned rows, unsigned cols);
    bool init() override { return Layout::init(); }
    bool init(const rapidjson::Value& value, bool preview);
    bool init(unsigned rows, unsigned cols);

    // ---- Building from a layout -------------------------------------------
    void setCellText(const rapidjson::Value& styles);
    void setCellSize(const rapidjson::Value& rows, const rapidjson::Value& cols);
    void setCellStyle(const rapidjson::Value& styles);
    void setMergeCell(const rapidjson::Value& merges);
    void setMergeCell(const std::string& ref);
    void setBorders(const rapidjson::Value& styles);
    void setTopBorder(std::vector<BorderInfo>& list, const rapidjson::Value& style);
    void setBottomBorder(std::vector<BorderInfo>& list, const rapidjson::Value& style);
    void setLeftBorder(std::vector<BorderInfo>& list, const rapidjson::Value& style);
    void setRightBorder(std::vector<BorderInfo>& list, const rapidjson::Value& style);
    void setDiagonalUpBorder(std::vector<BorderInfo>& list, const rapidjson::Value& style);
    void setDiagonalDownBorder(std::vector<BorderInfo>& list, const rapidjson::Value& style);

    // ---- Building without a layout ------------------------------------------
    void setCellText(const std::vector<std::string>& texts);
    void setCellSize(const std::vector<float>& widths, const std::vector<float>& heights);
    void setCellStyle(const std::vector<CellStyleInfo>& styles);
    void setMergeCell(const MergeCellInfo& merge);
    void setMergeCell(const std::vector<MergeCellInfo>& merges);

    // A cell reference such as "AB12": (row number, column number), from 1;
    // 0 for a part without digits or letters. Other characters are ignored.
    struct Ref {
        int row = 0;
        int column = 0;
    };
    static Ref parseRef(const std::string& ref);

    // ---- Updates ---------------------------------------------------------
    void beginUpdating();
    void endUpdating();

    // ---- Cells and cursor ------------------------------------------------
    // The cell at (row, col), from 0, or null.
    Cell* getCell(int row, int col) const;
    Cell* getCellByTag(int tag) const;
    // The cell under the cursor, or null (a sheet without cells).
    Cell* getActiveCell() const;
    void redrawCursor();
    void setCursor(int row, int col);
    void setNextCell(bool right);
    void moveCursorTo(Cell* cell);

    // ---- Report contents ---------------------------------------------------
    // Writes this sheet's object; the number of entries with a text.
    int writeCellContents(Writer& writer) const;
    // Sets the texts the object names; the caller brackets it with
    // beginUpdating() / endUpdating().
    void setCellContents(const rapidjson::Value& sheetObject);

    // ---- Drawing -----------------------------------------------------------
    void visit(engine::RenderContext& ctx, const engine::AffineTransform& parentTransform) override;
    // Described by what paints the kept layer anew: the sheet's mapping,
    // the visible area, its background and opacity, a count of the whole
    // repaints asked for, and an entry over each of the last rectangles
    // repainted alone (so a screen kept whole around the sheet repaints
    // only those); then the cursor by its own signature.
    bool appendDrawSignature(engine::DrawSignature& sig, engine::RenderContext& ctx,
                             const engine::AffineTransform& parentTransform) override;
    // The cells or borders changed: the next frame paints them anew.
    void invalidateDrawing() {
        layer_.invalidate();
        ++wholeRepaints_;
    }
    // Only this rectangle of the sheet changed.
    void invalidateDrawing(const engine::Rect& rect);
    // Whether the last frame copied the kept cells and borders.
    bool drewKeptLayer() const { return layer_.wasCopied(); }

    // ---- Touch -------------------------------------------------------------
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    int getRows() const { return _rows; }
    int getCols() const { return _cols; }
    int getCursorTag() const { return _cursorTag; }
    bool isPreview() const { return _preview; }
    const std::vector<Cell*>& getCells() const { return _cells; }

    SheetDelegate* _delegate = nullptr;
    bool _nextEnabled = true;
    bool _nextRight = true;

private:
    void createCells(int rows, int cols);
    // Sizes and places the cells of the first columns and rows named, the
    // first row at the top of the sheet's content size.
    void placeCells(const std::vector<float>& widths, const std::vector<float>& heights);
    // The cell a style or contents entry names ("r", "c" from 1), or null.
    Cell* cellOf(const rapidjson::Value& entry) const;
    // One side border: the segment of a visible cell (or of a hidden cell
    // whose neighbour beyond that side is visible), joined into the list.
    void addSide(std::vector<BorderInfo>& list, const rapidjson::Value& style, const char* member, int side);
    void addDiagonal(std::vector<BorderInfo>& list, const rapidjson::Value& style, bool up);
    void stretchBorders(std::vector<BorderInfo>& horizontal, std::vector<BorderInfo>& vertical) const;
    void drawBorders(const std::vector<BorderInfo>& horizontal, const std::vector<BorderInfo>& vertical,
                     const std::vector<BorderInfo>& up, const std::vector<BorderInfo>& down);
    void tapAt(const engine::Vec2& point);

    int _updateCount = 0;
    int _rows = 0;
    int _cols = 0;
    int _cursorTag = 0;
    std::vector<Cell*> _cells;
    bool _preview = false;
    std::vector<Cell*> byTag_; // MAX_LINES * MAX_LINES slots once cells exist
    // The rectangle of the sheet's space the kept layer covers.
    engine::Rect layerExtent() const;

    engine::KeptLayer layer_;
    int layerOpacity_ = -1; // the displayed opacity the kept layer was painted at
    // For the signature: whole repaints asked for, and the last rectangles
    // repainted alone, each with its number among them.
    struct PartRepaint {
        engine::Rect rect;
        unsigned long number;
    };
    unsigned long wholeRepaints_ = 0, partRepaints_ = 0;
    std::vector<PartRepaint> lastParts_;
    static constexpr std::size_t PARTS_DESCRIBED = 8;
};

} // namespace spreadsheet
