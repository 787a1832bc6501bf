// Every screen drawn with its kept pictures equals the same frame drawn
// directly (engine::Renderer::setDrawsDirectly), played in the runner:
//   - each model's simulator session on the measuring screen, from the
//     start-up screen on, at 480 x 800, 1080 x 1920 and 2048 x 1536;
//   - at those sizes, the record list of 1,000 records dragged and flung,
//     and the data details paged by swipes;
//   - on the phone, the report sheet with live entry and the drawing display
//     and editor, by the report and drawing roads' touches;
//   - seeded random touches (testsupport::RandomTouches) from the measuring
//     screen on, at the phone's and the tablet's size.
// Each is compared in parts so that no case runs long: a case plays its
// road from the start, undrawn up to its part (as a view that starts
// watching there) and no further than its end.
// The frames are drawn as the phone's view draws them (kept pictures on, 30
// a second), and every fifth drawn frame is drawn once more directly and
// compared pixel for pixel. The phone view's own road (its encoder's
// recycled buffers, each drawn over what it last held) is checked so too on
// a session, a transition and a flung list; two sessions with a frame in
// five drawn directly between the kept ones (the switch turned on for one
// frame). A kept drawing may differ from the direct one
// only by the deviations below, each where it applies; any other pixel is
// stale, reported with its road, screen, frame and box (both pictures kept
// under artifacts/kept-direct/).
#include <gtest/gtest.h>

#include <cairo.h>
#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/Runner.h"
#include "app/ScreenDrawer.h"
#include "core/BTContext.h"
#include "core/BTData.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/render/RenderContext.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "screens/MeasuringDataList.h"
#include "screens/SceneDataDetails.h"
#include "screens/SceneMeasuring.h"
#include "support/AppReset.h"
#include "support/FirstInstrumentTap.h"
#include "support/RandomTouches.h"
#include "support/TempFolder.h"
#include "tests/app/RunnerFiles.h"
#include "tests/app/RunnerRoads.h"
#include "view/FrameEncoder.h"

namespace {

namespace fs = std::filesystem;

// --- The deviations ----------------------------------------------------------
// What a kept drawing may show against the direct one, each where it
// applies; a pixel that fits none is stale.
enum Deviation {
    // A picture painted onto a clear picture and then laid over what lies
    // beneath (a kept layer or a drawn copy not opaque throughout) rounds a
    // partly covered pixel on its own, under a level each time, and a pixel
    // under a few translucent drawings (a display's lit segment over its dim
    // one over the face) is rounded a few times: every channel within
    // ROUNDING_LEVELS. Anywhere.
    LAID_OVER_ROUNDING,
    // Under a clip with an edge inside a pixel (a scroll view standing at a
    // fraction of one) cairo rasterizes each drawing's fractional edges by
    // samples (1/15 of a pixel down, 1/17 across), where a drawing clipped
    // to whole pixels (into a kept picture, laid under that clip later) is
    // covered exactly: inside such a view, a pixel on an edge differs by no
    // more than SAMPLING_SHARE of the spread of the direct pixels around it
    // (their 3 x 3 neighbourhood), plus ROUNDING_LEVELS.
    CLIP_SAMPLING,
    // On the pixels such a clip's edge crosses, the kept picture is covered
    // by the clip once as a whole where the direct drawings are covered one
    // by one: by no more than the spread of the direct pixels around, plus
    // ROUNDING_LEVELS.
    CLIP_EDGE_COVER,
    // A picture laid at whole pixels where the direct drawing lands at a
    // fraction of one (a tiled picture always; a list's rows and a page
    // view's pages while they move) lands up to a pixel off each way, and
    // the text in it, placed on the picture's own pixels, up to a pixel
    // more: by no more than the spread of the direct pixels within a pixel
    // around (their 3 x 3 neighbourhood), or each channel within the range
    // of those up to two pixels around (5 x 5), widened by ROUNDING_LEVELS.
    // Inside a tiled sprite, and inside a scroll view whose content moved on
    // the frame (scrolled, or carried by a turn of the screen) within the
    // last STILL_FRAMES frames drawn; there, what is drawn directly
    // over a lagging picture (or beside it) stands up to a pixel apart from
    // it where the direct drawing holds both together, so up to MOVING_SHARE
    // of the view's pixels may lie outside that range too.
    WHOLE_PIXEL_PLACE,
    DEVIATIONS
};
const char* const DEVIATION_NAMES[DEVIATIONS] = {"laid-over rounding", "clip sampling", "clip edge cover",
                                                 "whole-pixel place"};
constexpr int ROUNDING_LEVELS = 3;
constexpr int SAMPLING_SHARE = 7; // one part in
constexpr int STILL_FRAMES = 3;
constexpr double MOVING_SHARE = 0.002;

struct ScreenSize {
    int width, height, dpi;
};
constexpr ScreenSize SIZES[] = {{480, 800, 160}, {1080, 1920, 420}, {2048, 1536, 320}};

std::string sizeName(const ScreenSize& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }
// The cases' parameters as gtest prints them (the test names' comments).
void PrintTo(const ScreenSize& s, std::ostream* out) { *out << sizeName(s); }

// A box of whole frame pixels [x0, x1) x [y0, y1).
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    void add(int x, int y) {
        if (empty()) {
            *this = Box{x, y, x + 1, y + 1};
            return;
        }
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
    }
};

