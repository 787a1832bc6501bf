// Every model's instrument display is the same picture at every screen size.
// The runner starts the app on a screen with the model's simulator in range,
// a frame hook taps its row in the new-data screen's device list and, once
// the measuring screen shows the reading, renders the screen and cuts out the
// display copy, then does the same in the full-screen display view. Each screen is compared with the 480 x 800 screen
// of the same orientation (800 x 480 for the turned ones): the big display scaled down to the small one's size must be
// structurally similar to it (PictureCompare::similarity), so a picture drawn too small, too large or out of place
// fails while finer antialiasing does not.
//
// The pictures go to ${build}/artifacts/displays/: <model>-<screen>.png is the
// display as shown beside the record list (the one on 480x800 or 800x480 is
// the reference), <model>-<screen>-screen.png the whole screen; the same with
// "-full" for the full-screen display.
//
// The same runs, by sampled pixels, check that nothing sits on an edge: the
// footer captions above the screen's bottom edge, the Q104 clock off the
// display's left edge; and that faces read right: a wiring tester's decimal
// point stands clear between its digits and its ">" inside the face's
// frame, the Q111's digits keep off its unit
// and its function name lies on the face.
#include "app/Runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <tuple>
#include <vector>

#include "core/BTContext.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "screens/DeviceListView.h"
#include "screens/SceneMeasuring.h"
#include "screens/SceneNewData.h"
#include "support/AppReset.h"
#include "support/LiveReadings.h"
#include "support/PictureCompare.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Below this the display is not the same picture. Display pictures drawn only
// at 1x (shrunk by the content scale) scored 0.61 to 0.90; right displays
// score 0.919 to 0.998 (the wiring testers' faces, stored reduced, lowest
// beside the record list on the upright tablet, where the reference is 155
// pixels wide).
constexpr double SAME_DISPLAY = 0.915;

// Simulated seconds the app gets to reach the reading.
constexpr double GIVE_UP_AFTER = 30;
// Time the reading stays on the display before the picture is taken.
constexpr double SETTLE = 0.5;

struct Screen {
    std::string name;
    int width;
    int height;
    int dpi;
};

// Portrait phones and the tablet; each is also turned.
const Screen REFERENCE = {"480x800", 480, 800, 240};
const Screen SCREENS[] = {
    {"1080x1920", 1080, 1920, 420},
    {"1440x2560", 1440, 2560, 560},
    {"1536x2048", 1536, 2048, 320},
};

Screen turned(const Screen& s) {
    return {std::to_string(s.height) + "x" + std::to_string(s.width), s.height, s.width, s.dpi};
}

using Model = testsupport::LiveReading;
constexpr const auto& MODELS = testsupport::LIVE_READINGS;

engine::Director* director() { return engine::Director::getInstance(); }

template <typename T>
T* running() {
    return director()->isInTransition() || director()->isSceneChangePending()
               ? nullptr
               : dynamic_cast<T*>(director()->getRunningScene());
}

// The two views of the display on the measuring screen.
enum View { SPLIT, FULL, VIEWS };
const char* const VIEW_NAMES[VIEWS] = {"", "-full"};

// Drives one run: taps the instrument's row, waits for the reading and takes
// the picture of the display beside the record list, then taps the display's
// size button and takes the picture of the full-screen display.
class DisplayCapture {
public:
    void operator()(Runner& runner) {
        if (runner.elapsed() > GIVE_UP_AFTER) {
            Runner::requestStop();
            return;
        }
        if (!tapped_) {
            if (auto* newData = running<btframework::SceneNewData>()) {
                const auto& rows = newData->getDeviceList()->getListView()->getItems();
                auto row = std::find_if(rows.begin(), rows.end(), [](auto* item) { return item->getTag() >= 0; });
                if (row != rows.end()) tapped_ = tap(*row);
            }
            return;
        }
        auto* screen = running<btframework::SceneMeasuring>();
        auto* context = btframework::BTContext::getInstance();
        if (!screen || screen == left_ || screen->getShownLinkTag() != btframework::SceneMeasuring::TAG_CONNECTED ||
            !context || context->latest.empty()) {
            return;
        }
        if (!shownAt_) shownAt_ = runner.elapsed();
        if (runner.elapsed() < *shownAt_ + SETTLE) return;
        capture(screen);
        shownAt_.reset();
        left_ = screen;
        if (views.size() == VIEWS ||
            !tap(screen->getDisplayLayer()->getChildByTag(btframework::SceneMeasuring::TAG_DISPLAY_FULL))) {
            Runner::requestStop();
        }
    }

