// The installation testers Q112 and Q113 measured live in the runner from their
// simulators on a 1080 x 1920 phone: tap its row in the device list and let
// its session run; automatic saving keeps the last reading of every test,
// and the CSV file holds them in blocks under their Functions' header rows.
#include "app/Runner.h"

#include <gtest/gtest.h>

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

// Runs the model's simulator session in the runner (tap its row, let it
// play) and returns the text of the data files saved for the model id.
std::string savedSession(const char* key, const char* serial, const char* modelId) {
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
    std::ofstream(o.scriptFile) << "wait 3\ntap 527 227\nwait 45\nquit\n";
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

TEST(InstallationRunnerTest, Q112SessionIsSavedInBlocksPerFunction) {
    const std::string text = savedSession("OVKQ112BT", "2399001", "Q112");
    for (const char* expected :
         {"\r\n\r\n" /* a block opens */, "2399001,VOLTS,MEAS,231,50.0,230,1\r\n", "2399001,PHASE,MEAS,NORMAL,1.2.3,",
          "2399001,CONT,MEAS,3.40,OFF,ON,FAIL:2.00,0.0\r\n", "2399001,ELB AUTO,MEAS,12ms,14ms,16ms,17ms,21mA,22mA,",
          "2399001,EV/CPLT,MEAS,6.0,-12.0,", "2399001,EV/LOCK,MEAS,0.85,PASS,1.20,PASS,\r\n",
          "CONT[Ω],0ADJ,Buzzer,COMP,LIVE[V]\r\n", "Vtop[V],Vbase[V],DUTY[%],Freq[Hz],Max charge[A],CP State\r\n"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    // One record per test, each block under its header row.
    std::size_t records = 0, headers = 0;
    countLines(text, "2399001", "OVKQ112BT", records, headers);
    EXPECT_EQ(records, 16u) << text;
    EXPECT_GE(headers, 12u) << text;
}

TEST(InstallationRunnerTest, Q113SessionIsSavedInBlocksPerFunction) {
    const std::string text = savedSession("OVKQ113BT", "2399002", "Q113");
    for (const char* expected :
         {"\r\n\r\n", "2399002,VOLTS,MEAS,231,50.0,230,1\r\n", "2399002,PHASE,MEAS,1.2.3,400,",
          "2399002,CONT,MEAS,3.40,OFF,ON,2.00:FAIL,200mA,0.0\r\n", "2399002,LOOP HIGH,MEAS,0.35,1.25k,,,0,",
          "2399002,LOOP ATT,MEAS,0.41,560,0.57k,0.40,1,", "2399002,RCD Uc,MEAS,12.0V,",
          "2399002,RCD AUTO,MEAS,8ms,9ms,12ms,14ms,16ms,17ms,21ms,22ms,",
          "2399002,RCD AUTO,MEAS,,,12ms,14ms,16ms,17ms,21ms,22ms,", "CONT[Ω],NULL,Buzzer,PAT,mA,LIVE[V]\r\n",
          "xDC6mA_0,xDC6mA_180,x1/2_0"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    std::size_t records = 0, headers = 0;
    countLines(text, "2399002", "OVKQ113BT", records, headers);
    EXPECT_EQ(records, 13u) << text;
    EXPECT_GE(headers, 9u) << text;
}

} // namespace
