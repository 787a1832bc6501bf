#include "widgets/ModalLayer.h"

#include "engine/EventDispatcher.h"
#include "engine/EventListenerTouchOneByOne.h"

namespace btframework {

ModalLayer* ModalLayer::create() { return engine::createAutoreleased<ModalLayer>(STANDARD_COLOUR); }

bool ModalLayer::init(const engine::Color4B& colour) {
    if (!initWithColor(colour)) return false;
    engine::EventListenerTouchOneByOne* listener = bindTouchHandlers(true);
    if (!listener) return false;
    // Orders the listener only among this layer's own; the drawing order keeps
    // the dialog's widgets in front of it.
    getEventDispatcher()->setPriority(listener, -1);
    return true;
}

bool ModalLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void ModalLayer::onTouchMoved(engine::Touch*, engine::Event*) {}

void ModalLayer::onTouchEnded(engine::Touch*, engine::Event*) {}

void ModalLayer::close() {
    retain();
    autorelease();
    removeFromParentAndCleanup(true);
}

} // namespace btframework
