/*
 * Drives the director frame by frame with the fixture's scene and view, and checks scene changes,
 * object lifetime, the mapping between screen and design points, stopping and reset. Scene changes
 * are only requests until mainLoop runs, so the tests run a frame between asking for a change and
 * checking its effect.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EngineFixture.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerCustom.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"

namespace {

using engine::Node;
using engine::Scene;
using enginetest::EngineFixture;

// Counts living instances, to see when the pool lets go.
struct Tracked : Node {
    // Shared by all instances, so a test sets it to zero before it counts.
    static int alive;
    Tracked() { ++alive; }
    ~Tracked() override { --alive; }
};
int Tracked::alive = 0;

using DirectorTest = EngineFixture;

TEST_F(DirectorTest, ReplaceSceneTakesEffectAtTheStartOfTheNextFrame) {
    Scene* next = Scene::create();
    int oldSceneTicks = 0;
    scene->schedule([&](float) { ++oldSceneTicks; }, "tick");
    std::vector<std::string> calls;
    auto* dispatcher = director()->getEventDispatcher();
    auto* first = engine::EventListenerCustom::create("EVENT_MENU_SELECTED", [&](engine::EventCustom*) {
        director()->replaceScene(next);
        // Recorded after the request, so the text shows whether the running scene changed inside
        // the callback.
        calls.push_back(director()->getRunningScene() == scene ? "first: old scene" : "first: new scene");
    });
    auto* second = engine::EventListenerCustom::create("EVENT_MENU_SELECTED",
                                                       [&](engine::EventCustom*) { calls.push_back("second"); });
    dispatcher->addEventListenerWithSceneGraphPriority(first, scene);
    // Tied to the old scene like the first listener, so it is still called only if that scene
    // outlives the dispatch.
    dispatcher->addEventListenerWithSceneGraphPriority(second, scene);

    dispatcher->dispatchCustomEvent("EVENT_MENU_SELECTED");
    EXPECT_EQ(calls, (std::vector<std::string>{"first: old scene", "second"}));
    EXPECT_EQ(director()->getRunningScene(), scene);
    EXPECT_TRUE(scene->isRunning());

    // The test's own reference keeps the old scene readable after the director drops it in the
    // next frame.
    scene->retain();
    director()->mainLoop(0.1f);
    EXPECT_EQ(director()->getRunningScene(), next);
    EXPECT_TRUE(next->isRunning());
    EXPECT_FALSE(scene->isRunning());
    EXPECT_EQ(oldSceneTicks, 0); // replaced before the scheduler ran
    EXPECT_FALSE(scene->isScheduled("tick"));
    EXPECT_FALSE(dispatcher->hasEventListener("EVENT_MENU_SELECTED")); // cleaned up with the scene
    scene->release();
}

TEST_F(DirectorTest, PushedDownSceneWaitsAndResumesWhenPoppedBack) {
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, "tick");
    director()->pushScene(Scene::create());
    // The push is applied before the scheduler runs, so not even the first of these frames ticks
    // the covered scene.
    frames(3, 0.1f);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(director()->getSceneStackSize(), 2u);
    director()->popScene();
    frames(2, 0.1f);
    EXPECT_EQ(director()->getRunningScene(), scene);
    // The pop too comes before the scheduler, so both frames count.
    EXPECT_EQ(ticks, 2);
    director()->popScene(); // the last scene stays
    director()->mainLoop(0.1f);
    EXPECT_EQ(director()->getRunningScene(), scene);
}

TEST_F(DirectorTest, NullSceneIsIgnored) {
    director()->replaceScene(nullptr);
    director()->pushScene(nullptr);
    director()->mainLoop(0.1f);
    EXPECT_EQ(director()->getRunningScene(), scene);
}

TEST_F(DirectorTest, AutoreleasedObjectsLiveUntilTheEndOfTheFrame) {
    Tracked::alive = 0;
    bool aliveInFrame = false;
    scene->scheduleOnce(
        [&](float) {
            engine::createAutoreleased<Tracked>();                  // nobody keeps it
            scene->addChild(engine::createAutoreleased<Tracked>()); // kept by the scene
            aliveInFrame = Tracked::alive == 2;
        },
        0, "make");
    director()->mainLoop(0.1f);
    EXPECT_TRUE(aliveInFrame);
    EXPECT_EQ(Tracked::alive, 1);
    // Ending the scene also lets go of its child, the last instance alive.
    director()->reset();
    EXPECT_EQ(Tracked::alive, 0);
}

// The larger of the two frame-to-design ratios is the scale, so the design fills the frame and the
// excess is cut equally from both sides. For the first case the ratios are 1080/480 = 2.25 and
// 1920/800 = 2.4; at 2.4 the visible width is 1080/2.4 = 450 and the origin is (480 - 450)/2 = 15.
TEST_F(DirectorTest, FillAndCropResolutionGivesCentredVisibleArea) {
    struct Case {
        float fw, fh, dw, dh, vw, vh, ox, oy;
    };
    const Case cases[] = {
        {1080, 1920, 480, 800, 450, 800, 15, 0}, // taller than the design: sides cropped
        {1920, 1080, 800, 480, 800, 450, 0, 15}, // wider: top and bottom cropped
        {720, 1200, 480, 800, 480, 800, 0, 0},   // same aspect: nothing cropped
    };
    for (const Case& c : cases) {
        view->setFrameSize(c.fw, c.fh);
        view->setDesignResolutionSize(c.dw, c.dh, engine::ResolutionPolicy::NO_BORDER);
        const engine::Size visible = director()->getVisibleSize();
        const engine::Vec2 origin = director()->getVisibleOrigin();
        EXPECT_NEAR(visible.width, c.vw, 1e-3) << c.fw << "x" << c.fh;
        EXPECT_NEAR(visible.height, c.vh, 1e-3);
        EXPECT_NEAR(origin.x, c.ox, 1e-3);
        EXPECT_NEAR(origin.y, c.oy, 1e-3);
        // Cropping changes the visible area only; the window size stays the whole design size.
        EXPECT_EQ(director()->getWinSize(), engine::Size(c.dw, c.dh));
    }
}

TEST_F(DirectorTest, ScreenTouchPointsMapToDesignPointsWithYUp) {
    view->setFrameSize(1080, 1920);
    view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::NO_BORDER);
    const engine::Vec2 topLeft = view->screenToDesign(0, 0);
    const engine::Vec2 bottomRight = view->screenToDesign(1080, 1920);
    EXPECT_NEAR(topLeft.x, 15, 1e-3);
    EXPECT_NEAR(topLeft.y, 800, 1e-3);
    EXPECT_NEAR(bottomRight.x, 465, 1e-3);
    EXPECT_NEAR(bottomRight.y, 0, 1e-3);
    // With scale 2.4 and 15 points cropped at the left, x is (240 - 15) * 2.4 = 540; y is measured
    // from the top, (800 - 400) * 2.4 = 960.
    const engine::Vec2 back = view->designToScreen(engine::Vec2(240, 400));
    EXPECT_NEAR(back.x, 540, 1e-3);
    EXPECT_NEAR(back.y, 960, 1e-3);
}

TEST_F(DirectorTest, StoppedAnimationRunsNoFrames) {
    int ticks = 0, posted = 0;
    scene->schedule([&](float) { ++ticks; }, "tick");
    // Posted work waits along with the scheduled ticks and is kept, so it runs in the first frame
    // after the restart.
    director()->getScheduler()->runOnMainThread([&] { ++posted; });
    director()->stopAnimation();
    frames(3, 0.1f);
    EXPECT_EQ(ticks + posted, 0);
    director()->startAnimation();
    director()->mainLoop(0.1f);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(posted, 1);
}

TEST_F(DirectorTest, ResetEndsTheSceneAndRestoresDefaults) {
    director()->setScreenDpi(480);
    director()->setContentScaleFactor(2);
    int posted = 0;
    director()->getScheduler()->runOnMainThread([&] { ++posted; });
    director()->getEventDispatcher()->addCustomEventListener("applicationExit", [](engine::EventCustom*) {});
    // Keeps the scene alive past the reset so that its running state can still be read.
    scene->retain();
    director()->reset();
    EXPECT_FALSE(scene->isRunning());
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_EQ(director()->getOpenGLView(), nullptr);
    EXPECT_EQ(director()->getScreenDpi(), 160);
    EXPECT_EQ(director()->getContentScaleFactor(), 1.0f);
    EXPECT_FALSE(director()->getEventDispatcher()->hasEventListener("applicationExit"));
    // A frame with neither scene nor view must pass quietly, and the work posted before the reset
    // must not run in it.
    director()->mainLoop(0.1f);
    EXPECT_EQ(posted, 0);
    scene->release();
}

} // namespace
