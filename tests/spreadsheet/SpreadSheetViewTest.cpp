// The sheet view: zoom steps and fit, the loader on a real report database,
// switching sheets, syncing contents and the loads that fail.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "rapidjson/document.h"
#include "report/ReportFixture.h"
#include "spreadsheet/Sheet.h"
#include "spreadsheet/SpreadSheetView.h"
#include "support/EngineReset.h"

namespace sheettest {
namespace {

using spreadsheet::SpreadSheetView;

TEST(SpreadSheetViewZoom, StepsSnapToTheGridAndStopAtTheEnds) {
    struct Case {
        float z, m;
        int direction;
        float expected;
    } cases[] = {
        {1.0f, 1.0f, +1, 1.4f},                         // fit 1: steps of 0.4
        {2.6f, 1.0f, +1, 3.0f}, {2.9f, 1.0f, +1, 3.0f}, // an overshoot is capped
        {1.5f, 1.0f, +1, 1.8f},                         // between steps: nearest (1.4) and one further
        {1.2f, 1.0f, -1, 1.0f},                         // 0.5 steps rounds away from zero, then one back
        {1.4f, 1.0f, -1, 1.0f}, {1.1f, 1.0f, -1, 1.0f}, // never below the fit
        {0.5f, 0.5f, +1, 1.0f},                         // fit 0.5: steps of 0.5
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SpreadSheetView::zoomStep(c.z, c.m, SpreadSheetView::MAX_ZOOM, c.direction), c.expected, 1e-5)
            << c.z << " from " << c.m;
    // Five steps in from any fit reach the maximum.
    float z = 0.37f;
    for (int i = 0; i < 5; ++i) z = SpreadSheetView::zoomStep(z, 0.37f, 3.0f, +1);
    EXPECT_NEAR(z, 3.0f, 1e-5);
}

TEST(SpreadSheetViewZoom, FitScaleAndContainer) {
    struct Case {
        const char* what;
        engine::Size sheet, view;
        float scale;
        engine::Size container;
    } cases[] = {
        {"smaller than the view", {100, 100}, {400, 600}, 1.0f, {400, 600}},
        {"twice as high, narrower", {200, 1120}, {400, 600}, 0.5f, {800, 1200}},
        {"wider than the view", {1184, 100}, {400, 600}, 400.0f / 1200.0f, {1200, 1800}},
        // Larger both ways: the container is the view at the fit scale, not
        // the sheet's height divided by it, so the centred sheet stays in view.
        {"wider and higher than the view", {1184, 720}, {400, 600}, 400.0f / 1200.0f, {1200, 1800}},
        {"higher and wider than the view", {784, 2320}, {400, 600}, 0.25f, {1600, 2400}},
    };
    for (const Case& c : cases) {
        const auto f = SpreadSheetView::fit(c.sheet, c.view);
        EXPECT_FLOAT_EQ(f.scale, c.scale) << c.what;
        EXPECT_NEAR(f.container.width, c.container.width, 1e-2) << c.what;
        EXPECT_NEAR(f.container.height, c.container.height, 1e-2) << c.what;
    }
}

class SpreadSheetViewTest : public reporttest::ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        engine::FileUtils::getInstance()->setSearchPaths({std::string(METER_ASSET_DIR) + "/hdpi", METER_ASSET_DIR});
        store();
    }
    void TearDown() override {
        if (view) view->release();
        view = nullptr;
        // Every view's loader reads the store once: let them end before it goes.
        pump(std::chrono::milliseconds(SpreadSheetView::LOAD_DELAY_MS + SpreadSheetView::HAND_BACK_DELAY_MS + 300));
        ReportFixture::TearDown();
        testsupport::resetEngineState();
    }
    // Plays the main thread's queue until done() or the time is up.
    template <typename F>
    static void pumpUntil(F done, std::chrono::milliseconds most = std::chrono::milliseconds(5000)) {
        const auto end = std::chrono::steady_clock::now() + most;
        while (!done() && std::chrono::steady_clock::now() < end) {
            engine::Director::getInstance()->getScheduler()->runMainThreadQueue();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        engine::Director::getInstance()->getScheduler()->runMainThreadQueue();
    }
    static void pump(std::chrono::milliseconds most) {
        pumpUntil([] { return false; }, most);
    }
    SpreadSheetView* open(int templateSeq, int reportSeq) {
        loaded = 0;
        view = SpreadSheetView::create(engine::Size(400, 600), templateSeq, reportSeq, [this] { ++loaded; });
        EXPECT_NE(view, nullptr);
        view->retain();
        pumpUntil([this] { return loaded > 0; });
        return view;
    }
    // The first editable cell of a sheet in row-major order.
    static spreadsheet::Cell* firstEditable(spreadsheet::Sheet* sheet) {
        for (int r = 0; r < sheet->getRows(); ++r)
            for (int c = 0; c < sheet->getCols(); ++c)
                if (auto* cell = sheet->getCell(r, c); cell && cell->isVisible() && cell->isEditable()) return cell;
        return nullptr;
    }

    SpreadSheetView* view = nullptr;
    int loaded = 0;
};

TEST_F(SpreadSheetViewTest, LoadsAtTheStoredCursorFillsAndSyncs) {
    // Template 1 is the two-sheet form; the report's cursor stands on sheet 2.
    const int report = store()->createReport(1);
    ASSERT_GT(report, 0);
    {
        rapidjson::Document layout;
        layout.Parse(store()->getTemplateLayout(1).c_str());
        ASSERT_TRUE(layout.IsArray());
        ASSERT_EQ(layout.Size(), 2u);
    }
    // Find an editable cell of sheet 2 to hold a stored text.
    open(1, report);
    ASSERT_NE(view->getSheet(), nullptr);
    auto* target = firstEditable(view->getSheet());
    ASSERT_NE(target, nullptr);
    const int r = target->getRow() + 1, c = target->getColumn() + 1;
    view->release();
    view = nullptr;

    store()->updateCursor(report, 1, r - 1, c - 1);
    const std::string stored = "[{},{\"styles\":[{\"r\":" + std::to_string(r) + ",\"c\":" + std::to_string(c) +
                               ",\"text\":\"it's 5 \\\"MΩ\\\"\"}]}]";
    store()->setReportContents(report, stored, 1);
    open(1, report);
    ASSERT_EQ(loaded, 1);
    EXPECT_EQ(view->getSheetIndex(), 1);
    EXPECT_FALSE(view->getLoadingLabel()->isVisible());
    auto* sheet = view->getSheet();
    EXPECT_EQ(sheet->getCell(r - 1, c - 1)->_text, "it's 5 \"MΩ\"");
    EXPECT_EQ(sheet->getCursorTag(), (r - 1) * 256 + (c - 1));

    // An edit on sheet 2 is stored; sheet 1 stays {} until it is edited.
    sheet->getActiveCell()->setText("edited");
    view->syncCellContents();
    EXPECT_EQ(store()->getReportContents(report), "[{},{\"styles\":[{\"r\":" + std::to_string(r) +
                                                      ",\"c\":" + std::to_string(c) + ",\"text\":\"edited\"}]}]");
    EXPECT_EQ(rows("select NUM from CONTENT where SEQ=" + std::to_string(report) + ";"), std::vector<std::string>{"1"});

    // Switching to sheet 1 puts the cursor on its first editable cell and stores it.
    view->createSheet(0);
    EXPECT_EQ(view->getSheetIndex(), 0);
    auto* first = firstEditable(view->getSheet());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(view->getSheet()->getActiveCell(), first);
    int s = -1, row = -1, col = -1;
    store()->getCursor(report, &s, &row, &col);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(row, first->getRow());
    EXPECT_EQ(col, first->getColumn());
    // Sheet 2's texts come from the last sync when sheet 1 is written.
    view->syncCellContents();
    EXPECT_NE(store()->getReportContents(report).find("edited"), std::string::npos);
}

TEST_F(SpreadSheetViewTest, ZoomStepsOnTheShownSheetAndRedrawsTheCursor) {
    const int report = store()->createReport(1);
    open(1, report);
    // On a running scene, so the zoom's timers and animations run.
    auto* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    scene->addChild(view);
    auto* scroll = view->getScrollView();
    ASSERT_NE(scroll, nullptr);
    const float fitScale = view->getMinZoom();
    EXPECT_LE(fitScale, 1.0f);
    EXPECT_FLOAT_EQ(scroll->getZoomScale(), fitScale);
    auto* cursor = view->getSheet()->getChildByName("cursor");
    ASSERT_NE(cursor, nullptr);
    const float before = cursor->getScale();
    scroll->setZoomScale(fitScale * 2); // as a pinch would
    for (int i = 0; i < 3; ++i) engine::Director::getInstance()->mainLoop(1 / 60.0f);
    EXPECT_NEAR(cursor->getScale(), before / 2, 1e-4); // the frame keeps its size on screen
    view->zoomOut();
    view->zoomOut();
    view->zoomOut();
    view->zoomOut();
    view->zoomOut();
    for (int i = 0; i < 30; ++i) engine::Director::getInstance()->mainLoop(1 / 60.0f);
    EXPECT_NEAR(scroll->getZoomScale(), fitScale, 1e-4);
}

TEST_F(SpreadSheetViewTest, FailedLoadsKeepTheLoadingText) {
    struct Case {
        const char* what;
        std::string layout, contents;
    } cases[] = {
        {"layout not JSON", "not json", ""},
        {"no sheets", "[]", ""},
        {"contents not JSON", R"([{"styles":[{"r":1,"c":1,"text":""}]}])", "{bad"},
        {"no element builds", "[1,\"x\"]", ""},
    };
    for (const Case& c : cases) {
        auto* v = SpreadSheetView::create(engine::Size(400, 600), 999, 999, [this] { ++loaded; });
        ASSERT_NE(v, nullptr);
        v->retain();
        loaded = 0;
        v->onLoaded(c.layout, c.contents);
        EXPECT_EQ(v->getSheet(), nullptr) << c.what;
        EXPECT_TRUE(v->getLoadingLabel()->isVisible()) << c.what;
        EXPECT_EQ(loaded, 0) << c.what;
        v->syncCellContents(); // nothing shown: nothing happens
        v->zoomIn();
        v->release();
    }
}

TEST_F(SpreadSheetViewTest, SheetWithoutCellsShowsTheMessageAndTakesNoTouch) {
    auto* v = SpreadSheetView::create(engine::Size(400, 600), 999, 999, [this] { ++loaded; });
    v->retain();
    loaded = 0;
    v->onLoaded(R"([{"rows":[],"cols":[]}])", "");
    ASSERT_NE(v->getSheet(), nullptr);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(v->getSheet()->getActiveCell(), nullptr);
    EXPECT_FALSE(v->getScrollView()->isTouchEnabled());
    v->scrollToActiveCell(nullptr);
    v->focusToActiveCell(true);
    v->release();
}

TEST_F(SpreadSheetViewTest, HandBackAfterTheViewIsGoneDoesNothing) {
    const int report = store()->createReport(1);
    auto* v = SpreadSheetView::create(engine::Size(400, 600), 1, report, [this] { ++loaded; });
    ASSERT_NE(v, nullptr);
    loaded = 0;
    engine::AutoreleasePool::getInstance().drain(); // the screen was left at once
    pump(std::chrono::milliseconds(1200));
    EXPECT_EQ(loaded, 0);
}

} // namespace
} // namespace sheettest
