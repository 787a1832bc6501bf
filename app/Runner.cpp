#include "app/Runner.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cxxabi.h>
#include <filesystem>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <typeinfo>

#include "app/InstrumentCatalog.h"
#include "app/PhoneView.h"
#include "bridge/Registry.h"
#include "core/AppEntry.h"
#include "core/AppShell.h"
#include "core/BackgroundWork.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Screenshot.h"
#include "engine/SettingsStore.h"
#include "engine/WriteQueue.h"
#include "engine/ui/EditBox.h"
#include "host/ImportPagePlayer.h"
#include "host/SimulatedHost.h"
#include "models/ModelRegistration.h"
#include "report/XlsxServer.h"
#include "screens/ScreenInstall.h"
#include "screens/ScreenOpening.h"

namespace {

// Lock-free, so the signal handler may set it.
std::atomic<bool> stopFlag{false};
// A flag that needed a lock could hang the process if the signal came while the lock was held, so
// a platform without a lock-free one must fail to compile.
static_assert(std::atomic<bool>::is_always_lock_free);

// Times are sums of frame steps; this absorbs their rounding.
constexpr double TIME_SLACK = 1e-9;

extern "C" void onStopSignal(int signal) {
    Runner::requestStop();
    // A second signal ends the process the usual way.
    std::signal(signal, SIG_DFL);
}

// An existing folder is no error for create_directories, so success is judged by ec and by what is
// there afterwards. error is written without a null check and must be given.
bool makeFolder(const std::string& dir, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        *error = "cannot create the folder " + dir + (ec ? ": " + ec.message() : "");
        return false;
    }
    return true;
}

engine::Director* director() { return engine::Director::getInstance(); }

// The folder as an absolute path ("" stays ""). The engine resolves a relative
// name against its resource root, so a relative folder would be looked for
// inside the assets instead of where it was meant.
std::string absoluteFolder(const std::string& dir) {
    if (dir.empty()) return dir;
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(dir, ec);
    // The path is made absolute from the current folder and tidied by text alone: from /work,
    // "a/../pics" becomes /work/pics. If that fails, the name goes on as given.
    return ec ? dir : path.lexically_normal().string();
}

// A class name without its namespace ("SceneMeasuring").
std::string className(const engine::Node& node) {
    // typeid on a reference gives the object's real class, not Node. The demangled text is
    // allocated by the library and freed below, which is also valid for null; if demangling fails,
    // the mangled name is used. For "app::SceneMeasuring" the last "::" is at 3, so the name
    // starts at 5.
    const char* mangled = typeid(node).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : mangled;
    std::free(plain);
    const auto colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

// The screen's class name; a plain scene that holds a view (the setup
// views) is named after the view.
std::string screenName(const engine::Scene& scene) {
    // The types must be exactly equal, so a class derived from Scene keeps its own name even when
    // it has children.
    if (typeid(scene) == typeid(engine::Scene) && !scene.getChildren().empty())
        return className(*scene.getChildren().front());
    return className(scene);
}

std::int64_t micros(double seconds) { return std::llround(seconds * 1e6); }

} // namespace

// Clearing the flag keeps a stop asked for in an earlier run in this process from ending this one
// at once. A stop requested before this point is forgotten.
Runner::Runner(RunnerOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err) {
    stopFlag.store(false);
}

// After run() the host is already gone and nothing is left to do. This covers a Runner that ends
// while still started, for example when an exception leaves the loop.
Runner::~Runner() {
    if (host_) stop();
}

// Called from the signal handler, so it may do no more than set the atomic: no output, no locks,
// no allocation.
void Runner::requestStop() noexcept { stopFlag.store(true); }

bool Runner::stopRequested() noexcept { return stopFlag.load(); }

