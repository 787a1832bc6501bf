// A drawing with a 4000 x 3000 picture and 200 boxes: loading it (the
// drawing file parsed, its picture decoded into the writable folder, the
// display built) beside decoding the picture alone, and rendering one frame
// of the display at 1080 x 1920 beside drawing the bare picture. Goal: a
// frame under 8 ms after load. Counters: "ref_ms" (the decode, the bare
// picture) and "load_per_ref", "frame_per_ref".
// Then the display of 100 boxes at 1080 x 1920 and 2048 x 1536: frame p50 and
// p99 (update and render) kept, beside the same display drawn directly and
// the bare picture. Counters: "p99_per_ref" (the picture) and "p99_per_direct".
// Then a reading placed in a box of that drawing (its record number set in
// the drawing file, as each reading does) through a host that queues its
// writes, as the runner's app does, beside the same through a host that
// writes at once: the call's time on the main thread, p50, p99 and worst,
// and "p99_per_ref" against the host that writes at once (its "ref_p99_ms").
// Run it beside a busy writer to see the disk's syncs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "BenchRunner.h"
#include "core/AppShell.h"
#include "drawing/Drawing.h"
#include "drawing/DrawingCanvasContainer.h"
#include "drawing/DrawingFile.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/RenderTexture.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/WriteQueue.h"
#include "support/SimulatedPhone.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int WIDTH = 4000, HEIGHT = 3000, BOXES = 200;
constexpr int FRAME_W = 1080, FRAME_H = 1920;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A phone with a drawing file of one view in its writable folder.
struct Phone {
    explicit Phone(int boxes = BOXES, int frameW = FRAME_W, int frameH = FRAME_H, simhost::HostConfig config = {})
        : frameW(frameW), frameH(frameH), simulated(config, "drawing-bench") {
        engine::FileUtils::getInstance()->setSearchPaths({"hdpi/"});
        AppShell::scale = 1.0f;

        const std::vector<unsigned char> rgba = BenchRunner::planPixels(WIDTH, HEIGHT);
        engine::Image image;
        image.initWithRawData(rgba.data(), WIDTH, HEIGHT);
        image.encodeJPEG(jpeg, 90);
        const std::string picture = file("plan.jpg");
        image.saveToJPEG(picture, 90);

        drawingPath = file("plan.json");
        drawing::DrawingFile* file = drawing::DrawingFile::create(drawingPath);
        drawing::DrawingFileItem* view = drawing::DrawingFileItem::create();
        view->editedImage = picture;
        for (int i = 0; i < boxes; ++i)
            view->addMeas(100.0f + (i % 20) * 190, 100.0f + (i / 20) * 280, 1, 90, 32, i,
                          drawing::DrawingMeasParam{"", 14, {230, 0, 18}, i});
        file->addItem(view);
        file->save();
        engine::AutoreleasePool::getInstance().drain();
    }
    ~Phone() {
        drawing::Drawing::getInstance()->reset();
        engine::AutoreleasePool::getInstance().drain();
    }
    std::string file(const std::string& name) const { return simulated.root() + "/" + name; }
    // Loads the drawing and builds its display (retained by the caller).
    engine::Node* load() {
        engine::TextureCache::getInstance().removeAllTextures();
        drawing::DrawingFile* file = drawing::DrawingFile::create(drawingPath);
        file->load();
        std::vector<drawing::DrawingFileItem*> items(file->items.begin(), file->items.end());
        engine::Node* display =
            drawing::Drawing::getInstance()->createDrawingDisplay("", items, engine::Size(float(frameW), float(frameH)),
                                                                  items.empty() ? "" : items[0]->editedImage, false, 1);
        // Fitted into the frame as the display screen does.
        const engine::Size size = display->getContentSize();
        display->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        display->setScale(std::min(float(frameW) / size.width, float(frameH) / size.height));
        display->setPosition(engine::Vec2(float(frameW) / 2.0f, float(frameH) / 2.0f));
        display->retain();
        return display;
    }

    int frameW, frameH;
    testsupport::SimulatedPhone simulated;
    std::vector<unsigned char> jpeg;
    std::string drawingPath;
};

void DrawingLoadBesideDecode(benchmark::State& state) {
    Phone phone;
    double load = 0, decode = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        engine::Node* display = phone.load();
        const auto t1 = Clock::now();
        engine::Image image;
        benchmark::DoNotOptimize(image.initWithImageData(phone.jpeg.data(), phone.jpeg.size()));
        const auto t2 = Clock::now();
        load += ms(t1 - t0);
        decode += ms(t2 - t1);
        display->release();
        engine::AutoreleasePool::getInstance().drain();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = load / n;
    state.counters["ref_ms"] = decode / n;
    state.counters["load_per_ref"] = load / decode;
}
BENCHMARK(DrawingLoadBesideDecode)->Unit(benchmark::kMillisecond)->Iterations(5);

