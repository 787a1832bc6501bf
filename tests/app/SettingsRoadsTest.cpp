// Instrument settings set by touches in the runner on a 1080 x 1920 phone at
// 420 dpi: the Q111 tester configured through the device-setup view (from the
// device list's setup button and from the measuring screen) with its
// simulator's fault switches, and the range limits set through the range-setup
// view of a report sheet and applied to a reading entered into the report.
//
// Each road checks what came out: what the simulator was sent, the messages
// the app showed, the printed screen and link lines, the CSV file and the
// settings store.
#include "app/Runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "core/LocalizedString.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "platform/xlsx/XlsxTestSupport.h"
#include "sim/DEDA111ZOSimulator.h"
#include "support/AppReset.h"
#include "support/TempFolder.h"
#include "widgets/MessageBox.h"

namespace {

namespace fs = std::filesystem;

// The Q111's session, played once across the reconnection: a 500 V
// insulation test closed by a save line, then, 30 s of streaming later (after
// the settings have been written and the link has come back), a 250 V test
// whose reading 123.4 only this part has.
constexpr const char* Q111_SESSION = R"(wait 1
line DEDA111ZO,START,MEGG,
line DEDA111ZO,VRNG,500V,
wait 0.5
line DEDA111ZO,DATA,MEGG,MEGG,,512.0
wait 1
line DEDA111ZO,DATA,MEGG,MEGG,,501.2,SAVE
wait 1
line DEDA111ZO,END
wait 30
line DEDA111ZO,START,MEGG,
line DEDA111ZO,VRNG,250V,
wait 0.5
line DEDA111ZO,DATA,MEGG,MEGG,,123.4
wait 1
line DEDA111ZO,DATA,MEGG,MEGG,,123.4,SAVE
wait 1
line DEDA111ZO,END
wait 600
once
)";

// On the Q111's settings rows (the list at its top): the LED switch and the
// 500 V insulation comparator limit; its editor's box and OK; three drags to
// the end of the list; "write to the instrument" and the confirmation's Yes.
// The LED goes off and the limit becomes 1.5 MΩ.
constexpr const char* EDIT_AND_APPLY = R"(tap 984 601
wait 0.5
tap 527 1331
wait 1
tap 538 940
wait 0.5
clear
type 1.5
tap 371 1033
wait 1
drag 540 1600 540 300 20
wait 0.5
drag 540 1600 540 300 20
wait 0.5
drag 540 1600 540 300 20
wait 1
tap 539 1721
wait 1
tap 376 1018
wait 6
)";

// The message box's OK, then the view's Close.
constexpr const char* CONFIRM_AND_CLOSE = "tap 539 1018\nwait 0.5\ntap 177 69\n";

struct Road {
    int status = -1;
    std::string out, err;
    std::vector<std::shared_ptr<sim::Instrument>> instruments;
    // The texts of every message box the app showed.
    std::set<std::string> messages;
    std::string documents, writable;

    sim::DEDA111ZOSimulator* q111() const {
        return instruments.empty() ? nullptr : dynamic_cast<sim::DEDA111ZOSimulator*>(instruments[0].get());
    }
    // The printed lines that start with the text, in order.
    std::vector<std::string> lines(const std::string& start) const {
        std::vector<std::string> found;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(start, 0) == 0) found.push_back(line);
        return found;
    }
    // Where the first line starting with the text stands among the printed
    // lines (npos: nowhere).
    std::size_t lineIndex(const std::string& start, std::size_t from = 0) const {
        std::istringstream in(out);
        std::size_t i = 0;
        for (std::string line; std::getline(in, line); ++i)
            if (i >= from && line.rfind(start, 0) == 0) return i;
        return std::string::npos;
    }
    // Every line of the model's CSV files under the documents folder.
    std::string csv(const std::string& modelId) const {
        std::string text;
        const fs::path folder = fs::path(documents) / "OVK-BT" / modelId;
        if (!fs::is_directory(folder)) return text;
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::ifstream in(entry.path(), std::ios::binary);
            text += std::string(std::istreambuf_iterator<char>(in), {});
        }
        return text;
    }
};

