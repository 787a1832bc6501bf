/*
 * Serves two constant tables for drawing records: the data list's columns in display order, and a
 * map from column id to index. Nothing here changes at run time, so the returned table pointer
 * stays valid for the whole program.
 */
#include "core/DrawingRecordColumns.h"

namespace btframework {

namespace {

using engine::TextHAlignment;

// Widths are relative: the five columns visible by default add up to 5.3, so the value column's
// 1.5 takes about 28% of the row. The null title must stay last, since countColumns stops there
// and gives 8.
const DataListColInfo COLUMNS[] = {
    {"datalist.datetime", 1.0f, TextHAlignment::CENTER, COLUMN_DATE_TIME, true},
    {"datalist.function", 0.8f, TextHAlignment::CENTER, COLUMN_FUNCTION, true},
    {"datalist.value", 1.5f, TextHAlignment::CENTER, COLUMN_VALUE, true},
    {"datalist.location", 0.6f, TextHAlignment::CENTER, COLUMN_LOCATION, false},
    {"datalist.comment1", 1.0f, TextHAlignment::LEFT, COLUMN_COMMENT1, true},
    {"datalist.comment2", 1.0f, TextHAlignment::LEFT, COLUMN_COMMENT2, true},
    {"datalist.model", 0.8f, TextHAlignment::CENTER, COLUMN_MODEL, false},
    {"datalist.serialno", 0.8f, TextHAlignment::CENTER, COLUMN_SERIAL, false},
    {nullptr, 0.0f, TextHAlignment::LEFT, 0, false},
};

struct IdIndex {
    unsigned id;
    int index;
};

const IdIndex INDICES[] = {{COLUMN_DATE_TIME, 1}, {COLUMN_FUNCTION, 2}, {COLUMN_VALUE, 6},
                           {COLUMN_LOCATION, 7},  {COLUMN_COMMENT1, 8}, {COLUMN_COMMENT2, 9},
                           {COLUMN_SERIAL, 10},   {COLUMN_MODEL, 4},    {COLUMN_MODEL_FIELDS, 11}};

} // namespace

const DataListColInfo* DrawingRecordColumns::getDrawingDataListColInfo() { return COLUMNS; }

int DrawingRecordColumns::getDrawingRecordColumnIndex(unsigned id) {
    for (const auto& entry : INDICES)
        if (entry.id == id) return entry.index;
    // An unknown id gives -1, which callers must test before indexing a record.
    return -1;
}

} // namespace btframework