// A node's content rectangle in frame pixels.
engine::Rect pixelRect(const engine::Node* node, const engine::AffineTransform& designToPixels) {
    const engine::Size size = node->getContentSize();
    return designToPixels.concat(node->getNodeToWorldTransform())
        .applyToRect(engine::Rect(0, 0, size.width, size.height));
}

// The whole pixels around a rectangle of frame pixels, grown by one for antialiased edges.
Box around(const engine::Rect& r) {
    return Box{int(std::floor(r.getMinX())) - 1, int(std::floor(r.getMinY())) - 1, int(std::ceil(r.getMaxX())) + 1,
               int(std::ceil(r.getMaxY())) + 1};
}

// The pixels that the edges of a clip rectangle cross (none for an edge on a pixel edge).
std::vector<Box> edgePixels(const engine::Rect& r) {
    const int x0 = int(std::floor(r.getMinX())), x1 = int(std::ceil(r.getMaxX()));
    const int y0 = int(std::floor(r.getMinY())), y1 = int(std::ceil(r.getMaxY()));
    std::vector<Box> edges;
    auto line = [&](float at, bool across) {
        const int p = int(std::floor(at));
        if (float(p) == at) return;
        edges.push_back(across ? Box{x0, p, x1, p + 1} : Box{p, y0, p + 1, y1});
    };
    line(r.getMinX(), false);
    line(r.getMaxX(), false);
    line(r.getMinY(), true);
    line(r.getMaxY(), true);
    return edges;
}

bool anyHolds(const std::vector<Box>& boxes, int x, int y) {
    return std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) { return b.holds(x, y); });
}

// A frame-size picture drawn from the running scene.
class FramePicture {
public:
    FramePicture() = default;
    ~FramePicture() {
        if (surface_) cairo_surface_destroy(surface_);
    }
    FramePicture(const FramePicture&) = delete;
    FramePicture& operator=(const FramePicture&) = delete;

    // Over what the last drawing left when `overLast` (as the renderer's
    // frame is drawn: only what changed is laid), else anew.
    void draw(int width, int height, bool overLast) {
        if (!surface_ || cairo_image_surface_get_width(surface_) != width ||
            cairo_image_surface_get_height(surface_) != height) {
            if (surface_) cairo_surface_destroy(surface_);
            surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
            held_ = engine::RenderContext::Laid{};
        }
        engine::Director* director = engine::Director::getInstance();
        engine::RenderContext ctx(surface_, engine::Renderer::viewTransform(*director->getOpenGLView()));
        if (overLast) ctx.setHeld(held_);
        ctx.clear(engine::Color4F(0, 0, 0, 1));
        engine::Renderer::render(director->getRunningSceneOrTransition(), ctx);
        held_ = ctx.laid();
        cairo_surface_flush(surface_);
    }
    // A copy of a picture drawn elsewhere (ARGB32 rows of width * 4 bytes).
    void copy(const std::uint8_t* pixels, int width, int height) {
        if (!surface_ || cairo_image_surface_get_width(surface_) != width ||
            cairo_image_surface_get_height(surface_) != height) {
            if (surface_) cairo_surface_destroy(surface_);
            surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        }
        cairo_surface_flush(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        for (int y = 0; y < height; ++y)
            std::memcpy(cairo_image_surface_get_data(surface_) + std::size_t(y) * std::size_t(stride),
                        pixels + std::size_t(y) * std::size_t(width) * 4, std::size_t(width) * 4);
        cairo_surface_mark_dirty(surface_);
    }
    int width() const { return cairo_image_surface_get_width(surface_); }
    int height() const { return cairo_image_surface_get_height(surface_); }
    const uint32_t* row(int y) const {
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_) +
                                                 std::size_t(y) *
                                                     std::size_t(cairo_image_surface_get_stride(surface_)));
    }
    bool save(const std::string& path) const {
        engine::Image* image = engine::Renderer::newImageOfSurface(surface_);
        const bool ok = image && image->saveToPNG(path, false);
        if (image) image->release();
        return ok;
    }

private:
    cairo_surface_t* surface_ = nullptr;
    engine::RenderContext::Laid held_{};
};

