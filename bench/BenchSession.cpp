/*
 * Drives the app through one scripted session and times its frames from inside the runner's frame
 * hook. At each hook call the frame that just ran is measured and drawn, the clock restarts, the
 * road decides what to do next, and one queued touch phase goes to the view, so that a touch is
 * paid for by the frame after it. The gesture methods only queue phases; sendNext delivers them.
 * The collected times come back from run as plain vectors, which counters then boils down to
 * benchmark counters.
 */
#include "BenchSession.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <typeinfo>

#include "BenchRunner.h"
#include "app/Runner.h"
#include "core/BackgroundWork.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Screenshot.h"
#include "engine/render/PictureBudget.h"
#include "engine/ui/ListView.h"
#include "screens/DeviceListView.h"
#include "screens/ScreenOpening.h"
#include "sim/Instrument.h"

namespace {

using Clock = std::chrono::steady_clock;
// A double, so dividing a byte count by it keeps the fraction: 1572864 bytes give 1.5.
constexpr double MIB = 1 << 20;

// A frame of the phone while the app's workers run.
const Clock::duration FRAME_PERIOD =
    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(Runner::FAST_STEP));

double millisBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// 0 for no values, so a session without a transition still reports its worst transition frame, as
// 0.
double maxOf(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

} // namespace

// All locals the hook captures by reference live until runner.run() returns. The log's quiet flag
// is process-wide, so its earlier value is kept and put back at the end.
BenchSession::Times BenchSession::run(const RunnerOptions& options, const Road& road) {
    const bool wasQuiet = engine::Log::isQuiet();
    engine::Log::setQuiet(true);
    BenchRunner::forgetLastRun(options.writableDir);
    // BENCH_PICTURE_MB=N: the shared picture budget at N MiB, to weigh its size.
    if (const char* mb = std::getenv("BENCH_PICTURE_MB"); mb && std::atoi(mb) > 0)
        engine::PictureBudget::shared().setLimit(std::size_t(std::atoi(mb)) << 20);
    // Must come before the Runner is built, or the app's start would be missing from the peak.
    BenchRunner::resetPeakResident();
    // BENCH_FRAME_DUMP=1: each timed frame's update and drawing on the error stream.
    const bool dumpFrames = std::getenv("BENCH_FRAME_DUMP") != nullptr;
    Times times;
    cairo_surface_t* picture = nullptr;
    // Describes what `picture` holds from the last drawing, so the two must change together: a new
    // picture needs an empty Laid.
    engine::RenderContext::Laid held{};
    bool open = false;
    // Frames outside a transition since the last one.
    std::vector<double> waited;
    Clock::time_point frameStart{};
    double cpuStart = 0;
    std::ostringstream out, err;
    Runner runner(options, out, err);
    BenchSession session(runner);
    // The runner's step lies between two calls of this hook, so a frame's update is the time from
    // the end of one call's bookkeeping to the start of the next call.
    runner.setFrameHook([&](Runner& r) {
        engine::Director* director = engine::Director::getInstance();
        // False still in the call where the road queues its opening tap. That call's sendNext
        // delivers the first phase, so the first timed frame is the one that handles it.
        if (open) {
            const auto drawn = Clock::now();
            const engine::Size size = director->getOpenGLView()->getFrameSize();
            times.width = int(size.width);
            times.height = int(size.height);
            // The phone's screen is no new memory: a new picture (after a
            // turn) is made outside the frame's time.
            if (!picture || cairo_image_surface_get_width(picture) != times.width ||
                cairo_image_surface_get_height(picture) != times.height) {
                if (picture) cairo_surface_destroy(picture);
                picture = BenchRunner::framePicture(times.width, times.height);
                held = engine::RenderContext::Laid{};
            }
            // A second clock reading, apart from `drawn`: whatever making a new picture took falls
            // between the two and counts as neither update nor render.
            const auto renderStart = Clock::now();
            BenchRunner::renderFrame(picture, &held);
            const auto end = Clock::now();
            const double update = millisBetween(frameStart, drawn), render = millisBetween(renderStart, end);
            times.update.push_back(update);
            times.render.push_back(render);
            times.frames.push_back(update + render);
            times.cpu.push_back(BenchRunner::threadCpuMillis() - cpuStart);
            if (dumpFrames) {
                engine::Scene* running = director->getRunningScene();
                std::fprintf(stderr, "frame %zu update %.2f render %.2f%s %s\n", times.frames.size() - 1, update,
                             render, director->isInTransition() ? " transition" : "",
                             running ? typeid(*running).name() : "-");
            }
            // Frames outside a transition gather in `waited`, and the first frame of the next
            // transition moves them to times.waiting. Later frames of the same transition find
            // `waited` empty and leave the result alone. With frames w1 w2 T T w3 T, waiting ends
            // as just w3; with no transition at all it stays empty.
            if (director->isInTransition()) {
                times.transition.push_back(update + render);
                if (!waited.empty()) times.waiting = std::move(waited);
                waited.clear();
            } else {
                waited.push_back(update + render);
            }
            const engine::PictureBudget& budget = engine::PictureBudget::shared();
            using Kind = engine::PictureBudget::Kind;
            times.pictureMb = std::max(times.pictureMb, budget.bytes() / MIB);
            times.keptMb = std::max(times.keptMb, budget.bytes(Kind::KEPT) / MIB);
            times.copiesMb = std::max(times.copiesMb, budget.bytes(Kind::COPY) / MIB);
            times.prefetchedMb = std::max(times.prefetchedMb, budget.bytes(Kind::PREFETCHED) / MIB);
            times.reducedMb = std::max(times.reducedMb, budget.bytes(Kind::REDUCED) / MIB);
        }
        // So is a frame while an opening waits for the prefetcher's worker.
        if (btframework::BackgroundWork::running() > 0 || btframework::ScreenOpening::waiting())
            std::this_thread::sleep_until(frameStart + FRAME_PERIOD);
        // Taken after the sleep, so the padding is in no frame's time, but before the road and
        // sendNext, whose work counts towards the next frame's update.
        frameStart = Clock::now();
        cpuStart = BenchRunner::threadCpuMillis();
        // Set before the road runs, so that mark() points at the next frame: with 42 frames timed
        // (0 to 41) it stores 42, the first frame that can carry touches queued now.
        session.framesTimed_ = times.frames.size();
        if (!open) {
            // As on the phone: a screen opens once its pictures are decoded.
            btframework::ScreenOpening::setOpensWithinTap(false);
            open = road.open(session);
            if (open) session.openedAt_ = r.elapsed();
        } else if (!road.step(session)) {
            // The peak is read before the screenshot, whose own memory would otherwise raise it.
            times.ended = true;
            times.seconds = session.sinceOpen();
            times.peakMb = BenchRunner::peakResidentMb();
            if (const char* shots = std::getenv("BENCH_SHOTS")) {
                std::string name = road.name;
                std::replace(name.begin(), name.end(), '/', '-');
                engine::Screenshot::capture(std::string(shots) + "/" + name + ".png");
            }
            Runner::requestStop();
            return;
        }
        session.sendNext();
    });
    runner.run();
    // The road did not end the session, so the peak was not read in the hook.
    if (!times.ended) times.peakMb = BenchRunner::peakResidentMb();
    times.markedFrom = session.markedAt_ < 0 ? times.frames.size() : std::size_t(session.markedAt_);
    if (picture) cairo_surface_destroy(picture);
    btframework::ScreenOpening::setOpensWithinTap(true);
    engine::Log::setQuiet(wasQuiet);
    return times;
}

