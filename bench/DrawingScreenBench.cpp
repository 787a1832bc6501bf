// The drawing display and the drawing editor, whole screens over a session,
// at rest and pinch-zoomed and panned, per screen size.
//
// The phone holds a drawing of one view: a 4000 x 3000 photograph-sized
// plan with BOXES boxes (and, in the editor file, as many text stamps). The
// app starts on the recent-data list (BenchSession). The display's opening
// tap is the drawing's row there; the editor's is the display's editor
// button, once the display is up (the editor locks landscape: on the phone
// it runs at 1920 x 1080). From the opening tap's touch on every frame is
// timed whole: the tap's handler that builds the screen, its transition, the
// frames until it is built, and then SESSION_FRAMES frames, either at rest
// ("idle") or ("zoomed") after two fingers pinch the picture ZOOM times
// larger around its centre, a finger panning it back and forth, right and
// left, down and up, one touch phase a frame.
//
// Reference, measured in the same run: one cold opaque full-screen copy of a
// frame-size picture onto another. Counters: those of BenchSession::counters
// and zoom (the zoom reached over the fit zoom; 1 at rest); zoomed, those of
// the pans' frames alone (from the first pan's touch on): pan_frames,
// pan_p99_ms, pan_worst_ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchRunner.h"
#include "BenchSession.h"
#include "core/AppShell.h"
#include "drawing/DrawingDisplayView.h"
#include "drawing/DrawingEditorFile.h"
#include "drawing/DrawingFile.h"
#include "drawing/DrawingView.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/WriteQueue.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "screens/SceneDrawingDisplay.h"
#include "screens/SceneDrawingEditor.h"
#include "screens/SceneRecentData.h"
#include "support/AppReset.h"
#include "support/SimulatedPhone.h"