    std::string screenFile; // where the whole screens go ("<name>.png", "<name>-full.png"), if anywhere
    std::vector<Picture> views;
    std::vector<Picture> screens; // the whole screen of each view

private:
    // Touches the node's centre; false without a node.
    static bool tap(engine::Node* node) {
        if (!node) return false;
        const engine::Size size = node->getContentSize();
        const engine::Vec2 world = node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
        engine::GLView* view = director()->getOpenGLView();
        const engine::Vec2 at = view->designToScreen(world);
        view->tap(at.x, at.y);
        return true;
    }

    // The display copy's box on the screen, cut from a rendering of the screen.
    void capture(btframework::SceneMeasuring* screen) {
        engine::Node* copy = screen->getDisplayLayer() ? screen->getDisplayLayer()->getChildByName("display") : nullptr;
        if (!copy) return;
        engine::GLView* view = director()->getOpenGLView();
        const engine::Size size = copy->getContentSize();
        const engine::Vec2 a = view->designToScreen(copy->convertToWorldSpace(engine::Vec2(0, 0)));
        const engine::Vec2 b = view->designToScreen(copy->convertToWorldSpace(engine::Vec2(size.width, size.height)));
        engine::Image* image = engine::Renderer::renderRunningScene();
        if (!image) return;
        const int x = static_cast<int>(std::lround(std::min(a.x, b.x)));
        const int y = static_cast<int>(std::lround(std::min(a.y, b.y)));
        const int w = static_cast<int>(std::lround(std::fabs(b.x - a.x)));
        const int h = static_cast<int>(std::lround(std::fabs(b.y - a.y)));
        if (!screenFile.empty()) {
            std::string file = screenFile;
            file.insert(file.size() - 4, VIEW_NAMES[views.size()]);
            image->saveToPNG(file, false);
        }
        views.push_back(PictureCompare::crop(*image, x, y, w, h));
        screens.push_back(PictureCompare::crop(*image, 0, 0, image->getWidth(), image->getHeight()));
        image->release();
    }

    bool tapped_ = false;
    std::optional<double> shownAt_;
    btframework::SceneMeasuring* left_ = nullptr; // the screen already taken (compared, never used)
};

// What a new process would start without: the picture caches and the app's
// state from the run before.
void forgetTheRun() {
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
    testsupport::forgetAppSession();
}

// The model's display in both views on one screen; fewer when the run did not reach them.
// The whole screens go to *screens when asked for.
std::vector<Picture> displayOn(const Model& model, const Screen& screen, const std::string& screenFile,
                               std::string* log, std::vector<Picture>* screens = nullptr) {
    testsupport::TempFolder dir;
    RunnerOptions o;
    o.assetsDir = METER_ASSET_DIR;
    o.documentsDir = dir.path() + "docs";
    o.writableDir = dir.path() + "writable/";
    o.frameWidth = screen.width;
    o.frameHeight = screen.height;
    o.dpi = screen.dpi;
    o.language = model.language;
    o.fast = true;
    const std::string lines = dir.path() + "lines.txt";
    // The reading twice: the multimeter shows a value once two lines agree.
    std::ofstream(lines) << "wait 1\nline " << model.kind << ",START\nline " << model.reading << "\nwait 0.2\nline "
                         << model.reading << "\nwait 600\n";
    o.instruments = {{model.kind, model.kind, "0012345", lines}};

    forgetTheRun();
    DisplayCapture capture;
    capture.screenFile = screenFile;
    std::ostringstream out, err;
    {
        Runner runner(o, out, err);
        runner.setFrameHook([&capture](Runner& r) { capture(r); });
        runner.run();
    }
    forgetTheRun();
    *log = out.str() + err.str();
    if (screens) *screens = capture.screens;
    return capture.views;
}