// Both signals share the handler, but each goes back to its default by itself: SIGTERM after a
// first SIGINT is still an orderly stop. The loop sees the flag before its next frame.
void Runner::installSignalHandlers() {
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Saves may be reported from the write queue's thread, so each line is written whole under a lock
// that warn() shares.
void Runner::say(const std::string& line) {
    std::lock_guard<std::mutex> lock(outMutex_);
    out_ << line << std::endl;
}

void Runner::warn(const std::string& line) {
    std::lock_guard<std::mutex> lock(outMutex_);
    err_ << "meterapp: " << line << std::endl;
}

void Runner::printAction(const simhost::HostAction& action) {
    say("host: " + action.toString());
    // Host actions come from the app's worker threads too.
    std::lock_guard<std::mutex> lock(outMutex_);
    if (view_) view_->tellHostAction(action);
}

// Returns 2 when the start failed, 1 when a screenshot or a settle step failed, and 0 otherwise.
// stop() also follows a failed start, since the clock, the host or the engine may already have
// been changed by then.
int Runner::run() {
    if (!start()) {
        stop();
        return 2;
    }
    loop();
    stop();
    say("meterapp: stopped");
    return stepFailed_ ? 1 : 0;
}

bool Runner::start() {
    std::string error;
    const auto fail = [&](const std::string& message) {
        warn(message);
        return false;
    };

    // Everything that can be wrong with the options' files, before anything runs.
    for (std::string* dir : {&options_.assetsDir, &options_.documentsDir, &options_.writableDir}) {
        *dir = absoluteFolder(*dir);
    }
    if (!std::filesystem::is_directory(options_.assetsDir)) {
        return fail("the assets folder \"" + options_.assetsDir +
                    "\" does not exist (build the assets, or give --assets DIR)");
    }
    if (!std::filesystem::is_regular_file(std::filesystem::path(options_.assetsDir) / ASSETS_MARKER)) {
        return fail("the folder \"" + options_.assetsDir + "\" holds no " + ASSETS_MARKER +
                    ", so it is not the built assets folder (give --assets DIR)");
    }
    if (!options_.scriptFile.empty()) {
        auto script = TouchScript::load(options_.scriptFile, &error);
        if (!script) return fail(error);
        script_ = std::move(*script);
    }
    const std::vector<RunnerOptions::Instrument> wanted =
        options_.instruments.empty() ? InstrumentCatalog::defaults() : options_.instruments;
    std::vector<std::shared_ptr<sim::Instrument>> instruments;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        auto instrument = InstrumentCatalog::create(wanted[i], i, &error);
        if (!instrument) return fail(error);
        instruments.push_back(std::move(instrument));
    }
    instruments_ = instruments;
    if (!options_.pictureFile.empty() && !std::filesystem::is_regular_file(options_.pictureFile))
        return fail("the picture \"" + options_.pictureFile + "\" does not exist");
    simhost::HostConfig config;
    // Saves sync to disk off the app's thread, as a phone's host writes files.
    config.queueWrites = true;
    if (!options_.documentsDir.empty()) config.documentsDir = options_.documentsDir;
    if (!options_.pictureFile.empty()) config.pictureFile = std::filesystem::absolute(options_.pictureFile).string();
    if (!makeFolder(config.documentsDir, &error)) return fail(error);
    if (!options_.writableDir.empty() && !makeFolder(options_.writableDir, &error)) return fail(error);

    if (options_.verbose) engine::Log::setTraces(true);

    // A screen opens once its pictures are decoded off the main thread; a
    // replay opens it within the tap's frame, the same from run to run.
    btframework::ScreenOpening::setOpensWithinTap(options_.fast);

    // With --fast the engine's clock is the frames' time, from the real time now.
    if (options_.fast && !engine::Clock::isFake()) {
        engine::Clock::setFakeUs(engine::Clock::realtimeUs());
        ownsClock_ = true;
    }

    // The engine, as the phone leaves it before loading the app.
    director()->reset();
    engine::Renderer::setDrawsDirectly(options_.drawDirectly);
    engine::Renderer::setMarksRepaints(options_.markRepaints);
    auto* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(options_.assetsDir);
    if (!options_.writableDir.empty()) files->setWritablePath(options_.writableDir);
    // The settings store is read from this writable folder, as a fresh
    // process reads it, also when an earlier run in this process used another.
    engine::SettingsStore::getInstance()->reloadFrom("");
    if (options_.language == "ja") engine::Application::setCurrentLanguage(engine::LanguageType::JAPANESE);
    if (options_.language == "en") engine::Application::setCurrentLanguage(engine::LanguageType::ENGLISH);

    // The host and the instruments in range.
    host_ = std::make_unique<simhost::SimulatedHost>(config);
    host_->setActionListener([this](const simhost::HostAction& action) { printAction(action); });
    host_->setRotationCallbacks(
        [this](int orientation) {
            rotationLock_.store(orientation);
            surfaceOwed_.store(true);
        },
        [this] { rotationLock_.store(-1); });
    for (const auto& instrument : instruments) {
        host_->addPeripheral(instrument);
        instrumentNames_[instrument->address()] = instrument->bluetoothName() + " at " + instrument->address();
        say("in range: " + instrumentNames_[instrument->address()]);
    }
    host_->install();
    reportSaves();
    if (options_.view) beginView();

    // The screen.
    screenWidth_ = options_.frameWidth;
    screenHeight_ = options_.frameHeight;
    engine::GLView* view = engine::GLView::create("OVK-BT");
    view->setFrameSize(static_cast<float>(screenWidth_), static_cast<float>(screenHeight_));
    director()->setOpenGLView(view);
    director()->setScreenDpi(options_.dpi);

    // The app.
    registerAllModels();
    btframework::installScreens();
    btframework::XlsxServer::setListeningPort(options_.port);
    appInit(nullptr);
    if (!engine::Application::notifyLaunch()) return fail("the app did not launch");
    launched_ = true;
    engine::Application::notifySurfaceChanged(screenWidth_, screenHeight_);

    std::ostringstream banner;
    banner << "meterapp: running " << screenWidth_ << "x" << screenHeight_ << " at " << options_.dpi
           << " dpi, documents in " << host_->getDocumentDirectory();
    if (!options_.scriptFile.empty()) banner << ", replaying " << options_.scriptFile;
    banner << (options_.fast ? " (fast)" : "") << "; Ctrl-C stops";
    say(banner.str());
    return true;
}

