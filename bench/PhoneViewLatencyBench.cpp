// What a person sees in the phone view: the time from a click to the first
// changed frame, and the frames a second during a drag, at 1080 x 1920 on
// loopback, against the bare path of one such frame measured in the same run.
//
// The runner runs in real time with the view; a client thread does what the
// page does: one /update poll at a time, each frame decoded (libjpeg, as the
// browser decodes it) before the next poll, input POSTed to /input. A click
// is a touch down and up on the menu bar's Data tab and then its Reports tab
// in turn; it counts from the POST to the first decoded frame in which a
// tenth of a grid over the screen's middle differs from the frame before the
// click. A drag moves a finger up and down the report forms (the list follows
// it) at 60 moves a second
// for DRAG_SECONDS; its rate is the frames decoded meanwhile a second.
//
// The reference: the last frame received, as pixels, encoded as the view
// encodes, sent over a loopback TCP connection and decoded: the least a
// frame's road costs. Counters: click_p50_ms, click_p95_ms, ref_ms,
// click_p95_per_ref (click_p95 / ref), drag_fps, ref_fps (1000 / ref_ms),
// drag_fps_per_ref (drag_fps / ref_fps), frame_kb (the frames' mean size),
// clicks (those timed; a click no frame followed within 2 s is left out and
// counted in clicks_lost).

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchRunner.h"
#include "app/PhoneView.h"
#include "app/Runner.h"
#include "engine/Log.h"
#include "view/FrameEncoder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int WIDTH = 1080, HEIGHT = 1920, DPI = 420;
constexpr int CLICKS = 40;
constexpr double DRAG_SECONDS = 3;
constexpr double START_SECONDS = 6; // the splash gone, the device list up
constexpr double CLICK_GIVE_UP_MS = 2000;
// The menu bar's Data and Reports tabs; a place of the report forms' list
// beside its forms.
constexpr int TAB_Y = 1846, DATA_X = 134, REPORTS_X = 675;
constexpr int DRAG_X = 950, DRAG_TOP = 600, DRAG_BOTTOM = 1500;

double millisBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

int connectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One request on a fresh connection; the whole answer, "" when it failed.
std::string exchange(int port, const std::string& method, const std::string& path, const std::string& body = {}) {
    const int fd = connectLoopback(port);
    if (fd < 0) return {};
    std::string request =
        method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nConnection: close\r\n";
    if (method == "POST") request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "\r\n" + body;
    std::string answer;
    if (::send(fd, request.data(), request.size(), 0) == ssize_t(request.size())) {
        char buffer[65536];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return answer;
}

unsigned long header(const std::string& answer, const std::string& name) {
    const auto at = answer.find("\r\n" + name + ": ");
    return at == std::string::npos ? 0 : std::stoul(answer.substr(at + name.size() + 4));
}

// RGB pixels of a JPEG; empty when it cannot be read.
std::vector<std::uint8_t> decodeJpeg(const std::string& jpeg, int* width, int* height) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    std::vector<std::uint8_t> rgb;
    if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
        cinfo.out_color_space = JCS_RGB;
        jpeg_start_decompress(&cinfo);
        *width = int(cinfo.output_width);
        *height = int(cinfo.output_height);
        rgb.resize(std::size_t(*width) * std::size_t(*height) * 3);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = rgb.data() + std::size_t(cinfo.output_scanline) * std::size_t(*width) * 3;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
    }
    jpeg_destroy_decompress(&cinfo);
    return rgb;
}

// Whether a fiftieth of a 24 x 24 grid over the screen's middle changed
// (neither screen clicked between moves by itself).
bool changedMuch(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width, int height) {
    if (a.size() != b.size() || a.empty()) return true;
    int changed = 0;
    for (int gy = 0; gy < 24; ++gy) {
        for (int gx = 0; gx < 24; ++gx) {
            const int x = width / 8 + gx * (width * 3 / 4) / 24, y = height / 8 + gy * (height * 5 / 8) / 24;
            const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
            if (std::abs(int(a[i]) - int(b[i])) + std::abs(int(a[i + 1]) - int(b[i + 1])) +
                    std::abs(int(a[i + 2]) - int(b[i + 2])) >
                60)
                ++changed;
        }
    }
    return changed >= 24 * 24 / 50;
}

