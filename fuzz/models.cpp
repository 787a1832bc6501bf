// Every model's line conversion and the builders that show its records.
//
// Input: byte 0 picks the model (FuzzModels order), byte 1 holds the view
// switches (bit 0 measuring, 1 blink, 2 with unit, 3-4 hold, 5 auto entry,
// 6 scale), the rest is reading lines split at LF. Each line is converted to
// a measurement and a drawing record, in order (models keep state between
// lines), and the record goes through every builder of the measuring screen,
// the data lists, the detail panel, the sheet's window and the report text.
// The raw line goes through them too: a data file may hold any record.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzEnvironment.h"
#include "FuzzModels.h"
#include "core/BTDevice.h"
#include "core/BTDeviceDelegate.h"
#include "core/DataListColInfo.h"
#include "core/StringUtils.h"
#include "engine/Ref.h"
#include "engine/ui/Layout.h"

namespace {

// Lines beyond this many add no paths, only time.
constexpr std::size_t MAX_LINES = 24;

struct Switches {
    bool measuring, blink, withUnit, autoEntry;
    int hold;
    float scale;
};

std::vector<std::string> fields(const std::string& record) {
    std::vector<std::string> out;
    btframework::StringUtils::split(record, ",", out);
    return out;
}

void showRecord(btframework::ModelDelegate* model, const std::string& record, const Switches& s,
                engine::ui::Layout* window) {
    model->checkBuzzer(record);
    model->createDisplay(record, s.measuring, s.scale);
    model->createDisplay(record, s.measuring, s.blink, s.scale);
    const std::vector<std::string> f = fields(record);
    model->getDataListHeight(f, 50);
    if (const btframework::DataListColInfo* table = model->getDataListColInfo()) {
        for (const auto* column = table; column->title; ++column) model->createDataListContent(f, column, {120, 50});
    }
    model->createMeasDetail(f, {600, 300});
    model->updateMeasWindow(record, window, nullptr, s.withUnit, s.hold, s.autoEntry);
    model->getReportText(record, s.withUnit, s.hold);
}

void showDrawingRecord(btframework::ModelDelegate* model, const std::string& record) {
    const std::vector<std::string> f = fields(record);
    model->getDataDrawingListHeight(f, 50);
    if (const btframework::DataListColInfo* table = model->getDrawingDataListColInfo()) {
        for (const auto* column = table; column->title; ++column)
            model->createDrawingDataListContent(f, column, {120, 50});
    }
    model->createMiniMeasViewText(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    auto& environment = fuzzing::FuzzEnvironment::get();
    btframework::ModelDelegate* model = fuzzing::FuzzModels::make(data[0]);
    auto* faces = dynamic_cast<btframework::BTDeviceDelegate*>(model);
    std::string serial = "2310452", address = "C4:7F:51:00:00:01";
    btframework::BTDevice* device = model->createDevice(serial, address);
    const uint8_t bits = data[1];
    const Switches s{(bits & 1) != 0,  (bits & 2) != 0, (bits & 4) != 0,
                     (bits & 32) != 0, (bits >> 3) % 3, (bits & 64) ? 0.5f : 1.0f};
    auto* window = engine::ui::Layout::create();
    window->setContentSize({192, 48});

    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    std::size_t start = 0;
    for (std::size_t n = 0; n < MAX_LINES && start <= text.size(); ++n) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (faces) {
            showRecord(model, faces->convertToRecordData(line, device), s, window);
            showDrawingRecord(model, faces->convertToDrawingRecordData(line, device));
        }
        showRecord(model, line, s, window);
        showDrawingRecord(model, line);
    }
    environment.reset();
    return 0;
}
