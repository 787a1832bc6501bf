#pragma once
// What the reader takes from one sheet of a workbook: cells, used range,
// column widths, row heights, hidden rows and columns, merged ranges.
//
// Sizes:
//   - column widths are in the file's character units (<col width>); a column
//     the XML leaves undefined, or one without a width, has the sheet's
//     default: <sheetFormatPr defaultColWidth>, else the width that
//     baseColWidth gives in Excel's pixel rule (characters * 7 + 5 pixels,
//     rounded up to a multiple of 8, back in characters to two decimals:
//     8 -> 8.43), else 8.43;
//   - row heights are in points (<row ht>); a row without ht has
//     <sheetFormatPr defaultRowHeight>, else 15.
// Used range: from the first to the last row and column of the <c> elements
// present, empty ones (a format only) included; empty when there are none.
// Merged ranges are the <mergeCell ref> texts in file order, not clipped.

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "xlsx/CellRef.h"
#include "xlsx/CellValue.h"

namespace xlsx {

enum class SheetKind { Worksheet, Chartsheet, Other };

class SheetContents {
public:
    static constexpr double EXCEL_COLUMN_WIDTH = 8.43;
    static constexpr double EXCEL_ROW_HEIGHT = 15.0;
    // The most cells, merged ranges and text the reader takes from one
    // sheet; a sheet with more is refused (real forms have a few thousand cells and
    // dozens of merges; a hostile one could cost hundreds of MiB).
    static constexpr std::size_t MAX_CELLS = 500'000;
    static constexpr std::size_t MAX_MERGES = 65'536;
    // The most bytes of cell texts in all: cells that name one long shared
    // string each get a copy of it.
    static constexpr std::size_t MAX_TEXT = 32u << 20;

    std::string title;
    bool hidden = false; // state "hidden" or "veryHidden"
    SheetKind kind = SheetKind::Worksheet;

    CellRange usedRange;
    double defaultColumnWidth = EXCEL_COLUMN_WIDTH;
    double defaultRowHeight = EXCEL_ROW_HEIGHT;
    std::vector<std::string> merges;

    double columnWidth(int column) const;
    bool columnHidden(int column) const;
    double rowHeight(int row) const;
    bool rowHidden(int row) const;

    // The cell at (row, column), or nullptr when the sheet has no <c> there.
    const CellValue* cell(int row, int column) const;
    // Every cell present, rows first, then columns.
    const std::vector<CellValue>& cells() const { return cells_; }

    // Filled by the reader.
    struct Column {
        int first = 0, last = 0; // 1-based, inclusive
        double width = -1.0;     // < 0: the default
        bool hidden = false;
    };
    struct Row {
        double height = -1.0; // < 0: the default
        bool hidden = false;
    };
    void addColumns(const Column& columns);
    void setRow(int row, const Row& info);
    // Cells must come in row-then-column order; one out of order, or a second
    // cell at the same place, is sorted in (the later one wins).
    void addCell(CellValue cell);
    void finish();

private:
    std::vector<Column> columns_; // in file order; the first match wins
    std::map<int, Row> rows_;
    std::vector<CellValue> cells_;
    bool sorted_ = true;
};

} // namespace xlsx
