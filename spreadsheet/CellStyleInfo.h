#pragma once
// The style of one cell for building a sheet without a layout (Sheet::setCellStyle).

#include <cstdint>

namespace spreadsheet {

struct CellStyleInfo {
    int32_t row = 0;    // from 0
    int32_t column = 0; // from 0
    float fontSize = 11.0f;
    int32_t hAlign = 0; // 0 left, 1 centre, 2 right
    int32_t vAlign = 2; // 0 top, 1 centre, 2 bottom
};

} // namespace spreadsheet
