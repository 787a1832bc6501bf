#pragma once
// A one-by-one touch listener that turns one touch at a time into gestures:
// a tap, a long tap (with its moves and its end) and a swipe.
//
// 1. Touch began: declined while another touch is tracked; otherwise the
//    touch is tracked (start time, start position), a LONG_TAP_CHECK timer
//    starts and onTapBegan is called; the touch is claimed.
// 2. Timer step: once more than the long-tap threshold has passed (strictly)
//    with no gesture yet, the state becomes LONG_TAP and onLongTapBegan is
//    called with the touch began's touch and event; the timer stops at the
//    next step once the state is not NONE.
// 3. Touch moved: in LONG_TAP onLongTapMoved; otherwise dx, dy = current -
//    start, each cut towards zero; |dx| < |dy|: a swipe when |dy| > distance
//    (1 for dy >= 0, else 2); otherwise a swipe when |dx| > distance (4 for
//    dx >= 0, else 3). A swipe sets SWIPED and calls onSwiped, again on every
//    further move beyond the distance.
// 4. Touch ended: LONG_TAP -> onLongTapEnded, NONE -> onTapped, SWIPED ->
//    nothing; then back to idle. Cancelled: back to idle, no callback.
//
// With the defaults (0.1 s, 10 points) a long tap is recognised between 0.1
// and 0.15 s after the touch began, never before. Main thread only.

#include <cstdint>
#include <functional>

#include "engine/EventListenerTouchOneByOne.h"
#include "engine/Types.h"

class EventListenerGesture : public engine::EventListenerTouchOneByOne {
public:
    enum State { NONE = 0, LONG_TAP = 2, SWIPED = 3 };
    enum Direction { UP = 1, DOWN = 2, LEFT = 3, RIGHT = 4 };
    static constexpr float DEFAULT_LONG_TAP_SECONDS = 0.1f;
    static constexpr float DEFAULT_SWIPE_DISTANCE = 10.0f;
    static constexpr float LONG_TAP_CHECK = 0.05f;

    using TouchCallback = std::function<void(engine::Touch*, engine::Event*)>;
    using SwipeCallback = std::function<void(int direction)>;

    static EventListenerGesture* create();
    EventListenerGesture() = default;
    ~EventListenerGesture() override;
    bool init() override;
    EventListenerGesture* clone() override;

    // Values of 0 or below are ignored.
    void setLongTapThreshouldSeconds(const float& seconds);
    void setSwipeThreshouldDistance(const float& distance);
    float getLongTapThreshouldSeconds() const { return longTapSeconds_; }
    float getSwipeThreshouldDistance() const { return swipeDistance_; }

    void _updateInTouch(float dt);
    int getState() const { return state_; }
    bool isTracking() const { return tracking_; }

    TouchCallback onTapBegan;
    TouchCallback onTapped;
    TouchCallback onLongTapBegan;
    TouchCallback onLongTapEnded;
    TouchCallback onLongTapMoved;
    SwipeCallback onSwiped;

private:
    bool began(engine::Touch* touch, engine::Event* event);
    void moved(engine::Touch* touch, engine::Event* event);
    void ended(engine::Touch* touch, engine::Event* event);
    void reset();
    void startTimer();
    void stopTimer();

    float longTapSeconds_ = DEFAULT_LONG_TAP_SECONDS;
    float swipeDistance_ = DEFAULT_SWIPE_DISTANCE;
    std::int64_t startUs_ = 0;
    engine::Vec2 start_;
    engine::Vec2 current_;
    int state_ = NONE;
    engine::Touch* touch_ = nullptr;
    engine::Event* event_ = nullptr;
    bool tracking_ = false;
};
