#include <gtest/gtest.h>

#include <functional>

#include "EngineFixture.h"
#include "engine/Node.h"
#include "engine/TransitionFade.h"
#include "engine/TransitionSlideInB.h"
#include "engine/TransitionSlideInL.h"
#include "engine/TransitionSlideInR.h"
#include "engine/TransitionSlideInT.h"
#include "engine/TransitionZoomFlipAngular.h"
#include "engine/TransitionZoomFlipX.h"

namespace {

using engine::Scene;
using enginetest::EngineFixture;

using TransitionTest = EngineFixture;

TEST_F(TransitionTest, OutgoingSceneKeepsRunningUntilTheTransitionEnds) {
    int oldTicks = 0, newTicks = 0;
    scene->schedule([&](float) { ++oldTicks; }, 0.1f, "poll");
    Scene* next = Scene::create();
    next->schedule([&](float) { ++newTicks; }, 0.1f, "poll");
    scene->retain();
    director()->replaceScene(engine::TransitionFade::create(0.5f, next, engine::Color3B::white()));

    director()->mainLoop(0.1f); // the transition starts and runs its first 0.1 s
    EXPECT_TRUE(director()->isInTransition());
    EXPECT_EQ(director()->getRunningScene(), next);
    frames(3, 0.1f);
    EXPECT_EQ(oldTicks, 4);
    EXPECT_EQ(newTicks, 4);
    EXPECT_TRUE(scene->isRunning());

    director()->mainLoop(0.1f); // 0.5 s: the transition ends in this frame, before the scenes' timers
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_FALSE(scene->isRunning());
    EXPECT_EQ(director()->getRunningSceneOrTransition(), next);
    EXPECT_EQ(director()->getSceneStackSize(), 1u);
    frames(2, 0.1f);
    EXPECT_EQ(oldTicks, 4);
    EXPECT_EQ(newTicks, 7);
    EXPECT_FALSE(scene->isScheduled("poll"));
    scene->release();
}

TEST_F(TransitionTest, EveryKindEndsWithBothScenesLookingAsBefore) {
    using Make = std::function<Scene*(Scene*)>;
    const Make kinds[] = {
        [](Scene* s) { return engine::TransitionFade::create(0.5f, s); },
        [](Scene* s) { return engine::TransitionSlideInL::create(0.1f, s); },
        [](Scene* s) { return engine::TransitionSlideInR::create(0.1f, s); },
        [](Scene* s) { return engine::TransitionSlideInT::create(0.1f, s); },
        [](Scene* s) { return engine::TransitionSlideInB::create(0.1f, s); },
        [](Scene* s) {
            return engine::TransitionZoomFlipAngular::create(0.2f, s, engine::TransitionScene::Orientation::LEFT_OVER);
        },
        [](Scene* s) { return engine::TransitionZoomFlipX::create(0.2f, s); },
    };
    int kind = 0;
    for (const Make& make : kinds) {
        Scene* out = director()->getRunningScene();
        out->retain();
        Scene* in = Scene::create();
        director()->replaceScene(make(in));
        director()->mainLoop(0.05f);
        const bool moved = in->getPosition() != engine::Vec2() || in->getScaleX() != 1 || !in->isVisible() ||
                           out->getPosition() != engine::Vec2() || out->getScaleX() != 1 || !out->isVisible();
        EXPECT_TRUE(moved) << "kind " << kind;
        frames(10, 0.05f);
        EXPECT_EQ(director()->getRunningSceneOrTransition(), in) << "kind " << kind;
        for (Scene* s : {in, out}) {
            EXPECT_EQ(s->getPosition(), engine::Vec2()) << "kind " << kind;
            EXPECT_EQ(s->getScaleX(), 1.0f) << "kind " << kind;
            EXPECT_EQ(s->getRotation(), 0.0f) << "kind " << kind;
            EXPECT_TRUE(s->isVisible()) << "kind " << kind;
        }
        out->release();
        ++kind;
    }
}

TEST_F(TransitionTest, SceneChangeDuringATransitionFinishesItFirst) {
    Scene* middle = Scene::create();
    scene->retain();
    middle->retain();
    director()->replaceScene(engine::TransitionSlideInB::create(1.0f, middle));
    director()->mainLoop(0.1f);
    Scene* last = Scene::create();
    director()->replaceScene(last);
    director()->mainLoop(0.1f);
    EXPECT_EQ(director()->getRunningSceneOrTransition(), last);
    EXPECT_FALSE(scene->isRunning());
    EXPECT_FALSE(middle->isRunning());
    EXPECT_EQ(director()->getSceneStackSize(), 1u);
    scene->release();
    middle->release();
}

TEST_F(TransitionTest, PushedSceneWithTransitionComesBackOnPop) {
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, "tick");
    director()->pushScene(engine::TransitionSlideInB::create(0.1f, Scene::create()));
    frames(4, 0.1f);
    const int duringPush = ticks;
    EXPECT_FALSE(scene->isRunning());
    director()->popScene();
    frames(2, 0.1f);
    EXPECT_EQ(director()->getRunningScene(), scene);
    EXPECT_GT(ticks, duringPush);
}

TEST_F(TransitionTest, TouchesThatBeginDuringATransitionAreIgnored) {
    director()->replaceScene(engine::TransitionFade::create(0.5f, Scene::create()));
    director()->mainLoop(0.1f);
    view->touchBegan(0, 10, 10);
    EXPECT_EQ(view->getActiveTouchCount(), 0u);
    frames(5, 0.1f);
    view->touchBegan(0, 10, 10);
    EXPECT_EQ(view->getActiveTouchCount(), 1u);
}

} // namespace