// What a test of runs shares: the app's log kept quiet while it lasts, and
// the folder its pictures go to.
struct DisplayRun {
    DisplayRun() : wasQuiet(engine::Log::isQuiet()) {
        engine::Log::setQuiet(true);
        fs::create_directories(artifacts);
    }
    ~DisplayRun() { engine::Log::setQuiet(wasQuiet); }
    DisplayRun(const DisplayRun&) = delete;
    DisplayRun& operator=(const DisplayRun&) = delete;
    const fs::path artifacts = fs::path(METER_ASSET_DIR).parent_path() / "artifacts" / "displays";
    const bool wasQuiet;
};

// One case per model, screen and orientation: the screen against the small
// screen of the same orientation (two runs, so that no case runs long under
// the sanitizers). The small screen's pictures are kept by the first screen's
// case.
using ScaleCase = std::tuple<Model, std::size_t, bool>; // model, SCREENS index, turned

class DisplayScaleTest : public ::testing::TestWithParam<ScaleCase> {
protected:
    const Model& model() const { return std::get<0>(GetParam()); }
    std::string artifact(const Screen& screen, const char* view, const char* suffix = "") const {
        return (artifacts / (std::string(model().kind) + "-" + screen.name + view + suffix + ".png")).string();
    }

    // Compares the display on the screen with the one on the reference screen.
    void compareWith(const Screen& reference, const Screen& screen, bool keepReference) {
        std::string log;
        const std::vector<Picture> small =
            displayOn(model(), reference, keepReference ? artifact(reference, "", "-screen") : "", &log);
        ASSERT_EQ(small.size(), VIEWS) << reference.name << ": the reading never reached both views\n" << log;
        if (keepReference) {
            for (int v = 0; v < VIEWS; ++v) PictureCompare::save(small[v], artifact(reference, VIEW_NAMES[v]));
        }
        const std::vector<Picture> shown = displayOn(model(), screen, artifact(screen, "", "-screen"), &log);
        ASSERT_EQ(shown.size(), VIEWS) << screen.name << ": the reading never reached both views\n" << log;
        for (int v = 0; v < VIEWS; ++v) {
            const std::string name = screen.name + VIEW_NAMES[v];
            PictureCompare::save(shown[v], artifact(screen, VIEW_NAMES[v]));
            // Compared on the small display's pixel grid, where both are drawn as finely.
            const double similarity = PictureCompare::similarity(
                PictureCompare::resized(shown[v], small[v].width, small[v].height), small[v]);
            RecordProperty("similarity-" + name, std::to_string(similarity));
            std::printf("%s on %s: similarity %.3f\n", model().kind, name.c_str(), similarity);
            EXPECT_GE(similarity, SAME_DISPLAY)
                << model().kind << " on " << name << ": see " << artifact(screen, VIEW_NAMES[v]);
        }
    }

    const DisplayRun run;
    const fs::path& artifacts = run.artifacts;
};

TEST_P(DisplayScaleTest, DisplayIsTheSamePictureAsOnTheSmallScreen) {
    const auto& [m, index, isTurned] = GetParam();
    const Screen& screen = SCREENS[index];
    if (isTurned) {
        compareWith(turned(REFERENCE), turned(screen), index == 0);
    } else {
        compareWith(REFERENCE, screen, index == 0);
    }
}

// --- Edges ------------------------------------------------------------------------

