// The report road in the runner by touches, on a 1080 x 1920 phone with the
// insulation tester's simulator: the report tab, a built-in form, the
// instrument chosen in the device list, a reading entered automatically and
// one by a tap on the live plate, a typed text, a phrase made in the phrase
// editor and the instrument's name from the text tab, the workbook opened in
// the spreadsheet app, and the report reopened from the recent-data list with
// its instrument, which links again.
// The exported workbook is read back with openpyxl.
//
// The runner runs --fast: the sheet loader and the workbook builder work on
// threads of their own in real time, so every wait of the touches is followed
// by a settle step that lets them hand back before the next touch (the
// header's buttons are disabled while an export runs).
#include "app/Runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "platform/xlsx/XlsxTestSupport.h"
#include "support/AppReset.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// One measurement that ends (saved, so entered automatically into the
// active cell), then one that stays open and shows 250 MΩ on the plate.
constexpr const char* INSTRUMENT_LINES = "wait 1\n"
                                         "line RIRO103VU,START\n"
                                         "line RIRO103VU,500V,48.7,MOhm\n"
                                         "wait 0.5\n"
                                         "line RIRO103VU,500V,125.3,MOhm\n"
                                         "wait 0.5\n"
                                         "line RIRO103VU,END\n"
                                         "wait 1\n"
                                         "line RIRO103VU,START\n"
                                         "line RIRO103VU,500V,250,MOhm\n"
                                         "wait 600\n";

// Portrait until the sheet locks landscape (1920 x 1080 from then on).
constexpr const char* TOUCHES = "wait 2\n"
                                "tap 675 1840\n" // menu bar: reports
                                "wait 1\n"
                                "tap 214 790\n" // the insulation resistance form
                                "wait 3\n"
                                "tap 1646 42\n" // "no instrument": the device list
                                "wait 2\n"
                                "tap 540 230\n" // the tester's row
                                // Connected, the sheet comes back and loads; the session
                                // starts 1 s after the link, once the sheet is built.
                                "wait 0.25\n"
                                "wait 0.25\n"
                                "wait 0.25\n"
                                "wait 0.25\n"
                                "wait 7\n" // 125.3 MΩ entered into A2
                                "SHOT_PLATE\n"
                                "tap 310 1029\n" // the plate's 250 MΩ into B2
                                "wait 1\n"
                                "tap 604 388\n" // cell B9
                                "wait 0.5\n"
                                "tap 1861 909\n" // keyboard tool
                                "wait 0.5\n"
                                "type Kitchen\n"
                                "return\n"
                                "wait 1\n"
                                "tap 1861 409\n" // the text tab
                                "wait 1\n"
                                "tap 1870 516\n" // the phrase editor
                                "wait 1\n"
                                "tap 992 236\n" // its new-phrase row
                                "wait 0.5\n"
                                "type Insulation OK, no fault\n"
                                "return\n"
                                "wait 0.5\n"
                                "tap 1229 889\n" // close
                                "wait 1\n"
                                "tap 1282 388\n" // cell I9
                                "wait 0.5\n"
                                "tap 1663 576\n" // the phrase
                                "wait 0.5\n"
                                "tap 870 262\n" // cell C5, the instrument's row
                                "wait 0.5\n"
                                "tap 1576 227\n" // the text tab's instrument name
                                "wait 4\n"       // the export ends: the header's buttons are enabled again
                                "tap 496 42\n"   // open in the spreadsheet app
                                "wait 0.5\n"
                                "tap 42 42\n" // back: the report menu
                                "wait 3\n"
                                "tap 135 1002\n" // menu bar: data (recent data)
                                "wait 2\n"
                                "tap 738 123\n" // the report's row
                                "wait 4\n"
                                "SHOT_REOPENED\n"
                                "quit\n";

// The touches with a settle step after each wait.
std::string settledAfterWaits(const std::string& touches) {
    std::istringstream in(touches);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        out += line + "\n";
        if (line.rfind("wait ", 0) == 0) out += "settle\n";
    }
    return out;
}

std::string replaced(std::string text, const std::string& mark, const std::string& by) {
    const std::size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), by);
    return text;
}

TEST(ReportRunnerTest, TheReportRoadByTouchesFillsTheExportedWorkbook) {
    XLSX_REQUIRE_OPENPYXL();
    const bool wasQuiet = engine::Log::isQuiet();
    engine::Log::setQuiet(true);
    testsupport::TempFolder dir;
    RunnerOptions o;
    o.assetsDir = METER_ASSET_DIR;
    o.documentsDir = dir.path() + "docs";
    o.writableDir = dir.path() + "writable/";
    o.port = 0;
    o.fast = true;
    o.instruments = {{"RIRO103VU", "RIRO103VU", "2300001", dir.path() + "tester.txt"}};
    o.scriptFile = dir.path() + "touches.txt";
    std::ofstream(dir.path() + "tester.txt") << INSTRUMENT_LINES;
    const fs::path shots = fs::path(METER_ASSET_DIR).parent_path() / "artifacts";
    fs::create_directories(shots);
    std::string touches =
        replaced(settledAfterWaits(TOUCHES), "SHOT_PLATE", "screenshot " + (shots / "report-road-plate.png").string());
    touches = replaced(touches, "SHOT_REOPENED", "screenshot " + (shots / "report-road-reopened.png").string());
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
    const std::string log = out.str();

    // The screens in order, the link, the rotation lock and the host's call;
    // the reopened report still names its instrument and links to it again.
    std::size_t at = 0;
    for (const char* line :
         {"meterapp: screen SceneXlsxMenu", "host: lockRotation(2)", "meterapp: screen SceneSpreadSheet",
          "meterapp: connected to RIRO103VU-2300001", "host: openExcel(", "host: unlockRotation()",
          "meterapp: screen SceneXlsxMenu", "meterapp: screen SceneRecentData", "meterapp: screen SceneSpreadSheet",
          "meterapp: connected to RIRO103VU-2300001"}) {
        const std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << line << "\n" << log;
        at = found + 1;
    }

    // One workbook, the one handed to the spreadsheet app.
    std::vector<fs::path> books;
    for (const auto& entry : fs::directory_iterator(dir.path() + "docs/OVK-BT/report"))
        if (entry.is_regular_file() && entry.path().extension() == ".xlsx") books.push_back(entry.path());
    ASSERT_EQ(books.size(), 1u) << log;
    EXPECT_NE(log.find("host: openExcel(" + books[0].string()), std::string::npos) << log;

    const auto read = xlsxtest::openpyxlRead(
        books[0].string(),
        "ws = wb['Insulation']\nfor ref in ('A2', 'B2', 'C5', 'B9', 'I9'): print(ref, ws[ref].value)");
    ASSERT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(read.output, "A2 125.3MΩ\n"
                           "B2 250MΩ\n"
                           "C5 RIRO103VU\n"
                           "B9 Kitchen\n"
                           "I9 Insulation OK, no fault\n");
}

} // namespace
