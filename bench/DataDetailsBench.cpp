// The data details screen while a finger pages through a saved data set:
// the frame time, one page per record with the clamp meter's display on it.
//
// The phone holds a clamp meter's data set of RECORDS records; the app
// starts on the recent-data list, its row opens the data set's measuring
// screen, and the opening tap is the newest record's row there
// (BenchSession). From its touch on every frame is timed whole: the tap's
// handler that builds the details, the transition into them, and SAMPLES
// frames of a finger swiping the pages, one touch phase a frame: down,
// MOVES_PER_SWIPE moves a third of the screen's width towards the next page,
// up, then SETTLE_FRAMES frames while the page slides home; towards the
// oldest record until the last page, then back.
//
// Reference, measured in the same run: one cold opaque full-screen copy of a
// frame-size picture onto another. Counters: those of BenchSession::counters,
// pages (the page count) and turns (page turns seen).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchRunner.h"
#include "BenchSession.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "screens/MeasuringDataList.h"
#include "screens/SceneDataDetails.h"
#include "screens/SceneMeasuring.h"
#include "screens/SceneRecentData.h"

namespace {

namespace fs = std::filesystem;

constexpr int RECORDS = 20;
constexpr int SAMPLES = 300;
constexpr double GIVE_UP_SECONDS = 60;
constexpr int MOVES_PER_SWIPE = 12;
constexpr int SETTLE_FRAMES = 24; // the page's slide (0.3 s) and a little more

// A clamp-meter record, saved in an earlier session.
std::string record(int i) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "2025/11/05,10:%02d:%02d,40mA, %d.%03d,mA,35.681236,139.767125,note %d,,2310452,WIDE,RMS", i / 60,
                  i % 60, i % 40, (i * 37) % 1000, i);
    return line;
}

// Swipes the pages: a swipe queued once the last one and its slide are over.
class Swiper {
public:
    void step(BenchSession& s, engine::ui::PageView* pages) {
        if (s.touching() || ++rest_ <= SETTLE_FRAMES) return;
        rest_ = 0;
        // Newest record on page 0: swipe left (towards older records) until the last page.
        const long page = pages->getCurrentPageIndex();
        if (page <= 0) direction_ = -1;
        if (page >= long(pages->getPageCount()) - 1) direction_ = 1;
        const engine::Size size = engine::Director::getInstance()->getOpenGLView()->getFrameSize();
        const engine::Vec2 from(size.width / 2, size.height / 2);
        s.drag(from, engine::Vec2(from.x + direction_ * size.width / 3, from.y), MOVES_PER_SWIPE);
    }

private:
    int rest_ = SETTLE_FRAMES;
    float direction_ = -1;
};

void DataDetailsFrame(benchmark::State& state, const std::string& name, BenchFrameSize size) {
    const fs::path dir = fs::temp_directory_path() / "data-details-bench";
    fs::remove_all(dir);
    const RunnerOptions o =
        BenchRunner::options(dir.string(), "OVKQ102RBT", size.width, size.height, size.dpi, GIVE_UP_SECONDS);
    std::vector<std::string> lines;
    for (int i = 0; i < RECORDS; ++i) lines.push_back(record(i));
    BenchRunner::storeClampData(o.documentsDir, "details.csv", lines);

    bool listOpened = false;
    int sampled = 0, pages = 0, turns = 0;
    long lastPage = -1;
    Swiper swiper;
    BenchSession::Road road;
    road.name = name;
    road.open = [&](BenchSession& s) {
        if (s.touching()) return false;
        if (!listOpened) {
            auto* recent = BenchSession::shown<btframework::SceneRecentData>();
            if (!recent || !recent->getListView() || recent->getListView()->getItems().empty()) return false;
            s.tap(recent->getListView()->getItems().front());
            listOpened = true;
            return false;
        }
        auto* list =
            BenchSession::find<btframework::MeasuringDataList>(BenchSession::shown<btframework::SceneMeasuring>());
        engine::ui::Button* newest = list ? list->rowOf(RECORDS - 1) : nullptr;
        if (!newest || list->getBuiltRowCount() < RECORDS) return false;
        s.tap(newest);
        return true;
    };
    road.step = [&](BenchSession& s) {
        auto* details = BenchSession::shown<btframework::SceneDataDetails>();
        engine::ui::PageView* view = details ? details->getPageView() : nullptr;
        if (!view) return true;
        pages = int(view->getPageCount());
        if (view->getCurrentPageIndex() != lastPage && lastPage >= 0) ++turns;
        lastPage = view->getCurrentPageIndex();
        swiper.step(s, view);
        return ++sampled <= SAMPLES;
    };
    BenchSession::Times times;
    for (auto _ : state) times = BenchSession::run(o, road);
    fs::remove_all(dir);
    if (!BenchSession::counters(state, times, "the data details did not come up")) return;
    state.counters["pages"] = pages;
    state.counters["turns"] = turns;
}

const bool registered = [] {
    for (const BenchFrameSize& size : PHONE_AND_TABLET) {
        const std::string name = "DataDetailsFrame/" + std::to_string(size.width) + "x" + std::to_string(size.height);
        benchmark::RegisterBenchmark(name.c_str(), DataDetailsFrame, name, size)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
