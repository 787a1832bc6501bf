/*
 * Passes a picture path to the listeners of a custom event; the event data is the address of the
 * by-value parameter, so a listener that needs the path later must copy the string.
 */
#include "core/EventListenerSendSelectedSprite.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"

namespace btframework {

void EventListenerSendSelectedSprite::sendImageData(std::string path) {
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_SELECTED_PICTURE, &path);
}

void EventListenerSendSelectedSprite::sendEditorAddData(std::string path) {
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_EDITOR_ADD_PICTURE, &path);
}

} // namespace btframework
