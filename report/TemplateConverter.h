#pragma once
// Template conversion: an XLSX workbook becomes the layout JSON that the
// sheet editor lays a report out from, one object per visible worksheet.
//
//   [{"version":"1.1.0","name":"Sheet1",
//     "rows":[{"height":20.0}],            pixels; -1 for a hidden row
//     "cols":[{"width":64.03...}],         pixels; 0 for a hidden column
//     "styles":[{"r":1,"c":1,"fontSize":11.0,"horizontalAlignment":"center",
//                "bottomBorder":{"style":"thin"},"text":"Title",
//                "rotation":0,"shrink":false,"wrap":false}],
//     "merges":[{"ref":"A1:C1"}]}]
//
// Steps per sheet (in workbook order; hidden sheets and sheets without cells
// of their own, such as chartsheets, are skipped but counted for progress):
//   1. Grid: the used range of the cells present (format-only cells count)
//      reaches its last row and column; the grid runs from A1 to there,
//      capped at 100 rows and 200 columns.
//   2. Column widths: fma(width in characters, 7.0001, 5.0188) as float, 0
//      hidden; row heights: points / 72 * 96 as float, -1 hidden. Where the
//      file is silent the sheet's defaults apply (sheetFormatPr, else 8.43
//      characters and 15 points).
//   3. Cells: the text (shared, inline, formula string; a number's shortest
//      text, then aligned "right"; a date gives no text). With a format: font
//      size; an applied alignment mapped by ALIGNMENTS, with rotation, shrink
//      and wrap; an applied border's five style names (lower case) and the
//      diagonal direction. Without a format: font size 0, nothing else.
//   4. Merged ranges in file order, clipped to the sheet editor's 256 x 256
//      cells (a range wholly beyond is dropped), so a hostile template cannot
//      make millions of cells; at most MAX_MERGES of them are kept.
// A workbook whose sheets would give more than MAX_LAYOUT_CELLS cell objects
// or MAX_LAYOUT_TEXT bytes of cell texts in all is refused: its layout, and
// every step that parses it again (previews, the sheet editor), would cost
// hundreds of MiB.
// Progress of N sheets: 10 + 89/(N+2), one step per converted sheet
// 10 + 89(k+1)/(N+2), then 10 + 89(n+2)/(N+2).

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "report/SheetData.h"

namespace btframework {

// The style name of a border style value 1..13, "" otherwise.
std::string getBorderStyle(int value);

class TemplateConverter {
public:
    static constexpr int MAX_ROWS = 100;
    static constexpr int MAX_COLS = 200;
    static constexpr int SHEET_LIMIT = 256; // rows and columns of the sheet editor
    // As many disjoint ranges of two cells as the sheet editor's cells hold.
    static constexpr std::size_t MAX_MERGES = SHEET_LIMIT * SHEET_LIMIT / 2;
    // Five sheets of a full grid (a real form has a few thousand cells a sheet).
    static constexpr std::size_t MAX_LAYOUT_CELLS = 5 * MAX_ROWS * MAX_COLS;
    // About 40 bytes for each of those cells: far more than the labels of a
    // real form (a cell of Excel holds at most 32,767 characters).
    static constexpr std::size_t MAX_LAYOUT_TEXT = 4u << 20;

    // Called with the sheet title being converted ("" between sheets) and
    // the progress value.
    using Progress = std::function<void(const std::string& status, int progress)>;

    // The sheets of the workbook at path; false with error set when it
    // cannot be read.
    static bool read(const std::string& path, std::vector<SheetData>& sheets, std::string* error = nullptr,
                     const Progress& progress = {});
    // The layout JSON of converted sheets, written compactly.
    static std::string toJson(const std::vector<SheetData>& sheets);
    // read + toJson; "error" when the workbook cannot be read (why in
    // *error).
    static std::string convert(const std::string& path, const Progress& progress = {}, std::string* error = nullptr);

    // A style name of the workbook (any case) as the layout writes it: one of
    // the thirteen names in lower case, else "".
    static std::string borderName(const std::string& style);
};

} // namespace btframework
