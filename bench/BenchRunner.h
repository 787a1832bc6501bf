#pragma once
// What the benchmarks that run the app in the runner share: a clean start,
// the tap that connects the first instrument, percentiles.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/RunnerOptions.h"

class Runner;

// A screen of the simulated phone: pixels and density.
struct BenchFrameSize {
    int width, height, dpi;
};
// The phone and tablet screens the screen benchmarks run at.
inline constexpr BenchFrameSize PHONE_AND_TABLET[] = {{1080, 1920, 420}, {2048, 1536, 320}};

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
    // Runs the app with the options from a clean start (forgetLastRun): taps
    // the first instrument and, once the measuring screen has shown its link
    // connected for settleSeconds, calls `frame` at the end of every frame,
    // whatever screen runs then, until the run stops (Runner::requestStop or
    // the options' seconds). `everyFrame`, when given, is called first in
    // every frame from the start.
    static void runConnected(const RunnerOptions& o, double settleSeconds, const std::function<void(Runner&)>& frame,
                             const std::function<void(Runner&)>& everyFrame = {});
    // A new frame-size picture (the caller destroys it), opaque black, its
    // pages touched once: a screen's frame is no new memory, so the first
    // timed frame must not count the picture's first page faults.
    static cairo_surface_t* framePicture(int width, int height);
    // Draws the running scene (or transition) into the frame-size picture, on black.
    static void renderFrame(cairo_surface_t* frame);
    // Starts the process's peak resident size afresh (Linux: clear_refs 5),
    // from what the process holds once freed memory went back to the system.
    static void resetPeakResident();
    // The process's peak resident size since the last reset, in MiB.
    static double peakResidentMb();
    // Milliseconds from start until now (steady clock).
    static double millisSince(std::chrono::steady_clock::time_point start);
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
    // Counters of frames timed as update + render: p50_ms, p99_ms and
    // worst_ms of the whole frames, update_p99_ms, render_p99_ms, ref_ms (a full-screen copy
    // of the frame size, measured now) and p99_per_ref; the reference.
    static double updateRenderCounters(benchmark::State& state, const std::vector<double>& frames,
                                       const std::vector<double>& update, const std::vector<double>& render, int width,
                                       int height);
};
