/*
 * Runs the whole app inside the test process through Runner and checks what a user of the command
 * line would see: the return code, the printed lines, the saved files and the pictures. A test
 * builds options, usually with a touch script, and a hook called in each frame lets it add
 * listeners, raise a signal or talk to the phone view while the run goes on. The clock, the
 * renderer's switches, the signal handlers and the log's quiet flag belong to the whole process,
 * so a test that changes one has to see it put back. The runs are fast ones, whose frames each
 * stand for 1/60 s.
 */
#include "app/Runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/PhoneView.h"
#include "core/AppEntry.h"
#include "core/AppShell.h"
#include "core/BTDataManager.h"
#include "core/BackgroundWork.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"
#include "engine/ui/EditBox.h"
#include "host/SimulatedHost.h"
#include "support/HttpClient.h"
#include "support/TempFolder.h"

namespace {

engine::Director* director() { return engine::Director::getInstance(); }

// The fixture keeps both output streams for the length of one test, so a test with several runs
// finds the text of all of them there unless it empties err between runs. The runner itself lives
// only inside run(), and whatever is checked after that call is the state it left behind.
class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The flag is static, so the old value is kept and given back in TearDown for the tests
        // that follow.
        wasQuiet = engine::Log::isQuiet();
        engine::Log::setQuiet(true);
        // As in a new process: the data catalogue finds this test's documents folder.
        btframework::BTDataManager::destroyInstance();
    }
    void TearDown() override { engine::Log::setQuiet(wasQuiet); }

    // A fast 360 x 640 run with one generic instrument of each framing,
    // replaying the given touch script (none when empty).
    RunnerOptions options(const std::string& script = "") {
        RunnerOptions o;
        o.assetsDir = METER_ASSET_DIR;
        o.documentsDir = dir.path() + "docs";
        o.writableDir = dir.path() + "writable/";
        o.frameWidth = 360;
        o.frameHeight = 640;
        o.fast = true;
        // The fields are kind, name, serial number and the instrument's own script, empty for
        // none. Name and serial are joined in the printed lines, as in GEN-1.
        o.instruments = {{"generic-length", "GEN", "1", ""}, {"generic-short", "GSH", "2", ""}};
        // Without a script there is no quit step, so the caller must end the run by seconds or by
        // a signal.
        if (!script.empty()) {
            o.scriptFile = dir.path() + "touches.txt";
            // The temporary stream closes at the end of this statement, so the script is on disk
            // before a runner opens it. Each call with a script writes the same touches.txt, so
            // run the options before building the next ones.
            std::ofstream(o.scriptFile) << script;
        }
        return o;
    }

    // An empty hook means none. The frame count is copied out because the runner is destroyed on
    // return; a run refused at the start leaves it at 0.
    int run(const RunnerOptions& o, std::function<void(Runner&)> hook = {}) {
        Runner runner(o, out, err);
        runner.setFrameHook(std::move(hook));
        const int rc = runner.run();
        frames = runner.framesRun();
        return rc;
    }

    // Width and height of a PNG, or (0, 0) when it does not decode.
    static std::pair<int, int> pictureSize(const std::string& path) {
        engine::Image image;
        if (!image.initWithImageFile(path)) return {0, 0};
        return {image.getWidth(), image.getHeight()};
    }

    bool printed(const std::string& text) const { return out.str().find(text) != std::string::npos; }

    // The text of an edit box that a tap opened, after the typing steps.
    std::string typedText(const std::string& steps) {
        // The hook adds the box in frame 1, inside the script's first wait of 6 frames, so it is
        // there when the tap comes. The tap at pixel (180, 320) lands on the box's position: 180 /
        // 0.8 + 15 = 240 and 320 / 0.8 = 400.
        engine::ui::EditBox* box = nullptr;
        const int rc = run(options("wait 0.1\ntap 180 320\n" + steps + "return\nquit\n"), [&](Runner& runner) {
            if (runner.framesRun() != 1) return;
            box = engine::ui::EditBox::create(engine::Size(200, 48), "input_0.png");
            box->setPosition(engine::Vec2(240, 400));
            // The text is read after the run, when the scene no longer keeps the box alive, so the
            // test holds its own reference until the release below.
            box->retain();
            director()->getRunningScene()->addChild(box);
        });
        EXPECT_EQ(rc, 0) << err.str();
        if (!box) return "(no box)";
        const std::string text = box->getText();
        box->release();
        return text;
    }

    testsupport::TempFolder dir;
    std::ostringstream out;
    std::ostringstream err;
    unsigned long frames = 0;
    bool wasQuiet = false;
};