int channelDifference(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

// Each channel's lowest and highest value over the picture's pixels up to
// `reach` around (x, y).
struct ChannelRanges {
    int lo[4], hi[4];
    ChannelRanges(const FramePicture& p, int x, int y, int reach) {
        for (int c = 0; c < 4; ++c) lo[c] = 255, hi[c] = 0;
        for (int j = std::max(0, y - reach); j <= std::min(p.height() - 1, y + reach); ++j)
            for (int i = std::max(0, x - reach); i <= std::min(p.width() - 1, x + reach); ++i)
                for (int c = 0; c < 4; ++c) {
                    const int v = int((p.row(j)[i] >> (8 * c)) & 0xFF);
                    lo[c] = std::min(lo[c], v), hi[c] = std::max(hi[c], v);
                }
    }
    // The most any channel's values lie apart.
    int spread() const {
        int most = 0;
        for (int c = 0; c < 4; ++c) most = std::max(most, hi[c] - lo[c]);
        return most;
    }
    // Whether each channel of the pixel lies within its range, widened by `slack` levels.
    bool holds(uint32_t pixel, int slack) const {
        for (int c = 0; c < 4; ++c) {
            const int v = int((pixel >> (8 * c)) & 0xFF);
            if (v < lo[c] - slack || v > hi[c] + slack) return false;
        }
        return true;
    }
};

// Which frames are drawn and compared: the phone's view draws at most 30
// frames a second (every other frame of the runner's 60), so the kept
// pictures see every drawn frame from `from` on (a view that starts watching
// there) until `to`; every `compareEvery`th drawn frame is compared.
// With `directAt` the drawn frame at that place in each run of
// `compareEvery` is drawn directly instead (the switch turned on for one
// frame and off again), so the kept frames after it must take up what
// changed in it.
struct Sampling {
    int compareEvery = 5;
    int from = 0;
    int to = std::numeric_limits<int>::max();
    int directAt = -1; // none
    static constexpr int DRAW_EVERY = 2;
};

// Draws the frames as the phone's view does (kept pictures on), the
// compared ones once more directly, and compares the two.
class KeptDirectCheck {
public:
    // Through the phone view's road when `throughView`: each kept frame drawn
    // into the view encoder's recycled buffers (PhoneView's ScreenDrawer).
    KeptDirectCheck(std::string road, Sampling sampling, bool throughView = false)
        : road_(std::move(road)), sampling_(sampling), throughView_(throughView) {}

    void afterFrame() {
        engine::Director* director = engine::Director::getInstance();
        engine::GLView* view = director->getOpenGLView();
        engine::Scene* scene = director->getRunningSceneOrTransition();
        const int frame = frame_++;
        if (!watching_ || !view || !scene || frame < sampling_.from || frame >= sampling_.to ||
            frame % Sampling::DRAW_EVERY != 0)
            return;
        const int w = int(view->getFrameSize().width), h = int(view->getFrameSize().height);
        noteViews(scene, engine::Renderer::viewTransform(*view));
        const bool drawnDirectly = drawn_ % sampling_.compareEvery == sampling_.directAt;
        engine::Renderer::setDrawsDirectly(drawnDirectly);
        if (throughView_)
            drawThroughView(w, h);
        else
            kept_.draw(w, h, true);
        engine::Renderer::setDrawsDirectly(false);
        if (++drawn_ % sampling_.compareEvery != 0) return;
        engine::Renderer::setDrawsDirectly(true);
        direct_.draw(w, h, false);
        engine::Renderer::setDrawsDirectly(false);
        compare();
    }

    // Frames are drawn only while watching (from the start on); a view that
    // starts watching later sees its first frame whole.
    void watch(bool on) { watching_ = on; }
    // Whether the frames sampled are all played.
    bool played() const { return frame_ >= sampling_.to; }
    int compared() const { return compared_; }
    const std::vector<std::string>& faults() const { return faults_; }
    // Pixels that differed within each deviation, over all compared frames.
    long deviated(Deviation d) const { return deviated_[d]; }
    // Through the view: the frames drawn into a buffer that came back
    // holding an older frame than the last drawn (another buffer drawn since).
    int olderBuffersDrawn() const { return olderBuffers_; }

private:
    // As the phone view draws: into the encoder's next buffer, handed in
    // after. Hurried two frames in three, so that pictures are taken while
    // the worker is busy and buffers come back in turns; the others are
    // mostly refused and come straight back.
    void drawThroughView(int w, int h) {
        std::uint64_t id = 0;
        std::vector<std::uint8_t> pixels = encoder_.buffer(w, h, &id);
        if (drawnIds_.count(id) && id != lastId_) ++olderBuffers_;
        drawnIds_.insert(id);
        lastId_ = id;
        const bool drawn = drawer_.draw(pixels.data(), w, h, id);
        ASSERT_TRUE(drawn);
        kept_.copy(pixels.data(), w, h);
        const auto now = std::chrono::steady_clock::now();
        if (drawn_ % 3 != 0) encoder_.hurry(now);
        encoder_.submit(std::move(pixels), w, h, now, id);
    }

    struct Motion {
        engine::Vec2 place;
        int still = 0;
    };

    // Where the deviations apply this frame: the scroll views' clip edges,
    // those whose content moved lately, the tiled sprites.
    void noteViews(engine::Node* scene, const engine::AffineTransform& toPixels) {
        std::vector<engine::Node*> nodes;
        scene->appendNodesInDrawOrder(nodes);
        std::map<const engine::Node*, Motion> now;
        clipEdges_.clear();
        sampled_.clear();
        moving_.clear();
        tiled_.clear();
        for (engine::Node* node : nodes) {
            if (auto* scroll = dynamic_cast<engine::ui::ScrollView*>(node); scroll && scroll->getContainer()) {
                const engine::Rect view = pixelRect(node, toPixels);
                const std::vector<Box> edges = edgePixels(view);
                if (!edges.empty()) sampled_.push_back(around(view));
                clipEdges_.insert(clipEdges_.end(), edges.begin(), edges.end());
                // In frame pixels: a turn of the screen moves the content too.
                Motion m{toPixels.apply(scroll->getContainer()->convertToWorldSpace(engine::Vec2())), 0};
                const auto last = motions_.find(node);
                if (last != motions_.end()) m.still = m.place == last->second.place ? last->second.still + 1 : 0;
                now[node] = m;
                if (m.still < STILL_FRAMES) moving_.push_back(around(view));
            }
            if (auto* sprite = dynamic_cast<engine::Sprite*>(node);
                sprite && sprite->getTexture() && sprite->getTexture()->isRepeat())
                tiled_.push_back(around(pixelRect(node, toPixels)));
        }
        motions_.swap(now);
    }

    // The deviation the pixel's difference fits, or DEVIATIONS when none.
    Deviation deviationOf(int x, int y, uint32_t kept, int difference) const {
        if (difference <= ROUNDING_LEVELS) return LAID_OVER_ROUNDING;
        const int spread = ChannelRanges(direct_, x, y, 1).spread();
        if (anyHolds(sampled_, x, y) && difference <= spread / SAMPLING_SHARE + ROUNDING_LEVELS) return CLIP_SAMPLING;
        if (anyHolds(clipEdges_, x, y) && difference <= spread + ROUNDING_LEVELS) return CLIP_EDGE_COVER;
        if ((anyHolds(tiled_, x, y) || anyHolds(moving_, x, y)) &&
            (difference <= spread + ROUNDING_LEVELS || ChannelRanges(direct_, x, y, 2).holds(kept, ROUNDING_LEVELS)))
            return WHOLE_PIXEL_PLACE;
        return DEVIATIONS;
    }

    void compare() {
        ++compared_;
        struct Apart {
            int x, y, difference;
        };
        std::vector<Apart> apart;
        Box stale;
        long pixels = 0;
        int worst = 0;
        for (int y = 0; y < kept_.height(); ++y) {
            const uint32_t* k = kept_.row(y);
            const uint32_t* d = direct_.row(y);
            if (std::memcmp(k, d, std::size_t(kept_.width()) * sizeof(uint32_t)) == 0) continue;
            for (int x = 0; x < kept_.width(); ++x) {
                if (k[x] == d[x]) continue;
                const int difference = channelDifference(k[x], d[x]);
                const Deviation deviation = deviationOf(x, y, k[x], difference);
                if (deviation != DEVIATIONS) {
                    ++deviated_[deviation];
                    continue;
                }
                if (anyHolds(moving_, x, y)) {
                    apart.push_back({x, y, difference});
                    continue;
                }
                stale.add(x, y);
                ++pixels;
                worst = std::max(worst, difference);
            }
        }
        // A few pixels of moving views stand apart; more are stale.
        long movingPixels = 0;
        for (const Box& b : moving_) movingPixels += long(b.x1 - b.x0) * long(b.y1 - b.y0);
        if (double(apart.size()) <= MOVING_SHARE * double(movingPixels)) {
            deviated_[WHOLE_PIXEL_PLACE] += long(apart.size());
        } else {
            for (const Apart& a : apart) {
                stale.add(a.x, a.y);
                ++pixels;
                worst = std::max(worst, a.difference);
            }
        }
        if (stale.empty()) return;
        std::ostringstream what;
        what << road_ << " frame " << frame_ << " (" << screenName() << "): " << pixels << " pixels in (" << stale.x0
             << ", " << stale.y0 << ")-(" << stale.x1 << ", " << stale.y1 << ") differ by up to " << worst << " levels";
        // The pictures of the first few and of each that is worse than all before.
        if (faults_.size() < 3 || pixels > worstPixels_) {
            worstPixels_ = std::max(worstPixels_, pixels);
            const fs::path dir = fs::path(METER_ASSET_DIR).parent_path() / "artifacts" / "kept-direct";
            fs::create_directories(dir);
            const std::string stem = (dir / (road_ + "-" + std::to_string(frame_))).string();
            kept_.save(stem + "-kept.png");
            direct_.save(stem + "-direct.png");
            what << " (" << stem << "-kept.png, -direct.png)";
        }
        faults_.push_back(what.str());
    }

    // The screen shown (the one coming in during a transition).
    static std::string screenName() {
        engine::Director* director = engine::Director::getInstance();
        engine::Scene* scene = director->getRunningScene();
        if (!scene) return "none";
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(*scene).name(), nullptr, nullptr, &status);
        std::string out = status == 0 && name ? name : typeid(*scene).name();
        std::free(name);
        if (director->isInTransition()) out += ", in its transition";
        return out;
    }

    std::string road_;
    Sampling sampling_;
    int frame_ = 0; // frames seen
    int drawn_ = 0; // frames drawn
    int compared_ = 0;
    long deviated_[DEVIATIONS] = {};
    long worstPixels_ = 0;
    FramePicture kept_, direct_;
    std::map<const engine::Node*, Motion> motions_;
    std::vector<Box> clipEdges_, sampled_, moving_, tiled_;
    std::vector<std::string> faults_;
    bool watching_ = true;
    bool throughView_ = false;
    ScreenDrawer drawer_;
    view::FrameEncoder encoder_;
    std::set<std::uint64_t> drawnIds_;
    std::uint64_t lastId_ = 0;
    int olderBuffers_ = 0;
};

