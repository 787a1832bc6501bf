#pragma once
// The columns of drawing records, the same for every instrument model: the
// drawing data list's column table and where each record column id stands in
// a drawing record ("Model,Date,Time,Function,Value,Unit,Latitude,Longitude,
// Comment1,Comment2,SerialNo,..."). The drawing document answers with these;
// the models forward to them.

#include "core/DataListColInfo.h"

namespace btframework {

class DrawingRecordColumns {
public:
    // Date/time, function, value, location (hidden), comments, model (hidden),
    // serial number (hidden), then the end row.
    static const DataListColInfo* getDrawingDataListColInfo();
    // 10 -> 1, 20 -> 2, 30 -> 6, 40 -> 7, 50 -> 8, 60 -> 9, 70 -> 10, 80 -> 4,
    // 90 -> 11; any other id -> -1.
    static int getDrawingRecordColumnIndex(unsigned id);
};

} // namespace btframework
