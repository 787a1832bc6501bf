// Picking a phone picture: decoding a 6000 x 4000 JPEG and drawing it reduced
// (long side 4093 px) into a render texture over a green layer. Each beside
// a cold copy of a picture of the size it makes (BenchRunner's reference),
// measured in the same run. Counters: ms (the mean iteration), ref_ms,
// ms_per_ref.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "BenchRunner.h"
#include "engine/Image.h"
#include "engine/LayerColor.h"
#include "engine/Ref.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

namespace {

constexpr int WIDTH = 6000, HEIGHT = 4000;

// The mean of the timed iterations against the cold copy of a width x height picture.
void perRefCounters(benchmark::State& state, double totalMs, int width, int height) {
    const double ms = totalMs / static_cast<double>(state.iterations());
    const double ref = BenchRunner::coldScreenCopyMillis(width, height);
    state.counters["ms"] = ms;
    state.counters["ref_ms"] = ref;
    state.counters["ms_per_ref"] = ref > 0 ? ms / ref : 0;
}

// The picture is made and encoded on the first call and kept for the rest of the process. Both
// benchmarks call this ahead of their timing loop, so the encoding stays out of the measured time.
const std::vector<unsigned char>& pictureJpeg() {
    static std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> rgba(std::size_t(WIDTH) * HEIGHT * 4);
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                unsigned char* p = &rgba[(std::size_t(y) * WIDTH + x) * 4];
                p[0] = static_cast<unsigned char>(x * 255 / WIDTH);
                p[1] = static_cast<unsigned char>(y * 255 / HEIGHT);
                // The low byte of x ^ y changes from pixel to pixel, which gives the JPEG fine
                // detail on top of the two smooth gradients.
                p[2] = static_cast<unsigned char>((x ^ y) & 0xFF);
                p[3] = 255;
            }
        engine::Image image;
        image.initWithRawData(rgba.data(), WIDTH, HEIGHT);
        std::vector<unsigned char> out;
        image.encodeJPEG(out, 90);
        return out;
    }();
    return bytes;
}

void DecodeLargeJpeg(benchmark::State& state) {
    const auto& bytes = pictureJpeg();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine::Image image;
        benchmark::DoNotOptimize(image.initWithImageData(bytes.data(), bytes.size()));
        total += BenchRunner::millisSince(start);
    }
    perRefCounters(state, total, WIDTH, HEIGHT);
}
BENCHMARK(DecodeLargeJpeg)->Unit(benchmark::kMillisecond);

void DrawLargePictureReduced(benchmark::State& state) {
    const auto& bytes = pictureJpeg();
    engine::Image image;
    image.initWithImageData(bytes.data(), bytes.size());
    auto* texture = new engine::Texture2D();
    texture->initWithImage(&image);
    const float f = 4093.0f / WIDTH;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto* target = engine::RenderTexture::create(int(WIDTH * f), int(HEIGHT * f));
        auto* layer = engine::LayerColor::create(engine::Color4B(30, 154, 10, 255), WIDTH, HEIGHT);
        layer->setIgnoreAnchorPointForPosition(false);
        layer->setAnchorPoint(engine::Vec2(0, 0));
        layer->setScale(f);
        auto* sprite = engine::Sprite::createWithTexture(texture);
        sprite->setAnchorPoint(engine::Vec2(0, 0));
        layer->addChild(sprite);
        target->beginWithClear(0, 0, 0, 0);
        target->draw(layer);
        target->end();
        engine::AutoreleasePool::getInstance().drain();
        total += BenchRunner::millisSince(start);
    }
    texture->release();
    perRefCounters(state, total, int(WIDTH * f), int(HEIGHT * f));
}
BENCHMARK(DrawLargePictureReduced)->Unit(benchmark::kMillisecond);

} // namespace
