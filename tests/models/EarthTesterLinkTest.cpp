// The earth testers' simulators speak the framing of their models' links:
// every line of a default script arrives through the simulated radio and
// becomes one of the model's records.

#include <gtest/gtest.h>

#include <memory>

#include "MeterTestSupport.h"
#include "core/BTDevice.h"
#include "engine/Log.h"
#include "models/MeterModel.h"
#include "models/OVKQ105DLBT.h"
#include "models/OVKQ106BT.h"
#include "sim/OVKQ105DLBTSimulator.h"
#include "sim/OVKQ106BTSimulator.h"

namespace {

using modeltest::ModelTest;

struct Played {
    int scriptLines = 0;
    int readings = 0;
    int markers = 0;
    int records = 0;
};

template <typename Model, typename Simulator>
Played playDefaultScript(simhost::SimulatedHost& host) {
    engine::Log::setQuiet(true);
    std::string serial = "2104718", address = "C4:7F:51:0E:A7:01";
    host.addPeripheral(std::make_shared<Simulator>(serial, address));
    auto* model = Model::create();
    model->retain();
    auto* device = model->createDevice(serial, address);
    Played played;
    const sim::Script script = Simulator::defaultScript();
    for (const auto& step : script.steps()) played.scriptLines += step.kind == sim::Script::Step::Kind::Line;
    if (device) {
        device->retain();
        device->connect();
        for (int frame = 0; frame < 600 && played.records < played.scriptLines; ++frame) {
            host.tick(0.1);
            device->polling(0.1f);
            for (std::string record = device->retrieveData(); !record.empty(); record = device->retrieveData()) {
                ++played.records;
                EXPECT_NE(record.find("," + serial + ","), std::string::npos) << record;
                if (MeterModel::isMarker(record)) {
                    ++played.markers;
                } else {
                    ++played.readings;
                    EXPECT_EQ(MeterModel::splitFields(record).at(9), serial) << record;
                }
            }
        }
        device->disconnect();
        device->release();
    }
    model->release();
    return played;
}

class EarthTesterLinkTest : public ModelTest {};

TEST_F(EarthTesterLinkTest, Q105ScriptArrivesOverTheFramedLinkWithLength) {
    const Played played = playDefaultScript<OVKQ105DLBT, sim::OVKQ105DLBTSimulator>(*host);
    EXPECT_EQ(played.records, played.scriptLines);
    EXPECT_EQ(played.markers, 8);
    EXPECT_GE(played.readings, 10);
}

TEST_F(EarthTesterLinkTest, Q106ScriptArrivesOverTheShortFramedLink) {
    const Played played = playDefaultScript<OVKQ106BT, sim::OVKQ106BTSimulator>(*host);
    EXPECT_EQ(played.records, played.scriptLines);
    EXPECT_EQ(played.markers, 6);
    EXPECT_GE(played.readings, 9);
}

} // namespace
