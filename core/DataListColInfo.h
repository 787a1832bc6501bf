#pragma once
// One row of a model's data-list column table. A table is a constant array of
// rows ended by a row whose title is null.

#include "engine/TextAlignment.h"

namespace btframework {

struct DataListColInfo {
    const char* title;   // text key of the column heading; null ends the table
    float width;         // width weight; visible columns share the row's width
    engine::TextHAlignment alignment;  // of the cell text
    int columnId;        // 10 date/time, 20 function/range, 30 value, 40 location,
                         // 50 comment 1, 60 comment 2, 70 serial number, 80 model
    bool visible;        // shown when the user never chose the visible columns

    // Number of rows before the end row (0 for a null table).
    static int countColumns(const DataListColInfo* table);
};

} // namespace btframework
