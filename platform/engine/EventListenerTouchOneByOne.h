#pragma once
// Touch listener that sees one touch at a time.
//
// onTouchBegan returns true to claim the touch; only claiming listeners get
// that touch's moved / ended / cancelled phases. When a claiming listener
// swallows (setSwallowTouches, read at every phase, so it can change while a
// touch is held), the touch goes no further: listeners behind it, and
// all-at-once listeners, do not see it.

#include <functional>
#include <vector>

#include "engine/EventListener.h"

namespace engine {

class Touch;
class Event;

class EventListenerTouchOneByOne : public EventListener {
public:
    static const char* const LISTENER_ID;
    using BeganCallback = std::function<bool(Touch*, Event*)>;
    using Callback = std::function<void(Touch*, Event*)>;

    static EventListenerTouchOneByOne* create();
    EventListenerTouchOneByOne() = default;
    virtual bool init();

    void setSwallowTouches(bool swallow) { swallowTouches_ = swallow; }
    bool isSwallowTouches() const { return swallowTouches_; }

    // Available once onTouchBegan is set.
    bool checkAvailable() override { return static_cast<bool>(onTouchBegan); }
    EventListenerTouchOneByOne* clone() override;

    BeganCallback onTouchBegan;
    Callback onTouchMoved;
    Callback onTouchEnded;
    Callback onTouchCancelled;

    // Ids of the touches this listener has claimed and not yet seen end.
    const std::vector<int>& getClaimedTouchIds() const { return claimed_; }

private:
    friend class EventDispatcher;
    bool hasClaimed(int touchId) const;
    void claim(int touchId);
    void unclaim(int touchId);

    bool swallowTouches_ = false;
    std::vector<int> claimed_;
};

} // namespace engine
