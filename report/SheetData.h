#pragma once
// One converted template sheet: the grid's row heights and column widths in
// pixels, one CellData per grid cell (rows outer, columns inner) and the
// sheet's merged ranges.

#include <string>
#include <vector>

#include "report/CellData.h"

namespace btframework {

struct SheetData {
    struct Line {
        float size = 0.0f; // row height or column width in pixels
        bool hidden = false;
    };
    std::string version = "1.1.0";
    std::string name;
    std::vector<Line> rows;
    std::vector<Line> cols;
    std::vector<CellData> styles;
    std::vector<std::string> merges;
};

} // namespace btframework