namespace {

namespace fs = std::filesystem;

constexpr int PLAN_W = 4000, PLAN_H = 3000, BOXES = 100;
// Frames timed once the screen is built (and zoomed).
constexpr int SESSION_FRAMES = 300;
constexpr double GIVE_UP_SECONDS = 60;
// Two fingers from PINCH_FROM to ZOOM times as far apart.
constexpr float ZOOM = 2.5f, PINCH_FROM = 200;
constexpr int PINCH_MOVES = 20;
// A pan: this many moves of PAN_STEP screen pixels, then the finger lifts.
constexpr int PAN_MOVES = 30;
constexpr float PAN_STEP = 12;
// The plan's rows of boxes and stamps (storeDrawing) stand ROW_STEP pixels
// apart; between two, the line FREE_ROW + ROW_STEP k holds no item.
constexpr float ROW_STEP = 280, FREE_ROW = 410;
constexpr int ROWS = BOXES / 10;

enum class Screen { DISPLAY, EDITOR };
enum class Use { IDLE, ZOOMED };

// The canvas units of one of the plan's pixels on a screen (the editor's
// canvas shows the plan at its size in the screen's resource set).
float canvasPerPixel(const BenchFrameSize& size) {
    return AppShell::DESIGN_WIDTH / AppShell::resourceSetFor(float(std::min(size.width, size.height))).size;
}

// A drawing of one view of the plan in both files, as the editor saves it
// on a screen whose canvas has `unit` canvas units a pixel of the plan (the
// drawing file's picture at scale 1: boxes in canvas units), with its data
// set of one empty record per box: boxes in a grid, text stamps above them.
void storeDrawing(const std::string& docs, const std::string& planFile, float unit) {
    {
        const std::vector<unsigned char> rgba = BenchRunner::planPixels(PLAN_W, PLAN_H);
        engine::Image plan;
        plan.initWithRawData(rgba.data(), PLAN_W, PLAN_H);
        plan.saveToJPEG(planFile, 90);
    }
    const std::string folder = docs + "/OVK-BT/drawing/";
    fs::create_directories(folder);
    std::ofstream csv(folder + "plan.csv", std::ios::binary);
    csv << "drawing,#0000001,\r\nFileComment,\r\n"
           "No,Model,Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,\r\n";
    for (int i = 1; i <= BOXES; ++i) csv << "'1-" << i << ",\r\n";
    csv.close();
    {
        // The files encode their pictures through the host, as in the app.
        testsupport::SimulatedPhone phone;
        drawing::DrawingFile* shown = drawing::DrawingFile::create(folder + "plan.json");
        drawing::DrawingEditorFile* edited = drawing::DrawingEditorFile::create(folder + "plan_editor.json", "");
        drawing::DrawingFileItem* view = drawing::DrawingFileItem::create();
        drawing::DrawingEditorFileItem* editorView = drawing::DrawingEditorFileItem::create();
        view->editedImage = planFile;
        editorView->originalImage = planFile;
        int z = 1;
        // Rows from 200 + ROW_STEP k to 338 + ROW_STEP k pixels high.
        for (int i = 0; i < BOXES; ++i) {
            const float x = (200.0f + float(i % 10) * 380) * unit, y = (200.0f + float(i / 10) * ROW_STEP) * unit;
            view->addMeas(x, y, z, 160 * unit, 48 * unit, -1, {});
            editorView->addMeas(x, y, z++, 160 * unit, 48 * unit, -1, {});
            editorView->addTextStamp(x, y + 90 * unit, z++, 120 * unit, 48 * unit,
                                     drawing::DrawingTextParam{"OK", 24, {0, 160, 0}});
        }
        shown->addItem(view);
        edited->addItem(editorView);
        shown->save();
        edited->save();
        engine::WriteQueue::getInstance().joinAll();
        engine::AutoreleasePool::getInstance().drain();
    }
    testsupport::resetAppState();
}

// The drawing's row on the recent-data list, once it shows one.
engine::ui::Widget* drawingRow() {
    auto* recent = BenchSession::shown<btframework::SceneRecentData>();
    if (!recent || !recent->getListView() || recent->getListView()->getItems().empty()) return nullptr;
    return recent->getListView()->getItems().front();
}

// The scroll view the screen zooms, once the screen is up and built.
engine::ui::ScrollView* zoomedView(Screen screen) {
    if (screen == Screen::DISPLAY) {
        auto* display = BenchSession::shown<btframework::SceneDrawingDisplay>();
        if (!display || display->hasBusyOverlay()) return nullptr;
        return BenchSession::find<drawing::DrawingDisplayView>(display);
    }
    return BenchSession::find<drawing::DrawingView>(BenchSession::shown<drawing::SceneDrawingEditor>());
}

// Where the fingers go down: on the screen, the point of the plan nearest
// the view's centre that lies between two rows of items (a touch on an item
// would select it, not zoom or pan).
engine::Vec2 fingersAt(Screen screen, engine::ui::ScrollView* view, float unit) {
    // The plan's own space: the editor's container, the display's picture.
    engine::Node* plan = view->getContainer();
    if (screen == Screen::DISPLAY)
        plan = BenchSession::find<engine::Node>(
            view, [](engine::Node* n) { return n->getTag() == drawing::DrawingDisplayView::PICTURE_TAG; });
    const engine::Vec2 centre = BenchSession::screenCentre(view);
    if (!plan) return centre;
    engine::GLView* glView = engine::Director::getInstance()->getOpenGLView();
    const engine::Vec2 pixel = plan->convertToNodeSpace(glView->screenToDesign(centre.x, centre.y)) / unit;
    const float row = std::clamp(std::round((pixel.y - FREE_ROW) / ROW_STEP), 0.0f, float(ROWS - 1));
    const engine::Vec2 free(std::clamp(pixel.x, 0.0f, float(PLAN_W)), FREE_ROW + row * ROW_STEP);
    return glView->designToScreen(plan->convertToWorldSpace(free * unit));
}

// The session on the built screen: pinch once, then pan, a gesture at a time.
class Gestures {
public:
    Gestures(Screen screen, Use use, float unit) : screen_(screen), use_(use), unit_(unit) {}
    void step(BenchSession& s, engine::ui::ScrollView* view) {
        if (use_ == Use::IDLE || s.touching()) return;
        const engine::Vec2 centre = fingersAt(screen_, view, unit_);
        if (!pinched_) {
            s.pinch(centre, PINCH_FROM, PINCH_FROM * ZOOM, PINCH_MOVES);
            pinched_ = true;
            return;
        }
        // Right and back, down and back: a finger moving left shows what lies right.
        static const engine::Vec2 WAYS[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        if (pans_ == 0) s.mark(); // the pans' frames from here on
        const engine::Vec2 way = WAYS[pans_++ % 4];
        const engine::Vec2 to(centre.x + way.x * PAN_STEP * PAN_MOVES, centre.y + way.y * PAN_STEP * PAN_MOVES);
        s.drag(centre, to, PAN_MOVES);
    }
    bool pinched() const { return pinched_; }

private:
    Screen screen_;
    Use use_;
    float unit_;
    bool pinched_ = false;
    int pans_ = 0;
};

void DrawingScreen(benchmark::State& state, const std::string& name, Screen screen, Use use, BenchFrameSize size) {
    // Of this run alone: another run of the bench may share the machine.
    const fs::path dir = fs::temp_directory_path() / ("drawing-screen-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    RunnerOptions o =
        BenchRunner::options(dir.string(), "OVKQ104BT", size.width, size.height, size.dpi, GIVE_UP_SECONDS);
    fs::create_directories(dir);
    const float unit = canvasPerPixel(size);
    storeDrawing(o.documentsDir, (dir / "plan.jpg").string(), unit);

    bool displayOpened = false;
    int sampled = 0;
    float zoom = 1;
    Gestures gestures(screen, use, unit);
    BenchSession::Road road;
    road.name = name;
    road.open = [&](BenchSession& s) {
        if (s.touching()) return false;
        if (!displayOpened) {
            engine::ui::Widget* row = drawingRow();
            if (!row) return false;
            s.tap(row);
            displayOpened = true;
            return screen == Screen::DISPLAY;
        }
        engine::ui::Widget* editorButton = nullptr;
        if (zoomedView(Screen::DISPLAY))
            editorButton = BenchSession::find<engine::ui::Button>(
                BenchSession::shown<btframework::SceneDrawingDisplay>(),
                [](engine::ui::Button* b) { return b->getTag() == btframework::SceneDrawingDisplay::TAG_EDITOR; });
        if (!editorButton) return false;
        s.tap(editorButton);
        return true;
    };
    road.step = [&](BenchSession& s) {
        engine::ui::ScrollView* view = zoomedView(screen);
        if (!view) return true;
        if (gestures.pinched() && view->getMinScale() > 0) zoom = view->getZoomScale() / view->getMinScale();
        gestures.step(s, view);
        return ++sampled <= SESSION_FRAMES;
    };
    BenchSession::Times times;
    for (auto _ : state) times = BenchSession::run(o, road);
    fs::remove_all(dir);
    if (!BenchSession::counters(state, times, "the drawing screen did not come up")) return;
    state.counters["zoom"] = zoom;
    if (use == Use::ZOOMED && times.markedFrom < times.frames.size()) {
        const std::vector<double> panning(times.frames.begin() + std::ptrdiff_t(times.markedFrom), times.frames.end());
        state.counters["pan_frames"] = double(panning.size());
        state.counters["pan_p99_ms"] = BenchRunner::percentile(panning, 0.99);
        state.counters["pan_worst_ms"] = *std::max_element(panning.begin(), panning.end());
    }
}

const bool registered = [] {
    const struct {
        Screen screen;
        const char* name;
    } screens[] = {{Screen::DISPLAY, "DrawingDisplayScreen"}, {Screen::EDITOR, "DrawingEditorScreen"}};
    const struct {
        Use use;
        const char* name;
    } uses[] = {{Use::IDLE, "idle"}, {Use::ZOOMED, "zoomed"}};
    for (const auto& screen : screens)
        for (const auto& use : uses)
            for (const BenchFrameSize& size : PHONE_AND_TABLET) {
                const std::string name = std::string(screen.name) + "/" + use.name + "/" + std::to_string(size.width) +
                                         "x" + std::to_string(size.height);
                benchmark::RegisterBenchmark(name.c_str(), DrawingScreen, name, screen.screen, use.use, size)
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
            }
    return true;
}();

} // namespace
