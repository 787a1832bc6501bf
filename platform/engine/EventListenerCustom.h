/*
 * Declares a listener that takes an event name and one callback. It reports itself available only
 * while onEvent holds a callable, because an empty std::function converts to false.
 */
#pragma once
// Listener of a named custom event.

#include <functional>
#include <string>

#include "engine/EventListener.h"

namespace engine {

class EventCustom;

class EventListenerCustom : public EventListener {
public:
    using Callback = std::function<void(EventCustom*)>;

    static EventListenerCustom* create(const std::string& eventName, const Callback& callback);
    EventListenerCustom() = default;
    bool init(const std::string& eventName, const Callback& callback);

    bool checkAvailable() override { return static_cast<bool>(onEvent); }
    EventListenerCustom* clone() override;

    Callback onEvent;
};

} // namespace engine
