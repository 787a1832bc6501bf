// Taps, long taps and swipes from one touch at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EventListenerGesture.h"
#include "engine/Clock.h"
#include "engine/EventDispatcher.h"
#include "platform/engine/ui/UiFixture.h"

namespace {

// Feeds single touches to an EventListenerGesture and compares the sequence of callbacks with the
// expected one. Every callback appends a word to calls, so order and absence are checked together.
// Time is simulated: hold() advances the fake clock and the director's loop side by side, and
// without it no time passes between touch events.
class EventListenerGestureTest : public enginetest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        engine::Clock::setFakeUs(5'000'000);
        listener = EventListenerGesture::create();
        listener->onTapBegan = [this](engine::Touch*, engine::Event*) { calls.push_back("tapBegan"); };
        listener->onTapped = [this](engine::Touch*, engine::Event*) { calls.push_back("tapped"); };
        listener->onLongTapBegan = [this](engine::Touch*, engine::Event*) { calls.push_back("longBegan"); };
        listener->onLongTapMoved = [this](engine::Touch*, engine::Event*) { calls.push_back("longMoved"); };
        listener->onLongTapEnded = [this](engine::Touch*, engine::Event*) { calls.push_back("longEnded"); };
        listener->onSwiped = [this](int d) { calls.push_back("swipe" + std::to_string(d)); };
        director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }
    void TearDown() override {
        engine::Clock::clearFake();
        UiFixture::TearDown();
    }
    // Frames of 1/60 s with the clock moving along.
    void hold(float seconds) {
        // Adding 0.5 rounds to the nearest frame: 0.08 s is 4.8 frames and becomes 5, about 83 ms.
        const int frames = static_cast<int>(seconds * 60 + 0.5f);
        for (int i = 0; i < frames; ++i) {
            // The clock moves before the loop runs, so the frame already sees the new time.
            engine::Clock::advanceFakeUs(16'667);
            director()->mainLoop(1.0f / 60);
        }
    }
    EventListenerGesture* listener = nullptr;
    std::vector<std::string> calls;
    const engine::Vec2 start{200, 300};
};

using Calls = std::vector<std::string>;

// The 83 ms of holding stay below the default threshold of 0.1 s.
TEST_F(EventListenerGestureTest, QuickReleaseIsATap) {
    down(start);
    hold(0.08f);
    up(start);
    EXPECT_EQ(calls, (Calls{"tapBegan", "tapped"}));
}

// The move of 40 is well over the swipe distance of 10, but it comes after the long tap has begun
// and is therefore reported as a long tap move.
TEST_F(EventListenerGestureTest, HeldTouchIsALongTapThatNeverSwipes) {
    down(start);
    hold(0.2f);
    move(start + engine::Vec2(40, 0));
    up(start + engine::Vec2(40, 0));
    EXPECT_EQ(calls, (Calls{"tapBegan", "longBegan", "longMoved", "longEnded"}));
}

// 0.09 s rounds to 5 frames, about 83 ms; 0.07 s adds 4 more, which makes 150 ms and crosses the
// threshold of 0.1 s.
TEST_F(EventListenerGestureTest, LongTapIsNotRecognisedBeforeItsThreshold) {
    down(start);
    hold(0.09f);
    EXPECT_EQ(calls, (Calls{"tapBegan"}));
    hold(0.07f);
    EXPECT_EQ(calls, (Calls{"tapBegan", "longBegan"}));
}

TEST_F(EventListenerGestureTest, SwipeDirectionAndDistance) {
    // The axes are judged separately: (10.9, 3) is about 11.3 long and still no swipe, while 11
    // along x is one. The codes are 1 for up, 2 for down, 3 for left and 4 for right, and on an
    // exact diagonal the horizontal direction wins.
    struct Row {
        engine::Vec2 delta;
        const char* expected; // null: no swipe
    } rows[] = {{{10.9f, 3}, nullptr}, {{11, 3}, "swipe4"},  {{-2, -15}, "swipe2"}, {{0, 12}, "swipe1"},
                {{-12, 4}, "swipe3"},  {{12, 12}, "swipe4"}, {{-12, -12}, "swipe3"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.delta.x << "," << row.delta.y);
        calls.clear();
        down(start);
        move(start + row.delta);
        up(start + row.delta);
        // A movement too short for a swipe still ends as a tap, as the touch was not held either.
        if (row.expected)
            EXPECT_EQ(calls, (Calls{"tapBegan", row.expected}));
        else
            EXPECT_EQ(calls, (Calls{"tapBegan", "tapped"}));
    }
}

TEST_F(EventListenerGestureTest, SecondFingerIsDeclinedAndCancelLeavesTheListenerReady) {
    down(start, 0);
    down(start + engine::Vec2(50, 50), 1);
    EXPECT_EQ(calls, (Calls{"tapBegan"}));
    // Cancelling reports nothing, and the hold after it shows that no long tap starts from the
    // abandoned touch.
    at(engine::EventTouch::EventCode::CANCELLED, 0, start);
    EXPECT_FALSE(listener->isTracking());
    hold(0.3f);
    EXPECT_EQ(calls, (Calls{"tapBegan"}));
    // A different touch id proves that the listener is not tied to the cancelled finger.
    down(start, 2);
    up(start, 2);
    EXPECT_EQ(calls, (Calls{"tapBegan", "tapBegan", "tapped"}));
}

TEST_F(EventListenerGestureTest, ThresholdsIgnoreZeroAndNegativeAndCloneKeepsThem) {
    // Refused values leave the defaults, 0.1 s and 10, in force.
    listener->setLongTapThreshouldSeconds(0);
    listener->setSwipeThreshouldDistance(-3);
    EXPECT_FLOAT_EQ(listener->getLongTapThreshouldSeconds(), 0.1f);
    EXPECT_FLOAT_EQ(listener->getSwipeThreshouldDistance(), 10.0f);
    listener->setSwipeThreshouldDistance(25);
    EventListenerGesture* copy = listener->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->getSwipeThreshouldDistance(), 25);
    // The clone must carry the callbacks as well as the thresholds.
    EXPECT_TRUE(static_cast<bool>(copy->onSwiped));
    EXPECT_TRUE(copy->checkAvailable());
}

} // namespace
