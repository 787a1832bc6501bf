/*
 * Drives node timers by handing the director's mainLoop a chosen frame time, so time passes only
 * as far as a test says and calls can be counted exactly. A test puts nodes on the fixture's
 * scene, schedules lambdas that record into local variables, advances some frames and compares
 * what was recorded. The lambdas hold those locals by reference, so none may be called once the
 * test body has returned.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"

namespace {

using engine::Node;
using enginetest::EngineFixture;

class SchedulerTest : public EngineFixture {
protected:
    // The node is on the fixture's scene before the caller schedules anything on it, so its timers
    // need no further step to start.
    Node* addNode() {
        Node* n = Node::create();
        scene->addChild(n);
        return n;
    }
};

// A frame of 0.35 s holds three whole intervals, and each call is given the interval, 0.1, not the
// frame time. The 0.05 left over must survive two more frames to give the fourth call at 0.05 +
// 0.04 + 0.01.
TEST_F(SchedulerTest, IntervalCallbackRunsOncePerWholeIntervalAndCarriesTheRest) {
    std::vector<float> calls;
    addNode()->schedule([&](float dt) { calls.push_back(dt); }, 0.1f, "tick");
    director()->mainLoop(0.35f);
    ASSERT_EQ(calls.size(), 3u);
    for (float dt : calls) EXPECT_FLOAT_EQ(dt, 0.1f);
    director()->mainLoop(0.04f); // 0.05 carried + 0.04 < 0.1
    EXPECT_EQ(calls.size(), 3u);
    director()->mainLoop(0.01f);
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(SchedulerTest, TickCounterFollowsRealTimeOverManyFrames) {
    // A 0.01 s counter advanced by 10 ms must match the elapsed time, whatever the frame rate.
    struct Case {
        float frame;
        int count;
        int expectedMs;
    };
    // 60 frames of 1/60 s make 1 s, or 100 calls of 10 ms; 30 frames of 0.033 s make 0.99 s, or 99
    // calls; a frame of 0.25 s must catch up 25 calls at once.
    for (const Case c : {Case{1.0f / 60, 60, 1000}, Case{0.033f, 30, 990}, Case{0.25f, 4, 1000}}) {
        int ms = 0;
        Node* n = addNode();
        n->schedule([&](float) { ms += 10; }, 0.01f, "ms");
        frames(c.count, c.frame);
        EXPECT_EQ(ms, c.expectedMs) << "frame " << c.frame;
        // The lambda refers to this pass's ms, so the node has to leave the scene before the next
        // pass runs frames.
        n->removeFromParent();
    }
}

TEST_F(SchedulerTest, FirstIntervalCallComesOneIntervalAfterScheduling) {
    int calls = 0;
    addNode()->schedule([&](float) { ++calls; }, 1.0f, "ready");
    director()->mainLoop(0.5f);
    EXPECT_EQ(calls, 0);
    director()->mainLoop(0.5f);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, RepeatAndDelayBoundTheRuns) {
    std::vector<float> calls;
    // The 2 counts repeats after the first run, hence three calls.
    addNode()->schedule([&](float dt) { calls.push_back(dt); }, 0.1f, 2, 0.5f, "limited");
    director()->mainLoop(0.4f);
    EXPECT_TRUE(calls.empty());
    director()->mainLoop(1.0f); // delay ends at 0.5, then 0.6 and 0.7; no more
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_FLOAT_EQ(calls[1], 0.1f);
}

TEST_F(SchedulerTest, OneShotScheduledDuringAFrameRunsAtTheNextFrameOnly) {
    Node* n = addNode();
    int frame = 0, onceRanAt = -1, onceRuns = 0;
    // onceRanAt is 2 only if the one-shot waits for the second frame and runs there after this
    // callback has counted it. The third frame shows that it does not repeat.
    n->schedule(
        [&](float) {
            ++frame;
            if (frame == 1)
                n->scheduleOnce(
                    [&](float) {
                        onceRanAt = frame;
                        ++onceRuns;
                    },
                    0, "editbox");
        },
        "frame");
    frames(3, 0.016f);
    EXPECT_EQ(onceRanAt, 2);
    EXPECT_EQ(onceRuns, 1);
    EXPECT_FALSE(n->isScheduled("editbox"));
}

TEST_F(SchedulerTest, CallbackThatUnschedulesItselfStopsItsCatchUp) {
    Node* n = addNode();
    int calls = 0;
    // 0.35 s would owe three calls; unscheduling in the first must drop the other two.
    n->schedule(
        [&](float) {
            ++calls;
            n->unschedule("self");
        },
        0.1f, "self");
    director()->mainLoop(0.35f);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, SchedulesOfANodeOffStageStartWhenItEntersAndEndWithCleanup) {
    Node* n = Node::create();
    int updates = 0, ticks = 0;
    struct Updating : Node {
        int* count = nullptr;
        void update(float) override { ++*count; }
    };
    auto* u = engine::createAutoreleased<Updating>();
    u->count = &updates;
    u->scheduleUpdate();
    n->addChild(u);
    n->schedule([&](float) { ++ticks; }, "tick");
    // This reference keeps n alive while it has no parent, both before it is added and between its
    // removal and return. The release at the end pairs with it.
    n->retain();
    director()->mainLoop(0.1f);
    EXPECT_EQ(updates + ticks, 0);

    scene->addChild(n);
    director()->mainLoop(0.1f);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(ticks, 1);

    // Cleanup drops the timers of n and of its child u, so putting n back starts neither.
    n->removeFromParentAndCleanup(true);
    scene->addChild(n);
    director()->mainLoop(0.1f);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(ticks, 1);
    n->release();
}

TEST_F(SchedulerTest, RunOnMainThreadRunsWorkerPostsAtTheStartOfTheNextFrame) {
    std::vector<std::string> order;
    addNode()->schedule([&](float) { order.push_back("frame"); }, "frame");
    std::atomic<int> posted{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&] {
            director()->getScheduler()->runOnMainThread([&] { order.push_back("posted"); });
            ++posted;
        });
    }
    // Joining first means that every post is queued before the frame. The posted lambdas then run
    // inside mainLoop on this thread, so order needs no lock.
    for (auto& w : workers) w.join();
    EXPECT_TRUE(order.empty());
    director()->mainLoop(0.016f);
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "posted", "posted", "posted", "frame"}));
}

} // namespace
