#pragma once
// Helpers of the installation testers' tests (OVKQ112BT, OVKQ113BT): the
// heads of their records and drawing records, the table rows their line and
// cell cases share, the CSV body of a record list and its reading back by
// the data set, and the text of a data-list cell.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MeterTestSupport.h"
#include "core/BTData.h"
#include "core/BTDataRipository.h"
#include "core/DataListColInfo.h"
#include "engine/Label.h"
#include "models/InstallationLineConverter.h"

namespace modeltest {

struct LineCase {
    const char* name;
    const char* line;
    const char* expected; // the record after its head; "" no record
    bool raw;             // expected is the whole result (an end line)
};

struct DrawingCase {
    const char* name;
    const char* line;
    const char* expected; // fields 3 to 5 with their trailing comma; "" no record
};

struct CellCase {
    const char* name;
    const char* record; // after the place fields 0 to 6
    int column;
    const char* expected; // "(none)" no cell
};

template <typename Model>
class InstallationTest : public SingleMeterTest<Model> {
protected:
    using Base = SingleMeterTest<Model>;
    // The head every record begins with: date, time, location, comments, serial.
    std::string head() const { return std::string(Base::PREFIX) + Base::LOCATION + ",,," + SERIAL + ","; }
    std::string drawingTail() const { return Base::LOCATION + ",,," + SERIAL; }

    std::string body(const std::vector<std::string>& records) {
        btframework::BTDataRipository list;
        for (const auto& r : records) list.push_back(r);
        std::ostringstream out;
        EXPECT_TRUE(this->meter.model->flashData(&out, &list));
        return out.str();
    }
    // The data set's records after reading a file of the two first lines and the body.
    std::vector<std::string> readBack(const std::string& bodyText) {
        std::string id = this->meter.model->modelID, model = this->meter.model->modelName;
        std::string root = this->phone->documents() + "/OVK-BT/";
        std::string name = model + "_2024-03-05-07-08-09.csv";
        std::filesystem::create_directories(root + id);
        std::ofstream(root + id + "/" + name, std::ios::binary)
            << model << "," << SERIAL << ",C4:7F:51:00:00:01\r\nFileComment,\r\n"
            << bodyText;
        btframework::BTData* data = btframework::BTData::create(id, model, name, root);
        if (!data) return {};
        data->load();
        const auto* records = data->getRepogitory();
        return {records->begin(), records->end()};
    }
    std::string cell(const std::vector<std::string>& fields, int columnId, float* fontSize = nullptr) {
        const btframework::DataListColInfo column{"c", 1, engine::TextHAlignment::CENTER, columnId, true};
        auto* label = dynamic_cast<engine::Label*>(
            this->meter.model->createDataListContent(fields, &column, engine::Size(200, 42)));
        if (!label) return "(none)";
        if (fontSize) *fontSize = label->getFontSize();
        return label->getString();
    }
};

// A line through the model's line table alone (InstallationLineConverter::parse).
struct ParseRow {
    const char* name;
    std::string line;
    std::string text;
    bool headed, started;
};
inline void expectParses(const InstallationLineConverter::Table& table, std::initializer_list<ParseRow> rows) {
    for (const auto& r : rows) {
        const auto parsed = InstallationLineConverter::parse(table, r.line);
        EXPECT_EQ(parsed.text, r.text) << r.name;
        EXPECT_EQ(parsed.headed, r.headed) << r.name;
        EXPECT_EQ(parsed.started, r.started) << r.name;
    }
}

} // namespace modeltest
