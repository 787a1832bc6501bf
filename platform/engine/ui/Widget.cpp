/*
 * Turns touches into press states, touch callbacks and clicks. A listener held by the widget feeds
 * the four onTouch methods, which follow one touch at a time, known by heldTouchId_ (-1 when
 * none). A phase is first passed up through the widget ancestors by interceptTouchEvent and then
 * reported to the widget's own callback. An ancestor can take the touch over through
 * cancelTouchForScroll; touchStolen_ then mutes the widget's own reports while the ancestors go on
 * receiving the phases.
 */
#include "engine/ui/Widget.h"

#include "engine/EventDispatcher.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/Touch.h"
#include "engine/ui/KeepAlive.h"
#include "engine/ui/ScrollView.h"

namespace engine::ui {

Widget* Widget::create() { return createAutoreleased<Widget>(); }

Widget::Widget() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Widget::~Widget() { dropListener(); }

bool Widget::init() { return Node::init(); }

// --- Listener -------------------------------------------------------------------

void Widget::registerListener() {
    // A listener that is held but no longer registered is released and replaced, so calling this
    // again while registered adds no second one.
    if (touchListener_ && touchListener_->isRegistered()) return;
    dropListener();
    auto* listener = EventListenerTouchOneByOne::create();
    if (!listener) return;
    listener->setSwallowTouches(swallowTouches_);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    // The widget's own reference keeps the pointer usable for isRegistered() even after the
    // dispatcher has let go of the listener.
    listener->retain();
    touchListener_ = listener;
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void Widget::dropListener() {
    if (!touchListener_) return;
    if (touchListener_->isRegistered()) getEventDispatcher()->removeEventListener(touchListener_);
    touchListener_->release();
    touchListener_ = nullptr;
}

void Widget::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    if (enabled) {
        registerListener();
    } else {
        dropListener();
        // Forgetting the id makes the remaining phases of a held touch fail the id checks, so they
        // are ignored.
        heldTouchId_ = -1;
        touchStolen_ = false;
    }
}

void Widget::setSwallowTouches(bool swallow) {
    swallowTouches_ = swallow;
    if (touchListener_) touchListener_->setSwallowTouches(swallow);
}

void Widget::onEnter() {
    Node::onEnter();
    // A cleanup (removal with cleanup) drops the listener; coming back brings a new one.
    if (touchEnabled_) registerListener();
}

void Widget::onExit() {
    // Phases of a held touch may never arrive while off stage.
    heldTouchId_ = -1;
    touchStolen_ = false;
    if (highlighted_) setHighlighted(false);
    Node::onExit();
}

// --- Hit testing ------------------------------------------------------------------

bool Widget::hitTest(const Vec2& worldPoint) const {
    // Testing in node space lets the plain rectangle (0, 0, width, height) serve whatever the
    // node's position, scale or rotation.
    const Vec2 p = convertToNodeSpace(worldPoint);
    const Size& s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(p);
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    // With nested scroll views the point must lie in every one of them; other ancestors do not
    // restrict it.
    for (Node* n = getParent(); n; n = n->getParent()) {
        if (auto* view = dynamic_cast<ScrollView*>(n); view && !view->isPointInView(worldPoint)) return false;
    }
    return true;
}

bool Widget::isAncestorsVisible() const {
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

bool Widget::isAncestorsEnabled() const {
    // Starts at the parent, unlike isAncestorsVisible, which includes this widget; onTouchBegan
    // tests enabled_ itself.
    for (Widget* w = getWidgetParent(); w; w = w->getWidgetParent()) {
        if (!w->isEnabled()) return false;
    }
    return true;
}

Widget* Widget::getWidgetParent() const {
    for (Node* n = getParent(); n; n = n->getParent()) {
        if (auto* w = dynamic_cast<Widget*>(n)) return w;
    }
    return nullptr;
}

// --- Touch phases -----------------------------------------------------------------

bool Widget::onTouchBegan(Touch* touch, Event*) {
    if (heldTouchId_ >= 0) return false; // one touch at a time
    if (!touchEnabled_ || !enabled_ || !isAncestorsVisible() || !isAncestorsEnabled()) return false;
    const Vec2 p = touch->getLocation();
    if (!hitTest(p) || !isClippingParentContainsPoint(p)) return false;
    KeepAlive keep(this);
    heldTouchId_ = touch->getId();
    touchStolen_ = false;
    touchBeganPosition_ = touchMovePosition_ = p;
    setHighlighted(true);
    propagateTouchEvent(TouchEventType::BEGAN, touch);
    // Ancestors have just seen the touch and may have taken it over or ended the hold, so both are
    // tested again before the widget reports it.
    if (heldTouchId_ == touch->getId() && !touchStolen_) reportTouchEvent(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    if (touch->getId() != heldTouchId_) return;
    KeepAlive keep(this);
    touchMovePosition_ = touch->getLocation();
    if (touchStolen_) {
        // A stolen touch still arrives at this widget's listener, so it is forwarded for the
        // ancestor that took it to follow the finger.
        propagateTouchEvent(TouchEventType::MOVED, touch);
        return;
    }
    setHighlighted(hitTest(touchMovePosition_) && isClippingParentContainsPoint(touchMovePosition_));
    propagateTouchEvent(TouchEventType::MOVED, touch);
    if (!touchStolen_ && heldTouchId_ == touch->getId()) reportTouchEvent(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    if (touch->getId() != heldTouchId_) return;
    KeepAlive keep(this);
    touchEndPosition_ = touch->getLocation();
    // The hold is cleared before any callback runs, so code called from here finds the widget free
    // for a new touch; the stolen flag is saved first because the steps below depend on it.
    heldTouchId_ = -1;
    const bool stolen = touchStolen_;
    touchStolen_ = false;
    const bool inside = !stolen && hitTest(touchEndPosition_) && isClippingParentContainsPoint(touchEndPosition_);
    if (highlighted_) setHighlighted(false);
    propagateTouchEvent(TouchEventType::ENDED, touch);
    if (stolen) return; // CANCELED went out when the touch was taken over
    if (inside) {
        releaseUpEvent();
    } else {
        cancelUpEvent();
    }
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    if (touch->getId() != heldTouchId_) return;
    KeepAlive keep(this);
    touchEndPosition_ = touch->getLocation();
    heldTouchId_ = -1;
    const bool stolen = touchStolen_;
    touchStolen_ = false;
    if (highlighted_) setHighlighted(false);
    propagateTouchEvent(TouchEventType::CANCELED, touch);
    if (!stolen) cancelUpEvent();
}

void Widget::cancelTouchForScroll() {
    if (heldTouchId_ < 0 || touchStolen_) return;
    KeepAlive keep(this);
    // Set before the callbacks so that a nested call returns at the check above and CANCELED is
    // reported once per touch.
    touchStolen_ = true;
    if (highlighted_) setHighlighted(false);
    cancelUpEvent();
}

void Widget::releaseUpEvent() {
    reportTouchEvent(TouchEventType::ENDED);
    // Read after ENDED has been reported, so a touch callback that clears the click callback
    // prevents the click.
    if (clickCallback_) {
        auto callback = clickCallback_;
        callback(this);
    }
}

void Widget::cancelUpEvent() { reportTouchEvent(TouchEventType::CANCELED); }

void Widget::reportTouchEvent(TouchEventType type) {
    if (!touchCallback_) return;
    KeepAlive keep(this);
    auto callback = touchCallback_; // the callback may replace itself
    callback(this, type);
}

void Widget::propagateTouchEvent(TouchEventType type, Touch* touch) {
    if (!propagateTouchEvents_) return;
    if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(type, this, touch);
}

// Passes the original sender on unchanged, so an ancestor learns which widget was touched. A
// widget with propagation off ends the chain here; ScrollView overrides this to track the finger.
void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (!propagateTouchEvents_) return;
    if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(type, sender, touch);
}

// --- State ------------------------------------------------------------------------

void Widget::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Overwrites any earlier setBright value, so a different brightness has to be set after this
    // call.
    setBright(enabled);
}

void Widget::setBright(bool bright) {
    bright_ = bright;
    refreshPressState();
}

void Widget::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    refreshPressState();
}

void Widget::refreshPressState() {
    // Not being bright wins over being highlighted: a dimmed widget shows the disabled state even
    // while held, and the pressed look appears if it turns bright before release.
    if (!bright_) {
        onPressStateChangedToDisabled();
    } else if (highlighted_) {
        onPressStateChangedToPressed();
    } else {
        onPressStateChangedToNormal();
    }
}

} // namespace engine::ui
