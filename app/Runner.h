#pragma once
// Starts the app as the phone would and runs it.
//
//   Runner runner(options);
//   Runner::installSignalHandlers();   // Ctrl-C and SIGTERM stop cleanly
//   return runner.run();
//
// Start, in this order: the folders made absolute (a relative one is taken
// from the current folder); the engine's resource root (the built assets,
// which must hold "localize/en.strings"), the writable folder, the language;
// the renderer's switches (--draw-directly, --mark-repaints; both off again
// at the stop); the simulated host with the instruments in range, installed
// on the bridge; a view of the frame size and density; the models
// registered and the screens installed (the start-up screen comes first);
// the app-init entry; launch; the first surface size.
// Bad options or files stop the start with a message before anything runs.
//
// The loop runs frames in real time (the app's frame interval, about 60 a
// second, each frame's time step from a steady clock) or, with --fast, back
// to back with a fixed step. With --fast the engine's clock (engine::Clock:
// wall time, local time, the monotonic ticks of interval logging) is the
// frames' time, starting at the real time of the start, so timers, record
// times and "new" marks run as they would in real time; it returns to the
// real clock at the stop. Each frame: a surface change the host owes after
// a rotation lock, the touch script's next step, the clock's step (--fast),
// host tick, the import page's tick, engine frame, the report lines below.
// The host writes data files on the write queue (engine::WriteQueue), so a
// frame never waits for the disk's syncs; with --fast a frame ends once its
// saves have landed (unless RunnerOptions::writesOverlapFrames), so replays
// do not depend on the disk's speed.
// It ends on requestStop() (Ctrl-C), the script's "quit" or --seconds. Then:
// the app goes to the background (unless it is there), the AppShell is
// destroyed ("applicationExit"), the scenes end and the host is removed.
//
// Printed, one line each, as it happens:
//   in range: KEY-SERIAL at ADDRESS               each instrument, at the start
//   meterapp: serving http://127.0.0.1:8081/      the app's HTTP server, after
//                                                 the second frame (--port)
//   meterapp: open http://127.0.0.1:8082/ ...     the phone view (PhoneView),
//                                                 when on (--view-port,
//                                                 --no-view); its input is
//                                                 played at the start of each
//                                                 frame, as the script's is
//   meterapp: screen SceneMeasuring               a new screen (as its
//                                                 transition begins)
//   meterapp: connected to KEY-SERIAL at ADDRESS  the link is up
//   meterapp: disconnected from KEY-SERIAL at ... the link is down
//   meterapp: saved PATH (N bytes)                a data file written through
//                                                 the host, once it landed;
//                                                 when the file on disk is not
//                                                 what was written, "the file
//                                                 PATH was not saved" on the
//                                                 error stream
//   meterapp: screenshot FILE (WxH)               a script's screenshot
//   host: openExcel(...)                          the host's actions
//                                                 (lockRotation, syncFile...),
//                                                 from whatever thread records
//                                                 them
//
// Rotation: "rotate" turns the screen (a surface change to the turned size)
// unless the app has locked the rotation; a lock turns the screen itself
// (AppShell does) and the runner then reports that size as the surface size,
// as a phone does after turning.
//
// run() answers 0 after a clean stop, 1 when a script step failed (a
// screenshot that could not be written, a settle that ran out of time), 2 when the start failed.

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "app/RunnerOptions.h"
#include "app/TouchScript.h"

class PhoneView;
namespace sim {
class Instrument;
} // namespace sim
namespace simhost {
class ImportPagePlayer;
class SimulatedHost;
struct HostAction;
} // namespace simhost

class Runner {
public:
    static constexpr double FAST_STEP = 1.0 / 60.0;
    // A file of the built assets: a folder without it is not the assets.
    static constexpr const char* ASSETS_MARKER = "localize/en.strings";
    // A longer real frame (a stall of the machine) counts as this much.
    static constexpr double LONGEST_STEP = 0.25;

