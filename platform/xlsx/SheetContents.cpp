/*
 * Holds what was read of one sheet and answers look-ups by row and column. addColumns, setRow and
 * addCell fill it, then finish() brings the cells into row-then-column order, which the binary
 * search in cell() depends on. Column spans are searched one after another, while rows sit in a
 * map with entries just for the rows that were set.
 */
#include "xlsx/SheetContents.h"

#include <algorithm>

namespace xlsx {

double SheetContents::columnWidth(int column) const {
    for (const Column& c : columns_)
        if (column >= c.first && column <= c.last) return c.width >= 0.0 ? c.width : defaultColumnWidth;
    return defaultColumnWidth;
}

bool SheetContents::columnHidden(int column) const {
    for (const Column& c : columns_)
        if (column >= c.first && column <= c.last) return c.hidden;
    return false;
}

double SheetContents::rowHeight(int row) const {
    auto it = rows_.find(row);
    // A row can have an entry just for its hidden flag; its height is then still -1 and the
    // default applies.
    return it != rows_.end() && it->second.height >= 0.0 ? it->second.height : defaultRowHeight;
}

bool SheetContents::rowHidden(int row) const {
    auto it = rows_.find(row);
    return it != rows_.end() && it->second.hidden;
}

const CellValue* SheetContents::cell(int row, int column) const {
    auto less = [](const CellValue& c, std::pair<int, int> key) { return std::pair(c.row, c.column) < key; };
    auto it = std::lower_bound(cells_.begin(), cells_.end(), std::pair(row, column), less);
    // lower_bound gives the first cell not before the key, which may be another one: with cells
    // (1,1) and (1,3), asking for (1,2) lands on (1,3) and returns nullptr.
    if (it == cells_.end() || it->row != row || it->column != column) return nullptr;
    return &*it;
}

void SheetContents::addColumns(const Column& columns) { columns_.push_back(columns); }

void SheetContents::setRow(int row, const Row& info) { rows_[row] = info; }

void SheetContents::addCell(CellValue cell) {
    if (!cells_.empty()) {
        const CellValue& last = cells_.back();
        // Equality counts as unsorted too, so that finish() also runs when the sole irregularity
        // is a repeated place.
        if (std::pair(cell.row, cell.column) <= std::pair(last.row, last.column)) sorted_ = false;
    }
    CellRange& r = usedRange;
    if (r.empty()) {
        r = {cell.row, cell.column, cell.row, cell.column};
    } else {
        r.firstRow = std::min(r.firstRow, cell.row);
        r.firstColumn = std::min(r.firstColumn, cell.column);
        r.lastRow = std::max(r.lastRow, cell.row);
        r.lastColumn = std::max(r.lastColumn, cell.column);
    }
    // Moved last, because the range update above still reads the cell.
    cells_.push_back(std::move(cell));
}

void SheetContents::finish() {
    if (sorted_) return;
    // Stable, so that of two cells at one place the later stays last; then
    // keep only that one.
    std::stable_sort(cells_.begin(), cells_.end(), [](const CellValue& a, const CellValue& b) {
        return std::pair(a.row, a.column) < std::pair(b.row, b.column);
    });
    std::vector<CellValue> unique;
    unique.reserve(cells_.size());
    for (CellValue& c : cells_) {
        if (!unique.empty() && unique.back().row == c.row && unique.back().column == c.column)
            unique.back() = std::move(c);
        else
            unique.push_back(std::move(c));
    }
    cells_ = std::move(unique);
    sorted_ = true;
}

} // namespace xlsx
