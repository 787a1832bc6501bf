// The simulators of the clamp, lux and insulation meters speak their
// model's line format: every reading of their default scripts makes a full
// record, and their markers are the model's START and END lines.

#include <gtest/gtest.h>

#include "MeterTestSupport.h"
#include "models/OVKQ102RBT.h"
#include "models/OVKQ104BT.h"
#include "models/OVKQ110BT.h"
#include "sim/OVKQ102RBTSimulator.h"
#include "sim/OVKQ104BTSimulator.h"
#include "sim/OVKQ110BTSimulator.h"

using modeltest::ModelTest;

namespace {

// Every line of the script: readings give records of at least `fields`
// fields without marker words; START and END lines give marker records
// (or none, for a meter whose bare START makes no record).
template <typename Model>
void expectScriptSpeaksTheModel(const sim::Script& script, const std::string& nameKey, std::size_t fields) {
    modeltest::ModelWithLink<Model> meter;
    EXPECT_EQ(meter.model->modelName, nameKey);
    int readings = 0, markers = 0;
    for (const auto& step : script.steps()) {
        if (step.kind != sim::Script::Step::Kind::Line) continue;
        const std::string record = meter.record(step.text);
        const bool markerLine =
            step.text.find("START") != std::string::npos || step.text.find("END") != std::string::npos;
        if (markerLine) {
            markers += !record.empty();
            if (!record.empty()) {
                EXPECT_TRUE(record.find("START") != std::string::npos || record.find("END") != std::string::npos)
                    << step.text;
            }
            continue;
        }
        ++readings;
        EXPECT_GE(MeterModel::splitFields(record).size(), fields) << step.text;
        EXPECT_EQ(record.find("START"), std::string::npos) << step.text;
        EXPECT_EQ(record.find("END"), std::string::npos) << step.text;
    }
    EXPECT_GE(readings, 4);
    EXPECT_GE(markers, 1);
}

using MeterSimulatorScriptTest = ModelTest;

TEST_F(MeterSimulatorScriptTest, DefaultScriptsMakeRecordsOfTheirModels) {
    expectScriptSpeaksTheModel<OVKQ102RBT>(sim::OVKQ102RBTSimulator::defaultScript(),
                                           sim::OVKQ102RBTSimulator::NAME_KEY, 12);
    expectScriptSpeaksTheModel<OVKQ110BT>(sim::OVKQ110BTSimulator::defaultScript(), sim::OVKQ110BTSimulator::NAME_KEY,
                                          12);
    expectScriptSpeaksTheModel<OVKQ104BT>(sim::OVKQ104BTSimulator::defaultScript(), sim::OVKQ104BTSimulator::NAME_KEY,
                                          12);
    sim::OVKQ104BTSimulator tester;
    EXPECT_EQ(tester.bluetoothName(), "OVKQ104BT-2209376");
    EXPECT_EQ(tester.framing(), sim::Instrument::Framing::Length);
}

} // namespace
