// Encoding a phone screenshot (1080 x 1920, no alpha) as PNG, against one
// zlib compression of the same rows at the default level, measured in the
// same run: one PNG pass costs that plus libpng's row filtering, so a ratio
// near 2 means one compression and near 4 two. Counters: ref_ms (the zlib
// pass), encode_per_ref.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/Image.h"

namespace {

constexpr int WIDTH = 1080, HEIGHT = 1920;

// Flat panels with soft gradients and some fine detail, as a screen has.
std::vector<unsigned char> screenPixels() {
    std::vector<unsigned char> rgba(std::size_t(WIDTH) * HEIGHT * 4);
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            unsigned char* p = &rgba[(std::size_t(y) * WIDTH + x) * 4];
            const bool panel = (y / 240) % 2 == 0;
            const bool detail = (x % 37 < 3) && (y % 53 < 20);
            p[0] = detail ? 240 : static_cast<unsigned char>(panel ? 30 + y % 240 / 8 : 200);
            p[1] = detail ? 240 : static_cast<unsigned char>(panel ? 40 : 210 - x / 40);
            p[2] = detail ? 240 : static_cast<unsigned char>(panel ? 60 : 190);
            p[3] = 255;
        }
    return rgba;
}

void EncodeScreenshotPng(benchmark::State& state) {
    const std::vector<unsigned char> rgba = screenPixels();
    engine::Image image;
    image.initWithRawData(rgba.data(), WIDTH, HEIGHT);
    // Reference: the RGB rows, each with its filter byte, through zlib once.
    std::vector<unsigned char> rows;
    rows.reserve(std::size_t(WIDTH * 3 + 1) * HEIGHT);
    for (int y = 0; y < HEIGHT; ++y) {
        rows.push_back(0);
        for (int x = 0; x < WIDTH; ++x)
            rows.insert(rows.end(), &rgba[(std::size_t(y) * WIDTH + x) * 4],
                        &rgba[(std::size_t(y) * WIDTH + x) * 4 + 3]);
    }
    std::vector<unsigned char> deflated(compressBound(uLong(rows.size())));
    double referenceSeconds = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        uLongf length = uLongf(deflated.size());
        compress2(deflated.data(), &length, rows.data(), uLong(rows.size()), Z_DEFAULT_COMPRESSION);
        referenceSeconds =
            std::min(referenceSeconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    double encodeSeconds = 0;
    std::vector<unsigned char> png;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(image.encodePNG(png, false));
        encodeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perEncode = encodeSeconds / double(state.iterations());
    state.counters["encode_ms"] = perEncode * 1e3;
    state.counters["ref_ms"] = referenceSeconds * 1e3;
    state.counters["encode_per_ref"] = perEncode / referenceSeconds;
}
BENCHMARK(EncodeScreenshotPng)->Unit(benchmark::kMillisecond);

} // namespace
