#include "app/Runner.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "core/AppEntry.h"
#include "core/AppShell.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Touch.h"
#include "engine/ui/EditBox.h"
#include "support/TempFolder.h"

namespace {

engine::Director* director() { return engine::Director::getInstance(); }

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        wasQuiet = engine::Log::isQuiet();
        engine::Log::setQuiet(true);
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
        o.instruments = {{"generic-length", "GEN", "1", ""}, {"generic-short", "GSH", "2", ""}};
        if (!script.empty()) {
            o.scriptFile = dir.path() + "touches.txt";
            std::ofstream(o.scriptFile) << script;
        }
        return o;
    }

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

    testsupport::TempFolder dir;
    std::ostringstream out;
    std::ostringstream err;
    unsigned long frames = 0;
    bool wasQuiet = false;
};

TEST_F(RunnerTest, ScriptedReplayRunsItsFramesWritesTheScreenshotAndQuits) {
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

TEST_F(RunnerTest, SecondsStopAFastRunAfterThatMuchFrameTime) {
    RunnerOptions o = options();
    o.seconds = 1.0;
    EXPECT_EQ(run(o), 0) << err.str();
    EXPECT_EQ(frames, 60u);
}

TEST_F(RunnerTest, StopSignalSendsTheAppToTheBackgroundThenDestroysTheShell) {
    std::vector<std::string> events;
    Runner::installSignalHandlers();
    const int rc = run(options(), [&](Runner& runner) {
        if (runner.framesRun() == 1) {
            for (const char* name : {"applicationDidEnterBackground", "applicationExit"}) {
                director()->getEventDispatcher()->addCustomEventListener(
                    name, [&events, name](engine::EventCustom*) { events.push_back(name); });
            }
        }
        if (runner.framesRun() == 5) std::raise(SIGINT);
    });
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    EXPECT_EQ(rc, 0) << err.str();
    EXPECT_EQ(frames, 5u);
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
        frame = runner.framesRun();
        if (frame != 1) return;
        auto* listener = engine::EventListenerTouchOneByOne::create();
        const auto note = [&](const char* phase) {
            return [&, phase](engine::Touch* touch, engine::Event*) {
                seen.push_back({phase, frame, touch->getLocation()});
            };
        };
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
    ASSERT_EQ(seen.size(), 6u);
    const char* phases[] = {"began", "ended", "began", "moved", "moved", "ended"};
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

TEST_F(RunnerTest, TypingGoesToTheEditBoxATapOpened) {
    engine::ui::EditBox* box = nullptr;
    const int rc = run(options("wait 0.1\ntap 180 320\ntype 12.5 mA\nreturn\nquit\n"), [&](Runner& runner) {
        if (runner.framesRun() != 1) return;
        box = engine::ui::EditBox::create(engine::Size(200, 48), "input_0.png");
        box->setPosition(engine::Vec2(240, 400));
        box->retain();
        director()->getRunningScene()->addChild(box);
    });
    EXPECT_EQ(rc, 0) << err.str();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), "12.5 mA");
    EXPECT_EQ(engine::ui::EditBox::getActive(), nullptr);  // return closed the keyboard
    box->release();
    EXPECT_EQ(err.str(), "");
}

TEST_F(RunnerTest, RotationLockHoldsTheScreenThroughABackgroundAndUnlockingLetsItTurn) {
    const std::string locked = dir.path() + "locked.png";
    const std::string turned = dir.path() + "turned.png";
    const int rc = run(options("wait 0.1\nrotate\nbackground\nforeground\nscreenshot " + locked +
                               "\nwait 0.5\nrotate\nscreenshot " + turned + "\nquit\n"),
                       [&](Runner& runner) {
                           if (runner.framesRun() == 1) AppShell::lockRotation(btframework::LOCK_LANDSCAPE);
                           if (runner.framesRun() == 20) AppShell::unlockRotation();
                       });
    EXPECT_EQ(rc, 0) << err.str();
    EXPECT_TRUE(printed("host: lockRotation(2)")) << out.str();
    EXPECT_TRUE(printed("host: unlockRotation()")) << out.str();
    EXPECT_TRUE(printed("the app has locked the rotation")) << out.str();
    EXPECT_EQ(pictureSize(locked), std::make_pair(640, 360));
    // Unlocked, the phone turns back upright.
    EXPECT_EQ(pictureSize(turned), std::make_pair(360, 640));
}

TEST_F(RunnerTest, StartProblemsGiveAClearMessageAndRunNothing) {
    struct Case {
        std::function<void(RunnerOptions&)> change;
        std::string message;
    };
    const Case cases[] = {
        {[&](RunnerOptions& o) { o.assetsDir = dir.path() + "no-assets"; }, "the assets folder"},
        {[&](RunnerOptions& o) {
             o.scriptFile = dir.path() + "bad.txt";
             std::ofstream(o.scriptFile) << "tap 1 2\nswipe 3 4\n";
         },
         "bad.txt: line 2: unknown step \"swipe\""},
        {[&](RunnerOptions& o) { o.instruments = {{"generic-short", "K", "1", dir.path() + "nofeed.txt"}}; },
         "instrument K-1: cannot open script"},
        {[&](RunnerOptions& o) {
             std::ofstream(dir.path() + "file") << "x";
             o.documentsDir = dir.path() + "file/docs";
         },
         "cannot create the folder"},
    };
    for (const Case& c : cases) {
        RunnerOptions o = options();
        c.change(o);
        err.str("");
        EXPECT_EQ(run(o), 2);
        EXPECT_EQ(frames, 0u);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << "got: " << err.str();
        EXPECT_EQ(getAppShell(), nullptr);
    }
}

TEST_F(RunnerTest, AScreenshotThatCannotBeWrittenFailsTheRunButNotTheScript) {
    std::ofstream(dir.path() + "file") << "x";
    const std::string good = dir.path() + "good.png";
    EXPECT_EQ(run(options("screenshot " + dir.path() + "file/shot.png\nscreenshot " + good + "\nquit\n")), 1);
    EXPECT_NE(err.str().find("could not be written"), std::string::npos) << err.str();
    EXPECT_EQ(pictureSize(good), std::make_pair(360, 640));
}

} // namespace
