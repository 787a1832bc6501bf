#pragma once
// Base of actions: something that changes a node over time. Run one with
// Node::runAction; the action manager steps it every frame (after the
// scheduler) with the frame's time until it is done, then stops and drops it.
//
// Protocol used by the manager and by composite actions:
//   startWithTarget(node) -> step(dt) ... until isDone() -> stop().
// Interval actions turn elapsed time into progress t in [0, 1] and call
// update(t); composites and easings drive their inner actions through update.
// An action runs on one node at a time; make a new one for another node.

#include "engine/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    ~Action() override;

    virtual bool isDone() const;
    virtual void startWithTarget(Node* target);
    // Ends the action early or at its end; the target is forgotten.
    virtual void stop();
    // dt: seconds since the last step.
    virtual void step(float dt);
    // t: progress from 0 to 1 (easings may overshoot).
    virtual void update(float t);

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;

    Node* target_ = nullptr; // not retained: the manager keeps the node alive
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;
};

} // namespace engine
