#pragma once
// A meter model that also serves the drawing mode: its drawing data list uses
// the columns that all drawing records share, and drawing records are found
// by the record column ids of those columns. Every meter model but
// OVKQ101RBT derives from this class.
//
// A drawing record is the model's class name, ",", then Date, Time, the
// function or range text, Value, Unit, Latitude, Longitude, Comment1,
// Comment2, SerialNo and any further fields. A model whose record already has
// that order makes it with tagged(tag, convertToRecordData(line, device)).

#include "core/DrawingRecordLayout.h"
#include "models/MeterModel.h"

class DrawingMeterModel : public MeterModel {
public:
    // The field table of a drawing record: Drawing::FUNCTION, Drawing::VALUE, ...
    using Drawing = btframework::DrawingRecordLayout;

    const btframework::DataListColInfo* getDrawingDataListColInfo() override;
    // Field index of a record column id in a drawing record, else -1. Reached
    // through the model class only: the interface's getDrwaingRecordColumnIndex
    // keeps its -1.
    virtual int getDrawingRecordColumnIndex(unsigned id);

    // A drawing record has a summary value when it reaches its Unit and its
    // Value is not empty.
    static bool hasSummaryValue(const std::vector<std::string>& drawingFields);

protected:
    explicit DrawingMeterModel(const Facts& facts) : MeterModel(facts) {}
};
