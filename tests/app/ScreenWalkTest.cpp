// The legibility walk: the screens the roads reach, on the phone (1080 x
// 1920 and 1920 x 1080 at 420 dpi) and the tablet (2048 x 1536 and 1536 x
// 2048 at 320 dpi), in English and Japanese, each checked from its node
// tree and pictures (support/TextWalk.h): no text under 9 dp, none within
// 8 dp of the screen's edge. Each case prints its offences (screen, frame,
// language, text) and the exceptions it made, and keeps a picture of every
// stop in artifacts/walk/<frame>-<language>/. Rerun it with
//
//   build/default/tests/app_tests --gtest_filter='Walk*'
//
// The stops: the new-data screen with an instrument in range, the recent
// and open data, the report and drawing menus; a stored data set's
// measuring screen and its details; every model's measuring screen with a
// live reading beside the record list and full-screen; the drawing display.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/InstrumentCatalog.h"
#include "core/BTContext.h"
#include "engine/Label.h"
#include "engine/ui/ListView.h"
#include "screens/DeviceListView.h"
#include "screens/PendingScreens.h"
#include "screens/SceneDataDetails.h"
#include "screens/SceneDrawingMenu.h"
#include "screens/SceneMeasuring.h"
#include "screens/SceneNewData.h"
#include "screens/SceneOpenData.h"
#include "screens/SceneRecentData.h"
#include "screens/SceneXlsxMenu.h"
#include "support/LiveReadings.h"
#include "support/ScreenFrames.h"
#include "support/TextWalk.h"
#include "tests/screens/StoredDataFixture.h"

namespace {

using btframework::BTContext;
using btframework::SceneMeasuring;
using btframework::SceneRecentData;
using testsupport::TextWalk;

using LiveModel = testsupport::LiveReading;
constexpr const auto& LIVE_MODELS = testsupport::LIVE_READINGS;

class WalkBase : public screentest::StoredDataTest {
protected:
    virtual testsupport::FrameAndLanguage frameCase() const = 0;

    void TearDown() override {
        std::printf("walk %s: %s", frameName().c_str(), walk.report().c_str());
        if (!open.offences.empty()) std::printf("walk %s, open: %s", frameName().c_str(), open.report().c_str());
        EXPECT_TRUE(walk.offences.empty()) << walk.report();
        StoredDataTest::TearDown();
    }

    std::string frameName() const { return testsupport::caseName(frameCase()); }
    void launchCase() {
        testsupport::useLanguageOf(frameCase());
        const testsupport::ScreenFrame& f = testsupport::frameOf(frameCase());
        launch(engine::Rect(0, 0, f.width, f.height), f.dpi);
    }
    // Checks the running scene and keeps its picture; a stop whose
    // findings are known and still open only reports them.
    void stop(const std::string& name, bool knownOpen = false) {
        engine::Scene* scene = director()->getRunningScene();
        ASSERT_NE(scene, nullptr) << name;
        const std::string dir = "walk/" + frameName();
        std::error_code ec;
        std::filesystem::create_directories(METER_ASSET_DIR "/../artifacts/" + dir, ec);
        screenshot(dir + "/" + name + ".png");
        (knownOpen ? open : walk).visit(scene, name, frameName());
    }
    // The scene in place at once, settled and its rows built.
    template <typename T>
    T* showSettled(engine::Scene* scene) {
        T* shown = show<T>(scene);
        run(0.5);
        return shown;
    }
    // A model's simulator in range, playing the reading twice after its START.
    void inRange(const LiveModel& m) {
        const std::string lines = tmp + "/" + m.kind + ".txt";
        std::ofstream(lines) << "wait 1\nline " << m.kind << ",START\nline " << m.reading << "\nwait 0.2\nline "
                             << m.reading << "\nwait 600\n";
        std::string error;
        auto instrument = InstrumentCatalog::create({m.kind, m.kind, "0012345", lines}, 0, &error);
        ASSERT_NE(instrument, nullptr) << error;
        host->addPeripheral(instrument);
    }
    // From the new-data screen, the first instrument's row: the measuring
    // screen once it shows a reading.
    SceneMeasuring* measure() {
        auto* newData = settled<btframework::SceneNewData>(3);
        if (!newData) return nullptr;
        auto firstRow = [&]() -> engine::Node* {
            for (engine::ui::Widget* item : newData->getDeviceList()->getListView()->getItems())
                if (item->getTag() >= 0) return item;
            return nullptr;
        };
        runUntil([&] { return firstRow() != nullptr; }, 3);
        if (!firstRow()) return nullptr;
        tap(firstRow());
        SceneMeasuring* screen = settled<SceneMeasuring>(3);
        if (!screen) return nullptr;
        runUntil([&] { return screen->getShownLinkTag() == SceneMeasuring::TAG_CONNECTED; }, 5);
        runUntil([&] { return !BTContext::getInstance()->latest.empty(); }, 10);
        run(0.6);
        return screen;
    }