// --- Roads -------------------------------------------------------------------

using testsupport::tapFirstInstrument;

// The measuring screen once its link shows connected (null before).
btframework::SceneMeasuring* connectedScreen() {
    engine::Director* director = engine::Director::getInstance();
    auto* screen = dynamic_cast<btframework::SceneMeasuring*>(director->getRunningScene());
    if (!screen || director->isInTransition()) return nullptr;
    return screen->getShownLinkTag() == btframework::SceneMeasuring::TAG_CONNECTED ? screen : nullptr;
}

class KeptEqualsDirectTest : public ::testing::Test {
public:
    void SetUp() override {
        wasQuiet_ = engine::Log::isQuiet();
        engine::Log::setQuiet(true);
        testsupport::resetAppState();
    }
    void TearDown() override {
        testsupport::resetAppState();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::Log::setQuiet(wasQuiet_);
    }

    RunnerOptions options(const ScreenSize& size, const std::string& model) const {
        RunnerOptions o;
        o.assetsDir = METER_ASSET_DIR;
        o.documentsDir = dir_.path() + "docs";
        o.writableDir = dir_.path() + "writable/";
        o.frameWidth = size.width;
        o.frameHeight = size.height;
        o.dpi = size.dpi;
        o.language = "en";
        o.port = 0;
        o.fast = true;
        o.seconds = GIVE_UP_SECONDS;
        o.instruments = {{model, model, "2400001", ""}};
        return o;
    }

