#pragma once
// One border segment of a sheet, in the sheet's coordinates (origin at the
// bottom-left):
//   top / bottom borders: (left end, the edge's y, length, thickness);
//   left / right borders: (the edge's x, lower end, thickness, length);
//   diagonals: (the cell's left x, its top y, its width, its height).

#include <string>

#include "engine/Types.h"

namespace spreadsheet {

struct BorderInfo {
    std::string colour; // layouts carry none: always empty, used only for joining
    std::string style;  // "thin", "medium", "thick", "double", ...
    float lineWidth = 1.0f;
    engine::Rect rect;
};

} // namespace spreadsheet
