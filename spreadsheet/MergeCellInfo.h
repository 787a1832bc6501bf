#pragma once
// One merged block for building a sheet without a layout (Sheet::setMergeCell).

#include <cstdint>

namespace spreadsheet {

struct MergeCellInfo {
    int32_t row = 0; // top-left cell, from 0
    int32_t column = 0;
    int32_t rows = 1; // size of the block
    int32_t columns = 1;
};

} // namespace spreadsheet
