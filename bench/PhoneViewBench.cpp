// The app's frame time with a browser watching the phone view, against the
// same frames with no view, measured in the same run.
//
// The runner starts the app (--fast) on the 1080 x 1920 phone with the clamp
// meter in range; the frame hook taps its row, waits until the measuring
// screen is connected and readings have had time to arrive, then times
// SAMPLES frames. A frame is what a phone does in it: the runner's frame
// (host, engine, the view's share) plus one drawing of the screen at the
// frame size. Without the view the hook draws it, as the renderer's
// each-frame hook does; with the view, a frame in which the view drew for the
// page has had its drawing, and the hook draws only in the others. So the
// difference is what the view adds: its state, the hand-off of the picture,
// and the encoder's worker and the server's threads taking the machine's
// time while a client fetches every frame (a thread here, as the page does).
//
// Counters (wall clock; cpu: the app thread's own CPU time, which leaves out
// time other processes took from it on a shared machine): ref_p50_ms,
// ref_p99_ms, ref_cpu_p99_ms (no view), view_p50_ms, view_p99_ms,
// view_cpu_p99_ms (watched), p99_growth_ms (view - ref), p99_per_ref
// (view / ref), frames_sent
// (frames the client received while sampling: changed pictures only) and
// drawn_for_view (frames in which the view drew and handed in a picture) and
// view_share_p99_ms (the view's own time on the app's thread after a frame,
// its drawing left out: state, hand-off; the figure the load of a shared
// machine disturbs least).

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchRunner.h"
#include "app/PhoneView.h"
#include "app/Runner.h"
#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int SAMPLES = 400;
// Runs without and with the view alternate, so that a change in the
// machine's load falls on both; the samples of each side are pooled.
constexpr int PAIRS = 3;
constexpr double SETTLE_SECONDS = 3;
constexpr double GIVE_UP_SECONDS = 30;
constexpr int WIDTH = 1080, HEIGHT = 1920, DPI = 420;

double millisBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// One GET on a fresh connection; the whole answer, "" when it failed.
std::string httpGet(int port, const std::string& path) {
    return BenchRunner::httpExchange(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                               "\r\nConnection: close\r\n\r\n");
}

// Fetches every new frame, as the page does, until stopped.
struct Watcher {
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread thread;

    void start(int port) {
        thread = std::thread([this, port] {
            unsigned long frame = 0, state = 0;
            const auto header = [](const std::string& answer, const std::string& name) -> unsigned long {
                const auto at = answer.find("\r\n" + name + ": ");
                return at == std::string::npos ? 0 : std::stoul(answer.substr(at + name.size() + 4));
            };
            while (!stop.load()) {
                const std::string answer = httpGet(port, "/update?page=bench&frame=" + std::to_string(frame) +
                                                             "&state=" + std::to_string(state));
                if (answer.find("\r\nX-Frame: ") == std::string::npos) continue;
                state = header(answer, "X-State");
                if (header(answer, "X-Frame-Length") == 0) continue;
                frame = header(answer, "X-Frame");
                ++frames;
            }
        });
    }
    ~Watcher() {
        stop.store(true);
        if (thread.joinable()) thread.join();
    }
};

struct Run {
    std::vector<double> frames, cpu, share;
    int sent = 0;
    int drawnForView = 0;

    void add(const Run& other) {
        frames.insert(frames.end(), other.frames.begin(), other.frames.end());
        cpu.insert(cpu.end(), other.cpu.begin(), other.cpu.end());
        share.insert(share.end(), other.share.begin(), other.share.end());
        sent += other.sent;
        drawnForView += other.drawnForView;
    }
};

Run frameTimes(bool watched) {
    const fs::path dir = fs::temp_directory_path() / (watched ? "phone-view-bench-watched" : "phone-view-bench");
    fs::remove_all(dir);
    RunnerOptions o = BenchRunner::options(dir.string(), "OVKQ102RBT", WIDTH, HEIGHT, DPI,
                                           GIVE_UP_SECONDS + SAMPLES * Runner::FAST_STEP);
    o.port = 0;
    o.view = watched;
    o.viewPort = 0;

    Run run;
    Watcher watcher;
    cairo_surface_t* frame = BenchRunner::framePicture(WIDTH, HEIGHT);
    int sentAtStart = 0;
    Clock::time_point lastEnd;
    double lastCpu = 0;
    auto startWatching = [&](Runner& r) {
        if (watched && !watcher.thread.joinable() && r.phoneView()) watcher.start(r.phoneView()->port());
    };
    BenchRunner::runConnected(
        o, SETTLE_SECONDS,
        [&](Runner& r) {
            if (run.frames.empty()) sentAtStart = watcher.frames.load();
            // The frame's drawing, unless the view made it.
            const bool viewDrew = r.phoneView() && r.phoneView()->drewLastFrame();
            if (viewDrew) ++run.drawnForView;
            if (r.phoneView()) run.share.push_back(r.phoneView()->lastShareMillis());
            if (!viewDrew) BenchRunner::renderFrame(frame);
            const auto end = Clock::now();
            const double cpu = BenchRunner::threadCpuMillis();
            if (lastEnd != Clock::time_point()) {
                run.frames.push_back(millisBetween(lastEnd, end));
                run.cpu.push_back(cpu - lastCpu);
            }
            lastEnd = end;
            lastCpu = cpu;
            if (run.frames.size() >= std::size_t(SAMPLES)) {
                run.sent = watcher.frames.load() - sentAtStart;
                Runner::requestStop();
            }
        },
        startWatching);
    cairo_surface_destroy(frame);
    fs::remove_all(dir);
    return run;
}

void PhoneViewFrame(benchmark::State& state) {
    const bool wasQuiet = engine::Log::isQuiet();
    engine::Log::setQuiet(true);
    Run reference, watched;
    BenchRunner::resetPeakResident();
    for (auto _ : state) {
        for (int pair = 0; pair < PAIRS; ++pair) {
            reference.add(frameTimes(false));
            watched.add(frameTimes(true));
        }
    }
    engine::Log::setQuiet(wasQuiet);
    const std::size_t wanted = std::size_t(SAMPLES) * PAIRS;
    if (reference.frames.size() < wanted || watched.frames.size() < wanted) {
        state.SkipWithError("the measuring screen did not come up");
        return;
    }
    const double refP99 = BenchRunner::percentile(reference.frames, 0.99);
    const double viewP99 = BenchRunner::percentile(watched.frames, 0.99);
    state.counters["ref_p50_ms"] = BenchRunner::percentile(reference.frames, 0.5);
    state.counters["ref_p99_ms"] = refP99;
    state.counters["view_p50_ms"] = BenchRunner::percentile(watched.frames, 0.5);
    state.counters["view_p99_ms"] = viewP99;
    state.counters["p99_growth_ms"] = viewP99 - refP99;
    state.counters["p99_per_ref"] = refP99 > 0 ? viewP99 / refP99 : 0;
    state.counters["ref_cpu_p99_ms"] = BenchRunner::percentile(reference.cpu, 0.99);
    state.counters["view_cpu_p99_ms"] = BenchRunner::percentile(watched.cpu, 0.99);
    state.counters["frames_sent"] = watched.sent;
    state.counters["drawn_for_view"] = watched.drawnForView;
    state.counters["view_share_p99_ms"] = BenchRunner::percentile(watched.share, 0.99);
    state.counters["peak_mb"] = BenchRunner::peakResidentMb();
}

BENCHMARK(PhoneViewFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