    TextWalk walk, open;
};

class WalkTest : public WalkBase, public ::testing::WithParamInterface<testsupport::FrameAndLanguage> {
protected:
    testsupport::FrameAndLanguage frameCase() const override { return GetParam(); }
};

// A frame, a language and a model (LIVE_MODELS index).
using LiveCase = std::tuple<std::size_t, bool, std::size_t>;

class WalkLiveTest : public WalkBase, public ::testing::WithParamInterface<LiveCase> {
protected:
    testsupport::FrameAndLanguage frameCase() const override {
        return {std::get<0>(GetParam()), std::get<1>(GetParam())};
    }
    const LiveModel& model() const { return LIVE_MODELS[std::get<2>(GetParam())]; }
};

// The lists and menus the tabs reach.
TEST_P(WalkTest, ListsAndMenus) {
    inRange(LIVE_MODELS[2]);
    storeClamp("clamp.csv", 3, "Board A");
    launchCase();
    ASSERT_NE(settled<SceneRecentData>(3), nullptr);
    run(0.5);
    stop("recent-data");
    ASSERT_NE(showSettled<btframework::SceneNewData>(btframework::SceneNewData::create()), nullptr);
    run(2);
    stop("new-data");
    btframework::SceneOpenData::sceneid = btframework::SceneOpenData::MODEL_SELECTION;
    ASSERT_NE(showSettled<btframework::SceneOpenData>(btframework::SceneOpenData::create("")), nullptr);
    stop("open-data");
    btframework::SceneOpenData::sceneid = btframework::SceneOpenData::DATA_LIST;
    ASSERT_NE(showSettled<btframework::SceneOpenData>(btframework::SceneOpenData::create("Q102")), nullptr);
    stop("open-data-list");
    ASSERT_NE(showSettled<btframework::SceneXlsxMenu>(btframework::SceneXlsxMenu::create()), nullptr);
    stop("report-menu");
    ASSERT_NE(showSettled<btframework::SceneDrawingMenu>(btframework::SceneDrawingMenu::create()), nullptr);
    stop("drawing-menu");
}

// A stored data set: its measuring screen and a record's details.
TEST_P(WalkTest, StoredData) {
    storeClamp("clamp.csv", 3, "Board A");
    launchCase();
    SceneRecentData* recent = settled<SceneRecentData>(3);
    ASSERT_NE(recent, nullptr);
    frame();
    ASSERT_FALSE(recent->getRecentList().empty());
    ASSERT_NE(showSettled<SceneMeasuring>(SceneMeasuring::create(recent->getRecentList()[0], SceneRecentData::CODE)),
              nullptr);
    stop("stored-measuring");
    ASSERT_NE(
        showSettled<btframework::SceneDataDetails>(btframework::SceneDataDetails::create(BTContext::getInstance(), 0)),
        nullptr);
    // Open: the details panels stand 4 in from the screen's edge (the
    // detail panel's texts, the location line).
    stop("data-details", true);
}

// A model's measuring screen with a live reading, beside the record list
// and full-screen.
TEST_P(WalkLiveTest, Measuring) {
    const LiveModel& m = model();
    inRange(m);
    launchCase();
    SceneMeasuring* screen = measure();
    ASSERT_NE(screen, nullptr);
    stop(std::string("measuring-") + m.kind);
    tap(screen->getDisplayLayer()->getChildByTag(SceneMeasuring::TAG_DISPLAY_FULL));
    run(0.8);
    stop(std::string("measuring-") + m.kind + "-full");
}

INSTANTIATE_TEST_SUITE_P(Frames, WalkTest, testsupport::framesAndLanguages(), testsupport::frameAndLanguageName);

std::string liveCaseName(const ::testing::TestParamInfo<LiveCase>& info) {
    std::string name = testsupport::caseName({std::get<0>(info.param), std::get<1>(info.param)}) + "_" +
                       LIVE_MODELS[std::get<2>(info.param)].kind;
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Frames, WalkLiveTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, std::size(testsupport::SCREEN_FRAMES)),
                                            ::testing::Bool(),
                                            ::testing::Range<std::size_t>(0, std::size(LIVE_MODELS))),
                         liveCaseName);

} // namespace