void Runner::beginView() {
    // Uploaded pictures are kept with the app's own files, as a phone's
    // picker hands the app a copy in its sandbox.
    // Made here, before the app's launch looks through the writable folder.
    startingView_ = std::make_unique<PhoneView>(*host_, instruments_, options_.assetsDir + "/viewsamples",
                                                engine::FileUtils::getInstance()->getWritablePath() + ".viewpictures");
    startingView_->prepareFirstFrame(options_.frameWidth, options_.frameHeight);
    // A few hundred workers take the server tens of milliseconds to start:
    // meanwhile the app launches and runs its first frame (finishView).
    viewStart_ = std::async(std::launch::async, [view = startingView_.get(), port = options_.viewPort] {
        std::string error;
        if (view->start(port, &error)) return std::string();
        // The usual port taken (another run holds it): any free one.
        if (port == RunnerOptions::DEFAULT_VIEW_PORT && view->start(0, &error)) return std::string();
        return error.empty() ? std::string("the phone view did not start") : error;
    });
}

void Runner::finishView() {
    if (!viewStart_.valid()) return;
    const std::string error = viewStart_.get();
    std::unique_ptr<PhoneView> view = std::move(startingView_);
    if (!error.empty()) {
        warn(error + "; running without it");
        return;
    }
    say("meterapp: open " + view->address() + " in a browser to see and use the phone");
    std::lock_guard<std::mutex> lock(outMutex_);
    view_ = std::move(view);
}

// Everything the page sent is played in this one frame, unlike script steps. Touches are dropped
// silently in the background, while steps go to perform(), which warns about those it skips.
void Runner::playView() {
    for (PhoneView::Action& action : view_->takeActions()) {
        if (!action.touch) {
            perform(action.step);
        } else if (!inBackground_) {
            inject(action.phase);
        }
    }
}

// The server starts off the main thread as the second frame begins; asking
// for its port waits for that start, so it is asked only once that frame ran.
simhost::ImportPagePlayer& Runner::page() {
    // Made once and then kept. The port really in use is preferred; the option's port stands in
    // when the application has no server to ask.
    if (!page_) {
        auto* shell = dynamic_cast<AppShell*>(engine::Application::getInstance());
        page_ = std::make_unique<simhost::ImportPagePlayer>(shell && shell->getServer() ? shell->getServer()->port()
                                                                                        : options_.port);
    }
    return *page_;
}

void Runner::reportServer() {
    auto* shell = dynamic_cast<AppShell*>(engine::Application::getInstance());
    btframework::AppServer* server = shell ? shell->getServer() : nullptr;
    if (server && server->port() > 0) {
        say("meterapp: serving http://127.0.0.1:" + std::to_string(server->port()) + "/");
    } else {
        say("meterapp: no HTTP server (port " + std::to_string(options_.port) + " taken?)");
    }
}

