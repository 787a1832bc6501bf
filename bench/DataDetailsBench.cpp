// The data details screen while a finger pages through a saved data set:
// the frame time, one page per record with the clamp meter's display on it.
//
// The runner starts the app (--fast) with a simulated clamp meter in range;
// the frame hook taps its row on the new-data screen, and once the measuring
// screen is connected it gives the data set RECORDS records and opens the
// details on the newest. From then on a finger swipes the pages, one touch
// phase a frame: down, MOVES_PER_SWIPE moves a third of the screen's width
// towards the next page, up, then SETTLE_FRAMES frames while the page slides
// home; towards the oldest record until the last page, then back. The
// running scene is drawn into a frame-size picture after every frame. A
// frame is its update (the runner's step plus the touch phase) and that
// drawing; WARM_UP_FRAMES + SAMPLES frames are timed.
//
// Reference, measured in the same run: one opaque full-screen copy of a
// frame-size picture onto another. Counters: p50_ms, p99_ms (update +
// render), update_p99_ms, render_p99_ms, ref_ms, p99_per_ref, pages (the
// page count) and turns (page turns seen while sampling).

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchRunner.h"
#include "app/Runner.h"
#include "core/BTContext.h"
#include "core/BTData.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/PageView.h"
#include "screens/SceneDataDetails.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int RECORDS = 20;
constexpr int SAMPLES = 300;
constexpr int WARM_UP_FRAMES = 5;
constexpr double SETTLE_SECONDS = 1;
constexpr double GIVE_UP_SECONDS = 30;
constexpr int MOVES_PER_SWIPE = 12;
constexpr int SETTLE_FRAMES = 24; // the page's slide (0.3 s) and a little more

using FrameSize = BenchFrameSize;

// A clamp-meter record line, saved in an earlier session.
std::string record(int i) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "2025/11/05,10:%02d:%02d,40mA, %d.%03d,mA,35.681236,139.767125,note %d,,2310452,WIDE,RMS", i / 60,
                  i % 60, i % 40, (i * 37) % 1000, i);
    return line;
}

struct DetailTimes {
    std::vector<double> wall, update, render;
    int pages = 0;
    int turns = 0;
};

// Swipes the pages: one touch phase (or a resting frame) per call.
class Swiper {
public:
    void step(engine::GLView* view, engine::ui::PageView* pages) {
        const int cycle = MOVES_PER_SWIPE + 2 + SETTLE_FRAMES;
        const int phase = k_++ % cycle;
        if (phase == 0) {
            // Newest record on page 0: swipe left (towards older records) until the last page.
            const long page = pages->getCurrentPageIndex();
            if (page <= 0) direction_ = -1;
            if (page >= long(pages->getPageCount()) - 1) direction_ = 1;
            const engine::Size size = view->getFrameSize();
            start_ = engine::Vec2(size.width / 2, size.height / 2);
            step_ = direction_ * size.width / 3 / MOVES_PER_SWIPE;
            view->touchBegan(0, start_.x, start_.y);
        } else if (phase <= MOVES_PER_SWIPE) {
            view->touchMoved(0, start_.x + step_ * float(phase), start_.y);
        } else if (phase == MOVES_PER_SWIPE + 1) {
            view->touchEnded(0, start_.x + step_ * float(MOVES_PER_SWIPE), start_.y);
        }
    }

private:
    int k_ = 0;
    float direction_ = -1;
    float step_ = 0;
    engine::Vec2 start_;
};

DetailTimes detailTimes(const FrameSize& size) {
    const fs::path dir = fs::temp_directory_path() / "data-details-bench";
    fs::remove_all(dir);
    const RunnerOptions o = BenchRunner::options(dir.string(), "OVKQ102RBT", size.width, size.height, size.dpi,
                                                 GIVE_UP_SECONDS + (SAMPLES + WARM_UP_FRAMES) * Runner::FAST_STEP);
    DetailTimes times;
    cairo_surface_t* frame = BenchRunner::framePicture(size.width, size.height);
    bool opened = false;
    int frames = 0;
    long lastPage = -1;
    Swiper swiper;
    Clock::time_point hookEnd{};
    BenchRunner::runConnected(o, SETTLE_SECONDS, [&](Runner&) {
        engine::Director* director = engine::Director::getInstance();
        btframework::BTContext* context = btframework::BTContext::getInstance();
        if (!opened) {
            if (!context || !context->data) return;
            // Only the records given here: the clamp's own saves would bring the newest up.
            context->autoSave = false;
            btframework::BTDataRipository& lines = *context->data->getRepogitory();
            lines.clear();
            for (int i = 0; i < RECORDS; ++i) lines.push_back(record(i));
            if (btframework::SceneDataDetails* details = btframework::SceneDataDetails::create(context, RECORDS - 1)) {
                director->replaceScene(details);
                opened = true;
            }
            return;
        }
        auto* details = dynamic_cast<btframework::SceneDataDetails*>(director->getRunningScene());
        if (!details || director->isInTransition() || !details->getPageView()) {
            hookEnd = Clock::now();
            return;
        }
        engine::ui::PageView* pages = details->getPageView();
        times.pages = int(pages->getPageCount());
        swiper.step(director->getOpenGLView(), pages);
        const double update =
            BenchRunner::millisSince(hookEnd); // the engine's update since the last hook, then this step
        const auto renderStart = Clock::now();
        BenchRunner::renderFrame(frame);
        const double render = BenchRunner::millisSince(renderStart);
        hookEnd = Clock::now();
        if (++frames <= WARM_UP_FRAMES) return;
        if (pages->getCurrentPageIndex() != lastPage && lastPage >= 0) ++times.turns;
        lastPage = pages->getCurrentPageIndex();
        times.update.push_back(update);
        times.render.push_back(render);
        times.wall.push_back(update + render);
        if (times.wall.size() >= std::size_t(SAMPLES)) Runner::requestStop();
    });
    cairo_surface_destroy(frame);
    fs::remove_all(dir);
    return times;
}

void DataDetailsFrame(benchmark::State& state, FrameSize size) {
    const bool wasQuiet = engine::Log::isQuiet();
    engine::Log::setQuiet(true);
    DetailTimes times;
    BenchRunner::resetPeakResident();
    for (auto _ : state) times = detailTimes(size);
    const double peakMb = BenchRunner::peakResidentMb();
    engine::Log::setQuiet(wasQuiet);
    if (times.wall.size() < std::size_t(SAMPLES)) {
        state.SkipWithError("the data details did not come up");
        return;
    }
    BenchRunner::updateRenderCounters(state, times.wall, times.update, times.render, size.width, size.height);
    state.counters["pages"] = times.pages;
    state.counters["turns"] = times.turns;
    state.counters["peak_mb"] = peakMb;
}

const bool registered = [] {
    for (const FrameSize& size : PHONE_AND_TABLET) {
        const std::string name = "DataDetailsFrame/" + std::to_string(size.width) + "x" + std::to_string(size.height);
        benchmark::RegisterBenchmark(name.c_str(), DataDetailsFrame, size)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
