// The measuring screen's record list with 1,000 and 10,000 records: the time
// its rows take to build, and the frame time while a finger scrolls it.
//
// The runner starts the app (--fast) with a simulated clamp meter in range;
// the frame hook taps its row on the new-data screen, and once the measuring
// screen is connected it fills the data set with RECORDS records and builds
// the list's rows at once (build_ms: every drawDataList() batch and the
// list's layout after them). From then on a finger drags the list up and
// down, one touch phase a frame, and the running scene is drawn into a
// frame-size picture after every frame. A frame is its update (the runner's
// step plus the touch phase) and that drawing; WARM_UP_FRAMES + SAMPLES
// frames are timed.
//
// Reference, measured in the same run: one opaque full-screen copy of a
// frame-size picture onto another. Counters: p50_ms, p99_ms (update +
// render), update_p50_ms, update_p99_ms, render_p50_ms, render_p99_ms,
// worst_ms and worst_update_ms (the slowest frame and update of all, warm-up
// included: the first touch after the rows were built is among them),
// worst_frame (the slowest frame's number, 0 for that first touch) with its
// worst_frame_update_ms and worst_frame_render_ms,
// build_ms, ref_ms, p99_per_ref and build_per_ref (build_ms / reference).

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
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
#include "engine/ui/ListView.h"
#include "screens/MeasuringDataList.h"
#include "screens/SceneMeasuring.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int SAMPLES = 300;
constexpr int WARM_UP_FRAMES = 5;
constexpr double SETTLE_SECONDS = 1;
constexpr double GIVE_UP_SECONDS = 30;
// One drag: this many moves of STEP_PIXELS, then the finger lifts.
constexpr int MOVES_PER_DRAG = 40;
constexpr float STEP_PIXELS = 24;

using FrameSize = BenchFrameSize;
const int RECORD_COUNTS[] = {1000, 10000};

// A clamp-meter record line.
std::string record(int i) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "2026/01/05,%02d:%02d:%02d,40mA, 0.%03d,mA,35.681236,139.767125,,,2310452,WIDE,RMS", (i / 3600) % 24,
                  (i / 60) % 60, i % 60, i % 1000);
    return line;
}

btframework::MeasuringDataList* findList(engine::Node* node) {
    if (!node) return nullptr;
    if (auto* list = dynamic_cast<btframework::MeasuringDataList*>(node)) return list;
    for (engine::Node* child : node->getChildren())
        if (auto* list = findList(child)) return list;
    return nullptr;
}

struct ListTimes {
    std::vector<double> wall, update, render;
    double buildMs = -1;
    double worstMs = 0, worstUpdateMs = 0;
    double worstFrameUpdateMs = 0, worstFrameRenderMs = 0; // the slowest frame's parts
    int worstFrame = -1;                                   // its number, 0 for the first touch
};

// The finger's phase for scroll frame k: down, moves up then down the list, up.
void scrollStep(engine::GLView* view, const engine::Vec2& centre, int k) {
    const int cycle = MOVES_PER_DRAG + 2;
    const int phase = k % cycle;
    // Drags alternate: up the list (finger moving up), then back down.
    const float direction = (k / cycle) % 2 == 0 ? -1.0f : 1.0f;
    const float y = centre.y + direction * STEP_PIXELS * float(std::min(phase, MOVES_PER_DRAG));
    if (phase == 0)
        view->touchBegan(0, centre.x, centre.y);
    else if (phase <= MOVES_PER_DRAG)
        view->touchMoved(0, centre.x, y);
    else
        view->touchEnded(0, centre.x, y);
}