void Runner::loop() {
    using Clock = std::chrono::steady_clock;
    double interval = director()->getAnimationInterval();
    if (!(interval > 0)) interval = FAST_STEP;
    const double step = options_.fast ? FAST_STEP : interval;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));

    auto last = Clock::now();
    auto next = last;
    double dt = step;
    double ahead = 0; // how far the app's clock has stepped beyond the wall clock
    while (!stopRequested() && !quit_) {
        frame(dt);
        if (options_.seconds && time_ + TIME_SLACK >= *options_.seconds) break;
        if (options_.fast) continue;
        next += period;
        bool showsClick = false;
        const auto now = Clock::now();
        if (next < now) {
            next = now; // behind: go on from here, no catching up
        } else if (view_ && view_->awaitInput(next)) {
            next = Clock::now(); // a click after a quiet spell plays at once
            showsClick = view_->showsClick();
        } else if (!view_) {
            std::this_thread::sleep_until(next);
        }
        const auto woke = Clock::now();
        double owed = std::chrono::duration<double>(woke - last).count() - ahead;
        ahead = std::max(-owed, 0.0);
        owed = std::max(owed, 0.0);
        // The frame that shows a click starts at once, yet stands for the
        // phone's next frame: it steps a whole frame (an animation the click
        // began moves on), taken back from the frames that follow.
        if (showsClick && owed < interval) {
            ahead += interval - owed;
            owed = interval;
        }
        dt = std::min(owed, LONGEST_STEP);
        last = woke;
    }
    if (stopRequested()) say("meterapp: stopping");
}

void Runner::frame(double dt) {
    if (surfaceOwed_.exchange(false)) deliverLockedSurface();
    playScript();
    if (view_) playView();
    if (quit_) return;
    // The clock reads the end of this frame's step, as a real clock would.
    if (options_.fast && engine::Clock::isFake()) engine::Clock::advanceFakeUs(micros(time_ + dt) - micros(time_));
    host_->tick(dt);
    if (page_) page_->tick();
    director()->mainLoop(static_cast<float>(dt));
    time_ += dt;
    ++frames_;
    if (viewStart_.valid()) {
        // The first frame is drawn for the page while the server starts, so
        // that a page's first poll finds it.
        startingView_->drawFirstFrame();
        finishView();
    }
    reportScreen();
    if (frames_ == 2) {
        reportServer();
        page();
    }
    reportLink();
    if (view_) {
        view_->afterFrame(
            {screenWidth_, screenHeight_, options_.dpi, shownScreenName_, inBackground_, rotationLock_.load() >= 0});
    }
    if (options_.fast && !options_.writesOverlapFrames) engine::WriteQueue::getInstance().joinAll();
    if (frameHook_) frameHook_(*this);
}

void Runner::reportScreen() {
    // During a transition this is the screen coming in.
    const engine::Scene* scene = director()->getRunningScene();
    // The remembered pointer is only compared, not followed, because that scene may have ended
    // since. Its name is kept apart for the browser view.
    if (!scene || scene == shownScreen_) return;
    shownScreen_ = scene;
    shownScreenName_ = screenName(*scene);
    say("meterapp: screen " + shownScreenName_);
}

void Runner::reportLink() {
    const std::string address =
        host_->getStatus() == simhost::BleRadio::Connected ? host_->linkedAddress() : std::string();
    // Just the state at the end of each frame counts. A change from one instrument to another
    // prints both lines, the disconnect first; a link lost and regained within one frame prints
    // nothing.
    if (address == linkedAddress_) return;
    const auto name = [this](const std::string& a) {
        const auto it = instrumentNames_.find(a);
        return it == instrumentNames_.end() ? a : it->second;
    };
    if (!linkedAddress_.empty()) say("meterapp: disconnected from " + name(linkedAddress_));
    if (!address.empty()) say("meterapp: connected to " + name(address));
    linkedAddress_ = address;
}

