// A measuring session replayed in the runner on a 1080 x 1920 phone, by
// touches at screen pixels: connect the clamp meter, save three readings by
// the button and two by automatic saving, comment one, delete one, rename the
// file, leave, and reopen it from the recent-data and open-data screens.
#include "app/Runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "support/TempFolder.h"
#include "tests/app/RunnerFiles.h"

namespace {

namespace fs = std::filesystem;
using runnertest::lines;

// The clamp starts a measurement 2 s after the link is up, shows three
// readings 3 s apart and closes it; then one more short measurement.
constexpr const char* CLAMP_SCRIPT = R"(wait 2
line OVKQ102RBT,START
line OVKQ102RBT,40mA, 0.35,mA,WIDE,RMS
wait 3
line OVKQ102RBT,40mA, 0.41,mA,WIDE,RMS
wait 3
line OVKQ102RBT,40mA, 0.38,mA,WIDE,RMS
wait 3
line OVKQ102RBT,END
wait 2
line OVKQ102RBT,START
line OVKQ102RBT,40mA, 1.27,mA,WIDE,RMS
wait 2
line OVKQ102RBT,END
wait 600
)";

// Places on the 1080 x 1920 screen: the device row, the save button, the
// second record's first comment cell, the comment editor's OK, the record
// deletion icon, the oldest record in record-delete mode, the delete button,
// the confirmation's Yes, the file information, its name box and OK, back,
// the menu bar's first tab, the first list row, "all data" and the first
// model button.
constexpr const char* TOUCHES = R"(wait 3
tap 527 227
wait 5
tap 540 1833
wait 3
tap 540 1833
wait 3
tap 540 1833
wait 8
screenshot measured.png
tap 758 1113
wait 1
type Board, 2
tap 371 1026
wait 1
tap 791 699
wait 1.5
tap 300 559
wait 0.5
tap 944 1820
wait 1
tap 404 1019
wait 1.5
tap 264 699
wait 1
type East wing
tap 538 894
type -room
return
tap 371 1079
wait 1
tap 44 69
wait 3
tap 134 1846
wait 1
screenshot recent.png
tap 540 191
wait 2
screenshot reopened.png
tap 44 69
wait 3
tap 939 69
wait 1
tap 133 305
wait 1
tap 540 191
wait 2
tap 44 69
wait 3
screenshot opendata.png
quit
)";

TEST(RunnerSessionTest, ASessionFromScanToARenamedReopenedDataFileRunsInTheRunner) {
    const bool wasQuiet = engine::Log::isQuiet();
    engine::Log::setQuiet(true);
    testsupport::TempFolder dir;
    RunnerOptions o;
    o.assetsDir = METER_ASSET_DIR;
    o.documentsDir = dir.path() + "docs";
    o.writableDir = dir.path() + "writable/";
    o.fast = true;
    std::ofstream(dir.path() + "clamp.txt") << CLAMP_SCRIPT;
    o.instruments = {{"OVKQ102RBT", "OVKQ102RBT", "2310452", dir.path() + "clamp.txt"}};
    const fs::path shots = fs::path(METER_ASSET_DIR).parent_path() / "artifacts";
    fs::create_directories(shots);
    std::string touches = TOUCHES;
    runnertest::placeScreenshots(touches, {"measured.png", "recent.png", "reopened.png", "opendata.png"},
                                 (shots / "runner-").string());
    o.scriptFile = dir.path() + "touches.txt";
    std::ofstream(o.scriptFile) << touches;

    std::ostringstream out, err;
    Runner runner(o, out, err);
    EXPECT_EQ(runner.run(), 0) << err.str();
    engine::Log::setQuiet(wasQuiet);

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir.path() + "docs/OVK-BT/Q102")) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u) << "the renamed file replaced the first one";
    const std::string name = files[0].filename().string();
    EXPECT_EQ(name.substr(name.size() - 9), "-room.csv") << name;
    const std::vector<std::string> csv = lines(files[0].string());
    ASSERT_EQ(csv.size(), 7u);
    EXPECT_EQ(csv[1], "FileComment,East wing");
    const char* values[] = {" 0.41", " 0.38", " 0.38", " 1.27"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(csv[3 + i].rfind(std::to_string(i + 1) + ",", 0), 0u) << csv[3 + i];
        EXPECT_NE(csv[3 + i].find(std::string(",40mA,") + values[i] + ",mA,"), std::string::npos) << csv[3 + i];
    }
    EXPECT_NE(csv[3].find(",Board 2,,"), std::string::npos) << "the comment, its comma filtered out";
    EXPECT_NE(csv[3].back(), ',');
    EXPECT_NE(out.str().find("runner-opendata.png"), std::string::npos) << out.str();
}

} // namespace