// The check comes first because the code below reads frames[0] and needs a known screen size for
// the reference copy.
bool BenchSession::counters(benchmark::State& state, const Times& times, const char* error) {
    if (!times.ended || times.frames.empty()) {
        state.SkipWithError(error);
        return false;
    }
    const double reference = BenchRunner::coldScreenCopyMillis(times.width, times.height);
    const double p99 = BenchRunner::percentile(times.frames, 0.99), worst = maxOf(times.frames);
    state.counters["frames"] = double(times.frames.size());
    state.counters["p50_ms"] = BenchRunner::percentile(times.frames, 0.5);
    state.counters["p99_ms"] = p99;
    state.counters["worst_ms"] = worst;
    // A tap is sent as two phases in two frames, down then up, which are frames 0 and 1 when the
    // road opens with a tap.
    state.counters["open_ms"] = std::max(times.frames[0], times.frames.size() > 1 ? times.frames[1] : 0.0);
    state.counters["update_p99_ms"] = BenchRunner::percentile(times.update, 0.99);
    state.counters["render_p99_ms"] = BenchRunner::percentile(times.render, 0.99);
    state.counters["cpu_p99_ms"] = BenchRunner::percentile(times.cpu, 0.99);
    state.counters["trans_frames"] = double(times.transition.size());
    state.counters["trans_worst_ms"] = maxOf(times.transition);
    state.counters["wait_worst_ms"] = maxOf(times.waiting);
    state.counters["session_s"] = times.seconds;
    state.counters["peak_mb"] = times.peakMb;
    state.counters["picture_mb"] = times.pictureMb;
    state.counters["kept_mb"] = times.keptMb;
    state.counters["copies_mb"] = times.copiesMb;
    state.counters["prefetched_mb"] = times.prefetchedMb;
    state.counters["reduced_mb"] = times.reducedMb;
    state.counters["picture_limit_mb"] = engine::PictureBudget::shared().limit() / MIB;
    state.counters["ref_ms"] = reference;
    // Relates the frame time to the machine's memory speed: a p99 of 6 ms against a reference of
    // 1.5 ms gives 4.
    state.counters["p99_per_ref"] = reference > 0 ? p99 / reference : 0;
    state.counters["worst_per_ref"] = reference > 0 ? worst / reference : 0;
    return true;
}