ListTimes recordListTimes(int records, const FrameSize& size) {
    const fs::path dir = fs::temp_directory_path() / ("record-list-bench-" + std::to_string(records));
    fs::remove_all(dir);
    const RunnerOptions o = BenchRunner::options(dir.string(), "OVKQ102RBT", size.width, size.height, size.dpi,
                                                 GIVE_UP_SECONDS + (SAMPLES + WARM_UP_FRAMES) * Runner::FAST_STEP);
    ListTimes times;
    cairo_surface_t* frame = BenchRunner::framePicture(size.width, size.height);
    int scrollFrame = 0;
    engine::Vec2 listCentre;
    Clock::time_point hookEnd{};
    BenchRunner::runConnected(o, SETTLE_SECONDS, [&](Runner&) {
        engine::Director* director = engine::Director::getInstance();
        auto* screen = dynamic_cast<btframework::SceneMeasuring*>(director->getRunningScene());
        if (!screen || director->isInTransition()) return;
        btframework::MeasuringDataList* list = findList(screen);
        if (!list) return;
        if (times.buildMs < 0) {
            btframework::BTContext* context = screen->getContext();
            if (!context || !context->data) return;
            btframework::BTDataRipository& lines = *context->data->getRepogitory();
            lines.clear();
            for (int i = 0; i < records; ++i) lines.push_back(record(i));
            const auto start = Clock::now();
            while (!list->drawDataList()) {}
            list->getListView()->doLayout();
            times.buildMs = BenchRunner::millisSince(start);
            const engine::ui::ListView* view = list->getListView();
            const engine::Size box = view->getContentSize();
            const engine::Vec2 world = view->convertToWorldSpace(engine::Vec2(box.width / 2, box.height / 2));
            listCentre = director->getOpenGLView()->designToScreen(world);
            hookEnd = Clock::now();
            return;
        }
        scrollStep(director->getOpenGLView(), listCentre, scrollFrame++);
        const double update =
            BenchRunner::millisSince(hookEnd); // the engine's update since the last hook, then this step
        const auto renderStart = Clock::now();
        BenchRunner::renderFrame(frame);
        const double render = BenchRunner::millisSince(renderStart);
        hookEnd = Clock::now();
        if (update + render > times.worstMs) {
            times.worstMs = update + render;
            times.worstFrameUpdateMs = update;
            times.worstFrameRenderMs = render;
            times.worstFrame = scrollFrame - 1;
        }
        times.worstUpdateMs = std::max(times.worstUpdateMs, update);
        if (scrollFrame <= WARM_UP_FRAMES) return;
        times.update.push_back(update);
        times.render.push_back(render);
        times.wall.push_back(update + render);
        if (times.wall.size() >= std::size_t(SAMPLES)) Runner::requestStop();
    });
    cairo_surface_destroy(frame);
    fs::remove_all(dir);
    return times;
}

void RecordList(benchmark::State& state, int records, FrameSize size) {
    const bool wasQuiet = engine::Log::isQuiet();
    engine::Log::setQuiet(true);
    ListTimes times;
    BenchRunner::resetPeakResident();
    for (auto _ : state) times = recordListTimes(records, size);
    const double peakMb = BenchRunner::peakResidentMb();
    engine::Log::setQuiet(wasQuiet);
    if (times.wall.size() < std::size_t(SAMPLES)) {
        state.SkipWithError("the record list did not come up");
        return;
    }
    const double reference =
        BenchRunner::updateRenderCounters(state, times.wall, times.update, times.render, size.width, size.height);
    state.counters["update_p50_ms"] = BenchRunner::percentile(times.update, 0.5);
    state.counters["render_p50_ms"] = BenchRunner::percentile(times.render, 0.5);
    state.counters["worst_ms"] = times.worstMs;
    state.counters["worst_update_ms"] = times.worstUpdateMs;
    state.counters["worst_frame"] = times.worstFrame;
    state.counters["worst_frame_update_ms"] = times.worstFrameUpdateMs;
    state.counters["worst_frame_render_ms"] = times.worstFrameRenderMs;
    state.counters["build_ms"] = times.buildMs;
    state.counters["build_per_ref"] = reference > 0 ? times.buildMs / reference : 0;
    state.counters["peak_mb"] = peakMb;
}

const bool registered = [] {
    for (const FrameSize& size : PHONE_AND_TABLET)
        for (int records : RECORD_COUNTS) {
            const std::string name = "RecordList/" + std::to_string(records) + "/" + std::to_string(size.width) + "x" +
                                     std::to_string(size.height);
            benchmark::RegisterBenchmark(name.c_str(), RecordList, records, size)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    return true;
}();

} // namespace