    // Runs the app with the options; `step` is called after every frame
    // (before the check) and ends the road by returning false.
    void play(const RunnerOptions& o, KeptDirectCheck& check, const std::function<bool(Runner&)>& step) {
        std::ostringstream out, err;
        Runner runner(o, out, err);
        runner.setFrameHook([&](Runner& r) {
            if (!step(r)) Runner::requestStop();
            check.afterFrame();
        });
        EXPECT_EQ(runner.run(), 0) << err.str();
    }

    static void expectNoFault(const KeptDirectCheck& check) {
        EXPECT_GT(check.compared(), 0);
        std::string all;
        for (const std::string& f : check.faults()) all += f + "\n";
        std::ostringstream deviated;
        for (int d = 0; d < DEVIATIONS; ++d)
            deviated << (d ? ", " : "") << DEVIATION_NAMES[d] << " " << check.deviated(Deviation(d));
        EXPECT_TRUE(check.faults().empty())
            << check.faults().size() << " frames of " << check.compared()
            << " compared hold stale pixels (pixels within the deviations: " << deviated.str() << "):\n"
            << all;
    }

    static constexpr double GIVE_UP_SECONDS = 60;
    testsupport::TempFolder dir_;

private:
    bool wasQuiet_ = false;
};

// --- The models' sessions --------------------------------------------------------

struct SessionCase {
    const char* model;
    ScreenSize size;
    int part; // 0: from the start-up screen until the link is up; 1 to SESSION_PARTS: the session's
};

void PrintTo(const SessionCase& c, std::ostream* out) {
    *out << c.model << " at " << sizeName(c.size) << ", part " << c.part;
}

class ModelSessionTest : public KeptEqualsDirectTest, public ::testing::WithParamInterface<SessionCase> {};

// Simulated seconds of the session played once the link is up, compared in
// SESSION_PARTS parts of equal seconds after the start-up's part, each
// played undrawn up to its start (as a view that starts watching there).
constexpr double SESSION_SECONDS = 8;
constexpr int SESSION_PARTS = 2;

// Plays the case's part of the session, its kept frames drawn as the
// renderer's frame or through the phone view's buffers.
void playSession(KeptEqualsDirectTest& test, const SessionCase& c, bool throughView, Sampling sampling = {}) {
    KeptDirectCheck check(std::string(c.model) + "-" + sizeName(c.size) + "-" + std::to_string(c.part) +
                              (throughView ? "-view" : "") +
                              (sampling.directAt >= 0 ? "-direct" + std::to_string(sampling.directAt) : ""),
                          sampling, throughView);
    // The part's seconds of the session.
    const double from = SESSION_SECONDS * (c.part - 1) / SESSION_PARTS;
    const double to = SESSION_SECONDS * c.part / SESSION_PARTS;
    bool tapped = false;
    double connectedAt = -1;
    test.play(test.options(c.size, c.model), check, [&](Runner& r) {
        if (connectedAt < 0 && tapped && connectedScreen()) connectedAt = r.elapsed();
        if (c.part == 0) {
            if (!tapped) tapped = tapFirstInstrument();
            return connectedAt < 0;
        }
        // Seconds since the link came up (negative before).
        const double session = connectedAt < 0 ? -1 : r.elapsed() - connectedAt;
        check.watch(session >= from);
        if (!tapped) {
            tapped = tapFirstInstrument();
            return true;
        }
        return session < to;
    });
    EXPECT_GE(connectedAt, 0) << "the measuring screen never showed the link";
    KeptEqualsDirectTest::expectNoFault(check);
    if (throughView) EXPECT_GT(check.olderBuffersDrawn(), 0) << "no buffer came back after another was drawn";
}

TEST_P(ModelSessionTest, EachComparedFrameOfTheSessionEqualsItsDirectDrawing) { playSession(*this, GetParam(), false); }

// The phone view's frames, drawn into its encoder's recycled buffers: the
// start-up screen and its transition to the measuring screen (part 0) and
// sessions, on the phone and the tablet.
class ThroughViewSessionTest : public ModelSessionTest {};

TEST_P(ThroughViewSessionTest, EachFrameOfThePhoneViewEqualsItsDirectDrawing) { playSession(*this, GetParam(), true); }

INSTANTIATE_TEST_SUITE_P(KeptEqualsDirectThroughView, ThroughViewSessionTest,
                         ::testing::Values(SessionCase{"OVKQ104BT", {1080, 1920, 420}, 0},
                                           SessionCase{"OVKQ104BT", {1080, 1920, 420}, 1},
                                           SessionCase{"RIRO103VU", {2048, 1536, 320}, 2}),
                         [](const ::testing::TestParamInfo<SessionCase>& info) {
                             return std::string(info.param.model) + "_" + sizeName(info.param.size) + "_" +
                                    std::to_string(info.param.part);
                         });

// Sessions with one frame in five drawn directly between kept ones: a row
// that came in just before (a new record's) and what changed in that frame
// show in the kept frames after it as drawn directly. The record list takes
// its first new row in the first session's part 2 and the second's part 1,
// and a frame drawn directly lands right after it.
struct SwitchedCase {
    SessionCase session;
    int directAt;
};