void Runner::reportSaves() {
    // The host's writeToFile, wrapped: every data file the app saves is named
    // with its size, or reported as not saved when the file on disk is not
    // what was written.
    static constexpr const char* CLASS = simhost::SimulatedHost::NATIVE_INTERFACE_CLASS;
    static constexpr const char* NAME = "writeToFile";
    static constexpr const char* SIGNATURE = "(Ljava/lang/String;Ljava/lang/String;)V";
    bridge::Registry& registry = bridge::Registry::getInstance();
    // The host's method is fetched before the wrapper is registered under the same name and
    // signature, since afterwards that name leads to the wrapper. Without a method to wrap, saves
    // go unreported.
    const bridge::MethodHandle write = registry.findMethod(CLASS, NAME, SIGNATURE);
    if (!write) return;
    registry.registerMethod(CLASS, NAME, SIGNATURE, [this, write](std::vector<bridge::Value>& args) {
        // The first argument is the content and the second the path. Both are read before the
        // call, which gets the same vector and could change it.
        const std::size_t bytes = args.size() == 2 ? args[0].toString().size() : 0;
        const std::string path = args.size() == 2 ? args[1].toString() : std::string();
        std::string error;
        const bool called = write.call(args, &error).has_value();
        // Holds copies of path and size, because it may run on another thread after the arguments
        // are gone. A missing file sets ec, and a file of another size counts as not saved.
        auto tell = [this, path, bytes] {
            std::error_code ec;
            if (std::filesystem::file_size(path, ec) == bytes && !ec) {
                say("meterapp: saved " + path + " (" + std::to_string(bytes) + " bytes)");
            } else {
                warn("the file " + path + " was not saved");
            }
        };
        // A write on the write queue is told once it landed (from its thread).
        if (!called) {
            warn("the file " + path + " was not saved");
            // The failure is passed on to the caller, so that wrapping the method doesn't hide it.
            throw std::runtime_error(error);
        }
        // When the queue doesn't take the callback, nothing will call tell later, so the file is
        // checked right away.
        if (!engine::WriteQueue::getInstance().whenWritten(path, [tell](bool, const std::string&) { tell(); })) tell();
        return bridge::Value::none();
    });
}

// Unfinished gestures come first, one touch phase a frame, then a settle in progress, and only
// then the next step. This keeps a script's steps from overlapping.
void Runner::playScript() {
    if (nextPhase_ < phases_.size()) {
        inject(phases_[nextPhase_++]);
        return;
    }
    if (settling_ && !settle()) return;
    const auto& steps = script_.steps();
    while (nextStep_ < steps.size() && time_ + TIME_SLACK >= readyAt_) {
        const TouchScript::Step& step = steps[nextStep_++];
        if (step.kind == TouchScript::Step::Kind::Wait) {
            // The wait counts from the frame that reads it: a wait of 0.5 read at 2.0 holds the
            // next step until time_ reaches 2.5. A wait of 0 lets the next step run in the same
            // frame.
            readyAt_ = time_ + step.seconds;
            continue;
        }
        perform(step);
        return; // one step a frame
    }
}

// True means the script may go on in this very frame; false leaves this frame to the app.
bool Runner::settle() {
    // Settled once a whole frame has run with no worker before or after it:
    // what they handed back has then been taken, and it started none.
    if (btframework::BackgroundWork::running() == 0) {
        // The first idle look only counts and lets a frame run; the second one, a frame later,
        // ends the settling. A worker seen in between sets the count back to 0.
        if (idleFrames_++ == 0) return false;
        settling_ = false;
        return true;
    }
    idleFrames_ = 0;
    // Blocks the app's thread until the workers end or the deadline passes. Even after success
    // false is returned, as the app needs a frame to take their results. After a timeout the
    // script goes on in the next frame, but the run will return 1.
    if (!btframework::BackgroundWork::waitIdle(settleUntil_)) {
        warn("settle: the app's workers still run after the time given");
        settling_ = false;
        stepFailed_ = true;
    }
    return false;
}

