// The installation testers Q112 and Q113 measured live in the runner from their
// simulators on a 1080 x 1920 phone: tap its row in the device list and let
// its session (or a part of it) run; automatic saving keeps the last reading of every test,
// and the CSV file holds them in blocks under their Functions' header rows.
#include "app/Runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "sim/InstallationSession.h"
#include "sim/Instrument.h"
#include "sim/OVKQ112BTSimulator.h"
#include "sim/OVKQ113BTSimulator.h"
#include "support/AppReset.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Simulated seconds the app gets after the session's last line for its last save.
constexpr double SAVE_SETTLE = 2.0;

// The lines of the tests [first, first + count) of a session: each test
// ends with its END line ("<model>,<word>,END...").
std::vector<std::string> testsOf(const std::vector<std::string>& lines, std::size_t first, std::size_t count) {
    std::vector<std::string> out;
    std::size_t test = 0;
    for (const std::string& line : lines) {
        if (test >= first && test < first + count) out.push_back(line);
        const std::size_t status = line.find(',', line.find(',') + 1);
        test += line.compare(status + 1, 3, "END") == 0;
    }
    return out;
}

// Runs the model's simulator on the session's lines in the runner (tap its
// row, let it play until its last line and a moment for the last save) and
// returns the text of the data files saved for the model id.
std::string savedSession(const char* key, const char* serial, const char* modelId,
                         const std::vector<std::string>& lines) {
    const bool wasQuiet = engine::Log::isQuiet();
    engine::Log::setQuiet(true);
    testsupport::TempFolder dir;
    RunnerOptions o;
    o.assetsDir = METER_ASSET_DIR;
    o.documentsDir = dir.path() + "docs";
    o.writableDir = dir.path() + "writable/";
    o.fast = true;
    o.instruments = {{key, key, serial, ""}};
    o.scriptFile = dir.path() + "touches.txt";
    // The quit only ends a run whose session never finishes.
    std::ofstream(o.scriptFile) << "wait 3\ntap 527 227\nwait 60\nquit\n";
    std::ostringstream out, err;
    testsupport::resetAppState();
    {
        Runner runner(o, out, err);
        bool scripted = false;
        std::optional<double> finishedAt;
        runner.setFrameHook([&](Runner& r) {
            const std::shared_ptr<sim::Instrument>& instrument = r.instruments().front();
            if (!scripted) {
                instrument->setScript(sim::InstallationSession::script(lines).once());
                scripted = true;
            }
            if (!finishedAt && instrument->scriptFinished()) finishedAt = r.elapsed();
            if (finishedAt && r.elapsed() > *finishedAt + SAVE_SETTLE) Runner::requestStop();
        });
        EXPECT_EQ(runner.run(), 0) << err.str();
        EXPECT_TRUE(finishedAt) << "the session did not play to its end\n" << out.str();
    }
    testsupport::resetAppState();
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::Log::setQuiet(wasQuiet);

    const fs::path folder = dir.path() + "docs/OVK-BT/" + modelId;
    EXPECT_TRUE(fs::is_directory(folder)) << out.str() << err.str();
    std::string text;
    if (!fs::is_directory(folder)) return text;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        text += ss.str();
    }
    return text;
}

// Record lines (holding the serial, not the file's first line) and header rows of a saved text.
void countLines(const std::string& text, const char* serial, const char* model, std::size_t& records,
                std::size_t& headers) {
    const std::string head = "No,Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Status,";
    records = headers = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        records += line.find(std::string(serial) + ",") != std::string::npos && line.rfind(model, 0) != 0;
        headers += line.rfind(head, 0) == 0;
    }
}

// A part of a model's session: its tests [first, first + count), the texts
// its data files must hold, its records (one per test) and at least as many
// header rows (a block per Function).
struct SessionPart {
    const char* name;
    const char* key;
    const char* serial;
    const char* modelId;
    std::size_t first, count;
    std::vector<const char*> expected;
    std::size_t records, headers;
};

void PrintTo(const SessionPart& part, std::ostream* out) { *out << part.name; }

// Each session in two parts, each played in a runner of its own, so that no
// case runs long under the sanitizers.
const SessionPart PARTS[] = {
    {"Q112_volts_to_rcd",
     "OVKQ112BT",
     "2399001",
     "Q112",
     0,
     8,
     {"\r\n\r\n" /* a block opens */, "2399001,VOLTS,MEAS,231,50.0,230,1\r\n", "2399001,PHASE,MEAS,NORMAL,1.2.3,",
      "2399001,CONT,MEAS,3.40,OFF,ON,FAIL:2.00,0.0\r\n", "CONT[Ω],0ADJ,Buzzer,COMP,LIVE[V]\r\n"},
     8,
     7},
    {"Q112_ramp_to_ev_lock",
     "OVKQ112BT",
     "2399001",
     "Q112",
     8,
     8,
     {"\r\n\r\n", "2399001,ELB AUTO,MEAS,12ms,14ms,16ms,17ms,21mA,22mA,", "2399001,EV/CPLT,MEAS,6.0,-12.0,",
      "2399001,EV/LOCK,MEAS,0.85,PASS,1.20,PASS,\r\n", "Vtop[V],Vbase[V],DUTY[%],Freq[Hz],Max charge[A],CP State\r\n"},
     8,
     7},
    {"Q113_volts_to_loop_high",
     "OVKQ113BT",
     "2399002",
     "Q113",
     0,
     7,
     {"\r\n\r\n", "2399002,VOLTS,MEAS,231,50.0,230,1\r\n", "2399002,PHASE,MEAS,1.2.3,400,",
      "2399002,CONT,MEAS,3.40,OFF,ON,2.00:FAIL,200mA,0.0\r\n", "2399002,LOOP HIGH,MEAS,0.35,1.25k,,,0,",
      "CONT[Ω],NULL,Buzzer,PAT,mA,LIVE[V]\r\n"},
     7,
     7},
    {"Q113_loop_att_to_rcd_auto",
     "OVKQ113BT",
     "2399002",
     "Q113",
     7,
     6,
     {"\r\n\r\n", "2399002,LOOP ATT,MEAS,0.41,560,0.57k,0.40,1,", "2399002,RCD Uc,MEAS,12.0V,",
      "2399002,RCD AUTO,MEAS,8ms,9ms,12ms,14ms,16ms,17ms,21ms,22ms,",
      "2399002,RCD AUTO,MEAS,,,12ms,14ms,16ms,17ms,21ms,22ms,", "xDC6mA_0,xDC6mA_180,x1/2_0"},
     6,
     5},
};

class InstallationRunnerTest : public ::testing::TestWithParam<SessionPart> {};

TEST_P(InstallationRunnerTest, SessionIsSavedInBlocksPerFunction) {
    const SessionPart& part = GetParam();
    const std::vector<std::string> session = std::string(part.key) == "OVKQ112BT"
                                                 ? sim::OVKQ112BTSimulator::liveLines()
                                                 : sim::OVKQ113BTSimulator::liveLines();
    const std::string text =
        savedSession(part.key, part.serial, part.modelId, testsOf(session, part.first, part.count));
    for (const char* expected : part.expected)
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // One record per test, each block under its header row.
    std::size_t records = 0, headers = 0;
    countLines(text, part.serial, part.key, records, headers);
    EXPECT_EQ(records, part.records) << text;
    EXPECT_GE(headers, part.headers) << text;
}

INSTANTIATE_TEST_SUITE_P(Sessions, InstallationRunnerTest, ::testing::ValuesIn(PARTS),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