void PrintTo(const SwitchedCase& c, std::ostream* out) {
    PrintTo(c.session, out);
    *out << ", drawn directly at " << c.directAt;
}

class SwitchedSessionTest : public KeptEqualsDirectTest, public ::testing::WithParamInterface<SwitchedCase> {};

TEST_P(SwitchedSessionTest, KeptFramesAfterAFrameDrawnDirectlyEqualTheirDirectDrawing) {
    Sampling sampling;
    sampling.directAt = GetParam().directAt;
    playSession(*this, GetParam().session, false, sampling);
}

INSTANTIATE_TEST_SUITE_P(KeptEqualsDirectSwitched, SwitchedSessionTest,
                         ::testing::Values(SwitchedCase{{"RIRO103VU", {480, 800, 160}, 2}, 1},
                                           SwitchedCase{{"DEDA111ZO", {480, 800, 160}, 1}, 3}),
                         [](const ::testing::TestParamInfo<SwitchedCase>& info) {
                             const SessionCase& c = info.param.session;
                             return std::string(c.model) + "_" + sizeName(c.size) + "_" + std::to_string(c.part) + "_" +
                                    std::to_string(info.param.directAt);
                         });

const char* const MODELS[] = {"RIRO103VU",   "OVKQ101RBT", "OVKQ102RBT", "OVKQ110BT", "OVKQ104BT",
                              "OVKQ105DLBT", "OVKQ106BT",  "VORI107RE",  "RAZI108ZA", "DUVA108DAV",
                              "OVKQ109BT",   "DEDA111ZO",  "OVKQ112BT",  "OVKQ113BT"};

std::vector<SessionCase> sessionCases() {
    std::vector<SessionCase> cases;
    for (const ScreenSize& size : SIZES)
        for (const char* model : MODELS)
            for (int part = 0; part <= SESSION_PARTS; ++part) cases.push_back({model, size, part});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(KeptEqualsDirectModels, ModelSessionTest, ::testing::ValuesIn(sessionCases()),
                         [](const ::testing::TestParamInfo<SessionCase>& info) {
                             return std::string(info.param.model) + "_" + sizeName(info.param.size) + "_" +
                                    std::to_string(info.param.part);
                         });

// --- The record list and the data details --------------------------------------

class ScreenSizeTest : public KeptEqualsDirectTest, public ::testing::WithParamInterface<ScreenSize> {
protected:
    // The parts of the record list's road compared: its rows made (from the
    // start-up screen on), its slow drags, its fast drags and flings (each
    // played undrawn up to its start).
    enum class ListPart { ROWS, SLOW, FAST };
    void scrollRecordList(ListPart part, bool throughView = false);
};

std::string sizeCaseName(const ::testing::TestParamInfo<ScreenSize>& info) { return sizeName(info.param); }

// A clamp-meter record line, saved in an earlier session.
std::string clampRecord(int i) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "2025/11/05,%02d:%02d:%02d,40mA, %d.%03d,mA,35.681236,139.767125,note %d,,2310452,WIDE,RMS",
                  (i / 3600) % 24, (i / 60) % 60, i % 60, i % 40, (i * 37) % 1000, i);
    return line;
}

// The data set of the connected measuring screen holds `count` records
// (the clamp's own saves off); false before the screen is there.
bool fillDataSet(int count) {
    btframework::BTContext* context = btframework::BTContext::getInstance();
    if (!connectedScreen() || !context || !context->data) return false;
    context->autoSave = false;
    btframework::BTDataRipository& lines = *context->data->getRepogitory();
    lines.clear();
    for (int i = 0; i < count; ++i) lines.push_back(clampRecord(i));
    return true;
}

template <typename T>
T* findIn(engine::Node* node) {
    if (!node) return nullptr;
    if (auto* found = dynamic_cast<T*>(node)) return found;
    for (engine::Node* child : node->getChildren())
        if (T* found = findIn<T>(child)) return found;
    return nullptr;
}

