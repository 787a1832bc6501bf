/*
 * Moves the current location into the previous one before storing the new, so getDelta() spans one
 * call and is zero after the first.
 */
#include "engine/Touch.h"

namespace engine {

void Touch::setTouchInfo(int id, const Vec2& location, const Vec2& locationInView) {
    id_ = id;
    if (!started_) {
        started_ = true;
        startLocation_ = previousLocation_ = location;
        startLocationInView_ = previousLocationInView_ = locationInView;
    } else {
        previousLocation_ = location_;
        previousLocationInView_ = locationInView_;
    }
    location_ = location;
    locationInView_ = locationInView;
}

} // namespace engine
