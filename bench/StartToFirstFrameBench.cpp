// Start to first frame: the runner binary started as a process, as a person
// starts it, at the phone's and the tablet's size, timed from the exec to the
// first frame of the screen received by a client that does what the phone
// view's page does (one /update poll at a time, from the moment the runner
// prints the view's address). The first frame is the first the app draws:
// the view draws only while a page polls, and the client polls from the
// start.
//
// Each size starts once in its folder untimed (the first launch writes the
// settings and the documents folder), then RUNS times in the same folder, as
// a phone starts an installed app. Counters per size: p50_ms and worst_ms
// (exec to the first frame received), launch_p50_ms (exec to the view's
// address printed: the app launched), ref_ms (a cold full-screen copy at
// that size, BenchRunner::coldScreenCopyMillis) and ms_per_ref,
// worst_per_ref. Goal: p50_ms within two frames (33 ms).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchRunner.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int RUNS = 9;
constexpr double GIVE_UP_MS = 20000;
constexpr const char* ADDRESS_LINE = "meterapp: open http://127.0.0.1:";

struct Start {
    double launchMs = -1, frameMs = -1;
};

// The X-Frame-Length of an /update answer (0 without a frame).
unsigned long frameLength(const std::string& answer) {
    const auto at = answer.find("\r\nX-Frame-Length: ");
    return at == std::string::npos ? 0 : std::stoul(answer.substr(at + 18));
}

// Starts the runner in dir at the size and times it; the process is stopped
// (Ctrl-C, as a person ends it) once the frame came.
Start startOnce(const fs::path& dir, const BenchFrameSize& size) {
    Start s;
    int out[2];
    if (::pipe(out) != 0) return s;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::vector<std::string> args = {METER_RUNNER_BINARY,
                                           "--frame",
                                           std::to_string(size.width) + "x" + std::to_string(size.height),
                                           "--dpi",
                                           std::to_string(size.dpi),
                                           "--assets",
                                           METER_ASSET_DIR,
                                           "--documents",
                                           (dir / "docs").string(),
                                           "--writable",
                                           (dir / "writable").string() + "/",
                                           "--language",
                                           "en",
                                           "--port",
                                           "0",
                                           "--view-port",
                                           "0"};
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const auto exec = Clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return s;
    }
    // The view's port, from its address line.
    int port = 0;
    std::string printed;
    char buffer[4096];
    for (ssize_t n; !port && (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        printed.append(buffer, std::size_t(n));
        const auto at = printed.find(ADDRESS_LINE);
        if (at != std::string::npos && printed.find('/', at + std::strlen(ADDRESS_LINE)) != std::string::npos)
            port = std::atoi(printed.c_str() + at + std::strlen(ADDRESS_LINE));
    }
    if (port) s.launchMs = BenchRunner::millisSince(exec);
    // Polls as the page does, each answer's state acknowledged, until a frame comes.
    unsigned long state = 0;
    while (port && BenchRunner::millisSince(exec) < GIVE_UP_MS) {
        const std::string answer = BenchRunner::httpExchange(
            port, "GET /update?page=bench&frame=0&state=" + std::to_string(state) +
                      " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nConnection: close\r\n\r\n");
        if (frameLength(answer) > 0) {
            s.frameMs = BenchRunner::millisSince(exec);
            break;
        }
        const auto at = answer.find("\r\nX-State: ");
        if (at != std::string::npos) state = std::stoul(answer.substr(at + 11));
    }
    ::kill(pid, SIGINT);
    // What it prints while it stops is read and dropped, so it never blocks on the pipe.
    while (::read(out[0], buffer, sizeof buffer) > 0) {}
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return s;
}

void StartToFirstFrame(benchmark::State& state) {
    const BenchFrameSize size = PHONE_AND_TABLET[state.range(0)];
    std::vector<double> frames, launches;
    for (auto _ : state) {
        const fs::path dir = fs::temp_directory_path() / ("start-bench-" + std::to_string(size.width));
        fs::remove_all(dir);
        startOnce(dir, size); // the first launch in the folder, untimed
        for (int i = 0; i < RUNS; ++i) {
            const Start s = startOnce(dir, size);
            if (s.frameMs < 0) {
                state.SkipWithError("no frame came");
                fs::remove_all(dir);
                return;
            }
            frames.push_back(s.frameMs);
            launches.push_back(s.launchMs);
        }
        fs::remove_all(dir);
    }
    const double ref = BenchRunner::coldScreenCopyMillis(size.width, size.height);
    const double p50 = BenchRunner::percentile(frames, 0.5), worst = BenchRunner::percentile(frames, 1);
    state.counters["p50_ms"] = p50;
    state.counters["worst_ms"] = worst;
    state.counters["launch_p50_ms"] = BenchRunner::percentile(launches, 0.5);
    state.counters["ref_ms"] = ref;
    state.counters["ms_per_ref"] = ref > 0 ? p50 / ref : 0;
    state.counters["worst_per_ref"] = ref > 0 ? worst / ref : 0;
    state.SetLabel(std::to_string(size.width) + "x" + std::to_string(size.height));
}

BENCHMARK(StartToFirstFrame)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
