// Per-frame work of the drawing editor: a canvas holding a 1600 x 1200 plan
// and 200 items, frames (update and render, p50 and p99) at 1920 x 1080 and
// 2048 x 1536 with the items kept in a picture while nothing changes, beside
// drawing the same canvas directly and rendering the bare plan; and one frame of a freehand stroke (three new points
// rasterised into the stroke area), beside drawing the same three segments alone. Goals: a frame of the editor under 8
// ms to render, a stroke frame under 1.7 ms to update. Counters: "p99_per_ref" (the bare plan), "p99_per_direct" and
// "stroke_per_ref" (the segments alone, "ref_ms").

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "BenchRunner.h"
#include "core/AppShell.h"
#include "drawing/DrawingCanvasContainer.h"
#include "drawing/DrawingFreehandEditor.h"
#include "drawing/DrawingMeasValue.h"
#include "drawing/DrawingView.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "support/SimulatedPhone.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int FRAME_W = 1920, FRAME_H = 1080, ITEMS = 200;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Editor {
    explicit Editor(int w = FRAME_W, int h = FRAME_H) {
        engine::FileUtils::getInstance()->setSearchPaths({"hdpi/"});
        engine::Director::getInstance()->setOpenGLView(
            engine::GLView::createWithRect("bench", engine::Rect(0, 0, float(w), float(h))));
        AppShell::scale = 1.0f;
        std::vector<unsigned char> rgba(1600u * 1200u * 4u);
        for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>(i * 7);
        engine::Image image;
        image.initWithRawData(rgba.data(), 1600, 1200);
        picture = simulated.root() + "/plan.png";
        image.saveToPNG(picture, false);
    }
    ~Editor() { engine::AutoreleasePool::getInstance().drain(); }
    testsupport::SimulatedPhone simulated{{}, "editor-bench"};
    std::string picture;
};

void DrawingEditorFrameWith200Items(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Editor editor(w, h);
    BenchRunner::resetPeakResident(); // from the screen's load on, without the fixture's own picture
    drawing::DrawingView* canvas = drawing::DrawingView::create(engine::Rect(0, 0, float(w), float(h)), editor.picture);
    canvas->retain();
    canvas->setActive(true);
    for (int i = 0; i < ITEMS; ++i) {
        const engine::Vec2 p(40.0f + static_cast<float>(i % 20) * 90, 60.0f + static_cast<float>(i / 20) * 100);
        if (i % 2)
            canvas->addMeas(p, drawing::DrawingMeasParam{}, -1);
        else
            canvas->addTextStamp(p, drawing::DrawingTextParam{"OK", 24, {0, 255, 0}}, -1);
    }
    engine::Sprite* bare = engine::Sprite::create(editor.picture);
    bare->retain();
    bare->setAnchorPoint(engine::Vec2(0, 0));
    bare->setScale(canvas->getContainer()->getScale());
    auto* target = engine::RenderTexture::create(w, h);
    target->retain();
    drawing::DrawingCanvasContainer* kept = canvas->getCanvasContainer();
    auto render = [&](engine::Node* node) {
        const auto t0 = Clock::now();
        engine::Director::getInstance()->getScheduler()->update(1.0f / 60);
        target->beginWithClear(0, 0, 0, 1);
        target->draw(node);
        target->end();
        return ms(Clock::now() - t0);
    };
    render(canvas); // paints the kept part once
    std::vector<double> frames, directs, references;
    for (auto _ : state) {
        frames.push_back(render(canvas));
        kept->setKeeping(false);
        directs.push_back(render(canvas));
        kept->setKeeping(true);
        render(canvas); // paints the kept part again after the switch
        references.push_back(render(bare));
    }
    BenchRunner::keptFrameCounters(state, frames, directs, references);
    state.counters["peak_mb"] = BenchRunner::peakResidentMb();
    target->release();
    bare->release();
    canvas->release();
}
BENCHMARK(DrawingEditorFrameWith200Items)
    ->Args({1920, 1080})
    ->Args({2048, 1536})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

void DrawingFreehandStrokeFrame(benchmark::State& state) {
    Editor editor;
    drawing::DrawingFreehandEditor* pen = drawing::DrawingFreehandEditor::create();
    pen->retain();
    const engine::Rect area = pen->getArea();
    auto* alone = engine::RenderTexture::create(static_cast<int>(area.size.width), static_cast<int>(area.size.height));
    alone->retain();
    engine::Touch touch;
    float x = area.getMinX() + 10;
    const float y = area.getMidY();
    touch.setTouchInfo(0, engine::Vec2(x, y), engine::Vec2(x, y));
    pen->onTouchBegan(&touch, nullptr);
    double stroke = 0, segments = 0;
    for (auto _ : state) {
        std::vector<engine::Vec2> points;
        for (int i = 0; i < 3; ++i) {
            x += 3;
            if (x > area.getMaxX() - 10) x = area.getMinX() + 10;
            points.emplace_back(x - area.getMinX(), y - area.getMinY() + static_cast<float>(i));
            touch.setTouchInfo(0, engine::Vec2(x, y + static_cast<float>(i)), engine::Vec2(x, y));
            pen->onTouchMoved(&touch, nullptr);
        }
        const auto t0 = Clock::now();
        pen->update(1.0f / 60);
        const auto t1 = Clock::now();
        engine::DrawNode* node = engine::DrawNode::create();
        for (size_t i = 1; i < points.size(); ++i)
            node->drawSegment(points[i - 1], points[i], 6, engine::Color4F(1, 0, 0, 1));
        alone->begin();
        alone->draw(node);
        alone->end();
        const auto t2 = Clock::now();
        stroke += ms(t1 - t0);
        segments += ms(t2 - t1);
        engine::AutoreleasePool::getInstance().drain();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["stroke_ms"] = stroke / n;
    state.counters["ref_ms"] = segments / n;
    if (segments > 0) state.counters["stroke_per_ref"] = stroke / segments;
    alone->release();
    pen->release();
}
BENCHMARK(DrawingFreehandStrokeFrame)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
