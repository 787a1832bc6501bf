// Frame time of the measuring screen over each model's simulator session,
// per screen size.
//
// The runner starts the app (--fast) with one simulated instrument of the
// model in range, playing its simulator's session (BenchSession). The
// opening tap is the instrument's row on the new-data screen: from its touch
// on, every frame is timed whole (the tap's handler that builds the screen,
// the zoom flip into it, the link coming up, every reading) until the
// session has played out and SESSION_TAIL seconds more have passed (the last
// readings saved and shown). The peak resident size covers the whole run.
//
// Reference, measured in the same run: one cold opaque full-screen copy of a
// frame-size picture onto another (the least any software frame costs).
// Counters: those of BenchSession::counters (p50_ms, p99_ms, worst_ms,
// open_ms, trans_worst_ms, peak_mb, ref_ms, p99_per_ref, ...).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "BenchRunner.h"
#include "BenchSession.h"
#include "app/Runner.h"
#include "screens/SceneNewData.h"

namespace {

namespace fs = std::filesystem;

// Simulated seconds after the session's last step: its last readings are saved and shown.
constexpr double SESSION_TAIL = 2;
// Simulated seconds after which a model that never plays out gives up.
constexpr double GIVE_UP_SECONDS = 90;

const char* const MODELS[] = {"RIRO103VU",   "OVKQ101RBT", "OVKQ102RBT", "OVKQ110BT", "OVKQ104BT",
                              "OVKQ105DLBT", "OVKQ106BT",  "VORI107RE",  "RAZI108ZA", "DUVA108DAV",
                              "OVKQ109BT",   "DEDA111ZO",  "OVKQ112BT",  "OVKQ113BT"};

// The phone, the tablet (landscape) and a 1x screen (what a frame costs when
// no picture is drawn reduced).
const BenchFrameSize SIZES[] = {PHONE_AND_TABLET[0], PHONE_AND_TABLET[1], {480, 800, 160}};

void MeasuringScreenFrame(benchmark::State& state, const std::string& name, const std::string& model,
                          BenchFrameSize size) {
    const fs::path dir = fs::temp_directory_path() / ("frame-bench-" + model);
    fs::remove_all(dir);
    const RunnerOptions o =
        BenchRunner::options(dir.string(), model, size.width, size.height, size.dpi, GIVE_UP_SECONDS);
    BenchSession::Road road;
    road.name = name;
    road.open = [](BenchSession& s) {
        return BenchSession::shown<btframework::SceneNewData>() && s.tapFirstInstrument();
    };
    road.step = [](BenchSession& s) { return !s.playedOut(SESSION_TAIL); };
    BenchSession::Times times;
    for (auto _ : state) times = BenchSession::run(o, road);
    fs::remove_all(dir);
    BenchSession::counters(state, times, "the session did not play out");
}

const bool registered = [] {
    for (const BenchFrameSize& size : SIZES)
        for (const char* model : MODELS) {
            const std::string name = std::string("MeasuringScreenFrame/") + model + "/" + std::to_string(size.width) +
                                     "x" + std::to_string(size.height);
            benchmark::RegisterBenchmark(name.c_str(), MeasuringScreenFrame, name, std::string(model), size)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    return true;
}();

} // namespace
