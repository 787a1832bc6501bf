/*
 * Builds listeners whose id is the event name itself, pairing it with a callback.
 */
#include "engine/EventListenerCustom.h"

namespace engine {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, const Callback& callback) {
    return createAutoreleased<EventListenerCustom>(eventName, callback);
}

bool EventListenerCustom::init(const std::string& eventName, const Callback& callback) {
    onEvent = callback;
    return EventListener::init(Type::CUSTOM, eventName);
}

// Only name and callback carry over; enabled state, node and priorities restart at defaults.
EventListenerCustom* EventListenerCustom::clone() { return create(getListenerId(), onEvent); }

} // namespace engine
