#pragma once
// What the benchmarks that run the app in the runner share: a clean start,
// the tap that connects the first instrument, percentiles.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/RunnerOptions.h"

class BenchRunner {
public:
    // What one run of the app leaves in the process, cleared before the next.
    static void forgetLastRun(const std::string& writable);
    // Taps the first instrument row of the new-data screen, once it lists one.
    static bool tapFirstInstrument();
    // Options of a --fast run in English in the folder dir (its "docs" and
    // "writable"), with one instrument of the model in range, that gives up
    // after `seconds`.
    static RunnerOptions options(const std::string& dir, const std::string& model, int width, int height, int dpi,
                                 double seconds);
    // The calling thread's own CPU time, in ms.
    static double threadCpuMillis();
    // The frame benchmarks' reference: the median time of one opaque
    // full-screen copy of a width x height picture onto another, in ms.
    static double fullScreenCopyMillis(int width, int height);
    // The value at fraction p (0 to 1) of the sorted values; 0 for none.
    static double percentile(std::vector<double> values, double p);
    // Frame counters of a kept drawing beside the same frames drawn directly
    // and a reference: p50 and p99 of each, "p99/direct" and "p99/reference".
    static void keptFrameCounters(benchmark::State& state, const std::vector<double>& kept,
                                  const std::vector<double>& direct, const std::vector<double>& reference);
    // Counters of frames timed as update + render: p50_ms and p99_ms of the
    // whole frames, update_p99_ms, render_p99_ms, ref_ms (a full-screen copy
    // of the frame size, measured now) and p99_per_ref; the reference.
    static double updateRenderCounters(benchmark::State& state, const std::vector<double>& frames,
                                       const std::vector<double>& update, const std::vector<double>& render, int width,
                                       int height);
};
