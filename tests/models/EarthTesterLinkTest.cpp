// The earth testers' simulators speak the framing of their models' links:
// every line of a default script arrives through the simulated radio and
// becomes one of the model's records.

#include <gtest/gtest.h>

#include <string>

#include "DefaultScriptPlay.h"
#include "MeterTestSupport.h"
#include "models/MeterModel.h"
#include "models/OVKQ105DLBT.h"
#include "models/OVKQ106BT.h"
#include "sim/OVKQ105DLBTSimulator.h"
#include "sim/OVKQ106BTSimulator.h"

namespace {

using modeltest::ModelTest;

struct Played {
    std::size_t scriptLines = 0;
    std::size_t records = 0;
    int readings = 0;
    int markers = 0;
};

// The script's records split into markers and readings; a reading has the
// serial number in field 9.
template <typename Model, typename Simulator>
Played playDefaultScript(simhost::SimulatedHost& host) {
    const std::string serial = "2104718";
    const modeltest::PlayedScript script = modeltest::playDefaultScript<Model, Simulator>(host, 600, serial);
    Played played{script.scriptLines, script.records.size()};
    for (const std::string& record : script.records) {
        if (MeterModel::isMarker(record)) {
            ++played.markers;
        } else {
            ++played.readings;
            EXPECT_EQ(MeterModel::splitFields(record).at(9), serial) << record;
        }
    }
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
