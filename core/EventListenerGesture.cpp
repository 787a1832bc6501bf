/*
 * Turns a single touch into tap, long-tap or swipe callbacks. The handlers set in init feed a
 * small state machine: began records the start and schedules a repeating check, which moves NONE
 * to LONG_TAP by time, while moved goes to SWIPED by distance. Whichever comes first rules out the
 * other, and ended reports a tap only if neither happened. reset stops the check and makes the
 * listener ready for the next touch.
 */
#include "core/EventListenerGesture.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"

namespace {
constexpr const char* TIMER_KEY = "EventListenerGesture._updateInTouch";
} // namespace

EventListenerGesture* EventListenerGesture::create() {
    auto* listener = new (std::nothrow) EventListenerGesture();
    if (listener && listener->init()) {
        listener->autorelease();
        return listener;
    }
    // Reached with null after a failed allocation as well, where delete does nothing.
    delete listener;
    return nullptr;
}

// The scheduled lambda captures this, so it must be removed before the object goes.
EventListenerGesture::~EventListenerGesture() { stopTimer(); }

bool EventListenerGesture::init() {
    if (!EventListenerTouchOneByOne::init()) return false;
    onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return began(t, e); };
    onTouchMoved = [this](engine::Touch* t, engine::Event* e) { moved(t, e); };
    onTouchEnded = [this](engine::Touch* t, engine::Event* e) { ended(t, e); };
    onTouchCancelled = [this](engine::Touch*, engine::Event*) { reset(); };
    return true;
}

EventListenerGesture* EventListenerGesture::clone() {
    // create binds the touch handlers to the copy; copying the originals would bring lambdas that
    // capture the old listener. A touch in progress is not carried over.
    EventListenerGesture* copy = create();
    if (!copy) return nullptr;
    copy->longTapSeconds_ = longTapSeconds_;
    copy->swipeDistance_ = swipeDistance_;
    copy->onTapBegan = onTapBegan;
    copy->onTapped = onTapped;
    copy->onLongTapBegan = onLongTapBegan;
    copy->onLongTapEnded = onLongTapEnded;
    copy->onLongTapMoved = onLongTapMoved;
    copy->onSwiped = onSwiped;
    return copy;
}

void EventListenerGesture::setLongTapThreshouldSeconds(const float& seconds) {
    // Zero, negative and NaN values fail this test and leave the earlier setting in place.
    if (seconds > 0) longTapSeconds_ = seconds;
}

void EventListenerGesture::setSwipeThreshouldDistance(const float& distance) {
    if (distance > 0) swipeDistance_ = distance;
}

bool EventListenerGesture::began(engine::Touch* touch, engine::Event* event) {
    // A second finger is turned down while one is tracked, so the start point and time belong to
    // one touch.
    if (tracking_) return false;
    tracking_ = true;
    state_ = NONE;
    startUs_ = engine::Clock::wallClockUs();
    start_ = current_ = touch->getLocation();
    touch_ = touch;
    event_ = event;
    startTimer();
    if (onTapBegan) onTapBegan(touch, event);
    return true;
}

void EventListenerGesture::_updateInTouch(float) {
    // After a swipe or a long tap the next tick ends the timer.
    if (state_ != NONE) {
        stopTimer();
        return;
    }
    // Microseconds to seconds: 600,000 gives 0.6. The limit must be exceeded, and that is noticed
    // only at the next check.
    const double held = static_cast<double>(engine::Clock::wallClockUs() - startUs_) / 1e6;
    if (held > longTapSeconds_) {
        state_ = LONG_TAP;
        if (onLongTapBegan) onLongTapBegan(touch_, event_);
    }
}

void EventListenerGesture::moved(engine::Touch* touch, engine::Event* event) {
    if (state_ == LONG_TAP) {
        if (onLongTapMoved) onLongTapMoved(touch, event);
        return;
    }
    current_ = touch->getLocation();
    const int dx = static_cast<int>(current_.x - start_.x);
    const int dy = static_cast<int>(current_.y - start_.y);
    int direction = 0;
    // The longer axis decides, and a tie counts as horizontal. With a distance of 40, dx 30 and dy
    // -50 give DOWN, since 50 > 40; dx 30 and dy 20 give no swipe.
    if (std::abs(dx) < std::abs(dy)) {
        if (static_cast<float>(std::abs(dy)) > swipeDistance_) direction = dy >= 0 ? UP : DOWN;
    } else if (static_cast<float>(std::abs(dx)) > swipeDistance_) {
        direction = dx >= 0 ? RIGHT : LEFT;
    }
    if (direction == 0) return;
    state_ = SWIPED;
    if (onSwiped) onSwiped(direction);
}

void EventListenerGesture::ended(engine::Touch* touch, engine::Event* event) {
    const int state = state_;
    // The state is saved before reset clears it, and resetting first means the callbacks run with
    // the listener already free for a new touch.
    reset();
    if (state == LONG_TAP && onLongTapEnded) onLongTapEnded(touch, event);
    if (state == NONE && onTapped) onTapped(touch, event);
}

// A cancelled touch comes straight here, so it reports neither a tap nor a long-tap end.
void EventListenerGesture::reset() {
    stopTimer();
    state_ = NONE;
    tracking_ = false;
    touch_ = nullptr;
    event_ = nullptr;
}

void EventListenerGesture::startTimer() {
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    scheduler->schedule([this](float dt) { _updateInTouch(dt); }, this, LONG_TAP_CHECK, false, TIMER_KEY);
}

void EventListenerGesture::stopTimer() {
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // The check makes repeated stops harmless; key and target together name this listener's own
    // timer, so others using the same key keep theirs.
    if (scheduler && scheduler->isScheduled(TIMER_KEY, this)) scheduler->unschedule(TIMER_KEY, this);
}
