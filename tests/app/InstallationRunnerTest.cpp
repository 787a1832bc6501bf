// The installation tester Q112 measured live in the runner from its
// simulator on a 1080 x 1920 phone: tap its row in the device list and let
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

TEST(InstallationRunnerTest, Q112SessionIsSavedInBlocksPerFunction) {
    const bool wasQuiet = engine::Log::isQuiet();
    engine::Log::setQuiet(true);
    testsupport::TempFolder dir;
    RunnerOptions o;
    o.assetsDir = METER_ASSET_DIR;
    o.documentsDir = dir.path() + "docs";
    o.writableDir = dir.path() + "writable/";
    o.fast = true;
    o.instruments = {{"OVKQ112BT", "OVKQ112BT", "2399001", ""}};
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

    const fs::path folder = dir.path() + "docs/OVK-BT/Q112";
    ASSERT_TRUE(fs::is_directory(folder)) << out.str() << err.str();
    std::string text;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        text += ss.str();
    }
    const std::string head = "No,Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Status,";
    for (const char* expected :
         {"\r\n\r\n" /* a block opens */, "2399001,VOLTS,MEAS,231,50.0,230,1\r\n", "2399001,PHASE,MEAS,NORMAL,1.2.3,",
          "2399001,CONT,MEAS,3.40,OFF,ON,FAIL:2.00,0.0\r\n", "2399001,ELB AUTO,MEAS,12ms,14ms,16ms,17ms,21mA,22mA,",
          "2399001,EV/CPLT,MEAS,6.0,-12.0,", "2399001,EV/LOCK,MEAS,0.85,PASS,1.20,PASS,\r\n",
          "CONT[Ω],0ADJ,Buzzer,COMP,LIVE[V]\r\n", "Vtop[V],Vbase[V],DUTY[%],Freq[Hz],Max charge[A],CP State\r\n"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    // One record per test, each block under its header row.
    std::size_t records = 0, headers = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        records += line.find("2399001,") != std::string::npos && line.rfind("OVKQ112BT", 0) != 0;
        headers += line.rfind(head, 0) == 0;
    }
    EXPECT_EQ(records, 16u) << text;
    EXPECT_GE(headers, 12u) << text;
}

} // namespace
