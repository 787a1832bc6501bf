/*
 * A derived listener's init ends here, recording its kind and id before registration.
 */
#include "engine/EventListener.h"

namespace engine {

EventListener::~EventListener() = default;

bool EventListener::init(Type type, const std::string& listenerId) {
    type_ = type;
    listenerId_ = listenerId;
    return true;
}

} // namespace engine
