// Saving a data set at 1,000, 10,000 and 100,000 records: BTData::flash() as
// the measuring screen calls it (text, write through the simulated host,
// check, refresh), against the bare write of the same bytes (write, fsync,
// rename) measured in the same iterations. SaveAfterOneMoreRecord is the
// common case (a reading saved: the text grows by one line);
// SaveAfterAnEdit changes the first record, so the text is built anew.
//
// The reported time is the save's, which is how long a save holds the frame;
// "ref_ms" is the bare write's and "save_per_ref" the one over the other.
// SaveQueuedAfterOneMoreRecord saves through a host that queues its writes
// (engine::WriteQueue, as the runner's app does): the time is the call's,
// the sync being left to the queue's worker (waited for outside the timing).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/BTData.h"
#include "core/BTDataManager.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/WriteQueue.h"
#include "models/ModelRegistration.h"
#include "support/SimulatedPhone.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A reading as the Q106 clamp meter's data set keeps it.
std::string recordLine(int n) {
    return "2024/03/05,12:" + std::to_string(10 + n % 50) + ":" + std::to_string(10 + n % 49) + ",ACA,4" +
           std::to_string(n % 1000) + ".2,A,35.681236,139.767125,,,2208133,AC";
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The reference: the bytes to a temp file, fsync, rename over the target.
void bareWrite(const std::string& bytes, const std::string& path) {
    const std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) std::abort();
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) std::abort();
}

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs saves of a set of state.range(0) records, each after change(records, n).
void measureSaves(benchmark::State& state, void (*change)(btframework::BTDataRipository&, int), bool queued = false) {
    engine::Log::setQuiet(true);
    simhost::HostConfig config;
    config.queueWrites = queued;
    testsupport::SimulatedPhone phone(config, "savebench");
    if (phone.root().empty()) std::abort();
    const std::string folder = phone.root();
    registerAllModels();
    btframework::BTDataManager::destroyInstance();

    std::string id = "Q106", model = "OVKQ106BT", serial = "2208133", address = "02:00:00:00:00:01";
    btframework::BTDataManager* catalogue = btframework::BTDataManager::getInstance(false);
    btframework::BTData* data = catalogue->createData(id, model, serial, address, "bench.csv", 0);
    data->retain();
    const auto records = static_cast<int>(state.range(0));
    for (int i = 0; i < records; ++i) data->getRepogitory()->push_back(recordLine(i));
    data->flash();
    const std::string barePath = folder + "/bare.csv";

    double saveMs = 0, bareMs = 0;
    int n = records;
    for (auto _ : state) {
        change(*data->getRepogitory(), n++);
        const auto t0 = Clock::now();
        const bool ok = data->flash();
        const auto t1 = Clock::now();
        state.PauseTiming();
        engine::WriteQueue::getInstance().joinAll();
        const std::string bytes = readAll(data->getCsvFilePath());
        state.ResumeTiming();
        const auto t2 = Clock::now();
        bareWrite(bytes, barePath);
        const auto t3 = Clock::now();
        if (!ok || data->getRecordCount() != static_cast<int64_t>(data->getRepogitory()->size()))
            state.SkipWithError("the save did not reach the file");
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        saveMs += millis(t1 - t0);
        bareMs += millis(t3 - t2);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["save_ms"] = saveMs / iterations;
    state.counters["ref_ms"] = bareMs / iterations;
    state.counters["save_per_ref"] = bareMs > 0 ? saveMs / bareMs : 0;
    state.counters["bytes"] = static_cast<double>(fs::file_size(data->getCsvFilePath()));

    data->release();
    btframework::BTDataManager::destroyInstance();
    engine::AutoreleasePool::getInstance().drain();
}
void oneMoreRecord(btframework::BTDataRipository& records, int n) { records.push_back(recordLine(n)); }
void anEdit(btframework::BTDataRipository& records, int n) { records.front() = recordLine(n); }

const bool registered = [] {
    struct Kind {
        const char* name;
        void (*change)(btframework::BTDataRipository&, int);
        bool queued;
        int iterations;
    };
    for (const Kind kind :
         {Kind{"SaveAfterOneMoreRecord", oneMoreRecord, false, 100},
          Kind{"SaveQueuedAfterOneMoreRecord", oneMoreRecord, true, 100}, Kind{"SaveAfterAnEdit", anEdit, false, 30}}) {
        benchmark::RegisterBenchmark(kind.name,
                                     [kind](benchmark::State& state) { measureSaves(state, kind.change, kind.queued); })
            ->Arg(1000)
            ->Arg(10000)
            ->Arg(100000)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kind.iterations);
    }
    return true;
}();

} // namespace