void DrawingRenderFrameAfterLoad(benchmark::State& state) {
    Phone phone;
    engine::Node* display = phone.load();
    auto* target = engine::RenderTexture::create(FRAME_W, FRAME_H);
    target->retain();
    // Reference: the bare picture fitted into the frame.
    engine::Sprite* bare = engine::Sprite::create(phone.file("plan.jpg"));
    if (bare) {
        bare->setPosition(engine::Vec2(FRAME_W / 2.0f, FRAME_H / 2.0f));
        bare->setScale(std::min(float(FRAME_W) / WIDTH, float(FRAME_H) / HEIGHT));
        bare->retain();
    }
    // The first frame after load makes the picture's reduced copies.
    target->beginWithClear(0, 0, 0, 1);
    target->draw(display);
    if (bare) target->draw(bare);
    target->end();
    double frame = 0, picture = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        target->beginWithClear(0, 0, 0, 1);
        target->draw(display);
        target->end();
        const auto t1 = Clock::now();
        if (bare) {
            target->beginWithClear(0, 0, 0, 1);
            target->draw(bare);
            target->end();
        }
        const auto t2 = Clock::now();
        frame += ms(t1 - t0);
        picture += ms(t2 - t1);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frame / n;
    state.counters["ref_ms"] = picture / n;
    if (picture > 0) state.counters["frame_per_ref"] = frame / picture;
    if (bare) bare->release();
    target->release();
    display->release();
}
BENCHMARK(DrawingRenderFrameAfterLoad)->Unit(benchmark::kMillisecond)->Iterations(20);

// One frame: the display's update (its actions and schedules) and render.
void DrawingDisplayFrameWith100Boxes(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Phone phone(100, w, h);
    BenchRunner::resetPeakResident(); // from the screen's load on, without the fixture's own picture
    engine::Node* display = phone.load();
    auto* target = engine::RenderTexture::create(w, h);
    target->retain();
    engine::Sprite* bare = engine::Sprite::create(phone.file("plan.jpg"));
    if (bare) {
        bare->setPosition(engine::Vec2(float(w) / 2.0f, float(h) / 2.0f));
        bare->setScale(std::min(float(w) / WIDTH, float(h) / HEIGHT));
        bare->retain();
    }
    std::vector<drawing::DrawingCanvasContainer*> containers;
    std::function<void(engine::Node*)> find = [&](engine::Node* n) {
        if (auto* c = dynamic_cast<drawing::DrawingCanvasContainer*>(n)) containers.push_back(c);
        for (engine::Node* child : n->getChildren()) find(child);
    };
    find(display);
    auto keep = [&](bool on) {
        for (auto* c : containers) c->setKeeping(on);
    };
    auto frame = [&](engine::Node* node) {
        const auto t0 = Clock::now();
        engine::Director::getInstance()->getScheduler()->update(1.0f / 60);
        target->beginWithClear(0, 0, 0, 1);
        target->draw(node);
        target->end();
        return ms(Clock::now() - t0);
    };
    frame(display); // reduced copies of the picture, the kept part painted
    if (bare) frame(bare);
    std::vector<double> kept, direct, picture;
    for (auto _ : state) {
        kept.push_back(frame(display));
        keep(false);
        direct.push_back(frame(display));
        keep(true);
        frame(display); // paints the kept part again after the switch
        if (bare) picture.push_back(frame(bare));
    }
    BenchRunner::keptFrameCounters(state, kept, direct, picture);
    state.counters["peak_mb"] = BenchRunner::peakResidentMb();
    if (bare) bare->release();
    target->release();
    display->release();
}
BENCHMARK(DrawingDisplayFrameWith100Boxes)
    ->Args({1080, 1920})
    ->Args({2048, 1536})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

// The main thread's time of each of n readings' record numbers, in ms,
// after the drawing was opened as the display screen opens it (its read
// ahead timed into `open`).
std::vector<double> recordNumberCalls(bool queued, int n, double& open) {
    simhost::HostConfig config;
    config.queueWrites = queued;
    Phone phone(100, FRAME_W, FRAME_H, config);
    engine::WriteQueue::getInstance().joinAll();
    const auto opened = Clock::now();
    drawing::Drawing::getInstance()->readRecordFile(phone.drawingPath);
    open = ms(Clock::now() - opened);
    std::vector<double> calls;
    for (int i = 0; i < n; ++i) {
        const auto t0 = Clock::now();
        drawing::Drawing::getInstance()->setFileRecordNumber(phone.drawingPath, 0, i % 100, i);
        calls.push_back(ms(Clock::now() - t0));
        engine::AutoreleasePool::getInstance().drain();
    }
    engine::WriteQueue::getInstance().joinAll();
    return calls;
}

void DrawingReadingPlaced(benchmark::State& state) {
    std::vector<double> queued, direct;
    double open = 0, directOpen = 0;
    for (auto _ : state) {
        queued = recordNumberCalls(true, 30, open);
        direct = recordNumberCalls(false, 30, directOpen);
    }
    state.counters["open_read_ms"] = open;
    const double p99 = BenchRunner::percentile(queued, 0.99), directP99 = BenchRunner::percentile(direct, 0.99);
    state.counters["p50_ms"] = BenchRunner::percentile(queued, 0.5);
    state.counters["p99_ms"] = p99;
    state.counters["worst_ms"] = *std::max_element(queued.begin(), queued.end());
    state.counters["ref_p99_ms"] = directP99;
    state.counters["ref_worst_ms"] = *std::max_element(direct.begin(), direct.end());
    if (directP99 > 0) state.counters["p99_per_ref"] = p99 / directP99;
}
BENCHMARK(DrawingReadingPlaced)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
