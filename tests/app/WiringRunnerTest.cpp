// Each wiring tester, the phase checker and the Q111 tester measured live in the runner from
// its simulator on a 1080 x 1920 phone: tap its row in the device list, save
// two readings by the save button, and find them in the model's CSV file.
#include "app/Runner.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "support/AppReset.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The device row, then the save button twice, 3 s apart (each simulator shows
// a reading every 2.5 s and keeps it after the measurement's END, which
// automatic saving also saves).
constexpr const char* TOUCHES = "wait 3\ntap 527 227\nwait 6\ntap 540 1833\nwait 3\ntap 540 1833\nwait 1\nquit\n";

struct Instrument {
    const char* kind;
    const char* modelId;
    const char* firstResult; // of the default session, in the first saved record
};

class WiringRunnerTest : public ::testing::TestWithParam<Instrument> {};

TEST_P(WiringRunnerTest, ReadingsOfTheSimulatorAreSavedToTheModelsCsvFile) {
    const Instrument& instrument = GetParam();
    const bool wasQuiet = engine::Log::isQuiet();
    engine::Log::setQuiet(true);
    testsupport::TempFolder dir;
    RunnerOptions o;
    o.assetsDir = METER_ASSET_DIR;
    o.documentsDir = dir.path() + "docs";
    o.writableDir = dir.path() + "writable/";
    o.fast = true;
    o.instruments = {{instrument.kind, instrument.kind, "2399001", ""}};
    o.scriptFile = dir.path() + "touches.txt";
    const fs::path shots = fs::path(METER_ASSET_DIR).parent_path() / "artifacts";
    fs::create_directories(shots);
    std::string touches = TOUCHES;
    touches.insert(touches.find("quit"),
                   "screenshot " + (shots / ("runner-" + std::string(instrument.kind) + ".png")).string() + "\n");
    std::ofstream(o.scriptFile) << touches;
    std::ostringstream out, err;
    testsupport::resetAppState();
    {
        Runner runner(o, out, err);
        EXPECT_EQ(runner.run(), 0) << err.str();
    }
    testsupport::resetAppState();
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::Log::setQuiet(wasQuiet);

    const fs::path folder = dir.path() + "docs/OVK-BT/" + instrument.modelId;
    ASSERT_TRUE(fs::is_directory(folder)) << out.str() << err.str();
    std::vector<std::string> records;
    std::string files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files += entry.path().string() + "\n";
        std::ifstream in(entry.path(), std::ios::binary);
        for (std::string line; std::getline(in, line); files += line + "\n")
            if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) &&
                line.find("2399001,") != std::string::npos)
                records.push_back(line);
    }
    // Automatic saving (on) keeps each closed measurement; the taps save more.
    ASSERT_GE(records.size(), 2u) << files;
    EXPECT_NE(records[0].find(instrument.firstResult), std::string::npos) << records[0];
}

const Instrument INSTRUMENTS[] = {
    {"VORI107RE", "Q107", ",3W,"},
    {"RAZI108ZA", "Q108", ",3P,"},
    {"DUVA108DAV", "R108U", ",3P,VOLT,"},
    {"OVKQ109BT", "Q109", ",Δ結線,"},
    {"DEDA111ZO", "Q111", ",MEGG,MEGG,500V,"},
};

INSTANTIATE_TEST_SUITE_P(Models, WiringRunnerTest, ::testing::ValuesIn(INSTRUMENTS),
                         [](const ::testing::TestParamInfo<Instrument>& info) { return std::string(info.param.kind); });

} // namespace
