// End to end: an uploaded workbook becomes a template whose preview the sheet
// editor draws on the main thread; a report of it opens as a sheet, is
// navigated and filled, and reads back when opened again.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/Scheduler.h"
#include "report/ReportFixture.h"
#include "spreadsheet/Sheet.h"
#include "spreadsheet/SheetPreview.h"
#include "spreadsheet/SpreadSheetView.h"
#include "support/EngineReset.h"
#include "xlsx/Builder.h"

namespace sheettest {
namespace {

using btframework::ReportManager;
using spreadsheet::SpreadSheetView;

class TemplateToSheetTest : public reporttest::ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        engine::FileUtils::getInstance()->setSearchPaths({std::string(METER_ASSET_DIR) + "/hdpi", METER_ASSET_DIR});
        auto* director = engine::Director::getInstance();
        director->setOpenGLView(engine::GLView::createWithRect("test", engine::Rect(0, 0, 1200, 675)));
        director->getOpenGLView()->setDesignResolutionSize(1200, 675, engine::ResolutionPolicy::NO_BORDER);
        spreadsheet::SheetPreview::install();
        store();
    }
    void TearDown() override {
        ReportManager::setPreviewRenderer(nullptr);
        frames(std::chrono::milliseconds(SpreadSheetView::LOAD_DELAY_MS + SpreadSheetView::HAND_BACK_DELAY_MS + 300));
        ReportFixture::TearDown();
        testsupport::resetEngineState();
    }
    // Runs frames (the main thread) until done() or the time is up.
    template <typename F>
    static void framesUntil(F done, std::chrono::milliseconds most = std::chrono::milliseconds(10000)) {
        const auto end = std::chrono::steady_clock::now() + most;
        while (!done() && std::chrono::steady_clock::now() < end) {
            engine::Director::getInstance()->mainLoop(1 / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    static void frames(std::chrono::milliseconds most) {
        framesUntil([] { return false; }, most);
    }
    SpreadSheetView* open(int templateSeq, int reportSeq) {
        bool loaded = false;
        auto* view = SpreadSheetView::create(engine::Size(1200, 675), templateSeq, reportSeq, [&] { loaded = true; });
        view->retain();
        framesUntil([&] { return loaded; });
        EXPECT_TRUE(loaded);
        return view;
    }
};

TEST_F(TemplateToSheetTest, UploadPreviewOpenFillAndReadBack) {
    // A workbook of a hidden sheet and a visible one: a header and an empty bordered grid.
    xlsx::Builder builder;
    builder.addSheet("Old", true);
    const int s = builder.addSheet("Survey");
    xlsx::CellFormat bordered;
    bordered.left.style = bordered.right.style = bordered.top.style = bordered.bottom.style = "thin";
    const int f = builder.addFormat(bordered);
    builder.setText(s, 1, 1, "Point", f);
    builder.setText(s, 1, 2, "Value", f);
    for (int r = 2; r <= 4; ++r)
        for (int c = 1; c <= 2; ++c) builder.setEmpty(s, r, c, f);
    const std::string bytes = builder.bytes();
    const std::string b64 = ReportManager::encodeBase64(bytes.data(), bytes.size());

    std::atomic<bool> finished{false};
    std::string result;
    std::thread worker([&] {
        result = store()->createTemplateWithConv("survey.xlsx", b64, true, "");
        finished = true;
    });
    framesUntil([&] { return finished.load(); });
    worker.join();
    ASSERT_EQ(result, "{\"result\" : \"OK\" }");
    const int tpl = store()->getLastTemplateSEQ();

    // The preview was drawn from the sheet: its file and the stored picture agree.
    engine::Image saved;
    ASSERT_TRUE(saved.initWithImageFile(writable + "survey.xlsx.0.png"));
    btframework::TemplateInfo info;
    store()->getTemplate(tpl, &info);
    const std::string file = readFile(writable + "survey.xlsx.0.png");
    EXPECT_EQ(info.img, std::vector<std::uint8_t>(file.begin(), file.end()));
    EXPECT_GT(saved.getWidth(), 50);
    std::vector<std::string> names;
    store()->getSheetNames(tpl, &names);
    EXPECT_EQ(names, std::vector<std::string>{"Survey"});

    // A report of it: shown, navigated down the value column, filled, synced.
    const int report = store()->createReport(tpl);
    SpreadSheetView* view = open(tpl, report);
    spreadsheet::Sheet* sheet = view->getSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->getRows(), 4);
    EXPECT_EQ(sheet->getCols(), 2);
    EXPECT_EQ(sheet->getCursorTag(), 1 * 256 + 0); // the headers are read-only
    sheet->setCursor(1, 1);
    for (const char* value : {"1.5", "2.5"}) {
        sheet->getActiveCell()->setText(value);
        view->syncCellContents();
        sheet->setNextCell(false);
    }
    EXPECT_EQ(sheet->getCursorTag(), 3 * 256 + 1);
    view->release(); // stores the cursor

    view = open(tpl, report);
    sheet = view->getSheet();
    EXPECT_EQ(sheet->getCell(1, 1)->_text, "1.5");
    EXPECT_EQ(sheet->getCell(2, 1)->_text, "2.5");
    EXPECT_EQ(sheet->getCursorTag(), 3 * 256 + 1);
    EXPECT_EQ(rows("select NUM from CONTENT where SEQ=" + std::to_string(report) + ";"), std::vector<std::string>{"2"});
    view->release();
}

} // namespace
} // namespace sheettest