void Runner::perform(const TouchScript::Step& step) {
    using Kind = TouchScript::Step::Kind;
    // Steps of the phone view carry no line.
    const std::string where = step.line > 0 ? "script line " + std::to_string(step.line) + ": " : "phone view: ";
    const bool needsForeground = step.kind == Kind::Tap || step.kind == Kind::Drag || step.kind == Kind::Pinch ||
                                 step.kind == Kind::Type || step.kind == Kind::Delete || step.kind == Kind::Clear ||
                                 step.kind == Kind::Return;
    if (needsForeground && inBackground_) {
        warn(where + "skipped, the app is in the background");
        return;
    }
    switch (step.kind) {
    case Kind::Tap:
    case Kind::Drag:
    case Kind::Pinch: {
        // A gesture of the phone view's that comes while one plays follows
        // it (the wheel's pinches add up); a script's waits for it anyway.
        std::vector<TouchScript::TouchPhase> phases = TouchScript::phasesOf(step);
        if (nextPhase_ < phases_.size()) {
            phases_.insert(phases_.end(), phases.begin(), phases.end());
            break;
        }
        phases_ = std::move(phases);
        nextPhase_ = 0;
        if (!phases_.empty()) inject(phases_[nextPhase_++]);
        break;
    }
    case Kind::Type:
        if (!engine::ui::EditBox::typeText(step.text)) warn(where + "no edit box has the keyboard");
        break;
    case Kind::Delete:
        if (!engine::ui::EditBox::deleteBackward(step.steps)) warn(where + "no edit box has the keyboard");
        break;
    case Kind::Clear:
        if (!engine::ui::EditBox::deleteBackward(std::numeric_limits<int>::max()))
            warn(where + "no edit box has the keyboard");
        break;
    case Kind::Return:
        if (!engine::ui::EditBox::pressReturn()) warn(where + "no edit box has the keyboard");
        break;
    case Kind::Screenshot: screenshot(step.text); break;
    case Kind::Pick: page().pick(absoluteFolder(step.text)); break;
    case Kind::Picture: host_->pickPicture(absoluteFolder(step.text)); break;
    case Kind::Background:
        if (inBackground_) {
            warn(where + "the app is already in the background");
        } else {
            if (auto* view = director()->getOpenGLView()) view->cancelAllTouches();
            engine::Application::notifyEnterBackground();
            inBackground_ = true;
            say("meterapp: the app is in the background");
        }
        break;
    case Kind::Foreground:
        if (!inBackground_) {
            warn(where + "the app is already in the foreground");
        } else {
            engine::Application::notifyEnterForeground();
            inBackground_ = false;
            say("meterapp: the app is in the foreground");
        }
        break;
    case Kind::Rotate: rotate(); break;
    case Kind::Pause: std::this_thread::sleep_for(std::chrono::duration<double>(step.seconds)); break;
    case Kind::Settle:
        settling_ = true;
        idleFrames_ = 0;
        settleUntil_ =
            std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                   std::chrono::duration<double>(step.seconds));
        break;
    case Kind::Quit:
        say("meterapp: the script quits");
        quit_ = true;
        break;
    case Kind::Wait: break;
    }
}

void Runner::inject(const TouchScript::TouchPhase& phase) {
    if (auto* view = director()->getOpenGLView()) view->handleTouches(phase.code, phase.points);
}

// A folder that can't be made isn't reported by itself: the capture then fails, and that is warned
// about and turns the exit code to 1.
void Runner::screenshot(const std::string& file) {
    const std::filesystem::path path(file);
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (!engine::Screenshot::capture(file)) {
        warn("screenshot " + file + " could not be written");
        stepFailed_ = true;
        return;
    }
    const engine::Size size = director()->getFrameSize();
    std::ostringstream line;
    line << "meterapp: screenshot " << file << " (" << size.width << "x" << size.height << ")";
    say(line.str());
}

void Runner::rotate() {
    // Zero and up means the app holds an orientation. The turn is then refused, which is reported
    // but doesn't count as a failed step.
    if (rotationLock_.load() >= 0) {
        say("meterapp: the app has locked the rotation; the screen stays as it is");
        return;
    }
    // 400x800 becomes 800x400. The app hears of it only as a changed surface, the same way it got
    // its first size.
    std::swap(screenWidth_, screenHeight_);
    say("meterapp: screen turned to " + std::to_string(screenWidth_) + "x" + std::to_string(screenHeight_));
    engine::Application::notifySurfaceChanged(screenWidth_, screenHeight_);
}

// Reads the size from the view instead of swapping the sides, so the stored width and height agree
// with the view again and the next rotate() turns the right numbers.
void Runner::deliverLockedSurface() {
    engine::GLView* view = director()->getOpenGLView();
    if (!view) return;
    const engine::Size frame = view->getFrameSize();
    screenWidth_ = static_cast<int>(frame.width);
    screenHeight_ = static_cast<int>(frame.height);
    engine::Application::notifySurfaceChanged(screenWidth_, screenHeight_);
}

void Runner::stop() {
    // A start that failed before the view was taken.
    if (viewStart_.valid()) viewStart_.get();
    startingView_.reset();
    {
        std::unique_ptr<PhoneView> view;
        std::lock_guard<std::mutex> lock(outMutex_);
        view.swap(view_);
    }
    if (launched_) {
        if (!inBackground_) {
            if (auto* view = director()->getOpenGLView()) view->cancelAllTouches();
            engine::Application::notifyEnterBackground();
        }
        appExit();
        launched_ = false;
    }
    // Scenes end while the host is still there for what they do on leaving.
    director()->reset();
    if (host_) {
        host_->setActionListener(nullptr);
        host_.reset();
    }
    if (ownsClock_) {
        engine::Clock::clearFake();
        ownsClock_ = false;
    }
    engine::Renderer::setDrawsDirectly(false);
    engine::Renderer::setMarksRepaints(false);
}
