/*
 * Runs the app inside the benchmark process and provides the measurements around it: clocks,
 * percentiles, peak memory, a copy time as reference, and the counters that report them.
 * runConnected clears what the previous run left, then uses the runner's frame hook to tap an
 * instrument, wait for the connection and pass later frames to the benchmark's callback. The app's
 * state sits in process-wide singletons, so runs must follow one another and not overlap. For
 * memory, resetPeakResident comes before the measured work and peakResidentMb after it.
 */
#include "BenchRunner.h"

#include <cairo.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "app/Runner.h"
#include "core/BTContext.h"
#include "core/BTDataManager.h"
#include "core/BTDevice.h"
#include "core/LocalizedString.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/RenderContext.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/ui/ListView.h"
#include "screens/DeviceListView.h"
#include "screens/PendingScreens.h"
#include "screens/SceneMeasuring.h"
#include "screens/SceneNewData.h"

// dir is joined as plain text and should come without a trailing slash; the writable folder gets
// one, the documents folder doesn't.
RunnerOptions BenchRunner::options(const std::string& dir, const std::string& model, int width, int height, int dpi,
                                   double seconds) {
    RunnerOptions o;
    o.assetsDir = METER_ASSET_DIR;
    o.documentsDir = dir + "/docs";
    o.writableDir = dir + "/writable/";
    o.frameWidth = width;
    o.frameHeight = height;
    o.dpi = dpi;
    o.language = "en";
    o.fast = true;
    // Saves sync beside the frames, as in real time.
    o.writesOverlapFrames = true;
    o.seconds = seconds;
    o.instruments = {{model, model, "2400001", ""}};
    return o;
}

// The hook moves through three stages, at most one per frame: tap, wait for the link, then call
// frame. If no row appears or the link never connects, frame is not called at all and the run ends
// by the options' seconds.
void BenchRunner::runConnected(const RunnerOptions& o, double settleSeconds, const std::function<void(Runner&)>& frame,
                               const std::function<void(Runner&)>& everyFrame) {
    forgetLastRun(o.writableDir);
    bool tapped = false;
    // Negative means not connected yet, which leaves 0 usable as a time.
    double connectedAt = -1;
    std::ostringstream out, err;
    Runner runner(o, out, err);
    runner.setFrameHook([&](Runner& r) {
        if (everyFrame) everyFrame(r);
        if (!tapped) {
            // Stays false until a tap was really made, so the attempt is repeated on the next
            // frame.
            tapped = tapFirstInstrument();
            return;
        }
        if (connectedAt < 0) {
            engine::Director* director = engine::Director::getInstance();
            auto* screen = dynamic_cast<btframework::SceneMeasuring*>(director->getRunningScene());
            if (!screen || director->isInTransition()) return;
            // Set once and not cleared afterwards, so the callback may replace the measuring
            // screen and still be called.
            if (screen->getShownLinkTag() == btframework::SceneMeasuring::TAG_CONNECTED) connectedAt = r.elapsed();
            return;
        }
        if (r.elapsed() - connectedAt >= settleSeconds) frame(r);
    });
    runner.run();
}

void BenchRunner::renderFrame(cairo_surface_t* frame) {
    engine::Director* director = engine::Director::getInstance();
    engine::RenderContext ctx(frame, engine::Renderer::viewTransform(*director->getOpenGLView()));
    // The same picture is reused from frame to frame; without clearing, old pixels would remain
    // wherever the scene draws nothing.
    ctx.clear(engine::Color4F(0, 0, 0, 1));
    engine::Renderer::render(director->getRunningSceneOrTransition(), ctx);
}

double BenchRunner::millisSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Time the thread spends blocked or preempted is not included. Only the difference between two
// calls on the same thread is meaningful.
double BenchRunner::threadCpuMillis() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Takes a copy because it sorts, so the caller's samples keep their frame order.
double BenchRunner::percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Rounds to the nearest index without interpolating: for 300 values and p = 0.99 it is 296.01
    // + 0.5, cut to 296, which leaves three larger values. p must not be negative.
    const std::size_t i = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    return values[i];
}

// These objects live as long as the process. Without the reset a benchmark would start with the
// textures and context of the one before, and its times would depend on the order of the runs.
void BenchRunner::forgetLastRun(const std::string& writable) {
    btframework::BTContext::destroyInstance();
    btframework::BTDataManager::destroyInstance();
    btframework::BTDevice::clearLastConnectedAddress();
    btframework::PendingScreens::reset();
    btframework::LocalizedString::reset();
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::SettingsStore::getInstance()->reloadFrom(writable);
}