// Colour distance over R, G and B.
int distance(const std::uint8_t* a, const std::uint8_t* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}
bool isWhite(const std::uint8_t* c) { return c[0] > 200 && c[1] > 200 && c[2] > 200; }

// Rows between the lowest white pixel (a footer caption) and the screen's
// bottom edge; -1 without white in the screen's lowest tenth.
int captionGap(const Picture& screen) {
    for (int y = screen.height - 1; y >= screen.height * 9 / 10; --y)
        for (int x = 0; x < screen.width; ++x)
            if (isWhite(screen.at(x, y))) return screen.height - 1 - y;
    return -1;
}

// Display rows and columns in its canvas units (1024 x 480, y from the top).
struct CanvasBand {
    int x0, x1, top, bottom;
};
// The greatest colour distance of the band's pixels from the same column in
// the canvas row `plainTop`, where the plate shows nothing.
int standOff(const Picture& display, const CanvasBand& band, int plainTop) {
    const auto px = [&](int x) { return x * display.width / 1024; };
    const auto py = [&](int y) { return y * display.height / 480; };
    int most = 0;
    for (int y = py(band.top); y < py(band.bottom); ++y)
        for (int x = px(band.x0); x < px(band.x1); ++x)
            most = std::max(most, distance(display.at(x, y), display.at(x, py(plainTop))));
    return most;
}

// The footer captions ("Save", "Auto save") end above the screen's bottom
// edge, and the timed test's clock ("1:00", its first digit with its unlit
// segments) keeps off the display's left edge, on the phone and the tablet
// either way up.
TEST(MeasuringScreenEdgesTest, FooterCaptionsAndClockKeepOffTheEdges) {
    engine::Log::setQuiet(true);
    const Model q104 = MODELS[3];
    ASSERT_STREQ(q104.kind, "OVKQ104BT");
    // The clock's digits show from about x 21 and y 338 (their pictures' clear
    // margins); unlit segments stand off the plate by about 55, lit ones more.
    constexpr int PLAIN_TOP = 240; // left of the warning mark: the plate alone
    constexpr CanvasBand LEFT_EDGE{0, 8, 345, 425};
    constexpr CanvasBand FIRST_DIGIT{8, 80, 345, 425};
    for (const Screen& screen : {SCREENS[0], turned(SCREENS[0]), SCREENS[2], turned(SCREENS[2])}) {
        std::string log;
        std::vector<Picture> screens;
        const std::vector<Picture> display = displayOn(q104, screen, "", &log, &screens);
        ASSERT_EQ(display.size(), VIEWS) << screen.name << ": the reading never reached both views\n" << log;
        for (int v = 0; v < VIEWS; ++v) {
            const std::string name = screen.name + VIEW_NAMES[v];
            const int gap = captionGap(screens[v]);
            EXPECT_GE(gap, 3) << name << ": a footer caption on the bottom edge (-1: no caption)";
            EXPECT_LE(standOff(display[v], LEFT_EDGE, PLAIN_TOP), 24) << name << ": the clock reaches the left edge";
            EXPECT_GT(standOff(display[v], FIRST_DIGIT, PLAIN_TOP), 40) << name << ": no clock digit";
        }
    }
}

// --- Faces that read right ---------------------------------------------------------

// The phone and the tablet, both ways up.
const Screen FACE_SCREENS[] = {SCREENS[0], turned(SCREENS[0]), SCREENS[2], turned(SCREENS[2])};

// Lit segments and texts of an LCD face, dark and never bluer than red; the
// face frame's grey-green and the unlit segments are lighter, the screen's
// background around the display bluish.
bool isInk(const std::uint8_t* c) { return std::max({c[0], c[1], c[2]}) < 90 && c[2] <= c[0] + 8; }