TEST_F(RunnerTest, ScriptedReplayRunsItsFramesWritesTheScreenshotAndQuits) {
    // Nothing here makes the shots folder, so the picture can only appear if the run creates it.
    const std::string shot = dir.path() + "shots/first.png";
    // wait 0.5 s = 30 frames of 1/60 s, then one frame for the screenshot;
    // quit stops before the next frame runs.
    EXPECT_EQ(run(options("wait 0.5\nscreenshot " + shot + "\nquit\n")), 0) << err.str();
    EXPECT_EQ(frames, 31u);
    EXPECT_EQ(pictureSize(shot), std::make_pair(360, 640));
    EXPECT_TRUE(printed("in range: GEN-1 at 02:00:00:00:00:01")) << out.str();
    EXPECT_TRUE(printed("in range: GSH-2 at 02:00:00:00:00:02")) << out.str();
    EXPECT_TRUE(printed("screenshot " + shot + " (360x640)")) << out.str();
    EXPECT_EQ(getAppShell(), nullptr);
}

TEST_F(RunnerTest, TheRenderersSwitchesHoldWhileItRunsAndGoOffAtTheStop) {
    RunnerOptions o = options("wait 0.1\nquit\n");
    o.drawDirectly = true;
    o.markRepaints = true;
    int on = 0;
    // Each frame adds 1 only when both switches are on, so the sum equals the frame count only if
    // no frame ran without them.
    EXPECT_EQ(run(o, [&](Runner&) { on += engine::Renderer::drawsDirectly() && engine::Renderer::marksRepaints(); }), 0)
        << err.str();
    EXPECT_EQ(on, int(frames));
    // The switches are static and would otherwise carry over into the next runner of the process.
    EXPECT_FALSE(engine::Renderer::drawsDirectly());
    EXPECT_FALSE(engine::Renderer::marksRepaints());
}

TEST_F(RunnerTest, SecondsStopAFastRunAfterThatMuchFrameTime) {
    RunnerOptions o = options();
    // No script is given, so the time limit alone ends the run: 1.0 s / (1/60 s) = 60 frames.
    o.seconds = 1.0;
    EXPECT_EQ(run(o), 0) << err.str();
    EXPECT_EQ(frames, 60u);
}

TEST_F(RunnerTest, StopSignalSendsTheAppToTheBackgroundThenDestroysTheShell) {
    std::vector<std::string> events;
    // The handlers must be in place before the hook raises SIGINT, whose default action would end
    // the whole test process.
    Runner::installSignalHandlers();
    const int rc = run(options(), [&](Runner& runner) {
        if (runner.framesRun() == 1) {
            for (const char* name : {"applicationDidEnterBackground", "applicationExit"}) {
                // The name is captured by value because the loop variable changes and is gone when
                // the event comes; events lives in the test body and is captured by reference.
                director()->getEventDispatcher()->addCustomEventListener(
                    name, [&events, name](engine::EventCustom*) { events.push_back(name); });
            }
        }
        // raise() returns only after the handler has run, so the stop is already requested within
        // frame 5 and no sixth frame follows.
        if (runner.framesRun() == 5) std::raise(SIGINT);
    });
    // Signal handling is process-wide: the defaults are put back so that Ctrl-C ends the later
    // tests again.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    EXPECT_EQ(rc, 0) << err.str();
    EXPECT_EQ(frames, 5u);
    // Comparing the whole list checks the order and also that each event came exactly once.
    EXPECT_EQ(events, (std::vector<std::string>{"applicationDidEnterBackground", "applicationExit"}));
    EXPECT_EQ(getAppShell(), nullptr);
    EXPECT_TRUE(printed("meterapp: stopping")) << out.str();
}

