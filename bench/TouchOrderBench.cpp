// The first touch on a scene with many touch listeners: the dispatcher works
// out their order once (a full sort), then every listener sees the touch.
//
// The scene holds a list of ROWS rows, each a node with two children, and
// each of the three has a one-by-one touch listener that declines the touch;
// each row also holds PLAIN_NODES nodes that do not listen (labels and
// pictures): about what a record list of ROWS records builds. A fresh scene is
// built for every sample, untimed; the sample is one touch (began and ended)
// through the GL view, with no frame between.
//
// Reference, measured in the same run on the same scene: the second touch, whose
// order is kept, so that first_per_ref is what the first touch's sort adds on
// top of calling every listener. Counters: first_ms, ref_ms (p50 of SAMPLES)
// and first_per_ref; and added_ms, a touch after ADDED_ROWS more rows were
// built (a drag's worth of frames at 10 rows a frame), whose listeners are
// placed into the kept order, and added_per_ref.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "BenchRunner.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/GLView.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ROWS = 10000;
constexpr int PLAIN_NODES = 14;
constexpr int SAMPLES = 15;
constexpr int ADDED_ROWS = 400;

void listen(engine::Node* node) {
    auto* l = engine::EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](engine::Touch*, engine::Event*) { return false; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
}

// Rows first to first + count at the end of the list, every node listening.
void addRows(engine::Node* list, int first, int count) {
    for (int i = first; i < first + count; ++i) {
        engine::Node* row = engine::Node::create();
        row->setPosition(0, float(i) * 40);
        row->setContentSize(engine::Size(480, 40));
        list->addChild(row);
        for (int c = 0; c < 2; ++c) {
            engine::Node* part = engine::Node::create();
            part->setContentSize(engine::Size(100, 40));
            row->addChild(part, c);
            listen(part);
        }
        for (int c = 0; c < PLAIN_NODES; ++c) row->addChild(engine::Node::create(), c % 3 - 1);
        listen(row);
    }
}

// A running scene with the rows.
engine::GLView* buildScene(engine::Node*& list) {
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    engine::GLView* view = engine::GLView::create("touch-order-bench");
    director->setOpenGLView(view);
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    list = engine::Node::create();
    scene->addChild(list);
    addRows(list, 0, ROWS);
    director->mainLoop(0);
    return view;
}

double tapMillis(engine::GLView* view) {
    const auto start = Clock::now();
    view->touchBegan(0, 10, 10);
    view->touchEnded(0, 10, 10);
    return BenchRunner::millisSince(start);
}

void TouchOrder(benchmark::State& state) {
    std::vector<double> first, second, added;
    for (auto _ : state) {
        for (int i = 0; i < SAMPLES; ++i) {
            engine::Node* list = nullptr;
            engine::GLView* view = buildScene(list);
            first.push_back(tapMillis(view));
            second.push_back(tapMillis(view));
            addRows(list, ROWS, ADDED_ROWS);
            added.push_back(tapMillis(view));
        }
    }
    engine::Director::getInstance()->reset();
    const double firstMs = BenchRunner::percentile(first, 0.5);
    const double refMs = BenchRunner::percentile(second, 0.5);
    state.counters["first_ms"] = firstMs;
    state.counters["ref_ms"] = refMs;
    state.counters["first_per_ref"] = refMs > 0 ? firstMs / refMs : 0;
    const double addedMs = BenchRunner::percentile(added, 0.5);
    state.counters["added_ms"] = addedMs;
    state.counters["added_per_ref"] = refMs > 0 ? addedMs / refMs : 0;
}

BENCHMARK(TouchOrder)->Name("TouchOrder/10000x3")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