bool BenchRunner::tapFirstInstrument() {
    engine::Director* director = engine::Director::getInstance();
    auto* newData = dynamic_cast<btframework::SceneNewData*>(director->getRunningScene());
    // Returning false means nothing was tapped and the caller can try again on a later frame.
    if (!newData || director->isInTransition() || !newData->getDeviceList()) return false;
    for (engine::ui::Widget* item : newData->getDeviceList()->getListView()->getItems()) {
        // Items with a negative tag are passed over; the first one with a tag of 0 or more gets
        // the tap.
        if (item->getTag() < 0) continue;
        const engine::Size size = item->getContentSize();
        // The centre goes from the item's own coordinates to world and then to screen coordinates,
        // the ones the view's tap is given.
        const engine::Vec2 world = item->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
        const engine::Vec2 screen = director->getOpenGLView()->designToScreen(world);
        director->getOpenGLView()->tap(screen.x, screen.y);
        return true;
    }
    return false;
}

void BenchRunner::keptFrameCounters(benchmark::State& state, const std::vector<double>& kept,
                                    const std::vector<double>& direct, const std::vector<double>& reference) {
    const double p99 = percentile(kept, 0.99), d99 = percentile(direct, 0.99), r99 = percentile(reference, 0.99);
    state.counters["p50_ms"] = percentile(kept, 0.5);
    state.counters["p99_ms"] = p99;
    state.counters["direct_p50_ms"] = percentile(direct, 0.5);
    state.counters["direct_p99_ms"] = d99;
    state.counters["reference_p50_ms"] = percentile(reference, 0.5);
    state.counters["reference_p99_ms"] = r99;
    // An empty sample list has a percentile of 0, so its ratio is left out instead of dividing by
    // zero. A ratio below 1 means the kept drawing was faster: 6 ms against 12 ms gives 0.5.
    if (r99 > 0) state.counters["p99/reference"] = p99 / r99;
    if (d99 > 0) state.counters["p99/direct"] = p99 / d99;
}

double BenchRunner::fullScreenCopyMillis(int width, int height) {
    cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* fill = cairo_create(source);
    cairo_set_source_rgb(fill, 0.2, 0.4, 0.6);
    cairo_paint(fill);
    cairo_destroy(fill);
    std::vector<double> times;
    for (int i = 0; i < 50; ++i) {
        const auto start = std::chrono::steady_clock::now();
        cairo_t* cr = cairo_create(target);
        // SOURCE replaces the target's pixels instead of blending them, which makes this a plain
        // copy.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        // Flushed before the clock is read, so that any pending drawing counts towards this copy.
        cairo_surface_flush(target);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    cairo_surface_destroy(source);
    cairo_surface_destroy(target);
    // The median keeps slow outliers out, such as the first copy, which touches the target's
    // memory for the first time.
    return percentile(times, 0.5);
}

double BenchRunner::updateRenderCounters(benchmark::State& state, const std::vector<double>& frames,
                                         const std::vector<double>& update, const std::vector<double>& render,
                                         int width, int height) {
    // Measured after the frames were sampled, so the copies can't disturb their times.
    const double reference = fullScreenCopyMillis(width, height);
    const double p99 = percentile(frames, 0.99);
    state.counters["p50_ms"] = percentile(frames, 0.5);
    state.counters["p99_ms"] = p99;
    state.counters["worst_ms"] = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
    // The slowest updates and the slowest renders may fall in different frames, so these two
    // values need not add up to p99_ms.
    state.counters["update_p99_ms"] = percentile(update, 0.99);
    state.counters["render_p99_ms"] = percentile(render, 0.99);
    state.counters["ref_ms"] = reference;
    state.counters["p99_per_ref"] = reference > 0 ? p99 / reference : 0;
    return reference;
}

void BenchRunner::resetPeakResident() {
    // Has to come first: freed memory still held by the allocator would otherwise count towards
    // the new peak.
    malloc_trim(0);
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        // The "5" is buffered and reaches the kernel on closing. If the file can't be opened, the
        // old peak simply stays.
        std::fclose(f);
    }
}

double BenchRunner::peakResidentMb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double kb = 0;
    // Lines that don't start with "VmHWM:" convert nothing and are skipped. A value of 204800 kB
    // returns 200; if no line matches, the result is 0.
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
    std::fclose(f);
    return kb / 1024;
}

cairo_surface_t* BenchRunner::framePicture(int width, int height) {
    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(frame);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // A new image surface is all zeros, fully transparent; painting opaque black sets the alpha of
    // each pixel, so the whole picture is really written.
    cairo_paint(cr);
    cairo_destroy(cr);
    return frame;
}
