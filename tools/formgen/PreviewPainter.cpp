/*
 * Draws a sheet's outline to a PNG from its row and column sizes, merges and border styles,
 * without any text. The sizes are summed into edge positions first, since both the scale and every
 * shape are taken from them. The merged title area is filled before the borders are stroked, so
 * the lines stay on top of the shading.
 */
#include "tools/formgen/PreviewPainter.h"

#include <cairo.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "xlsx/CellRef.h"

namespace formgen {

namespace {

// Which merge (index) a grid cell belongs to, -1 for none.
std::vector<int> mergeMap(const btframework::SheetData& sheet, int rows, int cols) {
    // One entry per cell, row after row and counted from 0, while ranges count from 1.
    std::vector<int> map(static_cast<size_t>(rows) * cols, -1);
    for (size_t m = 0; m < sheet.merges.size(); ++m) {
        auto range = xlsx::CellRef::parseRange(sheet.merges[m]);
        // An unreadable range is skipped, but the other merges keep their index in the list.
        if (!range) continue;
        // The part of a range beyond the grid is cut off, since the map has no entries for it.
        // Where ranges overlap, the later one wins.
        for (int r = range->firstRow; r <= std::min(range->lastRow, rows); ++r)
            for (int c = range->firstColumn; c <= std::min(range->lastColumn, cols); ++c)
                map[static_cast<size_t>(r - 1) * cols + (c - 1)] = static_cast<int>(m);
    }
    return map;
}

} // namespace

bool PreviewPainter::paint(const btframework::SheetData& sheet, const std::string& path) {
    const int rows = static_cast<int>(sheet.rows.size());
    const int cols = static_cast<int>(sheet.cols.size());
    // One more edge than cells: widths 20 and 30 give x = 0, 20, 50, so column c lies between x[c]
    // and x[c + 1]. Negative sizes count as 0.
    std::vector<double> x(cols + 1, 0.0), y(rows + 1, 0.0);
    for (int c = 0; c < cols; ++c) x[c + 1] = x[c] + std::max(0.0f, sheet.cols[c].size);
    for (int r = 0; r < rows; ++r) y[r + 1] = y[r] + std::max(0.0f, sheet.rows[r].size);
    const double margin = 12.0;
    // Only ever shrinks: 456 pixels remain between the margins, so a sheet 912 wide is drawn at
    // 0.5 and a narrow one at its own size. A sheet without width skips the division.
    const double scale = x[cols] > 0 ? std::min(1.0, (MAX_WIDTH - 2 * margin) / x[cols]) : 1.0;
    const int width = MAX_WIDTH;
    // A sheet with few or no rows still gets a picture 64 pixels high.
    const int height = std::max(64, static_cast<int>(y[rows] * scale + 2 * margin));

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_translate(cr, margin, margin);
    cairo_scale(cr, scale, scale);

    const std::vector<int> merges = mergeMap(sheet, rows, cols);
    auto mergeAt = [&](int r, int c) {
        // -2 differs from every merge index, so borders on the sheet's outer edge are kept even
        // for merged cells.
        if (r < 0 || c < 0 || r >= rows || c >= cols) return -2;
        return merges[static_cast<size_t>(r) * cols + c];
    };
    // The title bar: the first merged range, shaded.
    if (!sheet.merges.empty()) {
        // A range that reaches past the grid gets no shading, because its far edges have no entry
        // in x and y.
        if (auto t = xlsx::CellRef::parseRange(sheet.merges[0]); t && t->lastRow <= rows && t->lastColumn <= cols) {
            cairo_set_source_rgb(cr, 0.85, 0.88, 0.92);
            cairo_rectangle(cr, x[t->firstColumn - 1], y[t->firstRow - 1], x[t->lastColumn] - x[t->firstColumn - 1],
                            y[t->lastRow] - y[t->firstRow - 1]);
            cairo_fill(cr);
        }
    }
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    // The context is scaled, so this makes lines one pixel wide in the picture at any scale.
    cairo_set_line_width(cr, 1.0 / scale);
    for (const btframework::CellData& cell : sheet.styles) {
        const int r = cell.r - 1, c = cell.c - 1;
        const int m = mergeAt(r, c);
        // A side inside a merged range is not drawn.
        auto side = [&](const std::string& style, int nr, int nc, double x0, double y0, double x1, double y1) {
            // With A1:B1 merged, the right side of A1 is left out because B1 has the same index.
            // Unmerged cells share -1, so m >= 0 keeps their borders.
            if (style.empty() || (m >= 0 && mergeAt(nr, nc) == m)) return;
            cairo_move_to(cr, x0, y0);
            cairo_line_to(cr, x1, y1);
        };
        side(cell.topStyle, r - 1, c, x[c], y[r], x[c + 1], y[r]);
        side(cell.bottomStyle, r + 1, c, x[c], y[r + 1], x[c + 1], y[r + 1]);
        side(cell.leftStyle, r, c - 1, x[c], y[r], x[c], y[r + 1]);
        side(cell.rightStyle, r, c + 1, x[c + 1], y[r], x[c + 1], y[r + 1]);
    }
    // All sides are gathered in one path and stroked once, so an edge named by two neighbouring
    // cells doesn't come out darker.
    cairo_stroke(cr);
    cairo_destroy(cr);
    // The result is kept so that the surface can be freed on failure too.
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

} // namespace formgen
