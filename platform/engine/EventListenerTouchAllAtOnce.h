#pragma once
// Touch listener that gets every touch of a phase together (multi-touch),
// except touches that a one-by-one listener swallowed.

#include <functional>
#include <vector>

#include "engine/EventListener.h"

namespace engine {

class Touch;
class Event;

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static const char* const LISTENER_ID;
    using Callback = std::function<void(const std::vector<Touch*>&, Event*)>;

    static EventListenerTouchAllAtOnce* create();
    EventListenerTouchAllAtOnce() = default;
    virtual bool init();

    // Available once any handler is set.
    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;

    Callback onTouchesBegan;
    Callback onTouchesMoved;
    Callback onTouchesEnded;
    Callback onTouchesCancelled;
};

} // namespace engine