TEST_F(RunnerTest, TouchPhasesReachTheAppOneFrameEachAtTheirDesignPoints) {
    struct Seen {
        std::string phase;
        unsigned long frame;
        engine::Vec2 at;
    };
    std::vector<Seen> seen;
    unsigned long frame = 0;
    // 360 x 640 on 480 x 800 filled and cropped: scale 0.8, visible origin (15, 0).
    const int rc = run(options("wait 0.1\ntap 180 320\ndrag 0 640 360 0 2\nquit\n"), [&](Runner& runner) {
        // The listeners below read this count when a touch arrives. Only differences between
        // neighbouring entries are compared, so it does not matter whether the hook runs before or
        // after the touches of a frame.
        frame = runner.framesRun();
        if (frame != 1) return;
        auto* listener = engine::EventListenerTouchOneByOne::create();
        const auto note = [&](const char* phase) {
            return [&, phase](engine::Touch* touch, engine::Event*) {
                seen.push_back({phase, frame, touch->getLocation()});
            };
        };
        // note is local to this one hook call and is therefore copied into the listener, while
        // seen and frame outlive the run and are used by reference. Returning true claims the
        // touch, so that its later phases come here too.
        listener->onTouchBegan = [&, note](engine::Touch* touch, engine::Event* event) {
            note("began")(touch, event);
            return true;
        };
        listener->onTouchMoved = note("moved");
        listener->onTouchEnded = note("ended");
        // Ahead of the screens, which may claim and swallow touches.
        director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
    });
    EXPECT_EQ(rc, 0) << err.str();
    // The tap gives began and ended; the drag in 2 steps gives began, two moves and ended.
    ASSERT_EQ(seen.size(), 6u);
    const char* phases[] = {"began", "ended", "began", "moved", "moved", "ended"};
    // Screen y runs down and design y runs up. The drag starts at pixel (0, 640): x = 0 / 0.8 + 15
    // = 15, y = (640 - 640) / 0.8 = 0. Its first step is half-way, at (180, 320), which gives
    // (240, 400); its second is at (360, 0), which gives 450 + 15 = 465 and 800, where it also
    // ends.
    const engine::Vec2 points[] = {{240, 400}, {240, 400}, {15, 0}, {240, 400}, {465, 800}, {465, 800}};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].phase, phases[i]) << i;
        EXPECT_NEAR(seen[i].at.x, points[i].x, 0.01) << i;
        EXPECT_NEAR(seen[i].at.y, points[i].y, 0.01) << i;
        if (i > 0) {
            EXPECT_EQ(seen[i].frame, seen[i - 1].frame + 1) << i;
        }
    }
}

TEST_F(RunnerTest, PinchesOfThePhoneViewThatOverlapBothPlayWhole) {
    // Two wheel bursts of the page come in one frame: the second pinch
    // follows the first instead of cutting it short.
    RunnerOptions o = options("wait 1\nquit\n");
    o.view = true;
    // Port 0 lets the system choose a free one, so the real number has to be asked of the running
    // view.
    o.viewPort = 0;
    std::vector<std::string> seen;
    const int rc = run(o, [&](Runner& runner) {
        if (runner.framesRun() == 1) {
            auto* listener = engine::EventListenerTouchOneByOne::create();
            listener->onTouchBegan = [&](engine::Touch* touch, engine::Event*) {
                seen.push_back("began " + std::to_string(touch->getId()));
                return true;
            };
            listener->onTouchEnded = [&](engine::Touch* touch, engine::Event*) {
                seen.push_back("ended " + std::to_string(touch->getId()));
            };
            director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
        }
        if (runner.framesRun() == 5) {
            const int port = runner.phoneView()->port();
            // Both pinches travel in one request body, a line each, and the hook holds the frame
            // until the answer is back, so both are waiting when the next frame starts.
            const auto answer = viewtest::fetch(
                port, viewtest::request(port, "POST", "/input", "", "pinch 180 320 100 200\npinch 180 320 200 300"));
            EXPECT_EQ(answer.status, 204);
        }
    });
    EXPECT_EQ(rc, 0) << err.str();
    // Each pinch is two touches, 0 and 1. The second pair begins only after both touches of the
    // first have ended; a pinch cut short or mixed with the other would change this order.
    EXPECT_EQ(seen, (std::vector<std::string>{"began 0", "began 1", "ended 0", "ended 1", "began 0", "began 1",
                                              "ended 0", "ended 1"}));
}

