/*
 * Plays an inner action several times within one interval. update() turns overall progress into a
 * count of cycles, finishes and restarts the inner action for each cycle passed, then hands it the
 * remaining fraction.
 */
#include "engine/Repeat.h"

#include <algorithm>
#include <cmath>

namespace engine {

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) { return createAutoreleased<Repeat>(action, times); }

Repeat::~Repeat() { safeRelease(inner_); }

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) return false;
    assignRetained(inner_, action);
    times_ = times;
    return initWithDuration(action->getDuration() * static_cast<float>(times));
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = 0;
    innerRunning_ = false;
    if (times_ > 0) {
        inner_->startWithTarget(target);
        innerRunning_ = true;
    }
}

void Repeat::stop() {
    if (innerRunning_) inner_->stop();
    innerRunning_ = false;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (times_ == 0) return;
    // With 3 times, t = 0.5 gives 1.5 cycles: one is completed and the second gets 0.5. From t = 1
    // the count is exact, so rounding cannot leave the last cycle unfinished.
    const double cycles = (t >= 1) ? times_ : std::max(0.0, static_cast<double>(t) * times_);
    const unsigned whole = std::min(times_, static_cast<unsigned>(std::floor(cycles)));
    // Loops because one long step can pass several cycles, each of which still gets its final
    // update(1) and stop().
    while (done_ < whole && innerRunning_) {
        inner_->update(1);
        if (!innerRunning_) return; // stopped from inside
        inner_->stop();
        innerRunning_ = false;
        ++done_;
        if (done_ < times_ && target_) {
            inner_->startWithTarget(target_);
            innerRunning_ = true;
        }
    }
    if (done_ < times_ && innerRunning_) inner_->update(static_cast<float>(cycles - done_));
}

} // namespace engine