// A finger's drags over a view, one touch phase a frame: down, `moves`
// moves of `step` screen pixels, up, then `rest` frames; drags alternate
// their direction.
class Drags {
public:
    Drags(int moves, int rest, bool across) : moves_(moves), rest_(rest), across_(across) {}
    // The next phase at the view's centre; false once `drags` drags are done.
    bool step(engine::Node* view, float step, int drags) {
        const int cycle = moves_ + 2 + rest_;
        if (k_ >= drags * cycle) return false;
        const int phase = k_ % cycle;
        const float direction = (k_ / cycle) % 2 == 0 ? -1.0f : 1.0f;
        ++k_;
        engine::GLView* glView = engine::Director::getInstance()->getOpenGLView();
        if (phase == 0) {
            const engine::Size size = view->getContentSize();
            start_ = glView->designToScreen(view->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
        }
        const float moved = direction * step * float(std::min(phase, moves_));
        const engine::Vec2 at =
            across_ ? engine::Vec2(start_.x + moved, start_.y) : engine::Vec2(start_.x, start_.y + moved);
        if (phase == 0)
            glView->touchBegan(0, at.x, at.y);
        else if (phase <= moves_)
            glView->touchMoved(0, at.x, at.y);
        else if (phase == moves_ + 1)
            glView->touchEnded(0, at.x, at.y);
        return true;
    }

private:
    int moves_, rest_;
    bool across_;
    int k_ = 0;
    engine::Vec2 start_;
};

constexpr int LIST_RECORDS = 1000;

// The list of 1,000 records dragged up and down by a finger, slowly, then
// fast, flung and left to come to rest.
void ScreenSizeTest::scrollRecordList(ListPart part, bool throughView) {
    const ScreenSize& size = GetParam();
    const char* const names[] = {"list-rows-", "list-slow-", "list-fast-"};
    KeptDirectCheck check(names[int(part)] + sizeName(size) + (throughView ? "-view" : ""), Sampling{}, throughView);
    check.watch(part == ListPart::ROWS);
    bool tapped = false, filled = false, slowDone = false;
    Drags slow(24, 4, false), fast(8, 40, false);
    play(options(size, "OVKQ102RBT"), check, [&](Runner&) {
        if (!tapped) {
            tapped = tapFirstInstrument();
            return true;
        }
        if (!filled) {
            filled = fillDataSet(LIST_RECORDS);
            return true;
        }
        btframework::MeasuringDataList* list = findIn<btframework::MeasuringDataList>(connectedScreen());
        if (!list) return true;
        if (!list->drawDataList()) return true; // its rows, ten a frame
        if (part == ListPart::ROWS) return false;
        const float pixels = float(size.height) / 80;
        if (!slowDone) {
            check.watch(part == ListPart::SLOW);
            if (slow.step(list->getListView(), pixels, 2)) return true;
            slowDone = true;
        }
        if (part == ListPart::SLOW) return false;
        check.watch(true);
        return fast.step(list->getListView(), 6 * pixels, 2);
    });
    EXPECT_TRUE(filled);
    expectNoFault(check);
    if (throughView) EXPECT_GT(check.olderBuffersDrawn(), 0) << "no buffer came back after another was drawn";
}

TEST_P(ScreenSizeTest, TheRecordListFilledEqualsItsDirectDrawing) { scrollRecordList(ListPart::ROWS); }

TEST_P(ScreenSizeTest, TheRecordListDraggedSlowlyEqualsItsDirectDrawing) { scrollRecordList(ListPart::SLOW); }

TEST_P(ScreenSizeTest, TheRecordListFlungEqualsItsDirectDrawing) { scrollRecordList(ListPart::FAST); }

TEST_P(ScreenSizeTest, TheRecordListFlungThroughThePhoneViewEqualsItsDirectDrawing) {
    scrollRecordList(ListPart::FAST, true);
}

constexpr int DETAIL_RECORDS = 20;

// The data details of 20 records paged by swipes, each page sliding home.
TEST_P(ScreenSizeTest, TheDataDetailsPagedEqualItsDirectDrawing) {
    const ScreenSize& size = GetParam();
    KeptDirectCheck check("details-" + sizeName(size), Sampling{});
    bool tapped = false, opened = false;
    Drags swipes(12, 30, true);
    play(options(size, "OVKQ102RBT"), check, [&](Runner&) {
        if (!tapped) {
            tapped = tapFirstInstrument();
            return true;
        }
        engine::Director* director = engine::Director::getInstance();
        if (!opened) {
            if (!fillDataSet(DETAIL_RECORDS)) return true;
            auto* details =
                btframework::SceneDataDetails::create(btframework::BTContext::getInstance(), DETAIL_RECORDS - 1);
            if (!details) return false;
            director->replaceScene(details);
            opened = true;
            return true;
        }
        auto* details = dynamic_cast<btframework::SceneDataDetails*>(director->getRunningScene());
        if (!details || director->isInTransition() || !details->getPageView()) return true;
        return swipes.step(details->getPageView(), float(size.width) / 36, 4);
    });
    EXPECT_TRUE(opened);
    expectNoFault(check);
}

INSTANTIATE_TEST_SUITE_P(KeptEqualsDirectSizes, ScreenSizeTest, ::testing::ValuesIn(SIZES), sizeCaseName);

// --- The report sheet and the drawings, by the runner roads' touches ----------------

constexpr ScreenSize PHONE = SIZES[1];

// A touch road and the part of it compared: each case replays the road
// from its start and draws only its part (as a view that starts watching
// there), so that no case runs long.
enum class RoadKind { SHEET, DRAWING_DISPLAY, DRAWING_EDITOR };
struct TouchRoad {
    std::string name;
    RoadKind kind;
    int from, to;
};

void PrintTo(const TouchRoad& road, std::ostream* out) { *out << road.name; }

class TouchRoadTest : public KeptEqualsDirectTest, public ::testing::WithParamInterface<TouchRoad> {
protected:
    // The report road up to its typed text, with the insulation tester: a
    // reading entered automatically into the active cell, one by a tap on
    // the live plate, a cell typed into.
    RunnerOptions sheetRoad() {
        RunnerOptions o = options(PHONE, "RIRO103VU");
        o.instruments = {{"RIRO103VU", "RIRO103VU", "2300001", dir_.path() + "tester.txt"}};
        std::ofstream(o.instruments[0].scriptFile) << runnertest::REPORT_TESTER_LINES;
        std::string touches = runnertest::settledAfterWaits(runnertest::REPORT_ENTRY_TOUCHES);
        touches.replace(touches.find("SHOT_PLATE\n"), std::string("SHOT_PLATE\n").size(), "");
        return roadOptions(o, touches);
    }
    // From an empty drawing opened from the recent list: the editor with a
    // picture from the picker and three boxes, saved; then the display
    // measuring into the boxes, a comment and a colour, or in the editor an
    // item of each kind, the pen and the eraser, a view added and deleted,
    // saved and reopened.
    RunnerOptions drawingRoad(bool display) {
        runnertest::writeEmptyDrawingData(dir_.path() + "docs/OVK-BT/drawing/");
        runnertest::writePlan(dir_.path() + "plan.png");
        RunnerOptions o = options(PHONE, "OVKQ104BT");
        o.pictureFile = dir_.path() + "plan.png";
        o.instruments = {{"OVKQ104BT", "OVKQ104BT", "2209376", dir_.path() + "tester.txt"}};
        std::ofstream(o.instruments[0].scriptFile) << runnertest::DRAWING_TESTER_SCRIPT;
        return roadOptions(o, runnertest::DRAWING_OPEN_WITH_A_BOX +
                                  (display ? runnertest::DRAWING_MEASURE_TOUCHES : runnertest::DRAWING_EDITOR_TOUCHES));
    }
    // The options with the touches (ending in "quit"), their screenshots in the test's folder.
    RunnerOptions roadOptions(RunnerOptions o, std::string touches) {
        o.scriptFile = dir_.path() + "touches.txt";
        for (const char* shot : {"edited.png", "measured.png", "editor-reopened.png"})
            runnertest::placeScreenshots(touches, {shot}, dir_.path());
        std::ofstream(o.scriptFile) << touches << "quit\n";
        return o;
    }
};

TEST_P(TouchRoadTest, ThePartOfTheRoadEqualsItsDirectDrawing) {
    const TouchRoad& road = GetParam();
    runnertest::DataHome home(dir_.path() + "home");
    const RunnerOptions o =
        road.kind == RoadKind::SHEET ? sheetRoad() : drawingRoad(road.kind == RoadKind::DRAWING_DISPLAY);
    KeptDirectCheck check(road.name, Sampling{5, road.from, road.to});
    play(o, check, [&](Runner&) { return !check.played(); });
    expectNoFault(check);
}

// The sheet road runs about 1,190 frames, the drawing roads about 2,290.
// A part costs the road played up to its end and its own frames drawn: the
// sheet's form loads between frames 200 and 400 (some 1.5 s of a release
// build, drawn or not), so its parts after that are short.
std::vector<TouchRoad> touchRoads() {
    std::vector<TouchRoad> roads;
    // Parts from each start to the next (the last to the road's end).
    auto parts = [&](const std::string& name, RoadKind kind, std::vector<int> starts) {
        for (std::size_t i = 0; i < starts.size(); ++i)
            roads.push_back({name + "_" + std::to_string(i + 1), kind, starts[i],
                             i + 1 < starts.size() ? starts[i + 1] : std::numeric_limits<int>::max()});
    };
    parts("sheet", RoadKind::SHEET, {0, 300, 450, 550, 650, 750, 850, 950, 1070});
    const std::vector<int> drawing = {0, 300, 600, 900, 1200, 1500, 1800, 2100};
    parts("drawing_display", RoadKind::DRAWING_DISPLAY, drawing);
    parts("drawing_editor", RoadKind::DRAWING_EDITOR, drawing);
    return roads;
}

INSTANTIATE_TEST_SUITE_P(KeptEqualsDirectRoads, TouchRoadTest, ::testing::ValuesIn(touchRoads()),
                         [](const ::testing::TestParamInfo<TouchRoad>& info) { return info.param.name; });

// --- Random touches --------------------------------------------------------------

// A seeded run of random touches from the connected measuring screen on, as
// the random-touch bench plays them, compared from the first frame to the last.
struct RandomCase {
    unsigned seed;
    ScreenSize size;
    const char* model;
};

void PrintTo(const RandomCase& c, std::ostream* out) {
    *out << c.model << " at " << sizeName(c.size) << ", seed " << c.seed;
}

class RandomTouchTest : public KeptEqualsDirectTest, public ::testing::WithParamInterface<RandomCase> {};

// Steps of each run: a step is a gesture and up to a second of rest.
constexpr int RANDOM_STEPS = 40;

TEST_P(RandomTouchTest, EachComparedFrameOfTheRunEqualsItsDirectDrawing) {
    const RandomCase& c = GetParam();
    KeptDirectCheck check("random-" + std::string(c.model) + "-" + sizeName(c.size) + "-" + std::to_string(c.seed),
                          Sampling{});
    testsupport::RandomTouches touches(c.seed, RANDOM_STEPS);
    const RunnerOptions o = options(c.size, c.model);
    bool tapped = false, connected = false, ended = false;
    play(o, check, [&](Runner& r) {
        if (!tapped) {
            tapped = tapFirstInstrument();
            return true;
        }
        if (!connected) {
            connected = connectedScreen() != nullptr;
            return true;
        }
        ended = !touches.frame(r);
        return !ended;
    });
    EXPECT_TRUE(ended) << "the run gave up after " << touches.begun() << " steps";
    expectNoFault(check);
}

INSTANTIATE_TEST_SUITE_P(KeptEqualsDirectRandom, RandomTouchTest,
                         ::testing::Values(RandomCase{1, SIZES[1], "VORI107RE"}, RandomCase{2, SIZES[2], "OVKQ104BT"},
                                           RandomCase{3, SIZES[1], "DUVA108DAV"}, RandomCase{4, SIZES[2], "RAZI108ZA"},
                                           RandomCase{109, SIZES[2], "DEDA111ZO"},
                                           RandomCase{290, SIZES[1], "OVKQ109BT"}),
                         [](const ::testing::TestParamInfo<RandomCase>& info) {
                             return std::string(info.param.model) + "_" + sizeName(info.param.size) + "_seed" +
                                    std::to_string(info.param.seed);
                         });

} // namespace
