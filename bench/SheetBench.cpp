// The report sheet of a 100 x 40 form: building it from its layout, and one
// frame of it at 1080 x 1920 (420 dpi) zoomed out to the fit and zoomed in to
// the maximum, each beside one frame of the measuring screen in the same run.
// Counters: ref_ms (the measuring frame), build_per_ref, frame_per_ref.
// Goals: build under 100 ms, frame under 8 ms. (The report sheet screen
// with live entry: SheetScreenBench.cpp.)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchRunner.h"
#include "core/AppShell.h"
#include "core/BTContext.h"
#include "core/BTData.h"
#include "core/BTDataManager.h"
#include "core/BTDataRipository.h"
#include "core/ModelDelegate.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Screenshot.h"
#include "models/ModelRegistration.h"
#include "rapidjson/document.h"
#include "screens/SceneMeasuring.h"
#include "screens/SceneSpreadSheet.h"
#include "screens/ScreenInstall.h"
#include "spreadsheet/Sheet.h"
#include "spreadsheet/SpreadSheetView.h"
#include "support/AppReset.h"
#include "support/SimulatedPhone.h"

namespace {

constexpr int ROWS = 100, COLS = 40;
constexpr float FRAME = 1 / 60.0f;

// A form of 100 x 40 cells: a merged title, a header row of texts, thin
// borders on every cell, an editable body.
const std::string& formLayout() {
    static const std::string json = [] {
        std::string s = "{\"rows\":[";
        for (int r = 0; r < ROWS; ++r) s += std::string(r ? "," : "") + "{\"height\":20}";
        s += "],\"cols\":[";
        for (int c = 0; c < COLS; ++c) s += std::string(c ? "," : "") + "{\"width\":64.03}";
        s += "],\"styles\":[";
        bool first = true;
        for (int r = 1; r <= ROWS; ++r)
            for (int c = 1; c <= COLS; ++c) {
                s += first ? "" : ",";
                first = false;
                s += "{\"r\":" + std::to_string(r) + ",\"c\":" + std::to_string(c) + ",\"fontSize\":11";
                for (const char* side : {"leftBorder", "rightBorder", "topBorder", "bottomBorder"})
                    s += std::string(",\"") + side + "\":{\"style\":\"thin\",\"rgb\":\"\"}";
                if (r == 1 && c == 1) s += ",\"text\":\"Measurement record\",\"horizontalAlignment\":\"center\"";
                if (r == 2) s += ",\"text\":\"Col " + std::to_string(c) + "\"";
                s += "}";
            }
        s += "],\"merges\":[{\"ref\":\"A1:AN1\"}]}";
        return s;
    }();
    return json;
}

double seconds(const std::chrono::steady_clock::time_point& since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Clears what the benchmarks before this file left in the process (an open
// measuring transaction, the store on a removed folder), as a fresh process has it.
struct FreshProcess {
    FreshProcess() { testsupport::resetAppState(); }
};

// The phone with the app launched on it, made once for every benchmark.
struct Phone {
    Phone() {
        engine::Log::setQuiet(true);
        auto* director = engine::Director::getInstance();
        director->setOpenGLView(engine::GLView::createWithRect("bench", engine::Rect(0, 0, 1080, 1920)));
        director->setScreenDpi(420);
        btframework::installScreens();
        registerAllModels();
        shell = std::make_unique<AppShell>();
        shell->applicationDidFinishLaunching();
        // A frame draws the running scene at the frame size, as on the phone.
        engine::Renderer::setRenderEachFrame(true);
        director->startAnimation();
        for (int i = 0; i < 120; ++i) director->mainLoop(FRAME);
    }
    // The mean time of one frame of the running scene.
    static double frameSeconds(int frames) {
        auto* director = engine::Director::getInstance();
        for (int i = 0; i < 3; ++i) director->mainLoop(FRAME);
        const auto t = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) director->mainLoop(FRAME);
        return seconds(t) / frames;
    }
    // Measured once, on the first call; the same figure for every benchmark.
    double measuringFrame() {
        if (measuring > 0) return measuring;
        std::string id = "Q102", name = "OVKQ102RBT", none;
        btframework::BTData* data =
            btframework::BTDataManager::getInstance(false)->createData(id, name, none, none, "", 0);
        auto* screen = btframework::SceneMeasuring::create(data, -3);
        if (!screen) return 0;
        engine::Director::getInstance()->replaceScene(screen);
        return measuring = frameSeconds(20);
    }
    double measuring = 0;
    FreshProcess fresh;
    testsupport::SimulatedPhone phone;
    std::unique_ptr<AppShell> shell;
};

Phone& phone() {
    static Phone p;
    return p;
}

void SheetBuild100x40(benchmark::State& state) {
    phone();
    rapidjson::Document layout;
    layout.Parse(formLayout().c_str());
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto t = std::chrono::steady_clock::now();
        spreadsheet::Sheet* sheet = spreadsheet::Sheet::create(layout, false);
        total += seconds(t);
        ++runs;
        benchmark::DoNotOptimize(sheet);
        engine::AutoreleasePool::getInstance().drain();
    }
    const double reference = phone().measuringFrame();
    const double build = total / static_cast<double>(runs);
    state.counters["ref_ms"] = reference * 1e3;
    state.counters["build_per_ref"] = reference > 0 ? build / reference : 0;
    std::printf("sheet 100x40 build: %.2f ms (goal 100 ms), measuring frame %.2f ms, ratio %.1fx\n", build * 1e3,
                reference * 1e3, reference > 0 ? build / reference : 0.0);
}
BENCHMARK(SheetBuild100x40)->Unit(benchmark::kMillisecond)->Iterations(5);

void SheetFrame(benchmark::State& state, bool zoomedIn) {
    phone();
    BenchRunner::resetPeakResident();
    const double reference = phone().measuringFrame();
    auto* scene = engine::Scene::create();
    auto* director = engine::Director::getInstance();
    director->replaceScene(scene);
    const engine::Size visible = director->getVisibleSize();
    auto* view = spreadsheet::SpreadSheetView::create(visible, 0, 0, nullptr);
    view->setPosition(director->getVisibleOrigin());
    scene->addChild(view);
    view->onLoaded("[" + formLayout() + "]", "");
    if (zoomedIn) view->getScrollView()->setZoomScale(spreadsheet::SpreadSheetView::MAX_ZOOM);
    view->getSheet()->setCursor(zoomedIn ? 40 : 2, zoomedIn ? 20 : 0);
    view->focusToActiveCell(true);
    for (int i = 0; i < 10; ++i) director->mainLoop(FRAME); // the zoom settles
    if (std::getenv("SHEET_BENCH_SHOT"))
        engine::Screenshot::capture(std::string("/tmp/sheetbench_") + (zoomedIn ? "in" : "out") + ".png");
    double total = 0;
    int64_t runs = 0;
    std::vector<double> frames;
    for (auto _ : state) {
        const auto t = std::chrono::steady_clock::now();
        director->mainLoop(FRAME);
        frames.push_back(seconds(t));
        total += frames.back();
        ++runs;
    }
    const double frame = total / static_cast<double>(runs);
    std::sort(frames.begin(), frames.end());
    const double p50 = frames[frames.size() / 2], p99 = frames[(frames.size() * 99) / 100];
    state.counters["p50_ms"] = p50 * 1e3;
    state.counters["p99_ms"] = p99 * 1e3;
    state.counters["ref_ms"] = reference * 1e3;
    state.counters["frame_per_ref"] = reference > 0 ? frame / reference : 0;
    state.counters["peak_mb"] = BenchRunner::peakResidentMb();
    std::printf(
        "sheet 100x40 frame %s: %.2f ms, p50 %.2f ms, p99 %.2f ms (goal 8 ms), measuring frame %.2f ms, ratio %.1fx\n",
        zoomedIn ? "zoomed in" : "zoomed out", frame * 1e3, p50 * 1e3, p99 * 1e3, reference * 1e3,
        reference > 0 ? frame / reference : 0.0);
}
void SheetFrameZoomedOut(benchmark::State& state) { SheetFrame(state, false); }
void SheetFrameZoomedIn(benchmark::State& state) { SheetFrame(state, true); }
BENCHMARK(SheetFrameZoomedOut)->Unit(benchmark::kMillisecond);
BENCHMARK(SheetFrameZoomedIn)->Unit(benchmark::kMillisecond);

} // namespace
