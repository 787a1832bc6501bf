#include "core/DrawingRecordColumns.h"

namespace btframework {

namespace {

using engine::TextHAlignment;

const DataListColInfo kColumns[] = {
    {"datalist.datetime", 1.0f, TextHAlignment::CENTER, 10, true},
    {"datalist.function", 0.8f, TextHAlignment::CENTER, 20, true},
    {"datalist.value", 1.5f, TextHAlignment::CENTER, 30, true},
    {"datalist.location", 0.6f, TextHAlignment::CENTER, 40, false},
    {"datalist.comment1", 1.0f, TextHAlignment::LEFT, 50, true},
    {"datalist.comment2", 1.0f, TextHAlignment::LEFT, 60, true},
    {"datalist.model", 0.8f, TextHAlignment::CENTER, 80, false},
    {"datalist.serialno", 0.8f, TextHAlignment::CENTER, 70, false},
    {nullptr, 0.0f, TextHAlignment::LEFT, 0, false},
};

struct IdIndex {
    unsigned id;
    int index;
};

const IdIndex kIndices[] = {{10, 1}, {20, 2}, {30, 6}, {40, 7}, {50, 8}, {60, 9}, {70, 10}, {80, 4}, {90, 11}};

} // namespace

const DataListColInfo* DrawingRecordColumns::getDrawingDataListColInfo() { return kColumns; }

int DrawingRecordColumns::getDrawingRecordColumnIndex(unsigned id) {
    for (const auto& entry : kIndices)
        if (entry.id == id) return entry.index;
    return -1;
}

} // namespace btframework
