#pragma once
// Where the fields of a drawing record (Model, Date, Time, Function, Value,
// Unit, Latitude, Longitude, Comment1, Comment2, SerialNo) stand in the
// records of one data set. A drawing data set holds drawing records; a data
// set of an instrument model holds the model's own records, whose fields are
// found by the names of the model's CSV column header. The drawing display
// reads every record through this, so that it shows and edits the same
// fields whichever kind of data set it is opened on.

#include <string>
#include <vector>

namespace btframework {

class BTData;

class DrawingRecordLayout {
public:
    static constexpr int FIELDS = 11;

    // Records that are drawing records already.
    DrawingRecordLayout();
    // Records of the model named tag whose CSV column header (without "No,")
    // is header.
    DrawingRecordLayout(const std::string& tag, const std::string& header);
    // The layout of a data set's records: drawing records for a drawing data
    // set or a model no registered model matches, else that model's own.
    static DrawingRecordLayout of(BTData* data);

    bool isDrawing() const { return tag_.empty(); }
    // The record's fields in drawing order: the model tag, the ten common
    // fields (empty where the records have none), then the fields of the
    // record that no common field took, in their order. Drawing records, and
    // empty records, are returned as they are.
    std::vector<std::string> toDrawing(const std::vector<std::string>& fields) const;
    // Index in a stored record of the drawing field at drawingIndex, or -1
    // when the model's records have no such field.
    int storedIndex(int drawingIndex) const;

private:
    std::string tag_;
    int index_[FIELDS];
};

} // namespace btframework
