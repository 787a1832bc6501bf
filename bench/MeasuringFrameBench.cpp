// Frame time of the measuring screen, per model and screen size.
//
// The runner starts the app (--fast) with one simulated instrument of the
// model in range, playing its simulator's session; the frame hook taps the
// instrument's row on the new-data screen, and from then on draws the running
// scene into a frame-size picture after every frame, as the renderer's
// each-frame hook does. A frame is its update (the runner's step: host,
// simulator, scheduler and actions, from the end of one hook to the start of
// the next) plus that drawing. Once the measuring screen is connected and
// readings have had time to arrive, WARM_UP_FRAMES + SAMPLES frames are timed.
//
// Reference, measured in the same run: one opaque full-screen copy of a
// frame-size picture onto another (the least any software frame costs).
// Counters: p50_ms, p99_ms (update + render, wall clock), update_p99_ms,
// render_p99_ms, cpu_p99_ms (the drawing thread's own CPU time for the render,
// which leaves out time other processes took from it on a shared machine),
// first_ms (the screen's first drawing), worst_ms (the longest single frame
// from the tap on, the screen's first frames included), peak_mb (the process's
// peak resident size during the run), ref_ms and p99_per_ref (p99 / reference),
// and of the frames drawn while the screen transition into the measuring
// screen runs: trans_frames, trans_worst_ms and trans_p99_ms (update + render).

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "BenchRunner.h"
#include "app/Runner.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/RenderContext.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "screens/SceneMeasuring.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int SAMPLES = 300;
// Simulated seconds between the link coming up and the first sample.
constexpr double SETTLE_SECONDS = 3;
// Frames drawn first and counted apart (first_ms): the screen's first
// drawings make the reduced and kept copies of its pictures.
constexpr int WARM_UP_FRAMES = 2;
// Simulated seconds after which a model that never reaches the screen gives up.
constexpr double GIVE_UP_SECONDS = 30;

const char* const MODELS[] = {"RIRO103VU",   "OVKQ101RBT", "OVKQ102RBT", "OVKQ110BT", "OVKQ104BT",
                              "OVKQ105DLBT", "OVKQ106BT",  "VORI107RE",  "RAZI108ZA", "DUVA108DAV",
                              "OVKQ109BT",   "DEDA111ZO",  "OVKQ112BT",  "OVKQ113BT"};

struct FrameSize {
    int width, height, dpi;
};
// The phone, the tablet (landscape) and a 1x screen (what a frame costs when
// no picture is drawn reduced).
const FrameSize SIZES[] = {{1080, 1920, 420}, {2048, 1536, 320}, {480, 800, 160}};

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct FrameTimes {
    std::vector<double> first, wall, cpu, update, render, transition;
    double worst = 0;
    double peakMb = 0;
};

// Runs the app with the model's instrument and times SAMPLES frames of its
// measuring screen; empty when the screen never came up.
FrameTimes measuringFrameTimes(const std::string& model, const FrameSize& size) {
    const fs::path dir = fs::temp_directory_path() / ("frame-bench-" + model);
    fs::remove_all(dir);
    const RunnerOptions o = BenchRunner::options(dir.string(), model, size.width, size.height, size.dpi,
                                                 GIVE_UP_SECONDS + SAMPLES * Runner::FAST_STEP);

    BenchRunner::forgetLastRun(o.writableDir);
    BenchRunner::resetPeakResident();
    FrameTimes times;
    cairo_surface_t* frame = BenchRunner::framePicture(size.width, size.height);
    bool tapped = false;
    double connectedAt = -1;
    Clock::time_point hookEnd{};
    std::ostringstream out, err;
    Runner runner(o, out, err);
    runner.setFrameHook([&](Runner& r) {
        engine::Director* director = engine::Director::getInstance();
        const double update = tapped ? millisSince(hookEnd) : 0;
        if (!tapped) {
            tapped = BenchRunner::tapFirstInstrument();
            hookEnd = Clock::now();
            return;
        }
        const auto start = Clock::now();
        const double cpuStart = BenchRunner::threadCpuMillis();
        {
            engine::RenderContext ctx(frame, engine::Renderer::viewTransform(*director->getOpenGLView()));
            ctx.clear(engine::Color4F(0, 0, 0, 1));
            engine::Renderer::render(director->getRunningSceneOrTransition(), ctx);
        }
        const double render = millisSince(start);
        const double cpu = BenchRunner::threadCpuMillis() - cpuStart;
        times.worst = std::max(times.worst, update + render);
        if (director->isInTransition()) times.transition.push_back(update + render);
        hookEnd = Clock::now();
        auto* screen = dynamic_cast<btframework::SceneMeasuring*>(director->getRunningScene());
        if (!screen || director->isInTransition()) return;
        if (connectedAt < 0) {
            if (screen->getShownLinkTag() == btframework::SceneMeasuring::TAG_CONNECTED) connectedAt = r.elapsed();
            return;
        }
        if (r.elapsed() - connectedAt < SETTLE_SECONDS) return;
        if (times.first.size() < std::size_t(WARM_UP_FRAMES)) {
            times.first.push_back(render);
            return;
        }
        times.update.push_back(update);
        times.render.push_back(render);
        times.wall.push_back(update + render);
        times.cpu.push_back(cpu);
        if (times.wall.size() >= std::size_t(SAMPLES)) Runner::requestStop();
    });
    runner.run();
    times.peakMb = BenchRunner::peakResidentMb();
    cairo_surface_destroy(frame);
    fs::remove_all(dir);
    return times;
}

void MeasuringScreenFrame(benchmark::State& state, const std::string& model, FrameSize size) {
    const bool wasQuiet = engine::Log::isQuiet();
    engine::Log::setQuiet(true);
    FrameTimes times;
    for (auto _ : state) times = measuringFrameTimes(model, size);
    engine::Log::setQuiet(wasQuiet);
    if (times.wall.size() < std::size_t(SAMPLES)) {
        state.SkipWithError("the measuring screen did not come up");
        return;
    }
    BenchRunner::updateRenderCounters(state, times.wall, times.update, times.render, size.width, size.height);
    state.counters["cpu_p99_ms"] = BenchRunner::percentile(times.cpu, 0.99);
    state.counters["first_ms"] = times.first.empty() ? 0 : times.first.front();
    state.counters["worst_ms"] = times.worst;
    state.counters["peak_mb"] = times.peakMb;
    state.counters["trans_frames"] = double(times.transition.size());
    state.counters["trans_worst_ms"] =
        times.transition.empty() ? 0 : *std::max_element(times.transition.begin(), times.transition.end());
    state.counters["trans_p99_ms"] = BenchRunner::percentile(times.transition, 0.99);
}

const bool registered = [] {
    for (const FrameSize& size : SIZES)
        for (const char* model : MODELS) {
            const std::string name = std::string("MeasuringScreenFrame/") + model + "/" + std::to_string(size.width) +
                                     "x" + std::to_string(size.height);
            benchmark::RegisterBenchmark(name.c_str(), MeasuringScreenFrame, std::string(model), size)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    return true;
}();

} // namespace
