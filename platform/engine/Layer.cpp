/*
 * Gives a node the size of the window and four touch hooks that do nothing until a subclass
 * overrides them. The constructor sets the anchor rules, init sets the size, and bindTouchHandlers
 * ties a listener to the hooks.
 */
#include "engine/Layer.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerTouchOneByOne.h"

namespace engine {

Layer* Layer::create() { return createAutoreleased<Layer>(); }

Layer::Layer() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(true);
}

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

bool Layer::onTouchBegan(Touch*, Event*) { return false; }
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}

EventListenerTouchOneByOne* Layer::bindTouchHandlers(bool swallow) {
    auto* listener = EventListenerTouchOneByOne::create();
    if (!listener) return nullptr;
    listener->setSwallowTouches(swallow);
    // The lambdas hold a bare this, which keeps nothing alive; Node's destructor asks the
    // dispatcher to remove this node's listeners. The calls are virtual, so a subclass override is
    // what runs.
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return listener;
}

} // namespace engine
