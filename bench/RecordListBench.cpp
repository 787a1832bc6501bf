// The measuring screen's record list with 1,000 and 10,000 records: the
// frames while its rows are built and while a finger scrolls it.
//
// The phone holds a clamp meter's data set of RECORDS records; the app
// starts on the recent-data list, and the opening tap is the data set's row
// (BenchSession). From its touch on every frame is timed whole: the tap's
// handler, the zoom flip into the measuring screen, the frames that build
// the list's rows (10 a frame), and then SAMPLES frames of a finger dragging
// the list up and down, one touch phase a frame (the first touch on the
// whole list among them).
//
// Reference, measured in the same run: one cold opaque full-screen copy of a
// frame-size picture onto another. Counters: those of BenchSession::counters
// over the whole session, and build_s (simulated seconds from the tap until
// every row was built), build_p99_ms (the frames until then) and
// scroll_p99_ms (the frames after).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchRunner.h"
#include "BenchSession.h"
#include "engine/ui/ListView.h"
#include "screens/MeasuringDataList.h"
#include "screens/SceneMeasuring.h"
#include "screens/SceneRecentData.h"

namespace {

namespace fs = std::filesystem;

constexpr int SAMPLES = 300;
constexpr double GIVE_UP_SECONDS = 120;
// One drag: this many moves of STEP_PIXELS, then the finger lifts.
constexpr int MOVES_PER_DRAG = 40;
constexpr float STEP_PIXELS = 24;

const int RECORD_COUNTS[] = {1000, 10000};

// A clamp-meter record.
std::string record(int i) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "2026/01/05,%02d:%02d:%02d,40mA, 0.%03d,mA,35.681236,139.767125,,,2310452,WIDE,RMS", (i / 3600) % 24,
                  (i / 60) % 60, i % 60, i % 1000);
    return line;
}

void RecordList(benchmark::State& state, const std::string& name, int records, BenchFrameSize size) {
    const fs::path dir = fs::temp_directory_path() / ("record-list-bench-" + std::to_string(records));
    fs::remove_all(dir);
    const RunnerOptions o =
        BenchRunner::options(dir.string(), "OVKQ102RBT", size.width, size.height, size.dpi, GIVE_UP_SECONDS);
    std::vector<std::string> lines;
    for (int i = 0; i < records; ++i) lines.push_back(record(i));
    BenchRunner::storeClampData(o.documentsDir, "records.csv", lines);

    int frames = 0, builtAfter = -1, scrolled = 0;
    double builtAt = 0;
    bool up = true;
    BenchSession::Road road;
    road.name = name;
    road.open = [](BenchSession& s) {
        auto* recent = BenchSession::shown<btframework::SceneRecentData>();
        if (!recent || !recent->getListView() || recent->getListView()->getItems().empty()) return false;
        s.tap(recent->getListView()->getItems().front());
        return true;
    };
    road.step = [&](BenchSession& s) {
        ++frames;
        auto* list =
            BenchSession::find<btframework::MeasuringDataList>(BenchSession::shown<btframework::SceneMeasuring>());
        if (builtAfter < 0) {
            if (list && list->getBuiltRowCount() >= records) {
                builtAfter = frames;
                builtAt = s.sinceOpen();
            }
            return true;
        }
        if (list && !s.touching()) {
            // Drags alternate: up the list (finger moving up), then back down.
            const engine::Vec2 centre = BenchSession::screenCentre(list->getListView());
            const engine::Vec2 to(centre.x, centre.y + (up ? -1.0f : 1.0f) * STEP_PIXELS * MOVES_PER_DRAG);
            s.drag(centre, to, MOVES_PER_DRAG);
            up = !up;
        }
        return ++scrolled <= SAMPLES;
    };
    BenchSession::Times times;
    for (auto _ : state) times = BenchSession::run(o, road);
    fs::remove_all(dir);
    if (!BenchSession::counters(state, times, "the record list did not come up")) return;
    const auto building = times.frames.begin() + std::min<std::ptrdiff_t>(builtAfter, times.frames.size());
    state.counters["build_s"] = builtAt;
    state.counters["build_p99_ms"] = BenchRunner::percentile({times.frames.begin(), building}, 0.99);
    state.counters["scroll_p99_ms"] = BenchRunner::percentile({building, times.frames.end()}, 0.99);
}

const bool registered = [] {
    for (const BenchFrameSize& size : PHONE_AND_TABLET)
        for (int records : RECORD_COUNTS) {
            const std::string name = "RecordList/" + std::to_string(records) + "/" + std::to_string(size.width) + "x" +
                                     std::to_string(size.height);
            benchmark::RegisterBenchmark(name.c_str(), RecordList, name, records, size)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    return true;
}();

} // namespace
