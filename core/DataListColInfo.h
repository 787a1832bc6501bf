#pragma once
// One row of a model's data-list column table. A table is a constant array of
// rows ended by a row whose title is null.

#include "engine/TextAlignment.h"

namespace btframework {

// The columns a data list knows, by the ids the models' column tables and the
// stored visible-column choices use.
enum ColumnId : int {
    COLUMN_DATE_TIME = 10,
    COLUMN_FUNCTION = 20, // function or range
    COLUMN_VALUE = 30,
    COLUMN_LOCATION = 40,
    COLUMN_COMMENT1 = 50,
    COLUMN_COMMENT2 = 60,
    COLUMN_SERIAL = 70,
    COLUMN_MODEL = 80,
    COLUMN_MODEL_FIELDS = 90, // a drawing record's model-specific fields, from field 11 on
};

struct DataListColInfo {
    const char* title;                // text key of the column heading; null ends the table
    float width;                      // width weight; visible columns share the row's width
    engine::TextHAlignment alignment; // of the cell text
    int columnId;                     // a ColumnId
    bool visible;                     // shown when the user never chose the visible columns

    // Number of rows before the end row (0 for a null table).
    static int countColumns(const DataListColInfo* table);
};

} // namespace btframework