void collectMessages(const engine::Node* node, bool inBox, std::set<std::string>& out) {
    if (!node) return;
    inBox = inBox || dynamic_cast<const btframework::MessageBox*>(node) != nullptr;
    if (inBox)
        if (auto* label = dynamic_cast<const engine::Label*>(node)) out.insert(label->getString());
    for (const engine::Node* child : node->getChildren()) collectMessages(child, inBox, out);
}

// Runs the runner with the Q111 simulator playing the session (after the
// given line-script head, its fault steps) and the touches, and records what
// came out. A picture of the end is kept under the build's artefacts.
Road runRoad(const testsupport::TempFolder& dir, const std::string& name, const std::string& sessionHead,
             const std::string& touches) {
    Road road;
    road.documents = dir.path() + "docs";
    road.writable = dir.path() + "writable/";
    const bool wasQuiet = engine::Log::isQuiet();
    engine::Log::setQuiet(true);
    RunnerOptions o;
    o.assetsDir = METER_ASSET_DIR;
    o.documentsDir = road.documents;
    o.writableDir = road.writable;
    o.fast = true;
    o.port = 0;
    const std::string session = dir.path() + "q111.txt";
    std::ofstream(session) << sessionHead << Q111_SESSION;
    o.instruments = {{"DEDA111ZO", "DEDA111ZO", "1911001", session}};
    o.scriptFile = dir.path() + "touches.txt";
    const fs::path shots = fs::path(METER_ASSET_DIR).parent_path() / "artifacts" / "roads";
    fs::create_directories(shots);
    std::ofstream(o.scriptFile) << touches << "screenshot " << (shots / (name + ".png")).string() << "\nquit\n";
    std::ostringstream out, err;
    testsupport::resetAppState();
    {
        Runner runner(o, out, err);
        runner.setFrameHook([&road](Runner&) {
            collectMessages(engine::Director::getInstance()->getRunningScene(), false, road.messages);
        });
        road.status = runner.run();
        road.instruments = runner.instruments();
    }
    testsupport::resetAppState();
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::Log::setQuiet(wasQuiet);
    road.out = out.str();
    road.err = err.str();
    return road;
}

std::string text(const char* key) { return btframework::LocalizedString::getString(key); }

// The device list's setup button connects the Q111 and opens its settings;
// the edited set is written (or a fault switch makes the write fail, which the
// view says), and closing leads back to the new-data screen.
struct DeviceListSetupCase {
    const char* name;
    const char* faults;  // line-script head
    std::size_t heard;   // setting commands the instrument kept
    const char* message; // shown at the end of the write
};

class DeviceListSetupTest : public ::testing::TestWithParam<DeviceListSetupCase> {};

TEST_P(DeviceListSetupTest, DeviceSettingsFromTheDeviceListReachTheSimulatorOrShowTheFault) {
    const DeviceListSetupCase& c = GetParam();
    testsupport::TempFolder dir;
    const std::string touches =
        std::string("wait 3\ntap 1039 224\nwait 5\n") + EDIT_AND_APPLY + CONFIRM_AND_CLOSE + "wait 3\n";
    const Road road = runRoad(dir, std::string("device-list-setup-") + c.name, c.faults, touches);
    ASSERT_EQ(road.status, 0) << road.err;
    sim::DEDA111ZOSimulator* q111 = road.q111();
    ASSERT_NE(q111, nullptr);

    std::size_t kept = 0;
    for (const auto& [code, values] : q111->settings()) kept += values.size();
    EXPECT_EQ(kept, c.heard);
    if (c.heard == 23) {
        EXPECT_EQ(q111->settings().at("BA"), std::vector<std::string>{"00"}) << "the LED went off";
        EXPECT_EQ(q111->settings().at("BH").at(3), "03001500") << "the 500 V comparator limit";
    }
    EXPECT_TRUE(road.messages.count(text(c.message))) << c.message;
    const std::string other = std::string(c.message) == "settings.done" ? "settings.failed" : "settings.done";
    EXPECT_FALSE(road.messages.count(text(other.c_str()))) << "never both";

    const std::size_t setup = road.lineIndex("meterapp: screen DeviceSetupView");
    ASSERT_NE(setup, std::string::npos) << road.out;
    EXPECT_NE(road.lineIndex("meterapp: screen SceneNewData", setup), std::string::npos)
        << "closing leads to the new-data screen\n"
        << road.out;
    EXPECT_EQ(road.lineIndex("meterapp: screen SceneMeasuring"), std::string::npos) << road.out;
}

