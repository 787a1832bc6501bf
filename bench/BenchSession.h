#pragma once
// One screen's session in the runner, timed as the user waits for it.
//
// The runner starts the app (--fast) from a clean start. A road drives it by
// touches, one touch phase a frame as a finger gives them: first the frames
// that lead to the screen (not timed), then the opening tap (the phase that
// begins it starts the timed frames), then the session on the screen until
// the road ends it. From the opening tap on, every frame is timed whole:
// the touch phase sent before it, the runner's step (host, simulators,
// scheduler, actions, the screens' updates and whatever a tap's handler
// builds) and the drawing of the running scene or transition into a picture
// of the screen's size (which follows a turn of the screen).
//
// The app's worker threads (sheet loader, workbook builder) run in real
// time; while one runs, or a screen's opening waits for its pictures to be
// decoded (ScreenOpening), a frame lasts at least its real 1/60 s (the rest
// is waited for outside the frame's time), so they get as far in a frame as
// on the phone.
//
// The peak resident size covers the whole run, from before the start.
// BENCH_SHOTS=DIR writes a screenshot of each session's end into DIR;
// BENCH_PICTURE_MB=N sets the shared picture budget (PictureBudget) to N MiB.
// BENCH_FRAME_DUMP=1 prints each timed frame (update, drawing, transition,
// running scene) on the error stream, to see where a session's time goes.
//
//   BenchSession::Road road;
//   road.open = [](BenchSession& s) { ... s.tap(row); return true; };
//   road.step = [](BenchSession& s) { return s.sinceOpen() < 5; };
//   const BenchSession::Times times = BenchSession::run(options, road);
//   BenchSession::counters(state, times);

#include <benchmark/benchmark.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/RunnerOptions.h"
#include "app/TouchScript.h"
#include "engine/Types.h"

class Runner;
namespace engine {
class Node;
class Scene;
} // namespace engine

class BenchSession {
public:
    struct Road {
        // With BENCH_SHOTS naming a folder, the screen at the session's end
        // is written there as NAME.png ("/" made "-").
        std::string name;
        // Every frame until it answers true, which it does in the frame it
        // queued the opening tap; these frames are not timed.
        std::function<bool(BenchSession&)> open;
        // Every frame from the opening tap on; false ends the session.
        std::function<bool(BenchSession&)> step;
    };
    struct Times {
        // Of every frame from the opening tap on, in ms: the whole frame,
        // its update (touch and runner's step), its drawing, the main
        // thread's own CPU time of it.
        std::vector<double> frames, update, render, cpu;
        // The frames drawn while a screen transition ran.
        std::vector<double> transition;
        // The frames outside a transition before the last one began (the
        // wait for the last screen opened).
        std::vector<double> waiting;
        double peakMb = 0;
        // The most the shared picture budget held after a frame: all, and
        // its kept pictures, drawn copies and prefetched pictures.
        double pictureMb = 0, keptMb = 0, copiesMb = 0, prefetchedMb = 0, reducedMb = 0;
        // The first frame of the phase the road marked (mark()), an index
        // into frames; frames.size() when none was marked.
        std::size_t markedFrom = 0;
        // Simulated seconds from the opening tap to the end.
        double seconds = 0;
        // The screen's size at the end (a rotation lock may have turned it).
        int width = 0, height = 0;
        // The road ended the session (else the run gave up first).
        bool ended = false;
    };

    explicit BenchSession(Runner& runner) : runner_(runner) {}

    // Runs the app with the options (their seconds are the give-up time)
    // along the road, the engine's log quiet.
    static Times run(const RunnerOptions& options, const Road& road);
    // Counters of a session, each screen bench's under the same names:
    // frames, p50_ms, p99_ms, worst_ms (the slowest frame, the opening tap's
    // included), open_ms (the slower of the opening tap's two frames, down and up),
    // update_p99_ms, render_p99_ms, cpu_p99_ms, trans_frames,
    // trans_worst_ms, wait_worst_ms (the slowest frame
    // of the wait for the last screen, before its transition), session_s, peak_mb, ref_ms (a cold full-screen copy at
    // the size the session ended at, measured now), p99_per_ref and
    // worst_per_ref, picture_mb (the shared picture budget's most, after a
    // frame), kept_mb, copies_mb, prefetched_mb, reduced_mb (each kind's most) and
    // picture_limit_mb. False (and the benchmark skipped with `error`) when the
    // session did not end.
    static bool counters(benchmark::State& state, const Times& times, const char* error);

    // Queued touches, one phase a frame, in screen pixels (y down).
    void tapAt(const engine::Vec2& screen);
    // The centre of the node.
    void tap(const engine::Node* node);
    void drag(const engine::Vec2& from, const engine::Vec2& to, int moves);
    void pinch(const engine::Vec2& centre, float fromDistance, float toDistance, int moves);
    // The frames from the next one on are a phase of their own (the pans
    // after a pinch): Times::markedFrom. Only the first call counts.
    void mark() {
        if (markedAt_ < 0) markedAt_ = long(framesTimed_);
    }
    // Phases are still queued (a gesture goes on).
    bool touching() const { return !phases_.empty(); }
    // The node's centre on the screen.
    static engine::Vec2 screenCentre(const engine::Node* node);

    Runner& runner() const { return runner_; }
    // Simulated seconds since the opening tap (0 before it).
    double sinceOpen() const;
    // The first instrument's session (its simulator's script) played out, or
    // its first pass ended (sessions repeat while the link stays up), at
    // least `tail` simulated seconds ago; call it every frame.
    bool playedOut(double tail);
    // The running scene as T, once no transition runs; null otherwise.
    template <class T>
    static T* shown() {
        return dynamic_cast<T*>(shownScene());
    }
    // The first node under root, depth first through visible nodes only,
    // that is a T and matches.
    template <class T>
    static T* find(engine::Node* root, const std::function<bool(T*)>& match = {}) {
        T* found = nullptr;
        visit(root, [&](engine::Node* n) {
            auto* t = dynamic_cast<T*>(n);
            if (t && (!match || match(t))) found = t;
            return found != nullptr;
        });
        return found;
    }
    // Taps the first instrument row of a device list on the running screen,
    // once one lists it; false until then.
    bool tapFirstInstrument();

private:
    static engine::Scene* shownScene();
    // Visits nodes depth first until `stop` answers true.
    static bool visit(engine::Node* node, const std::function<bool(engine::Node*)>& stop);
    void queue(const TouchScript::Step& step);
    // Sends the next queued phase.
    void sendNext();

    Runner& runner_;
    std::deque<TouchScript::TouchPhase> phases_;
    double openedAt_ = -1;
    // Frames timed so far, and the first of the marked phase (-1: none).
    std::size_t framesTimed_ = 0;
    long markedAt_ = -1;
    double playedOutAt_ = -1;
    // The script step the first instrument was at in the last frame.
    std::size_t lastPosition_ = 0;
};
