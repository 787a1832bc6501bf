#pragma once
// Plays a simulator's default script over its model's own link: the
// simulator is added to the simulated radio, the model's link connects and
// is polled every 0.1 s (at most maxFrames times) until as many records
// have come as the script has lines. Every record must carry the serial
// number as a field of its own.
//
//   const auto played = modeltest::playDefaultScript<OVKQ106BT, sim::OVKQ106BTSimulator>(*host, 600);
//   EXPECT_EQ(played.records.size(), played.scriptLines);

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/BTDevice.h"
#include "engine/Log.h"
#include "host/SimulatedHost.h"
#include "sim/Script.h"

namespace modeltest {

struct PlayedScript {
    std::size_t scriptLines = 0;
    std::vector<std::string> records;
};

template <typename Model, typename Simulator>
PlayedScript playDefaultScript(simhost::SimulatedHost& host, int maxFrames, std::string serial = "2104718",
                               std::string address = "C4:7F:51:0E:A7:01") {
    engine::Log::setQuiet(true);
    host.addPeripheral(std::make_shared<Simulator>(serial, address));
    auto* model = Model::create();
    model->retain();
    auto* device = model->createDevice(serial, address);
    PlayedScript played;
    const sim::Script script = Simulator::defaultScript();
    for (const auto& step : script.steps()) played.scriptLines += step.kind == sim::Script::Step::Kind::Line;
    if (device) {
        device->retain();
        device->connect();
        for (int frame = 0; frame < maxFrames && played.records.size() < played.scriptLines; ++frame) {
            host.tick(0.1);
            device->polling(0.1f);
            for (std::string record = device->retrieveData(); !record.empty(); record = device->retrieveData()) {
                EXPECT_NE(record.find("," + serial + ","), std::string::npos) << record;
                played.records.push_back(record);
            }
        }
        device->disconnect();
        device->release();
    }
    model->release();
    return played;
}

} // namespace modeltest
