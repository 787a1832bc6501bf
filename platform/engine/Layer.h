#pragma once
// A plain layer: a node the size of the design area, anchored at its centre
// with ignore-anchor-for-position on (position = lower-left corner; scale and
// rotation about the centre). Call setIgnoreAnchorPointForPosition(false) to
// place a layer by its centre.
//
// The four touch handlers are hooks for a one-by-one touch listener that a
// subclass installs itself, e.g.
//     auto* l = EventListenerTouchOneByOne::create();
//     l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
//     ... (moved, ended, cancelled likewise)
//     getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, this);
// bindTouchHandlers() does exactly that and returns the listener.

#include "engine/Node.h"

namespace engine {

class Event;
class EventListenerTouchOneByOne;

class Layer : public Node {
public:
    static Layer* create();
    Layer();
    bool init() override;

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

protected:
    // Registers a one-by-one listener bound to the four handlers, at scene-graph
    // priority for this layer, swallowing as given.
    EventListenerTouchOneByOne* bindTouchHandlers(bool swallow);
};

} // namespace engine