    explicit Runner(RunnerOptions options, std::ostream& out, std::ostream& err);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    int run();

    // Ends the loop at the next frame; safe from a signal handler and from any
    // thread. A new Runner starts with the request cleared.
    static void requestStop() noexcept;
    static bool stopRequested() noexcept;
    // SIGINT and SIGTERM call requestStop(); a second one ends the process.
    static void installSignalHandlers();

    // Called after every frame (tests).
    void setFrameHook(std::function<void(Runner&)> hook) { frameHook_ = std::move(hook); }
    unsigned long framesRun() const { return frames_; }
    double elapsed() const { return time_; }
    // While running; null before the start and after the stop.
    simhost::SimulatedHost* host() const { return host_.get(); }
    // The phone view while running with it; null otherwise.
    PhoneView* phoneView() const { return view_.get(); }
    // The instruments put in range, in the order given; kept after the stop
    // so that a test can read what they were sent.
    const std::vector<std::shared_ptr<sim::Instrument>>& instruments() const { return instruments_; }
    // Turns the screen as the script's "rotate" does (between frames).
    void rotate();

private:
    bool start();
    void loop();
    void frame(double dt);
    void playScript();
    // While a settle step holds: false for a frame with no script step.
    bool settle();
    // The view's server starts (its workers' threads) on a thread of its
    // own while the app launches; after the first frame finishView waits for
    // it and prints the address.
    void beginView();
    void finishView();
    void playView();
    void perform(const TouchScript::Step& step);
    void inject(const TouchScript::TouchPhase& phase);
    void screenshot(const std::string& file);
    void deliverLockedSurface();
    void stop();
    void say(const std::string& line);
    void warn(const std::string& line);
    void printAction(const simhost::HostAction& action);
    void reportScreen();
    // "meterapp: serving http://127.0.0.1:PORT/" after the second frame (the
    // server starts as it begins: the first frame does not need it).
    void reportServer();
    // The import page's player, made once the server's port is known.
    simhost::ImportPagePlayer& page();
    void reportLink();
    void reportSaves();

    RunnerOptions options_;
    std::ostream& out_;
    std::ostream& err_;
    std::mutex outMutex_;
    std::unique_ptr<simhost::SimulatedHost> host_;
    // Plays the import page in the web view that renders nothing.
    std::unique_ptr<simhost::ImportPagePlayer> page_;
    // The browser view of the screen, when on.
    std::unique_ptr<PhoneView> view_;
    // The view while its server starts, and the start's error ("" when up).
    std::unique_ptr<PhoneView> startingView_;
    std::future<std::string> viewStart_;
    std::string shownScreenName_;
    std::vector<std::shared_ptr<sim::Instrument>> instruments_;
    std::function<void(Runner&)> frameHook_;

    TouchScript script_;
    std::size_t nextStep_ = 0;
    double readyAt_ = 0;
    std::vector<TouchScript::TouchPhase> phases_;
    std::size_t nextPhase_ = 0;
    // A settle step: frames wait for the app's workers until settled.
    bool settling_ = false;
    int idleFrames_ = 0;
    std::chrono::steady_clock::time_point settleUntil_;

    bool launched_ = false;
    bool inBackground_ = false;
    bool quit_ = false;
    bool stepFailed_ = false;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    // -1 unlocked; else the value the app locked with.
    std::atomic<int> rotationLock_{-1};
    std::atomic<bool> surfaceOwed_{false};

    // Set when --fast made the engine's clock follow the frames.
    bool ownsClock_ = false;
    // Compared only, never used: the screen last reported.
    const void* shownScreen_ = nullptr;
    std::string linkedAddress_;
    // "KEY-SERIAL at ADDRESS" by address.
    std::map<std::string, std::string> instrumentNames_;

    unsigned long frames_ = 0;
    double time_ = 0;
};