double BenchSession::sinceOpen() const { return openedAt_ < 0 ? 0 : runner_.elapsed() - openedAt_; }

// Needs at least one instrument. A restarted script shows only as a position lower than at the
// last call, for example 9 and then 0, so skipped calls can miss it. The first end seen is kept,
// and `tail` counts from there.
bool BenchSession::playedOut(double tail) {
    const sim::Instrument* instrument = runner_.instruments().front().get();
    const std::size_t at = instrument->scriptPosition();
    // A pass that ends starts the next one from the first step.
    if (playedOutAt_ < 0 && (instrument->scriptFinished() || at < lastPosition_)) playedOutAt_ = runner_.elapsed();
    lastPosition_ = at;
    return playedOutAt_ >= 0 && runner_.elapsed() - playedOutAt_ >= tail;
}

// The centre is taken in the node's own coordinates, then converted to world and on to screen
// pixels, which is what the touch steps take.
engine::Vec2 BenchSession::screenCentre(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    const engine::Vec2 world = node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    return engine::Director::getInstance()->getOpenGLView()->designToScreen(world);
}

void BenchSession::tapAt(const engine::Vec2& screen) {
    TouchScript::Step step;
    step.kind = TouchScript::Step::Kind::Tap;
    step.x = screen.x;
    step.y = screen.y;
    queue(step);
}

void BenchSession::tap(const engine::Node* node) { tapAt(screenCentre(node)); }

void BenchSession::drag(const engine::Vec2& from, const engine::Vec2& to, int moves) {
    TouchScript::Step step;
    step.kind = TouchScript::Step::Kind::Drag;
    step.x = from.x;
    step.y = from.y;
    step.x2 = to.x;
    step.y2 = to.y;
    step.steps = moves;
    queue(step);
}

void BenchSession::pinch(const engine::Vec2& centre, float fromDistance, float toDistance, int moves) {
    TouchScript::Step step;
    step.kind = TouchScript::Step::Kind::Pinch;
    step.x = centre.x;
    step.y = centre.y;
    step.startDistance = fromDistance;
    step.endDistance = toDistance;
    step.steps = moves;
    queue(step);
}

// Phases go to the back, so a gesture queued during another one starts after it has finished.
void BenchSession::queue(const TouchScript::Step& step) {
    for (TouchScript::TouchPhase& phase : TouchScript::phasesOf(step)) phases_.push_back(std::move(phase));
}

// The phase is copied and removed before it is handled, so touching() already tells the state
// after it while the app's handlers run.
void BenchSession::sendNext() {
    if (phases_.empty()) return;
    const TouchScript::TouchPhase phase = phases_.front();
    phases_.pop_front();
    engine::Director::getInstance()->getOpenGLView()->handleTouches(phase.code, phase.points);
}

// Null during a transition, which find() accepts as a root and answers with null, so callers
// simply try again next frame.
engine::Scene* BenchSession::shownScene() {
    engine::Director* director = engine::Director::getInstance();
    return director->isInTransition() ? nullptr : director->getRunningScene();
}

// An invisible node hides its whole subtree from the search, even children that are visible
// themselves.
bool BenchSession::visit(engine::Node* node, const std::function<bool(engine::Node*)>& stop) {
    if (!node || !node->isVisible()) return false;
    if (stop(node)) return true;
    for (engine::Node* child : node->getChildren())
        if (visit(child, stop)) return true;
    return false;
}

// True means that the tap is queued, not yet delivered. Rows with a negative tag are passed over.
bool BenchSession::tapFirstInstrument() {
    if (touching()) return false;
    auto* list = find<btframework::DeviceListView>(shownScene());
    if (!list || !list->getListView()) return false;
    for (engine::ui::Widget* item : list->getListView()->getItems()) {
        if (item->getTag() < 0) continue;
        tap(item);
        return true;
    }
    return false;
}