TEST_F(RunnerTest, APagesFirstPollFindsTheFirstFrameDrawn) {
    // The first frame is drawn for the view while its server starts, before
    // any page could watch: polls within that frame (no later one is drawn
    // meanwhile) get it as soon as it is encoded.
    RunnerOptions o = options("wait 1\nquit\n");
    o.view = true;
    o.viewPort = 0;
    viewtest::Answer first;
    const int rc = run(o, [&](Runner& runner) {
        if (runner.framesRun() != 1) return;
        const int port = runner.phoneView()->port();
        // The limit is in real time, since encoding takes real time and the engine's clock stands
        // still while the hook holds the frame. It turns a picture that never comes into a failed
        // check instead of a hang.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        std::string state = "0";
        do {
            first = viewtest::fetch(port, viewtest::request(port, "GET", "/update?page=p&frame=0&state=" + state));
            // The state goes back with the next poll, as a page would send it, while frame stays 0
            // because no picture has been received yet. An answer without a length header also
            // ends the loop, and the last check then fails on atoi("") = 0.
            if (!first.header("X-State").empty()) state = first.header("X-State");
        } while (first.header("X-Frame-Length") == "0" && std::chrono::steady_clock::now() < until);
    });
    EXPECT_EQ(rc, 0) << err.str();
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.header("X-Frame"), "1");
    EXPECT_GT(std::atoi(first.header("X-Frame-Length").c_str()), 0);
}

TEST_F(RunnerTest, TypingGoesToTheEditBoxATapOpened) {
    EXPECT_EQ(typedText("type 12.5 mA\n"), "12.5 mA");
    EXPECT_EQ(engine::ui::EditBox::getActive(), nullptr); // return closed the keyboard
    EXPECT_EQ(err.str(), "");
}

