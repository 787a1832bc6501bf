// The app under random touches, as a user who pokes at every screen: from
// the measuring screen of a connected instrument (BenchSession: the opening
// tap is the instrument's row), STEPS random steps
// (testsupport::RandomTouches: taps, drags, pinches, back buttons and turns
// of the screen). Every frame from the opening tap on is timed whole.
//
// The simulated host answers what would wait for the user outside the app
// (share sheets, pickers, the camera, files opened elsewhere), so no step
// waits on anything; a run that still stops moving gives up after
// GIVE_UP_SECONDS_PER_STEP simulated seconds a step.
//
// Seeded: the same seed plays the same steps. RANDOM_TOUCH_STEPS=N plays N
// steps (default STEPS, about a minute a run), RANDOM_TOUCH_SEEDS=K runs
// seeds 1 to K (default 1); e.g. RANDOM_TOUCH_STEPS=5000
// RANDOM_TOUCH_SEEDS=5 for long runs. The model of seed k is MODELS[k - 1]
// (cycling).
//
// Counters: those of BenchSession::counters (peak_mb, p99_ms, worst_ms,
// p99_per_ref against the cold full-screen copy, picture_mb...), seed, steps
// and screens (the kinds of screen shown). RANDOM_TOUCH_TRACE=DIR writes
// DIR/NAME.txt ("/" made "-"): every TRACE_EVERY steps the step, the
// resident, peak resident and picture budget's MiB and the screen shown,
// each step that raised the peak by PEAK_STEP_MB with the screens it showed, then every screen
// shown with the steps it was shown at first, so a run that holds more the
// longer it runs shows it.

#include <benchmark/benchmark.h>

#include <cxxabi.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "BenchRunner.h"
#include "BenchSession.h"
#include "app/Runner.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Scene.h"
#include "engine/render/PictureBudget.h"
#include "screens/SceneNewData.h"
#include "support/RandomTouches.h"

namespace {

namespace fs = std::filesystem;

constexpr int STEPS = 180;
constexpr double GIVE_UP_SECONDS_PER_STEP = 2;
// Steps between two lines of the trace.
constexpr int TRACE_EVERY = 50;
// A rise of the peak resident size the trace notes with its step.
constexpr double PEAK_STEP_MB = 4;

const char* const MODELS[] = {"VORI107RE", "OVKQ104BT", "DUVA108DAV", "RAZI108ZA", "OVKQ105DLBT", "RIRO103VU"};

int fromEnvironment(const char* name, int fallback) {
    const char* value = std::getenv(name);
    const int n = value ? std::atoi(value) : 0;
    return n > 0 ? n : fallback;
}

std::string className(const engine::Node& node) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(node).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(node).name();
    std::free(name);
    return out;
}

// The running scene's class (a plain scene by its first child's: the device
// list and setup views), "" during a transition.
std::string shownScreen() {
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    if (!scene || director->isInTransition()) return "";
    if (typeid(*scene) == typeid(engine::Scene) && !scene->getChildren().empty())
        return className(*scene->getChildren().front());
    return className(*scene);
}

double residentMb() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

void RandomTouch(benchmark::State& state, const std::string& name, unsigned seed, BenchFrameSize size) {
    const int steps = fromEnvironment("RANDOM_TOUCH_STEPS", STEPS);
    const std::string model = MODELS[(seed - 1) % std::size(MODELS)];
    // A folder of its own, so that runs of the other size can run beside it.
    std::string file = name;
    std::replace(file.begin(), file.end(), '/', '-');
    const fs::path dir = fs::temp_directory_path() / file;
    fs::remove_all(dir);
    const RunnerOptions o = BenchRunner::options(dir.string(), model, size.width, size.height, size.dpi,
                                                 GIVE_UP_SECONDS_PER_STEP * steps + 30);
    testsupport::RandomTouches random(seed, steps);
    const char* traceDir = std::getenv("RANDOM_TOUCH_TRACE");
    std::ofstream trace;
    if (traceDir) trace.open(fs::path(traceDir) / (file + ".txt"));
    // Each screen shown and the step it was first shown at.
    std::map<std::string, int> screens;
    int traced = -1, lastStep = -1;
    double lastPeak = 0;
    // The screens shown since the last step began (a step's screens, in order).
    std::vector<std::string> stepScreens;
    BenchSession::Road road;
    road.name = name;
    road.open = [](BenchSession& s) {
        return BenchSession::shown<btframework::SceneNewData>() && s.tapFirstInstrument();
    };
    road.step = [&](BenchSession& s) {
        const std::string screen = shownScreen();
        if (!screen.empty()) screens.emplace(screen, random.begun());
        if (trace && !screen.empty() && (stepScreens.empty() || stepScreens.back() != screen))
            stepScreens.push_back(screen);
        // Each step that raised the peak by PEAK_STEP_MB or more, with the screens it showed.
        if (trace && random.begun() != lastStep) {
            lastStep = random.begun();
            const double peak = BenchRunner::peakResidentMb();
            if (peak >= lastPeak + PEAK_STEP_MB) {
                trace << "peak " << peak << " by step " << lastStep << ":";
                for (const std::string& shown : stepScreens) trace << " " << shown;
                trace << std::endl;
                lastPeak = peak;
            }
            stepScreens.clear();
            if (!screen.empty()) stepScreens.push_back(screen);
        }
        if (trace && random.begun() % TRACE_EVERY == 0 && random.begun() != traced) {
            traced = random.begun();
            trace << "step " << traced << " rss_mb " << residentMb() << " peak_mb " << BenchRunner::peakResidentMb()
                  << " picture_mb " << double(engine::PictureBudget::shared().bytes()) / (1 << 20) << " " << screen
                  << std::endl;
        }
        // The opening tap's phases first.
        return s.touching() || random.frame(s.runner());
    };
    BenchSession::Times times;
    for (auto _ : state) times = BenchSession::run(o, road);
    fs::remove_all(dir);
    if (trace)
        for (const auto& [screen, at] : screens) trace << "shown " << screen << " from step " << at << "\n";
    if (!BenchSession::counters(state, times, "the random steps did not end")) return;
    state.counters["seed"] = seed;
    state.counters["steps"] = steps;
    state.counters["screens"] = double(screens.size());
}

const bool registered = [] {
    const int seeds = fromEnvironment("RANDOM_TOUCH_SEEDS", 1);
    for (const BenchFrameSize& size : {PHONE_AND_TABLET[1], PHONE_AND_TABLET[0]})
        for (int seed = 1; seed <= seeds; ++seed) {
            const std::string name = "RandomTouch/" + std::to_string(size.width) + "x" + std::to_string(size.height) +
                                     "/seed" + std::to_string(seed);
            benchmark::RegisterBenchmark(name.c_str(), RandomTouch, name, unsigned(seed), size)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    return true;
}();

} // namespace
