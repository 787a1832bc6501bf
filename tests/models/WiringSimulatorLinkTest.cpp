// The wiring testers' and phase checker's simulators play their sessions
// over the short framed link: every script line arrives through the
// simulated radio and becomes one of the model's records, full records for
// the readings.

#include <gtest/gtest.h>

#include <string>

#include "DefaultScriptPlay.h"
#include "MeterTestSupport.h"
#include "models/DUVA108DAV.h"
#include "models/MeterModel.h"
#include "models/OVKQ109BT.h"
#include "models/RAZI108ZA.h"
#include "models/VORI107RE.h"
#include "sim/DUVA108DAVSimulator.h"
#include "sim/OVKQ109BTSimulator.h"
#include "sim/RAZI108ZASimulator.h"
#include "sim/VORI107RESimulator.h"

namespace {

using modeltest::ModelTest;

struct Played {
    std::size_t scriptLines = 0;
    std::size_t records = 0;
    int full = 0; // records with every named field
};

template <typename Model, typename Simulator>
Played play(simhost::SimulatedHost& host, std::size_t fullFields) {
    const modeltest::PlayedScript script =
        modeltest::playDefaultScript<Model, Simulator>(host, 900, "2301999", "C4:7F:51:0E:B7:01");
    Played played{script.scriptLines, script.records.size()};
    for (const std::string& record : script.records)
        played.full += MeterModel::splitFields(record).size() >= fullFields;
    return played;
}

class WiringSimulatorLinkTest : public ModelTest {};

TEST_F(WiringSimulatorLinkTest, EverySimulatorLineBecomesARecordOfItsModel) {
    const struct {
        const char* name;
        Played played;
        int readings;
    } rows[] = {
        {"Q107", play<VORI107RE, sim::VORI107RESimulator>(*host, 15), 9},
        {"Q108", play<RAZI108ZA, sim::RAZI108ZASimulator>(*host, 17), 9},
        {"R108U", play<DUVA108DAV, sim::DUVA108DAVSimulator>(*host, 23), 10},
        {"Q109", play<OVKQ109BT, sim::OVKQ109BTSimulator>(*host, 21), 7},
    };
    for (const auto& r : rows) {
        EXPECT_GT(r.played.scriptLines, 0u) << r.name;
        EXPECT_EQ(r.played.records, r.played.scriptLines) << r.name;
        EXPECT_EQ(r.played.full, r.readings) << r.name;
    }
}

} // namespace
