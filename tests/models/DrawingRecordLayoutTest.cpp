// Every instrument model's own records read in drawing order: the fields are
// found by the names of the model's column header.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/DrawingRecordLayout.h"
#include "core/ModelDelegate.h"
#include "core/ModelManager.h"
#include "models/ModelRegistration.h"

using btframework::DrawingRecordLayout;

namespace {

// Empty fields between commas are kept, so a column's index holds even when its value is blank,
// but an empty last field is dropped: "a,,b" gives three fields, "a,b," gives two, and empty text
// gives none.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string f; std::getline(in, f, ',');) out.push_back(f);
    return out;
}

// A record whose every field is its own column name shows where each column
// lands: the tag, then the ten common fields, then the model's others.
TEST(DrawingRecordLayout, EachModelsRecordsComeInDrawingOrder) {
    registerAllModels();
    struct Row {
        const char* id;
        // The full record in drawing order, tag first. A column the model lacks leaves its common
        // place empty, as Value and Unit do in Q112's "Function,,,Latitude", so that Latitude
        // stays at field 6.
        const char* expected;
    } rows[] = {
        {"Q102", "OVKQ102RBT,Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,Filter,Mode"},
        {"Q103", "RIRO103VU,Date,Time,Range,Value,Unit,Latitude,Longitude,memo1,memo2,SerialNo"},
        {"Q104", "OVKQ104BT,Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,"
                 "Place,Circuit,Meas.info,1min,Unit,DAR,PI,COMP"},
        {"Q110", "OVKQ110BT,Date,Time,Range,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,Mode"},
        {"Q112", "OVKQ112BT,Date,Time,Function,,,Latitude,Longitude,Comment1,Comment2,SerialNo,Status"},
        {"Q113", "OVKQ113BT,Date,Time,Function,,,Latitude,Longitude,Comment1,Comment2,SerialNo,Status"},
        {"R108U", "DUVA108DAV,Date,Time,Wiring,Value1,Unit,Latitude,Longitude,memo1,memo2,SerialNo,Result,Value2,"
                  "Unit2,Value3,Unit3,Value4,Unit4,Mode,Inv,Live1,Live2,Live3"},
        {"Q109", "OVKQ109BT,Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,"
                 "Result,Value2,Unit2,Value3,Unit3,Value4,Unit4,Phase,ohm,clmp"},
    };
    for (const Row& r : rows) {
        std::string id = r.id;
        btframework::ModelDelegate* model = btframework::ModelManager::getModel(id);
        // Ends the test at an unknown id, since the model is dereferenced next.
        ASSERT_NE(model, nullptr) << r.id;
        const DrawingRecordLayout layout(model->modelName, model->header);
        // The header serves as both layout and record. Names may repeat: Q104's first Unit belongs
        // at field 5, its second stays among the model's others at field 15.
        EXPECT_EQ(layout.toDrawing(split(model->header)), split(r.expected)) << r.id;
    }
}

TEST(DrawingRecordLayout, StoredPlacesOfTheDrawingFieldsAndRecordsLeftAsTheyAre) {
    // Stored places count from 0 without a tag: Function is 2, Place 3, Circuit 4, so Value is 5
    // although drawing order has it at 4.
    const DrawingRecordLayout q104("OVKQ104BT", "Date,Time,Function,Place,Circuit,Value,Unit,Latitude,Longitude,"
                                                "Comment1,Comment2,SerialNo,Meas.info");
    EXPECT_EQ(q104.storedIndex(4), 5) << "Value";
    EXPECT_EQ(q104.storedIndex(8), 9) << "Comment1";
    EXPECT_EQ(q104.storedIndex(0), -1) << "the model's records carry no tag";
    // Field 11 lies past the tag and the ten common fields (0 to 10), and has no stored place even
    // though the header has further columns.
    EXPECT_EQ(q104.storedIndex(11), -1);
    const DrawingRecordLayout status("OVKQ112BT", "Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function");
    EXPECT_EQ(status.storedIndex(4), -1) << "no Value column";

    // Eleven fields, already led by the layout's tag; the two blank comments are fields 8 and 9.
    const std::vector<std::string> drawingRecord = split("OVKQ104BT,d,t,500V,105.3,MΩ,-,-,,,#1");
    EXPECT_EQ(q104.toDrawing(drawingRecord), drawingRecord) << "a drawing record among the model's records";
    EXPECT_TRUE(q104.toDrawing({}).empty()) << "the empty record of a new box";

    // Without a model name and header the layout is the identity, also past the common fields: 12
    // maps to 12.
    const DrawingRecordLayout drawing;
    EXPECT_EQ(drawing.toDrawing(drawingRecord), drawingRecord);
    EXPECT_EQ(drawing.storedIndex(4), 4);
    EXPECT_EQ(drawing.storedIndex(12), 12);
}

} // namespace
