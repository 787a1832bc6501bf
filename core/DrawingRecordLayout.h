#pragma once
// Where the fields of a drawing record (Model, Date, Time, Function, Value,
// Unit, Latitude, Longitude, Comment1, Comment2, SerialNo) stand in the
// records of one data set. A drawing data set holds drawing records; a data
// set of an instrument model holds the model's own records, whose fields are
// found by the names of the model's CSV column header. The drawing display,
// the live reading placed into a box, the drawing editor and an exported
// view read every record through this, so that a box shows the same text and
// the display edits the same fields whichever kind of data set it is opened
// on.
//
// Example: an OVKQ104BT record "2026/12/27,10:00:00,500V,01,03, 105.3,MΩ,..."
// (Place 01, Circuit 03) shows " 105.3MΩ" in its box, never "03 105.3".

#include <string>
#include <vector>

namespace btframework {

class BTData;

class DrawingRecordLayout {
public:
    // The fields of a drawing record, in order; a measured-value box shows
    // VALUE and UNIT.
    static constexpr int MODEL = 0;
    static constexpr int DATE = 1;
    static constexpr int TIME = 2;
    static constexpr int FUNCTION = 3;
    static constexpr int VALUE = 4;
    static constexpr int UNIT = 5;
    static constexpr int LATITUDE = 6;
    static constexpr int LONGITUDE = 7;
    static constexpr int COMMENT1 = 8;
    static constexpr int COMMENT2 = 9;
    static constexpr int SERIAL = 10;
    static constexpr int FIELDS = 11;

    // Records that are drawing records already.
    DrawingRecordLayout();
    // Records of the model named tag whose CSV column header (without "No,")
    // is header.
    DrawingRecordLayout(const std::string& tag, const std::string& header);
    // The layout of a data set's records: drawing records for a drawing data
    // set or a model no registered model matches, else that model's own.
    static DrawingRecordLayout of(BTData* data);
    // The same for a data file, by the model name on its first line
    // ("modelName,serialNo,address"); drawing records when it names none.
    static DrawingRecordLayout ofDataFile(const std::string& csvPath);

    bool isDrawing() const { return tag_.empty(); }
    // The record's fields in drawing order: the model tag, the ten common
    // fields (empty where the records have none), then the fields of the
    // record that no common field took, in their order. Drawing records, and
    // empty records, are returned as they are.
    std::vector<std::string> toDrawing(const std::vector<std::string>& fields) const;
    // Index in a stored record of the drawing field at drawingIndex, or -1
    // when the model's records have no such field.
    int storedIndex(int drawingIndex) const;
    // The record in drawing order as one CSV text (each field followed by
    // ","); a drawing record, and an empty one, stay as they are.
    std::string toDrawingRecord(const std::string& record) const;

    // The text a measured-value box shows for a stored record: its Value
    // immediately followed by its Unit, as they stand.
    std::string boxText(const std::string& record) const;
    // The same for fields already in drawing order; empty with fewer than six.
    static std::string boxText(const std::vector<std::string>& drawingFields);

private:
    static DrawingRecordLayout ofModel(std::string name);

    std::string tag_;
    int index_[FIELDS];
};

} // namespace btframework
