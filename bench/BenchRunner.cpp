/*
 * Gives the benchmarks their shared tools: a runner driven up to a connected instrument, stored
 * test records, off-screen frames, clocks and percentiles, a cold-memory copy time, peak memory
 * and a small HTTP client. The connected run clears the app's state, taps the first instrument,
 * waits for the measuring screen to show the link and only then hands frames to the benchmark. The
 * cold copy sizes its set of pictures by the last-level cache, so that its time is governed by
 * memory rather than by the cache.
 */
#include "BenchRunner.h"

#include <arpa/inet.h>
#include <cairo.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Runner.h"
#include "core/BTContext.h"
#include "core/BTDataManager.h"
#include "core/BTDevice.h"
#include "core/LocalizedString.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/render/RenderContext.h"
#include "engine/ui/ListView.h"
#include "screens/DeviceListView.h"
#include "screens/PendingScreens.h"
#include "screens/SceneMeasuring.h"
#include "screens/SceneNewData.h"
#include "support/AppReset.h"
#include "support/FirstInstrumentTap.h"

namespace {

// Rounds of copies through every pair of the cold reference.
constexpr std::size_t ROUNDS_OF_COLD_COPIES = 8;

} // namespace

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
    // The model serves as both kind and key, so "M1" is advertised as "M1-2400001". The empty
    // script file leaves the kind's own script in force.
    o.instruments = {{model, model, "2400001", ""}};
    return o;
}

// The hook moves through three stages, tapping, waiting for the link and measuring, and returns
// after each of the first two, so the next stage begins on a later frame at the earliest.
// everyFrame may be empty and runs in all stages; frame must be callable. If the link never shows,
// frame is never called and the run simply ends.
void BenchRunner::runConnected(const RunnerOptions& o, double settleSeconds, const std::function<void(Runner&)>& frame,
                               const std::function<void(Runner&)>& everyFrame) {
    // The old state goes before the runner is built, so that the new run does not start on the
    // last one's settings.
    forgetLastRun(o.writableDir);
    bool tapped = false;
    // Negative means not connected yet.
    double connectedAt = -1;
    std::ostringstream out, err;
    Runner runner(o, out, err);
    runner.setFrameHook([&](Runner& r) {
        if (everyFrame) everyFrame(r);
        if (!tapped) {
            // The tap is tried again each frame until it reports success.
            tapped = tapFirstInstrument();
            return;
        }
        if (connectedAt < 0) {
            engine::Director* director = engine::Director::getInstance();
            auto* screen = dynamic_cast<btframework::SceneMeasuring*>(director->getRunningScene());
            // The cast gives null while another screen is running, and a transition may still be
            // under way; both mean trying again next frame.
            if (!screen || director->isInTransition()) return;
            if (screen->getShownLinkTag() == btframework::SceneMeasuring::TAG_CONNECTED) connectedAt = r.elapsed();
            return;
        }
        // With the link seen at 3.2 s and a settle time of 2 s, frame is called from 5.2 s on.
        if (r.elapsed() - connectedAt >= settleSeconds) frame(r);
    });
    runner.run();
}

void BenchRunner::storeClampData(const std::string& docs, const std::string& name,
                                 const std::vector<std::string>& records) {
    const std::filesystem::path folder = std::filesystem::path(docs) / "OVK-BT" / "Q102";
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out << "OVKQ102RBT,2310452,C4:7F:51:02:10:21\r\nFileComment,\r\n"
           "No,Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,Filter,Mode\r\n";
    // A record is the rest of a row, from Date to Mode, with its commas but no line end; the No
    // column is counted here from 1.
    for (std::size_t i = 0; i < records.size(); ++i) out << i + 1 << "," << records[i] << "\r\n";
}

// The result is tightly packed RGBA, fully opaque. Red grows with x and green with y (at width
// 200, x = 100 gives 127), while the exclusive-or in blue makes neighbouring pixels differ.
std::vector<unsigned char> BenchRunner::planPixels(int width, int height) {
    std::vector<unsigned char> rgba(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            p[0] = static_cast<unsigned char>(x * 255 / width);
            p[1] = static_cast<unsigned char>(y * 255 / height);
            p[2] = static_cast<unsigned char>((x ^ y) & 0xFF);
            p[3] = 255;
        }
    return rgba;
}

// held goes in as what the surface contains and comes out as what this drawing laid, so it must
// stay with the same surface from call to call. With null nothing is declared as held and nothing
// is recorded. A view must be open before the call.
void BenchRunner::renderFrame(cairo_surface_t* frame, engine::RenderContext::Laid* held) {
    engine::Director* director = engine::Director::getInstance();
    engine::RenderContext ctx(frame, engine::Renderer::viewTransform(*director->getOpenGLView()));
    if (held) ctx.setHeld(*held);
    ctx.clear(engine::Color4F(0, 0, 0, 1));
    engine::Renderer::render(director->getRunningSceneOrTransition(), ctx);
    if (held) *held = ctx.laid();
}

double BenchRunner::millisSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Counts only processor time of the calling thread: sleeping, waiting for the disk and other
// threads' work do not show.
double BenchRunner::threadCpuMillis() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Takes its own copy to sort, so the caller's order stays. The rank is rounded to the nearest
// value: for 100 values, 0.99 gives 98.01 + 0.5, cut to index 98, the second largest. An empty
// list gives 0.
double BenchRunner::percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t i = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    return values[i];
}

void BenchRunner::forgetLastRun(const std::string& writable) {
    // The report store too: the last run's lies in a removed folder.
    testsupport::resetAppState();
    engine::SettingsStore::getInstance()->reloadFrom(writable);
}

