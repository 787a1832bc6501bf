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
//
// TouchOrder/ListView: the same rows as widgets (a row and two cells, each
// touch-enabled) in a list view 800 points high, a touch beside its top row
// that every row declines and the list takes.
// Counters: list_ms, the second touch on ROWS rows (the order kept), against
// ref_ms, the second touch on a list of SHORT_ROWS rows (what the rows in
// view cost): list_per_ref; and list_first_ms, the first touch on ROWS rows.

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
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"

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

// A fresh view and an empty running scene.
engine::Scene* startScene(engine::GLView*& view) {
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    view = engine::GLView::create("touch-order-bench");
    director->setOpenGLView(view);
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    return scene;
}

// A running scene with the rows.
engine::GLView* buildScene(engine::Node*& list) {
    engine::GLView* view = nullptr;
    engine::Scene* scene = startScene(view);
    list = engine::Node::create();
    scene->addChild(list);
    addRows(list, 0, ROWS);
    engine::Director::getInstance()->mainLoop(0);
    return view;
}

double tapMillis(engine::GLView* view, float x = 10, float y = 10) {
    const auto start = Clock::now();
    view->touchBegan(0, x, y);
    view->touchEnded(0, x, y);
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

constexpr int SHORT_ROWS = 100;
// Rows (centred) leave a strip at either edge of the list; the touch goes to the right one.
constexpr float ROW_WIDTH = 440;

double tapBesideRows(engine::GLView* view) {
    const engine::Vec2 at = view->designToScreen(engine::Vec2(476, 790));
    return tapMillis(view, at.x, at.y);
}

// A running scene with a list of `rows` rows, newest on top as the record list builds them.
engine::GLView* buildList(int rows) {
    engine::GLView* view = nullptr;
    engine::Scene* scene = startScene(view);
    engine::ui::ListView* list = engine::ui::ListView::create();
    list->setContentSize(engine::Size(480, 800));
    scene->addChild(list);
    for (int i = 0; i < rows; ++i) {
        engine::ui::Layout* row = engine::ui::Layout::create();
        row->setContentSize(engine::Size(ROW_WIDTH, 40));
        row->setTouchEnabled(true);
        for (int c = 0; c < 2; ++c) {
            engine::ui::Layout* cell = engine::ui::Layout::create();
            cell->setContentSize(engine::Size(100, 40));
            cell->setPosition(engine::Vec2(200 + 120 * c, 0));
            cell->setTouchEnabled(true);
            row->addChild(cell);
        }
        for (int c = 0; c < PLAIN_NODES; ++c) row->addChild(engine::Node::create(), c % 3 - 1);
        list->insertCustomItem(row, 0);
    }
    engine::Director::getInstance()->mainLoop(0);
    return view;
}

void TouchOrderListView(benchmark::State& state) {
    std::vector<double> first, second, shortList;
    for (auto _ : state) {
        for (int i = 0; i < SAMPLES; ++i) {
            engine::GLView* view = buildList(ROWS);
            first.push_back(tapBesideRows(view));
            second.push_back(tapBesideRows(view));
            view = buildList(SHORT_ROWS);
            tapBesideRows(view);
            shortList.push_back(tapBesideRows(view));
        }
    }
    engine::Director::getInstance()->reset();
    const double listMs = BenchRunner::percentile(second, 0.5);
    const double refMs = BenchRunner::percentile(shortList, 0.5);
    state.counters["list_first_ms"] = BenchRunner::percentile(first, 0.5);
    state.counters["list_ms"] = listMs;
    state.counters["ref_ms"] = refMs;
    state.counters["list_per_ref"] = refMs > 0 ? listMs / refMs : 0;
}

BENCHMARK(TouchOrderListView)->Name("TouchOrder/ListView10000x3")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
