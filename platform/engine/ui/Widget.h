#pragma once
// Base of the UI widgets (namespace engine::ui): a node that takes touches
// through its own one-by-one listener and reports them as touch events.
//
// Touch rules:
// - A touch is claimed on "began" when the widget is touch enabled, enabled,
//   visible with all its ancestors, every ancestor widget is enabled, and the
//   touch lies in the widget's content rectangle (world space, so scaling and
//   moving of the widget or its parents count) and inside the view of every
//   scroll container around it. The widget is then highlighted and reports
//   BEGAN.
// - While held, MOVED is reported for every move; the highlight follows
//   whether the finger is inside.
// - On lifting: ENDED (and then the click callback) only when lifted inside,
//   otherwise CANCELED.
// - Every phase is also handed to the nearest ancestor widget
//   (interceptTouchEvent) while propagation is on, so a scroll container
//   around the widget can follow the drag. Once the container takes the drag
//   over (the finger travelled more than a few units along a direction the
//   container scrolls), the widget reports CANCELED at once, drops the
//   highlight and reports nothing more for that touch.
// - Swallowing (on by default) keeps a claimed touch from listeners behind
//   the widget and from all-at-once listeners.
// - Disabled (setEnabled(false)) widgets take no touch and look not bright.
// - One touch at a time: a second finger on a widget that holds one goes on
//   to whatever is behind it.
// Widgets are anchored at their centre (Layout and the scroll views at their
// lower-left corner). Touch is on for buttons, edit boxes and scroll views,
// off for the rest.

#include <functional>

#include "engine/Node.h"

namespace engine {
class EventListenerTouchOneByOne;
class Event;
} // namespace engine

namespace engine::ui {

class Widget : public Node {
public:
    enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
    using ccWidgetTouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ccWidgetClickCallback = std::function<void(Ref* sender)>;

    // Distance in world units a finger must travel before a scroll container
    // takes a touch over from a widget inside it.
    static constexpr float DRAG_THRESHOLD = 10.0f;

    static Widget* create();
    Widget();
    ~Widget() override;
    bool init() override;

    // --- Touch ----------------------------------------------------------------
    // Registers or drops the widget's own listener.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallowTouches_; }
    // Hands touch phases on to the nearest ancestor widget (on by default).
    void setPropagateTouchEvents(bool propagate) { propagateTouchEvents_ = propagate; }
    bool isPropagateTouchEvents() const { return propagateTouchEvents_; }

    void addTouchEventListener(const ccWidgetTouchCallback& callback) { touchCallback_ = callback; }
    void addClickEventListener(const ccWidgetClickCallback& callback) { clickCallback_ = callback; }

    // True when the world point lies in the content rectangle.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // True when the world point lies inside the view of every scroll
    // container this widget sits in.
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;
    // Visible with every ancestor; every ancestor widget enabled.
    bool isAncestorsVisible() const;
    bool isAncestorsEnabled() const;

    // The listener's handlers (reached through virtual calls).
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // A touch phase of a descendant widget (sender holds the touch). The base
    // hands it on to the next ancestor widget; scroll containers follow drags.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    // Called by a scroll container that took the sender's touch over: reports
    // CANCELED now and ignores the rest of that touch.
    void cancelTouchForScroll();

    const Vec2& getTouchBeganPosition() const { return touchBeganPosition_; }
    const Vec2& getTouchMovePosition() const { return touchMovePosition_; }
    const Vec2& getTouchEndPosition() const { return touchEndPosition_; }

    // --- State ----------------------------------------------------------------
    // Disabling also makes the widget not bright; enabling makes it bright.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Not bright shows the disabled look.
    virtual void setBright(bool bright);
    bool isBright() const { return bright_; }
    // Highlighted shows the pressed look.
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }

    // The nearest ancestor that is a widget, or null.
    Widget* getWidgetParent() const;

    void onEnter() override;
    void onExit() override;

protected:
    // Called whenever bright / highlighted change, to show the matching look.
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    void refreshPressState();

    // Reports a touch event to the callbacks (the widget is kept alive meanwhile).
    void reportTouchEvent(TouchEventType type);
    // A held touch was lifted inside: reports ENDED, then the click.
    virtual void releaseUpEvent();
    // A held touch ended outside, was cancelled or taken over: reports CANCELED.
    virtual void cancelUpEvent();
    void propagateTouchEvent(TouchEventType type, Touch* touch);
    // The listener, or null while touch is disabled.
    EventListenerTouchOneByOne* getTouchListener() const { return touchListener_; }

private:
    void registerListener();
    void dropListener();

    EventListenerTouchOneByOne* touchListener_ = nullptr;
    ccWidgetTouchCallback touchCallback_;
    ccWidgetClickCallback clickCallback_;
    Vec2 touchBeganPosition_, touchMovePosition_, touchEndPosition_;
    int heldTouchId_ = -1;     // the touch this widget reports, -1 when none
    bool touchStolen_ = false; // a scroll container took the held touch over
    bool touchEnabled_ = false;
    bool swallowTouches_ = true;
    bool propagateTouchEvents_ = true;
    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
};

} // namespace engine::ui
