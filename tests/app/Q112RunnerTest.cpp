// The Q112 installation tester in the runner against its simulator on a
// 1080 x 1920 phone, by touches: open its device setup from the measuring
// screen, read the settings, switch the 25 V insulation test off, download
// the memory into a CSV data set and into a ".mrv2" report text file, read
// again (the instrument's reply falls short: the read fails and the edit
// stays), write the settings back, read once more to see that the instrument
// holds what the screen showed, and find both files.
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

// Screen places on the portrait phone: the device row, the measuring
// screen's settings button, the setup view's read button, the 25 V switch,
// the apply button (the list scrolled to its end), the download row (the
// list back at its top), the chooser's rows and OK, the message box's OK.
constexpr const char* SCROLL_DOWN = "drag 540 1700 540 200 30\nwait 2\n";
constexpr const char* SCROLL_UP = "drag 540 200 540 1700 30\nwait 2\n";

std::string touches(const std::string& shots) {
    std::string s = "wait 3\ntap 527 227\nwait 4\ntap 766 67\nwait 3\n"
                    "tap 540 174\nwait 5\n"
                    "tap 984 1118\nwait 1\n";
    // The downloads first: their byte-level log would push the settings
    // lines out of the log's ring.
    s += "tap 540 491\nwait 2\ntap 371 1092\nwait 5\n";
    s += "screenshot " + shots + "/runner-q112-download.png\n";
    s += "tap 540 1068\nwait 1\n";
    s += "tap 540 491\nwait 2\ntap 540 965\nwait 1\ntap 371 1092\nwait 5\ntap 540 1068\nwait 1\n";
    // The failing read, then apply (the list scrolled to its end), then a
    // last read (the list back at its top).
    s += "tap 540 174\nwait 5\n";
    s += "screenshot " + shots + "/runner-q112-failed-read.png\n";
    for (int i = 0; i < 6; ++i) s += SCROLL_DOWN;
    s += "tap 540 1746\nwait 5\n";
    for (int i = 0; i < 7; ++i) s += SCROLL_UP;
    s += "tap 540 174\nwait 5\nquit\n";
    return s;
}

bool logged(const std::string& text) {
    for (const std::string& line : engine::Log::lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

TEST(Q112RunnerTest, SettingsReadChangedAndWrittenAndTheMemoryDownloadedToCsvAndMrv2) {
    const bool wasQuiet = engine::Log::isQuiet();
    engine::Log::setQuiet(true);
    testsupport::TempFolder dir;
    RunnerOptions o;
    o.assetsDir = METER_ASSET_DIR;
    o.documentsDir = dir.path() + "docs";
    o.writableDir = dir.path() + "writable/";
    o.fast = true;
    o.port = 0;
    o.language = "en";
    // A quiet instrument: the road reads and writes settings and the memory,
    // with no live readings moving the measuring screen under the touches.
    // Its second read of BG (the road's second read) falls one character short.
    std::ofstream(dir.path() + "quiet.txt") << "fault shortreply BG 2\nwait 3600\n";
    o.instruments = {{"OVKQ112BT", "OVKQ112BT", "2212001", dir.path() + "quiet.txt"}};
    o.scriptFile = dir.path() + "touches.txt";
    const fs::path shots = fs::path(METER_ASSET_DIR).parent_path() / "artifacts";
    fs::create_directories(shots);
    std::ofstream(o.scriptFile) << touches(shots.string());
    std::ostringstream out, err;
    testsupport::resetAppState();
    {
        Runner runner(o, out, err);
        EXPECT_EQ(runner.run(), 0) << err.str();
    }
    const bool read = logged("[rcv] BP:9");
    const bool written = logged("The settings were written to the instrument.");
    const bool failed = logged("transfer failed: The instrument's reply was refused: BG");
    // The last read: BE with 25 V (its first flag) off, as the screen showed.
    const bool kept = logged("[rcv] BE:90111111");
    testsupport::resetAppState();
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::Log::setQuiet(wasQuiet);
    EXPECT_TRUE(read) << "the settings were read";
    EXPECT_TRUE(written) << "the changed settings were written";
    EXPECT_TRUE(failed) << "the second read failed";
    EXPECT_TRUE(kept) << "Apply wrote 25 V on although the screen showed it off";

    const fs::path folder = dir.path() + "docs/OVK-BT/Q112";
    ASSERT_TRUE(fs::is_directory(folder)) << out.str() << err.str();
    std::string csv, mrv2;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        (entry.path().extension() == ".mrv2" ? mrv2 : csv) = text.str();
    }
    // The simulator's five stored results, one of each kind.
    EXPECT_NE(csv.find("\r\n1,2026/03/15,10:01:00,-,-,DATA No.1,,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",CONT,STBY,0.25,,,\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",ELB,STBY,22ms,"), std::string::npos) << csv;
    EXPECT_EQ(mrv2.rfind("[Model]\r\nOVKQ112BT\r\n", 0), 0u) << mrv2;
    const std::size_t data = mrv2.find("[DATA]\r\n");
    ASSERT_NE(data, std::string::npos) << mrv2;
    std::size_t lines = 0;
    for (std::size_t at = data + 8; (at = mrv2.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    EXPECT_EQ(lines, 5u) << mrv2;
}

} // namespace
