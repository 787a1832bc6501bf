#include "models/DrawingMeterModel.h"

#include "core/DrawingRecordColumns.h"

const btframework::DataListColInfo* DrawingMeterModel::getDrawingDataListColInfo() {
    return btframework::DrawingRecordColumns::getDrawingDataListColInfo();
}

int DrawingMeterModel::getDrawingRecordColumnIndex(unsigned id) {
    return btframework::DrawingRecordColumns::getDrawingRecordColumnIndex(id);
}

bool DrawingMeterModel::hasSummaryValue(const std::vector<std::string>& drawingFields) {
    return drawingFields.size() > Drawing::UNIT && !drawingFields[Drawing::VALUE].empty();
}