const DeviceListSetupCase DEVICE_LIST_SETUP_CASES[] = {
    {"written", "", 23, "settings.done"},
    {"no-answer-to-BE", "fault noanswer BE\n", 4, "settings.failed"},
    {"wrong-answer-to-BB", "fault wronganswer BB\n", 2, "settings.failed"},
    {"link-drops-at-the-10th-command", "fault dropwrite 10 1\n", 9, "settings.failed"},
};

INSTANTIATE_TEST_SUITE_P(SettingsRoadsTest, DeviceListSetupTest, ::testing::ValuesIn(DEVICE_LIST_SETUP_CASES),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

// Issue 23's session: measure with the Q111, open its settings from the
// measuring screen, change two values, write them, close, and measure again
// on the same data set: the simulator holds the new values and the CSV file
// the readings of both sides of the write.
TEST(SettingsRoadsTest, MeasureConfigureAndMeasureAgainFromTheMeasuringScreen) {
    testsupport::TempFolder dir;
    const std::string touches = std::string("wait 3\ntap 527 227\nwait 5\ntap 766 66\nwait 2\n") + EDIT_AND_APPLY +
                                CONFIRM_AND_CLOSE + "wait 35\n";
    const Road road = runRoad(dir, "measure-configure-measure", "", touches);
    ASSERT_EQ(road.status, 0) << road.err;
    sim::DEDA111ZOSimulator* q111 = road.q111();
    ASSERT_NE(q111, nullptr);
    EXPECT_EQ(q111->settings().at("BA"), std::vector<std::string>{"00"});
    EXPECT_EQ(q111->settings().at("BH"), (std::vector<std::string>{"00000100", "01000100", "02000200", "03001500"}));
    EXPECT_TRUE(road.messages.count(text("settings.done")));

    // measuring -> settings -> measuring, the link down and up again between.
    const std::size_t first = road.lineIndex("meterapp: screen SceneMeasuring");
    const std::size_t setup = road.lineIndex("meterapp: screen DeviceSetupView", first);
    const std::size_t back = road.lineIndex("meterapp: screen SceneMeasuring", setup);
    ASSERT_NE(back, std::string::npos) << road.out;
    EXPECT_NE(road.lineIndex("meterapp: disconnected from DEDA111ZO-1911001", setup), std::string::npos);
    const std::size_t relinked = road.lineIndex("meterapp: connected to DEDA111ZO-1911001", back);
    ASSERT_NE(relinked, std::string::npos) << road.out;
    EXPECT_NE(road.lineIndex("meterapp: saved ", relinked), std::string::npos) << "saved after the write\n" << road.out;

    const std::string csv = road.csv("Q111");
    EXPECT_NE(csv.find(",MEGG,MEGG,500V,512.0,MΩ,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",MEGG,MEGG,250V,123.4,MΩ,"), std::string::npos) << csv;
}

// The report road: the report tab, the insulation form, the sheet's device
// settings button, and on the range-setup view the 500 V limit switched on
// with a bound of 500 MΩ and the display text "OVER"; back on the sheet a
// cell is chosen and the Q111 connected through the link button. Its 512.0 MΩ
// reading at 500 V enters the cell as "OVER". The sheet turns the phone to
// landscape, so from there on the touches are on the 1920 x 1080 screen.
// The sheet loads and saves on workers in real time: the settle steps let
// them hand back, and its header buttons, disabled while it saves, are tapped
// twice (the second tap lands on an empty part of the next screen's header).
// Then the view once more, now holding the Q111's settings rows below the
// limits: their "write to the instrument" reaches the simulator.
TEST(SettingsRoadsTest, RangeLimitsFromAReportSheetReplaceAReadingAndTheViewWritesTheQ111) {
    std::string rowsToTheEnd;
    for (int i = 0; i < 12; ++i) rowsToTheEnd += "drag 960 1000 960 100 10\n";
    XLSX_REQUIRE_OPENPYXL();
    testsupport::TempFolder dir;
    const std::string loaded = "wait 1\nsettle\nwait 1\nsettle\nwait 1\n";
    const auto tapTwice = [](const char* where) {
        return std::string("tap ") + where + "\nwait 0.5\nsettle\nwait 0.5\ntap " + where + "\nwait 3\n";
    };
    const std::string touches =
        // report tab, the insulation form, loaded; the device settings button
        "wait 3\ntap 674 1840\nwait 3\ntap 214 791\n" + loaded + tapTwice("1336 42") +
        // down to the 500 V block: its slider, bound row and display row
        "drag 960 1000 960 200 20\nwait 0.5\ndrag 960 1000 960 200 20\nwait 1\n"
        "tap 1404 273\nwait 0.5\n"
        "tap 923 373\nwait 1\ntap 959 520\nwait 0.5\nclear\ntype 500\ntap 790 612\nwait 1\n"
        "tap 923 483\nwait 1\ntap 959 520\nwait 0.5\nclear\ntype OVER\ntap 790 612\nwait 1\n"
        // close; on the sheet the first L1-E cell, the link button, the Q111
        "tap 177 69\n" +
        loaded + "tap 827 388\nwait 0.5\n" + tapTwice("1648 42") +
        "tap 923 224\nwait 0.3\nsettle\nwait 0.1\nsettle\n"
        // the reading arrives, is entered and saved
        "wait 5\n" +
        loaded +
        // the range-setup view again, now with the Q111's rows under the
        // limits: down to their end, "write to the instrument", Yes; the view
        // connects, writes and lets the link go (its waiter keeps real time)
        tapTwice("1336 42") + rowsToTheEnd + "wait 1\ntap 959 882\nwait 1\ntap 796 598\n" +
        "wait 0.5\npause 1\nwait 6\npause 1\nwait 6\npause 1\nwait 3\npause 1\nwait 1\n";
    const Road road = runRoad(dir, "report-range-limit", "", touches);
    ASSERT_EQ(road.status, 0) << road.err;

    // The view's order: sheet -> range-setup view -> sheet.
    const std::size_t view = road.lineIndex("meterapp: screen DeviceRSetupView");
    ASSERT_NE(view, std::string::npos) << road.out;
    EXPECT_NE(road.lineIndex("meterapp: screen SceneSpreadSheet", view), std::string::npos) << road.out;

    // The settings store holds the limit as the view wrote it.
    std::map<std::string, std::string> stored;
    std::ifstream store(road.writable + "settings.txt");
    for (std::string key, value; store >> key >> value;) stored[key] = value;
    EXPECT_EQ(stored["devsup.common.150.enable"], "on");
    EXPECT_EQ(stored["devsup.common.150.ubound"], "500.0");
    EXPECT_EQ(stored["devsup.common.150.udisp"], "OVER");
    EXPECT_EQ(stored["devsup.common.150.utype"], "2");
    EXPECT_EQ(stored["devsup.common.140.enable"], "off") << "other codes keep their defaults";

    // The report's workbook has the display text where the reading went.
    std::string workbook;
    const fs::path reports = fs::path(road.documents) / "OVK-BT" / "report";
    if (fs::is_directory(reports))
        for (const auto& entry : fs::directory_iterator(reports))
            if (entry.path().extension() == ".xlsx") workbook = entry.path().string();
    ASSERT_FALSE(workbook.empty()) << road.out;
    const auto cells =
        xlsxtest::openpyxlRead(workbook, "for ws in wb:\n"
                                         "    for row in ws.iter_rows():\n"
                                         "        for c in row:\n"
                                         "            if any(k in str(c.value) for k in ('OVER', '512', '501')):\n"
                                         "                print(c.coordinate, c.value)\n");
    ASSERT_EQ(cells.status, 0) << cells.output;
    EXPECT_EQ(cells.output, "D9 OVERMΩ\n") << "the limit replaced 512.0\n" << road.out;

    // The second visit wrote the Q111's settings through the view's own link.
    const std::size_t again = road.lineIndex("meterapp: screen DeviceRSetupView", view + 1);
    ASSERT_NE(again, std::string::npos) << road.out;
    EXPECT_NE(road.lineIndex("meterapp: connected to DEDA111ZO-1911001", again), std::string::npos) << road.out;
    sim::DEDA111ZOSimulator* q111 = road.q111();
    ASSERT_NE(q111, nullptr);
    std::size_t kept = 0;
    for (const auto& [code, values] : q111->settings()) kept += values.size();
    EXPECT_EQ(kept, 23u);
    EXPECT_TRUE(road.messages.count(text("settings.done")));
}

} // namespace
