/*
 * Reuses MoveBy by turning an end position into an offset, which can be worked out only once the
 * start is known.
 */
#include "engine/MoveTo.h"

namespace engine {

MoveTo* MoveTo::create(float duration, const Vec2& position) { return createAutoreleased<MoveTo>(duration, position); }

bool MoveTo::init(float duration, const Vec2& position) {
    end_ = position;
    return MoveBy::init(duration, Vec2());
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = end_ - start_;
}

} // namespace engine
