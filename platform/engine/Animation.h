#pragma once
// A list of animation frames (opaque objects, normally sprite frames), shown
// `delayPerUnit` seconds each, `loops` times over. Frames are retained.

#include <vector>

#include "engine/Ref.h"
#include "engine/RefVector.h"

namespace engine {

class Animation : public Ref {
public:
    static Animation* create();
    static Animation* create(const std::vector<Ref*>& frames, float delayPerUnit, unsigned loops = 1);
    Animation() = default;
    bool init();
    bool init(const std::vector<Ref*>& frames, float delayPerUnit, unsigned loops);

    // Null frames are skipped.
    void addFrame(Ref* frame) { frames_.pushBack(frame); }
    const RefVector<Ref>& getFrames() const { return frames_; }
    void setDelayPerUnit(float delay) { delayPerUnit_ = delay > 0 ? delay : 0; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    unsigned getLoops() const { return loops_; }
    // One loop: number of frames x delay per unit.
    float getDuration() const { return static_cast<float>(frames_.size()) * delayPerUnit_; }

private:
    RefVector<Ref> frames_;
    float delayPerUnit_ = 0;
    unsigned loops_ = 1;
};

} // namespace engine
