// The app under random touches, as a user who pokes at every screen: from
// the measuring screen of a connected instrument (BenchSession: the opening
// tap is the instrument's row), STEPS random steps, each a tap, a drag, a
// pinch, a tap of the screen's back button or a turn of the screen, with a
// few frames' rest between them, one touch phase a frame. Every frame from
// the opening tap on is timed whole.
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
// p99_per_ref against the cold full-screen copy, picture_mb...), seed and steps.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "BenchRunner.h"
#include "BenchSession.h"
#include "app/Runner.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/ui/Widget.h"
#include "screens/SceneNewData.h"

namespace {

namespace fs = std::filesystem;

constexpr int STEPS = 180;
constexpr double GIVE_UP_SECONDS_PER_STEP = 2;
// Frames of rest after a step, at most.
constexpr int MOST_REST_FRAMES = 30;
// Moves of a drag or a pinch, at most.
constexpr int MOST_MOVES = 20;
// The tag of every screen's back button.
constexpr int TAG_BACK = -100;

const char* const MODELS[] = {"VORI107RE", "OVKQ104BT", "DUVA108DAV", "RAZI108ZA", "OVKQ105DLBT", "RIRO103VU"};

// Shares of the steps: taps most, then drags, pinches, back and turns.
enum class Kind { TAP, DRAG, PINCH, BACK, ROTATE };
const struct {
    Kind kind;
    int share;
} SHARES[] = {{Kind::TAP, 55}, {Kind::DRAG, 20}, {Kind::PINCH, 10}, {Kind::BACK, 12}, {Kind::ROTATE, 3}};

int fromEnvironment(const char* name, int fallback) {
    const char* value = std::getenv(name);
    const int n = value ? std::atoi(value) : 0;
    return n > 0 ? n : fallback;
}

class RandomSteps {
public:
    RandomSteps(unsigned seed, int steps) : random_(seed), left_(steps) {}
    // Queues the next step once the last is done and rested; false when all are done.
    bool step(BenchSession& s) {
        if (s.touching()) return true;
        if (rest_ > 0) {
            --rest_;
            return true;
        }
        if (left_ == 0) return false;
        --left_;
        const engine::Size frame = engine::Director::getInstance()->getOpenGLView()->getFrameSize();
        const engine::Vec2 at(uniform(0, frame.width), uniform(0, frame.height));
        switch (pick()) {
        case Kind::TAP: s.tapAt(at); break;
        case Kind::DRAG: s.drag(at, engine::Vec2(uniform(0, frame.width), uniform(0, frame.height)), moves()); break;
        case Kind::PINCH: {
            const float from = uniform(50, frame.width / 3), to = uniform(50, frame.width / 2);
            s.pinch(at, from, to, moves());
            break;
        }
        case Kind::BACK:
            if (const auto* back = BenchSession::find<engine::ui::Widget>(
                    engine::Director::getInstance()->getRunningScene(),
                    [](engine::ui::Widget* w) { return w->getTag() == TAG_BACK; }))
                s.tap(back);
            else
                s.tapAt(at);
            break;
        case Kind::ROTATE: s.runner().rotate(); break;
        }
        rest_ = std::uniform_int_distribution<int>(0, MOST_REST_FRAMES)(random_);
        return true;
    }

private:
    float uniform(float from, float to) { return std::uniform_real_distribution<float>(from, to)(random_); }
    int moves() { return std::uniform_int_distribution<int>(2, MOST_MOVES)(random_); }
    Kind pick() {
        int total = 0;
        for (const auto& s : SHARES) total += s.share;
        int n = std::uniform_int_distribution<int>(0, total - 1)(random_);
        for (const auto& s : SHARES) {
            if (n < s.share) return s.kind;
            n -= s.share;
        }
        return Kind::TAP;
    }

    std::mt19937 random_;
    int left_;
    int rest_ = 0;
};

void RandomTouch(benchmark::State& state, const std::string& name, unsigned seed, BenchFrameSize size) {
    const int steps = fromEnvironment("RANDOM_TOUCH_STEPS", STEPS);
    const std::string model = MODELS[(seed - 1) % std::size(MODELS)];
    const fs::path dir = fs::temp_directory_path() / ("random-touch-bench-" + std::to_string(seed));
    fs::remove_all(dir);
    const RunnerOptions o = BenchRunner::options(dir.string(), model, size.width, size.height, size.dpi,
                                                 GIVE_UP_SECONDS_PER_STEP * steps + 30);
    RandomSteps random(seed, steps);
    BenchSession::Road road;
    road.name = name;
    road.open = [](BenchSession& s) {
        return BenchSession::shown<btframework::SceneNewData>() && s.tapFirstInstrument();
    };
    road.step = [&](BenchSession& s) { return random.step(s); };
    BenchSession::Times times;
    for (auto _ : state) times = BenchSession::run(o, road);
    fs::remove_all(dir);
    if (!BenchSession::counters(state, times, "the random steps did not end")) return;
    state.counters["seed"] = seed;
    state.counters["steps"] = steps;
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