// A display's picture read in its layout's units: w x h, y up from the bottom.
struct Face {
    const Picture& p;
    float w, h;
    int px(float x) const { return std::clamp(static_cast<int>(std::lround(x * p.width / w)), 0, p.width); }
    // The picture row of the layout's y.
    int row(float y) const { return std::clamp(static_cast<int>(std::lround((h - y) * p.height / h)), 0, p.height); }
    // Per picture column from px(x0): whether the layout band y0..y1 holds ink there.
    std::vector<bool> inkColumns(float x0, float x1, float y0, float y1) const {
        std::vector<bool> out(static_cast<std::size_t>(std::max(0, px(x1) - px(x0))));
        for (int y = row(y1); y < row(y0); ++y)
            for (int x = px(x0); x < px(x1); ++x)
                if (isInk(p.at(x, y))) out[static_cast<std::size_t>(x - px(x0))] = true;
        return out;
    }
    // The picture box (left, top, right, bottom; -1 without ink) of the ink in a layout box.
    std::array<int, 4> inkBox(float x0, float x1, float y0, float y1) const {
        std::array<int, 4> box{-1, -1, -1, -1};
        for (int y = row(y1); y < row(y0); ++y)
            for (int x = px(x0); x < px(x1); ++x)
                if (isInk(p.at(x, y))) {
                    if (box[0] < 0) box = {x, y, x, y};
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
                }
        return box;
    }
};

// A face check: the model's reading on one of FACE_SCREENS, both views.
template <typename Case>
class FaceCheckTest : public ::testing::TestWithParam<std::tuple<Case, std::size_t>> {
protected:
    // Both views of the display, kept as <file>-<screen>.png and <file>-<screen>-full.png.
    std::vector<Picture> views(const Model& model, const char* file) {
        const Screen& screen = FACE_SCREENS[std::get<1>(this->GetParam())];
        std::string log;
        std::vector<Picture> shown = displayOn(model, screen, "", &log);
        EXPECT_EQ(shown.size(), VIEWS) << screen.name << ": the reading never reached both views\n" << log;
        for (std::size_t v = 0; v < shown.size(); ++v)
            PictureCompare::save(
                shown[v], (artifacts / (std::string(file) + "-" + screen.name + VIEW_NAMES[v] + ".png")).string());
        return shown;
    }
    const DisplayRun run;
    const fs::path& artifacts = run.artifacts;
};

