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
#include "tests/app/RunnerRoads.h"

namespace {

namespace fs = std::filesystem;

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
    std::ofstream(dir.path() + "tester.txt") << runnertest::REPORT_TESTER_LINES;
    const fs::path shots = fs::path(METER_ASSET_DIR).parent_path() / "artifacts";
    fs::create_directories(shots);
    std::string touches = replaced(
        runnertest::settledAfterWaits(std::string(runnertest::REPORT_ENTRY_TOUCHES) + runnertest::REPORT_REST_TOUCHES),
        "SHOT_PLATE", "screenshot " + (shots / "report-road-plate.png").string());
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
