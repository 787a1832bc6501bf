#pragma once
// What the benchmarks that run the app in the runner share: a clean start,
// the tap that connects the first instrument, stored data sets, pictures,
// the cold reference, percentiles, peak memory, HTTP. BenchSession runs a
// screen's session on these.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/RunnerOptions.h"
#include "engine/render/RenderContext.h"

class Runner;

// A screen of the simulated phone: pixels and density.
struct BenchFrameSize {
    int width, height, dpi;
};
// The phone and tablet screens the screen benchmarks run at.
inline constexpr BenchFrameSize PHONE_AND_TABLET[] = {{1080, 1920, 420}, {2048, 1536, 320}};

class BenchRunner {
public:
    // What one run of the app leaves in the process (support/AppReset.h),
    // cleared before the next.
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
    // Writes a clamp meter's data set into the documents folder docs as the
    // app stores it ("OVK-BT/Q102/" + name), one record a line: its fields
    // after the record's number.
    static void storeClampData(const std::string& docs, const std::string& name,
                               const std::vector<std::string>& records);
    // The pixels (RGBA) of a plan picture: a colour gradient with a pattern,
    // so that every part of it differs.
    static std::vector<unsigned char> planPixels(int width, int height);
    // A new frame-size picture (the caller destroys it), opaque black, its
    // pages touched once: a screen's frame is no new memory, so the first
    // timed frame must not count the picture's first page faults.
    static cairo_surface_t* framePicture(int width, int height);
    // Draws the running scene (or transition) into the frame-size picture, on
    // black. `held`, when given, is what the picture holds from the last
    // frame drawn this way (engine::RenderContext::setHeld; {} for a new
    // picture) and becomes what it holds now: a screen's frame drawn over
    // and over.
    static void renderFrame(cairo_surface_t* frame, engine::RenderContext::Laid* held = nullptr);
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
    // full-screen copy of a width x height picture onto another, cold: the
    // copies rotate through pairs of pictures that together hold well over
    // the last-level cache, so each copy reads and writes memory, as a
    // frame's copies of the screen do, not the cache.
    static double coldScreenCopyMillis(int width, int height);
    // The last-level cache's size in bytes (32 MiB when the system does not tell).
    static std::size_t lastLevelCacheBytes();
    // Sends one HTTP request (head and body as they stand) to 127.0.0.1:port
    // on a fresh connection; the whole answer, "" when it failed.
    static std::string httpExchange(int port, const std::string& request);
    // The value at fraction p (0 to 1) of the sorted values; 0 for none.
    static double percentile(std::vector<double> values, double p);
    // Frame counters of a kept drawing beside the same frames drawn directly
    // and a reference: p50 and p99 of each (direct_*, ref_*), "p99_per_ref"
    // and "p99_per_direct".
    static void keptFrameCounters(benchmark::State& state, const std::vector<double>& kept,
                                  const std::vector<double>& direct, const std::vector<double>& reference);
};