// The page: one poll at a time, each frame decoded before the next.
class Page {
public:
    explicit Page(int port) : port_(port) {}

    // Polls once; true when a frame came (decoded into `pixels`).
    bool poll() {
        const std::string answer = exchange(
            port_, "GET", "/update?page=bench&frame=" + std::to_string(frame_) + "&state=" + std::to_string(state_));
        if (answer.find("\r\nX-Frame: ") == std::string::npos) return false;
        state_ = header(answer, "X-State");
        const std::size_t bytes = header(answer, "X-Frame-Length");
        if (bytes == 0) return false;
        frame_ = header(answer, "X-Frame");
        const auto body = answer.find("\r\n\r\n");
        if (body == std::string::npos || answer.size() < body + 4 + bytes) return false;
        jpeg = answer.substr(body + 4, bytes);
        pixels = decodeJpeg(jpeg, &width, &height);
        ++frames;
        jpegBytes += double(bytes);
        return !pixels.empty();
    }
    void send(const std::string& lines) { exchange(port_, "POST", "/input?page=bench", lines); }

    std::string jpeg;
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
    int frames = 0;
    double jpegBytes = 0;

private:
    int port_;
    unsigned long frame_ = 0, state_ = 0;
};

std::string touch(const char* phase, int x, int y) {
    return std::string("touch ") + phase + " 0 " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

struct Figures {
    std::vector<double> clicks;
    int lost = 0;
    double dragFps = 0;
    double frameKb = 0;
    std::string lastJpeg;
};

// The page's side of the run, on a thread of its own.
Figures drive(int port) {
    Figures out;
    Page page(port);
    const auto started = Clock::now();
    while (millisBetween(started, Clock::now()) < START_SECONDS * 1000) page.poll();
    // Clicks, each when the screen has come to rest after the last.
    for (int i = 0; i < CLICKS; ++i) {
        const auto quiet = Clock::now();
        while (millisBetween(quiet, Clock::now()) < 400) page.poll();
        const std::vector<std::uint8_t> before = page.pixels;
        const int x = i % 2 ? REPORTS_X : DATA_X;
        const auto clicked = Clock::now();
        page.send(touch("began", x, TAB_Y) + touch("ended", x, TAB_Y));
        bool seen = false;
        while (!seen && millisBetween(clicked, Clock::now()) < CLICK_GIVE_UP_MS)
            seen = page.poll() && changedMuch(before, page.pixels, page.width, page.height);
        if (seen)
            out.clicks.push_back(millisBetween(clicked, Clock::now()));
        else
            ++out.lost;
    }
    // On the report forms (the last click's); a drag up and down them, its moves sent
    // from a thread of their own as the browser sends them beside the polls.
    const auto rest = Clock::now();
    while (millisBetween(rest, Clock::now()) < 1500) page.poll();
    std::atomic<bool> dragging{true};
    std::thread finger([&] {
        page.send(touch("began", DRAG_X, DRAG_BOTTOM));
        const auto from = Clock::now();
        for (int n = 1; millisBetween(from, Clock::now()) < DRAG_SECONDS * 1000; ++n) {
            const double phase = std::fmod(double(n) / 60.0, 1.0);
            const double along = phase < 0.5 ? phase * 2 : 2 - phase * 2;
            const int y = int(DRAG_BOTTOM - along * (DRAG_BOTTOM - DRAG_TOP));
            page.send(touch("moved", DRAG_X, y));
            std::this_thread::sleep_until(from + std::chrono::microseconds(n * 16667));
        }
        page.send(touch("ended", DRAG_X, DRAG_BOTTOM));
        dragging.store(false);
    });
    const int framesBefore = page.frames;
    const auto dragStart = Clock::now();
    while (dragging.load()) page.poll();
    out.dragFps = (page.frames - framesBefore) / (millisBetween(dragStart, Clock::now()) / 1000);
    finger.join();
    out.frameKb = page.frames > 0 ? page.jpegBytes / page.frames / 1024 : 0;
    out.lastJpeg = page.jpeg;
    return out;
}

// Encode, loopback transfer and decode of one frame's pixels, median ms.
double referenceMillis(const std::string& jpeg) {
    int width = 0, height = 0;
    const std::vector<std::uint8_t> rgb = decodeJpeg(jpeg, &width, &height);
    if (rgb.empty()) return 0;
    std::vector<std::uint8_t> argb(std::size_t(width) * std::size_t(height) * 4);
    for (std::size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
        argb[i] = rgb[j + 2];
        argb[i + 1] = rgb[j + 1];
        argb[i + 2] = rgb[j];
        argb[i + 3] = 255;
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int sender = connectLoopback(ntohs(address.sin_port));
    const int receiver = ::accept(listener, nullptr, nullptr);
    std::vector<double> times;
    for (int i = 0; i < 30; ++i) {
        const auto start = Clock::now();
        const std::string encoded =
            view::FrameEncoder::encodeJpeg(argb.data(), width, height, view::FrameEncoder::QUALITY);
        std::string received;
        std::thread writer([&] { ::send(sender, encoded.data(), encoded.size(), 0); });
        char buffer[65536];
        while (received.size() < encoded.size()) {
            const ssize_t n = ::recv(receiver, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            received.append(buffer, std::size_t(n));
        }
        writer.join();
        int w = 0, h = 0;
        decodeJpeg(received, &w, &h);
        times.push_back(millisBetween(start, Clock::now()));
    }
    ::close(sender);
    ::close(receiver);
    ::close(listener);
    return BenchRunner::percentile(times, 0.5);
}

void PhoneViewClickToFrame(benchmark::State& state) {
    const bool wasQuiet = engine::Log::isQuiet();
    engine::Log::setQuiet(true);
    Figures figures;
    for (auto _ : state) {
        const fs::path dir = fs::temp_directory_path() / "phone-view-latency-bench";
        fs::remove_all(dir);
        RunnerOptions o = BenchRunner::options(dir.string(), "OVKQ102RBT", WIDTH, HEIGHT, DPI, 300);
        o.fast = false;
        o.port = 0;
        o.view = true;
        o.viewPort = 0;
        BenchRunner::forgetLastRun(o.writableDir);
        std::ostringstream out, err;
        Runner runner(o, out, err);
        std::thread client;
        runner.setFrameHook([&](Runner& r) {
            if (client.joinable() || !r.phoneView()) return;
            client = std::thread([&, port = r.phoneView()->port()] {
                figures = drive(port);
                Runner::requestStop();
            });
        });
        runner.run();
        if (client.joinable()) client.join();
        fs::remove_all(dir);
    }
    engine::Log::setQuiet(wasQuiet);
    if (figures.clicks.size() < CLICKS / 2) {
        state.SkipWithError("the clicks changed no frame");
        return;
    }
    const double ref = referenceMillis(figures.lastJpeg);
    const double p95 = BenchRunner::percentile(figures.clicks, 0.95);
    const double refFps = ref > 0 ? 1000 / ref : 0;
    state.counters["click_p50_ms"] = BenchRunner::percentile(figures.clicks, 0.5);
    state.counters["click_p95_ms"] = p95;
    state.counters["ref_ms"] = ref;
    state.counters["click_p95_per_ref"] = ref > 0 ? p95 / ref : 0;
    state.counters["drag_fps"] = figures.dragFps;
    state.counters["ref_fps"] = refFps;
    state.counters["drag_fps_per_ref"] = refFps > 0 ? figures.dragFps / refFps : 0;
    state.counters["frame_kb"] = figures.frameKb;
    state.counters["clicks"] = double(figures.clicks.size());
    state.counters["clicks_lost"] = figures.lost;
}

BENCHMARK(PhoneViewClickToFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
