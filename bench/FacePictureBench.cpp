// A wiring tester's face appearing for the first time: decoding its picture
// as shipped, making its texture and drawing it once reduced (which makes
// its reduced copy), at the phone's and the tablet's resource set.
//
// Reference, measured in the same run: the same for the same picture stored
// whole (every pixel of the face, written by the engine's PNG encoder).
// Counters: ms (shipped), ref_ms (whole), ms_per_ref (ms / ref_ms), stored_kb
// and whole_kb (the two files' sizes).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "support/WholePicture.h"

namespace {

using Clock = std::chrono::steady_clock;

// The whole picture the shipped file stands for, as a plain PNG of its pixels.
std::vector<unsigned char> wholePng(const engine::Image& stored) {
    const std::vector<unsigned char> rgba = testsupport::wholePixels(stored);
    engine::Image whole;
    std::vector<unsigned char> png;
    whole.initWithRawData(rgba.data(), stored.getCanvasWidth(), stored.getCanvasHeight());
    whole.encodePNG(png, true);
    return png;
}

// Decode, texture and one reduced drawing of the picture's bytes, in ms.
double firstAppearance(const std::vector<unsigned char>& bytes) {
    const auto start = Clock::now();
    engine::Image image;
    image.initWithImageData(bytes.data(), bytes.size());
    auto* texture = new engine::Texture2D();
    texture->initWithImage(&image);
    const float scale = 0.45f;
    const engine::Size size = texture->getContentSize();
    auto* target = engine::RenderTexture::create(int(size.width * scale + 1), int(size.height * scale + 1));
    auto* sprite = engine::Sprite::createWithTexture(texture);
    sprite->setAnchorPoint(engine::Vec2(0, 0));
    sprite->setScale(scale);
    target->beginWithClear(0, 0, 0, 0);
    target->draw(sprite);
    target->end();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    texture->release();
    engine::AutoreleasePool::getInstance().drain();
    return ms;
}

void FaceFirstAppearance(benchmark::State& state, const std::string& picture, const std::string& set,
                         float contentScale) {
    engine::Director::getInstance()->setContentScaleFactor(contentScale);
    const std::string path = std::string(METER_ASSET_DIR) + "/" + set + "/" + picture;
    const std::vector<unsigned char> shipped = engine::FileUtils::getInstance()->getDataFromFile(path);
    engine::Image stored;
    if (!stored.initWithImageData(shipped.data(), shipped.size())) {
        state.SkipWithError("the face picture is missing");
        return;
    }
    const std::vector<unsigned char> whole = wholePng(stored);
    std::vector<double> ms, ref;
    for (auto _ : state) {
        ms.push_back(firstAppearance(shipped));
        ref.push_back(firstAppearance(whole));
    }
    std::sort(ms.begin(), ms.end());
    std::sort(ref.begin(), ref.end());
    state.counters["ms"] = ms[ms.size() / 2];
    state.counters["ref_ms"] = ref[ref.size() / 2];
    state.counters["ms_per_ref"] = ms[ms.size() / 2] / ref[ref.size() / 2];
    state.counters["stored_kb"] = shipped.size() / 1024.0;
    state.counters["whole_kb"] = whole.size() / 1024.0;
}

const bool registered = [] {
    const char* const faces[] = {"Q107/lcd/result_3w_ok.png", "Q108/lcd/result_3p_ok.png",
                                 "R108U/lcd/result_3p_ok.png"};
    const struct {
        const char* folder;
        float scale;
    } sets[] = {{"xxhdpi", 2.25f}, {"xxxhdpi", 3.0f}};
    for (const char* face : faces)
        for (const auto& set : sets) {
            const std::string name = std::string("FaceFirstAppearance/") + face + "/" + set.folder;
            benchmark::RegisterBenchmark(name.c_str(), FaceFirstAppearance, std::string(face), std::string(set.folder),
                                         set.scale)
                ->Iterations(15)
                ->Unit(benchmark::kMillisecond);
        }
    return true;
}();

} // namespace