template <typename Case>
std::string faceCaseName(const ::testing::TestParamInfo<std::tuple<Case, std::size_t>>& info) {
    std::string name = std::string(std::get<0>(info.param).file) + "_on_" + FACE_SCREENS[std::get<1>(info.param)].name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// A wiring tester's second value with a decimal point, and the layout band
// (480 x 704 units) of its digits: the point's ink lies in the feet rows from
// the face frame's inner edge (y 28) to footTop, the digits reach above it.
struct PointCase {
    const char* file; // artefact and case name
    Model model;
    float x0, x1, footTop, top;
};

void PrintTo(const PointCase& c, std::ostream* out) { *out << c.file; }

const PointCase POINT_CASES[] = {
    {"Q107-1_5", {"VORI107RE", "VORI107RE,3W,101,V,正常,1.5,V,"}, 25, 330, 45, 85},
    {"Q108-3_2", {"RAZI108ZA", "RAZI108ZA,3P,正常,101,V,3.2,V,,ON,,"}, 25, 330, 45, 85},
    {"Q108-gt20_0", {"RAZI108ZA", "RAZI108ZA,3P,正常,101,V,>20.0,V,ON,OFF,ON,"}, 25, 330, 45, 85},
    {"R108U-12_5", {"DUVA108DAV", "OVKQ108A ,3P,正常,<5,V,,,,,12.5,Ohm,,ON,,,,"}, 92, 340, 50, 108},
    {"R108U-gt20_0", {"DUVA108DAV", "OVKQ108A ,3P,正常,101,V,,,,,>20.0,V,OFF,,,,,"}, 92, 340, 50, 108},
};

using DecimalPointTest = FaceCheckTest<PointCase>;

// The point is ink of the feet rows in columns where the digits have none,
// with clear columns on both sides and digits beyond them: it stands between
// two digits, neither on one's foot nor under them on the frame.
TEST_P(DecimalPointTest, PointStandsClearBetweenItsDigits) {
    const PointCase& c = std::get<0>(GetParam());
    constexpr int CLEAR = 2; // picture columns
    for (const Picture& view : views(c.model, c.file)) {
        const Face face{view, 480, 704};
        const std::vector<bool> feet = face.inkColumns(c.x0, c.x1, 28, c.footTop);
        const std::vector<bool> digits = face.inkColumns(c.x0, c.x1, c.footTop, c.top);
        const int n = static_cast<int>(feet.size());
        auto empty = [&](int x) { return x >= 0 && x < n && !feet[x] && !digits[x]; };
        int points = 0, digitRuns = 0;
        for (int x = 0; x < n; ++x)
            if (digits[x] && (x == 0 || !digits[x - 1])) ++digitRuns;
        for (int x = 0; x < n;) {
            if (!feet[x] || digits[x]) {
                ++x;
                continue;
            }
            int end = x;
            while (end < n && feet[end] && !digits[end]) ++end;
            int left = x - 1, right = end;
            while (empty(left)) --left;
            while (empty(right)) ++right;
            const bool clear = x - 1 - left >= CLEAR && right - end >= CLEAR;
            // Beyond the clear columns a digit, perhaps its foot first (the digits lean).
            while (left >= 0 && feet[left] && !digits[left]) --left;
            while (right < n && feet[right] && !digits[right]) ++right;
            const bool between = left >= 0 && digits[left] && right < n && digits[right];
            if (clear && between) ++points;
            x = end;
        }
        EXPECT_GE(digitRuns, 2) << "the digits are drawn (" << view.width << " x " << view.height << ")";
        EXPECT_EQ(points, 1) << "one point clear between two digits, " << view.width << " x " << view.height;
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, DecimalPointTest,
                         ::testing::Combine(::testing::ValuesIn(POINT_CASES),
                                            ::testing::Range<std::size_t>(0, std::size(FACE_SCREENS))),
                         faceCaseName<PointCase>);

// A wiring tester's second value over its range, and the layout span (480 x
// 704 units) from the face frame's inner left edge to where its first
// digit's ink may start: the ">" stands there.
struct OverRangeCase {
    const char* file; // artefact and case name
    Model model;
    float x1;
};

void PrintTo(const OverRangeCase& c, std::ostream* out) { *out << c.file; }

const OverRangeCase OVER_RANGE_CASES[] = {
    {"Q107-over-20_0", {"VORI107RE", "VORI107RE,3W,101,V,正常,>20.0,V,"}, 45},
    {"Q108-over-20_0", {"RAZI108ZA", "RAZI108ZA,3P,正常,101,V,>20.0,V,ON,OFF,ON,"}, 45},
    {"R108U-over-20_0", {"DUVA108DAV", "OVKQ108A ,3P,正常,101,V,,,,,>20.0,V,OFF,,,,,"}, 95},
};

using OverRangeTest = FaceCheckTest<OverRangeCase>;

// The ">" is ink of the second value's rows before its digits, clear of the
// face frame's left side (inner edge x 9) and its bottom (inner edge y 29).
TEST_P(OverRangeTest, GreaterSignStandsInsideTheFrame) {
    const OverRangeCase& c = std::get<0>(GetParam());
    constexpr float FRAME_LEFT = 9, FRAME_BOTTOM = 29, CLEAR = 2;
    for (const Picture& view : views(c.model, c.file)) {
        SCOPED_TRACE(std::to_string(view.width) + " x " + std::to_string(view.height));
        const Face face{view, 480, 704};
        // From inside the face's outline (the screen around it is dark).
        const auto sign = face.inkBox(FRAME_LEFT / 2, c.x1, 4, 110);
        ASSERT_GE(sign[0], 0) << "the \">\" is drawn";
        EXPECT_GE(sign[0], face.px(FRAME_LEFT + CLEAR)) << "the \">\" on the frame's left side";
        EXPECT_LE(sign[3], face.row(FRAME_BOTTOM + CLEAR)) << "the \">\" on the frame's bottom";
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, OverRangeTest,
                         ::testing::Combine(::testing::ValuesIn(OVER_RANGE_CASES),
                                            ::testing::Range<std::size_t>(0, std::size(FACE_SCREENS))),
                         faceCaseName<OverRangeCase>);

// The Q111's face (1024 x 480 units): digits on the rows 110 to 310 from x
// 333, the unit from x 850 on the rows 100 to 176, the function name below.
struct Q111Case {
    const char* file;
    Model model;
};

void PrintTo(const Q111Case& c, std::ostream* out) { *out << c.file; }

const Q111Case Q111_CASES[] = {
    {"Q111-volt-102", {"DEDA111ZO", "DEDA111ZO,DATA,VOLT,VOLT,AC,,102,ON"}},
    {"Q111-insu-gt2000", {"DEDA111ZO", "DEDA111ZO,DATA,MEGG,MEGG,>,2000,ON"}},
    {"Q111-earth-1_5", {"DEDA111ZO", "DEDA111ZO,DATA,EARTH,EARTH,,1.5,ON"}},
    {"Q111-earth-ja", {"DEDA111ZO", "DEDA111ZO,DATA,EARTH,EARTH,,21.5,ON", "ja"}},
};

using Q111FaceTest = FaceCheckTest<Q111Case>;

// No digit stands over the unit (the digits' upper halves, above the unit's
// top, end before the unit's place), the unit is seen, and the function name
// lies inside the face, below the digits and the unit.
TEST_P(Q111FaceTest, DigitsUnitAndFunctionNameStayClearInsideTheFace) {
    const Q111Case& c = std::get<0>(GetParam());
    for (const Picture& view : views(c.model, c.file)) {
        SCOPED_TRACE(std::to_string(view.width) + " x " + std::to_string(view.height));
        const Face face{view, 1024, 480};
        const auto digits = face.inkBox(340, 1020, 200, 300);
        ASSERT_GE(digits[0], 0) << "digits are drawn";
        EXPECT_LT(digits[2], face.px(850) - 2) << "a digit reaches the unit's place";
        const auto unit = face.inkBox(850, 1020, 100, 176);
        EXPECT_GE(unit[0], 0) << "the unit is drawn";
        const auto name = face.inkBox(4, 1020, 4, 96);
        ASSERT_GE(name[0], 0) << "the function name is on the face";
        EXPECT_GE(name[0], face.px(8)) << "the name starts inside the face";
        EXPECT_LE(name[2], face.px(1024 - 8)) << "the name ends inside the face";
        const auto above = face.inkBox(4, 1020, 96, 476);
        EXPECT_GT(name[1], above[3] + 2) << "the name stays below the digits and the unit";
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, Q111FaceTest,
                         ::testing::Combine(::testing::ValuesIn(Q111_CASES),
                                            ::testing::Range<std::size_t>(0, std::size(FACE_SCREENS))),
                         faceCaseName<Q111Case>);

// "OVKQ101RBT_on_1080x1920", "OVKQ101RBT_on_1920x1080", ...
std::string scaleCaseName(const ::testing::TestParamInfo<ScaleCase>& info) {
    const std::size_t index = std::get<1>(info.param);
    const Screen screen = std::get<2>(info.param) ? turned(SCREENS[index]) : SCREENS[index];
    return std::string(std::get<0>(info.param).kind) + "_on_" + screen.name;
}

INSTANTIATE_TEST_SUITE_P(Models, DisplayScaleTest,
                         ::testing::Combine(::testing::ValuesIn(MODELS),
                                            ::testing::Range<std::size_t>(0, std::size(SCREENS)), ::testing::Bool()),
                         scaleCaseName);

} // namespace