TEST_F(RunnerTest, DeleteAndClearStepsTakeCharactersOffTheEditBoxText) {
    struct Case {
        const char* steps;
        const char* text;
    };
    // In the first case delete 3 takes " mA" off "12.5 mA", and typing 0 makes "12.50". Deleting
    // more characters than there are, 9 of 3, leaves an empty text without a warning, as does
    // deleting from an empty one.
    const Case cases[] = {
        {"type 12.5 mA\ndelete 3\ntype 0\n", "12.50"}, {"type 電圧V\ndelete\n", "電圧"}, // characters, not bytes
        {"type abc\ndelete 9\ntype x\n", "x"},         {"type abc\nclear\ntype 42\n", "42"}, {"clear\ndelete\n", ""},
    };
    for (const Case& c : cases) {
        // Emptied for each case so that a warning is reported against the steps that caused it.
        err.str("");
        EXPECT_EQ(typedText(c.steps), c.text) << c.steps;
        EXPECT_EQ(err.str(), "") << c.steps;
    }
    // Without an open box the steps are skipped with a warning.
    EXPECT_EQ(run(options("delete 2\nclear\nquit\n")), 0);
    // The steps are skipped, but the script goes on to quit and the run still returns 0.
    EXPECT_NE(err.str().find("script line 1: no edit box has the keyboard"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("script line 2: no edit box has the keyboard"), std::string::npos) << err.str();
}

TEST_F(RunnerTest, FastRunsTheEngineClockOnTheFramesTimeFromTheRealTime) {
    const auto micros = [](double seconds) { return std::llround(seconds * 1e6); };
    // Read before the run, whose start takes real time of its own; hence the wide margin of 30 s
    // in the check of the first frame.
    const std::int64_t realStart =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    RunnerOptions o = options();
    o.seconds = 10.0;
    std::int64_t first = 0, last = 0;
    bool fakeWhileRunning = false;
    EXPECT_EQ(run(o,
                  [&](Runner& runner) {
                      if (runner.framesRun() == 1) first = engine::Clock::realtimeUs();
                      if (runner.framesRun() == 600) last = engine::Clock::realtimeUs();
                      // Has to be sampled inside the hook, as the real clock is back once run()
                      // returns. The value kept is that of the last frame.
                      fakeWhileRunning = engine::Clock::isFake();
                  }),
              0);
    EXPECT_TRUE(fakeWhileRunning);
    // Each frame's clock reads the end of its step: 1/60 s after the start,
    // then 599 more steps to the last frame, however long they really took.
    EXPECT_NEAR(first - realStart, micros(1.0 / 60), 30'000'000) << "starts at the real time";
    // The match is exact because the clock follows the total frame time and does not add up
    // rounded steps: 10,000,000 - 16,667 = 9,983,333 us, whereas 599 steps of 16,667 us would come
    // to 9,983,533.
    EXPECT_EQ(last - first, micros(600.0 / 60) - micros(1.0 / 60));
    EXPECT_FALSE(engine::Clock::isFake()) << "the real clock is back after the stop";

    // A clock that was fake already (a test's) is moved along and left fake.
    engine::Clock::setFakeUs(5'000'000);
    o.seconds = 2.0;
    EXPECT_EQ(run(o), 0);
    EXPECT_TRUE(engine::Clock::isFake());
    // 5,000,000 + 2,000,000 = 7,000,000 us: the run starts from the fake time it finds, not from
    // the real time.
    EXPECT_EQ(engine::Clock::realtimeUs(), 5'000'000 + micros(2.0));
    // The run leaves this clock fake, so the test itself must return the process to real time.
    engine::Clock::clearFake();
}

TEST_F(RunnerTest, ARelativeAssetsFolderShowsTheSameScreenAsTheAbsoluteOne) {
    namespace fs = std::filesystem;
    // "assets" from the folder above it: a name that the engine, given a
    // relative root, would look for again inside the root ("assets/assets/...").
    const fs::path assets(METER_ASSET_DIR);
    const fs::path before = fs::current_path();
    // The working folder belongs to the whole process. The loop uses only EXPECT, which does not
    // leave the test, so the old folder is put back even when a run fails.
    fs::current_path(assets.parent_path());
    std::vector<std::string> shots;
    // The relative name goes first, so shots[0] is its picture and shots[1] that of the absolute
    // path.
    for (const std::string& folder : {assets.filename().string(), assets.string()}) {
        const std::string shot = dir.path() + "shot" + std::to_string(shots.size()) + ".png";
        RunnerOptions o = options("wait 3\nscreenshot " + shot + "\nquit\n");
        o.assetsDir = folder;
        EXPECT_EQ(run(o), 0) << err.str();
        shots.push_back(shot);
    }
    fs::current_path(before);
    engine::Image fromRelative, absolute;
    ASSERT_TRUE(fromRelative.initWithImageFile(shots[0]));
    ASSERT_TRUE(absolute.initWithImageFile(shots[1]));
    ASSERT_EQ(absolute.getDataLen(), fromRelative.getDataLen());
    std::size_t differing = 0;
    // The data is walked as 4 bytes a pixel. The fourth is not compared, a difference of up to 8
    // levels in a colour counts as equal, and the break counts a pixel once however many of its
    // colours differ.
    for (std::size_t i = 0; i < absolute.getDataLen(); i += 4) {
        for (std::size_t k = 0; k < 3; ++k) {
            if (std::abs(absolute.getData()[i + k] - fromRelative.getData()[i + k]) > 8) {
                ++differing;
                break;
            }
        }
    }
    // Pictures and texts missing would change a large part of the screen.
    EXPECT_LT(differing, absolute.getDataLen() / 4 / 1000) << differing << " pixels differ";
}

TEST_F(RunnerTest, PrintsALineForEachScreenConnectionAndSavedFile) {
    // On the phone: the first instrument's row, the save button twice, back.
    RunnerOptions o = options("wait 3\ntap 527 227\nwait 5\ntap 540 1833\nwait 1\ntap 540 1833\nwait 1\n"
                              "tap 44 69\nwait 3\nquit\n");
    // The script's taps are pixels of a 1080 x 1920 screen, so the fixture's small frame would put
    // them elsewhere.
    o.frameWidth = 1080;
    o.frameHeight = 1920;
    o.instruments = {{"OVKQ101RBT", "OVKQ101RBT", "2208133", ""}};
    // The "saved" line stays in the output once printed, so without this flag the crash would be
    // armed again in every later frame.
    bool crashArmed = false;
    ASSERT_EQ(run(o,
                  [&](Runner& runner) {
                      // The write after the first save dies half-way.
                      if (!crashArmed && printed("meterapp: saved ")) {
                          runner.host()->crashNextWriteAfter(10);
                          crashArmed = true;
                      }
                  }),
              0)
        << err.str();
    const std::string text = out.str();
    const std::string instrument = "OVKQ101RBT-2208133 at 02:00:00:00:00:01";
    std::size_t at = 0;
    const std::vector<std::string> expected = {
        "meterapp: screen SceneStartup\n",         "meterapp: screen SceneNewData\n",
        "meterapp: screen SceneMeasuring\n",       "meterapp: connected to " + instrument + "\n",
        "meterapp: saved " + dir.path() + "docs/", "meterapp: disconnected from " + instrument + "\n",
        "meterapp: screen SceneNewData\n",
    };
    for (const std::string& line : expected) {
        // Each search starts after the last match, which makes the list an order: the second
        // SceneNewData must come after the disconnection. Other lines may stand between. The
        // "saved" entry stops at the folder because the file name is not known beforehand.
        const std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << text;
        at = found + line.size();
    }
    // "saved PATH (N bytes)" names the file as it is on disk.
    const std::string prefix = "meterapp: saved ";
    const std::size_t saved = text.find(prefix);
    const std::string savedLine = text.substr(saved, text.find('\n', saved) - saved);
    // Searched from the end, so that a path holding " (" itself is not cut there.
    const std::size_t open = savedLine.rfind(" (");
    const std::string path = savedLine.substr(prefix.size(), open - prefix.size());
    // The size is read after the run, and so after the failed second save: the file still has the
    // length that the first save printed.
    EXPECT_EQ(savedLine.substr(open), " (" + std::to_string(std::filesystem::file_size(path)) + " bytes)") << savedLine;
    EXPECT_EQ(text.find(prefix, saved + 1), std::string::npos) << "the second save failed";
    EXPECT_NE(err.str().find("meterapp: the file " + path + " was not saved"), std::string::npos) << err.str();
}

TEST_F(RunnerTest, RotationLockHoldsTheScreenThroughABackgroundAndUnlockingLetsItTurn) {
    const std::string locked = dir.path() + "locked.png";
    const std::string turned = dir.path() + "turned.png";
    const int rc = run(options("wait 0.1\nrotate\nbackground\nforeground\nscreenshot " + locked +
                               "\nwait 0.5\nrotate\nscreenshot " + turned + "\nquit\n"),
                       [&](Runner& runner) {
                           // Frame 1 lies in the script's first wait of 6 frames, before the first
                           // rotate. Frame 20 lies in the later wait of 30 frames, after the
                           // locked picture and before the second rotate. Changing the waits means
                           // checking these numbers again.
                           if (runner.framesRun() == 1) AppShell::lockRotation(btframework::LOCK_LANDSCAPE);
                           if (runner.framesRun() == 20) AppShell::unlockRotation();
                       });
    EXPECT_EQ(rc, 0) << err.str();
    EXPECT_TRUE(printed("host: lockRotation(2)")) << out.str();
    EXPECT_TRUE(printed("host: unlockRotation()")) << out.str();
    EXPECT_TRUE(printed("the app has locked the rotation")) << out.str();
    // The landscape lock has turned the 360 x 640 frame on its side, and neither the rotate step
    // nor the background changed that.
    EXPECT_EQ(pictureSize(locked), std::make_pair(640, 360));
    // Unlocked, the phone turns back upright.
    EXPECT_EQ(pictureSize(turned), std::make_pair(360, 640));
}

TEST_F(RunnerTest, StartProblemsGiveAClearMessageAndRunNothing) {
    // Each change spoils one thing in otherwise valid options, and message is a part of the error
    // text it must lead to.
    struct Case {
        std::function<void(RunnerOptions&)> change;
        std::string message;
    };
    const Case cases[] = {
        {[&](RunnerOptions& o) { o.assetsDir = dir.path() + "no-assets"; }, "the assets folder"},
        {[&](RunnerOptions& o) { o.assetsDir = dir.path(); }, "holds no localize/en.strings"},
        {[&](RunnerOptions& o) {
             // The first line is a valid step, yet no frame may run: the whole script is read
             // before the app starts.
             o.scriptFile = dir.path() + "bad.txt";
             std::ofstream(o.scriptFile) << "tap 1 2\nswipe 3 4\n";
         },
         "bad.txt: line 2: unknown step \"swipe\""},
        {[&](RunnerOptions& o) {
             o.instruments = {{"generic-short", "K", "1", dir.path() + "nofeed.txt"}};
         },
         "instrument K-1: cannot open script"},
        {[&](RunnerOptions& o) {
             // A plain file stands where a parent folder is needed, so creating docs below it must
             // fail.
             std::ofstream(dir.path() + "file") << "x";
             o.documentsDir = dir.path() + "file/docs";
         },
         "cannot create the folder"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that one change does not reach the next.
        RunnerOptions o = options();
        c.change(o);
        err.str("");
        // A start problem returns 2, apart from the 1 of a run that started but had a failure.
        EXPECT_EQ(run(o), 2);
        EXPECT_EQ(frames, 0u);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << "got: " << err.str();
        EXPECT_EQ(getAppShell(), nullptr);
    }
}

TEST_F(RunnerTest, AScreenshotThatCannotBeWrittenFailsTheRunButNotTheScript) {
    std::ofstream(dir.path() + "file") << "x";
    const std::string good = dir.path() + "good.png";
    // The first path leads through a plain file and cannot be written. The second picture shows
    // that the script went on, and the return code 1 that the failure was remembered.
    EXPECT_EQ(run(options("screenshot " + dir.path() + "file/shot.png\nscreenshot " + good + "\nquit\n")), 1);
    EXPECT_NE(err.str().find("could not be written"), std::string::npos) << err.str();
    EXPECT_EQ(pictureSize(good), std::make_pair(360, 640));
}

// A settle step holds the script (frames go on only as workers hand back)
// until a worker's hand-back and the worker it started have both arrived;
// one that does not end in time fails the run.
TEST_F(RunnerTest, SettleHoldsTheScriptUntilTheWorkersHaveHandedBack) {
    using btframework::BackgroundWork;
    // Touched only on the main thread, by the hook, by the hand-backs and by the test, so it needs
    // no lock. Each thread must be joined before the vector goes, since destroying a joinable
    // std::thread terminates the process.
    std::vector<std::thread> workers;
    int firstBack = 0, secondBack = 0;
    const auto startWorker = [&workers](int ms, std::function<void()> back) {
        // The task is created in the capture, on the starting thread, so the work is registered
        // before the thread gets to run. It lives until the thread ends, after the hand-back has
        // been queued, and leaves no gap in which settle could find nothing to wait for.
        workers.emplace_back([ms, back = std::move(back), task = BackgroundWork::Task()] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            director()->getScheduler()->runOnMainThread(back);
        });
    };
    const int rc = run(options("wait 0.05\nsettle 20\nquit\n"), [&](Runner& runner) {
        if (runner.framesRun() != 1) return;
        startWorker(300, [&] {
            firstBack = 1;
            startWorker(200, [&] { secondBack = 1; });
        });
    });
    // Joining also makes sure that the tasks held by the threads are gone before running() is
    // checked.
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(rc, 0) << err.str();
    EXPECT_EQ(firstBack, 1);
    EXPECT_EQ(secondBack, 1) << "the script quit before the second worker handed back";
    // The two workers take at least 500 ms one after the other, which is 30 frames even at 60 a
    // second; the script's own wait needs only 3.
    EXPECT_LT(frames, 20u) << "no frame runs while a worker works";
    EXPECT_EQ(BackgroundWork::running(), 0);

    // The joined threads must go first, because joining them again in the second loop would throw.
    workers.clear();
    err.str("");
    const int late = run(options("settle 0.2\nquit\n"), [&](Runner& runner) {
        // The worker needs 1.5 s against a limit of 0.2 s. Its hand-back captures nothing, as it
        // may be queued after the run is over.
        if (runner.framesRun() == 1) startWorker(1500, [] {});
    });
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(late, 1);
    EXPECT_NE(err.str().find("settle: the app's workers still run"), std::string::npos) << err.str();
}

} // namespace