bool BenchRunner::tapFirstInstrument() { return testsupport::tapFirstInstrument(); }

void BenchRunner::keptFrameCounters(benchmark::State& state, const std::vector<double>& kept,
                                    const std::vector<double>& direct, const std::vector<double>& reference) {
    const double p99 = percentile(kept, 0.99), d99 = percentile(direct, 0.99), r99 = percentile(reference, 0.99);
    state.counters["p50_ms"] = percentile(kept, 0.5);
    state.counters["p99_ms"] = p99;
    state.counters["direct_p50_ms"] = percentile(direct, 0.5);
    state.counters["direct_p99_ms"] = d99;
    state.counters["ref_p50_ms"] = percentile(reference, 0.5);
    state.counters["ref_p99_ms"] = r99;
    // The ratios are left out when the divisor is 0, as it is for an empty list.
    if (r99 > 0) state.counters["p99_per_ref"] = p99 / r99;
    if (d99 > 0) state.counters["p99_per_direct"] = p99 / d99;
}

// Asks for the outermost cache level first and moves inwards. sysconf may answer 0 or -1 for a
// level it does not know, so the kernel's cache files are tried next, where "32768K" gives
// 33554432 bytes. If neither answers, 32 MiB is assumed.
std::size_t BenchRunner::lastLevelCacheBytes() {
    for (int name : {_SC_LEVEL4_CACHE_SIZE, _SC_LEVEL3_CACHE_SIZE, _SC_LEVEL2_CACHE_SIZE}) {
        const long bytes = sysconf(name);
        if (bytes > 0) return std::size_t(bytes);
    }
    for (const char* index : {"index4", "index3", "index2"}) {
        const std::string path = std::string("/sys/devices/system/cpu/cpu0/cache/") + index + "/size";
        if (std::FILE* f = std::fopen(path.c_str(), "r")) {
            unsigned long kb = 0;
            const bool read = std::fscanf(f, "%luK", &kb) == 1;
            std::fclose(f);
            if (read && kb > 0) return std::size_t(kb) * 1024;
        }
    }
    return std::size_t(32) << 20;
}

double BenchRunner::coldScreenCopyMillis(int width, int height) {
    // Between two copies of one pair, the other pairs move more than twice the cache.
    const std::size_t pairBytes = std::size_t(width) * std::size_t(height) * 4 * 2;
    // One extra pair makes up for the division rounding down, the other is the pair being copied.
    // At 1080x1920 a pair is 16588800 bytes; a 32 MiB cache gives 4 + 2 = 6 pairs, and the five
    // others move about 83 MB, more than twice the cache. Width and height must be above zero.
    const std::size_t pairs = 2 + (2 * lastLevelCacheBytes()) / pairBytes;
    std::vector<cairo_surface_t*> sources, targets;
    for (std::size_t i = 0; i < pairs; ++i) {
        sources.push_back(framePicture(width, height));
        targets.push_back(framePicture(width, height));
        cairo_t* fill = cairo_create(sources.back());
        cairo_set_source_rgb(fill, 0.2, 0.4, double(i) / double(pairs));
        cairo_paint(fill);
        cairo_destroy(fill);
    }
    std::vector<double> times;
    for (std::size_t copy = 0; copy < pairs * ROUNDS_OF_COLD_COPIES; ++copy) {
        // Going round in order brings a pair back only after all the others. Six pairs make 48
        // copies, of which 42 are timed.
        const std::size_t i = copy % pairs;
        const auto start = std::chrono::steady_clock::now();
        cairo_t* cr = cairo_create(targets[i]);
        // SOURCE overwrites the target's pixels instead of blending with them, so a plain copy is
        // timed.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, sources[i], 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(targets[i]);
        // The first round is left out: its pictures may still be in the cache from their filling.
        if (copy >= pairs) times.push_back(millisSince(start));
    }
    for (cairo_surface_t* s : sources) cairo_surface_destroy(s);
    for (cairo_surface_t* s : targets) cairo_surface_destroy(s);
    // Hands freed heap memory back to the system, so that these pictures weigh less on a later
    // memory reading.
    malloc_trim(0);
    return percentile(times, 0.5);
}

// Writing 5 to clear_refs sets the kernel's peak back to the present resident size. The trim comes
// first so that the new peak starts without memory already freed. If the file cannot be opened,
// the old peak stays.
void BenchRunner::resetPeakResident() {
    malloc_trim(0);
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// Reads the peak since the process began or since the last reset; 204800 kB gives 200. A missing
// file or line gives 0.
double BenchRunner::peakResidentMb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
    std::fclose(f);
    return kb / 1024;
}

// Returns the raw answer, status line and headers included, or an empty string if connecting or
// sending fails. The end of the answer is the peer closing the connection, so the request must
// lead the server to close it, or the read goes on waiting.
std::string BenchRunner::httpExchange(int port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return {};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::size_t sent = 0;
        while (sent < request.size()) {
            // send may take only part of the request, hence the loop. MSG_NOSIGNAL turns a peer
            // that has gone into an error return instead of a SIGPIPE, which would by default end
            // the process.
            const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += std::size_t(n);
        }
        if (sent == request.size()) {
            char buffer[65536];
            for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, std::size_t(n));
        }
    }
    ::close(fd);
    return answer;
}

// The caller owns the surface and must destroy it. A new ARGB32 surface is transparent; the paint
// makes it opaque black.
cairo_surface_t* BenchRunner::framePicture(int width, int height) {
    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(frame);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return frame;
}
