/*
 * One process-wide map from names to sprite frames, built on first use; every operation goes
 * straight to the RefMap, whose rules decide how frames are held and replaced.
 */
#include "engine/SpriteFrameCache.h"

namespace engine {

SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache cache;
    return cache;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) { frames_.insert(name, frame); }

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const { return frames_.find(name); }

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { frames_.erase(name); }

void SpriteFrameCache::removeUnusedSpriteFrames() { frames_.eraseUnused(); }

void SpriteFrameCache::removeSpriteFrames() { frames_.clear(); }

} // namespace engine
