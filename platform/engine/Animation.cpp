/*
 * Fills a frame list through addFrame and setDelayPerUnit, so their rules hold here too: a
 * negative delay becomes 0. A loop count of 0 is stored as given.
 */
#include "engine/Animation.h"

namespace engine {

Animation* Animation::create() { return createAutoreleased<Animation>(); }

Animation* Animation::create(const std::vector<Ref*>& frames, float delayPerUnit, unsigned loops) {
    return createAutoreleased<Animation>(frames, delayPerUnit, loops);
}

bool Animation::init() { return true; }

bool Animation::init(const std::vector<Ref*>& frames, float delayPerUnit, unsigned loops) {
    for (Ref* f : frames) addFrame(f);
    setDelayPerUnit(delayPerUnit);
    loops_ = loops;
    return true;
}

} // namespace engine
