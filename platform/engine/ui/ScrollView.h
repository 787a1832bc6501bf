#pragma once
// A view onto a larger inner container that the user drags and pinches.
//
// Geometry: the scroll view's own content size is its view size. The inner
// container (a Layout, anchor (0, 0)) is a child whose position is the
// content offset and whose scale is the zoom. addChild on the scroll view
// adds to the container. The container's content size is set by the owner
// (getContainer()->setContentSize or setInnerContainerSize); it is read
// afresh whenever offsets are clamped.
//
// Offsets: maxContainerOffset() and minContainerOffset() bound the offset
// (virtual; the defaults keep a content smaller than the view at its top
// left: max = (0, max(0, viewH - zoomedH)), min = (min(0, viewW - zoomedW),
// viewH - zoomedH)). A bound pair with min > max resolves to min. With
// bounce off every offset is clamped into the bounds; with bounce on a drag
// may pull past them and the content slides back on release.
//
// The scroll view reports no touch events of its own (no touch callback).
// Touch: one finger drags along the allowed directions once it has moved
// DRAG_THRESHOLD units (the content then follows the finger); a touch that
// began on a widget inside the view is taken over from it (the widget gets
// CANCELED). Two fingers pinch: the zoom follows the change of their
// distance (between the minimum and maximum zoom) and the content point
// under their midpoint stays under it, so moving both fingers pans. Pinching
// needs a zoom range (max > min); otherwise the first finger drags. Touches
// come from the view's own one-by-one listener, from widgets inside it and
// from its own all-at-once listener, so pinching works with or without
// swallowing. The all-at-once handlers onTouchesBegan/Moved/Ended/Cancelled
// are hooks for subclasses (they do nothing here and the built-in handling
// does not depend on them); a subclass binds them to a listener of its own.
//
// Animated changes (offsets, zoom, slide-back, inertia) run per frame on the
// node's scheduler (so only while the view is on stage) and stop when a new
// touch lands on the view. Inertia (off by default) lets the content run on
// after a flick. Defaults: vertical, bounce off, zoom 1 to 1, swallowing.

#include <map>

#include "engine/ui/Layout.h"

namespace engine {
class EventListenerTouchAllAtOnce;
} // namespace engine

namespace engine::ui {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // After every change of the content offset.
    virtual void scrollViewDidScroll(ScrollView* view) = 0;
    // After every change of the zoom.
    virtual void scrollViewDidZoom(ScrollView* view) = 0;
};

class ScrollView : public Layout {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
    static constexpr float DEFAULT_ANIMATION_TIME = 0.15f;

    static ScrollView* create();
    // A view of the given size; the container (null: a new Layout of the view size).
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    ScrollView();
    ~ScrollView() override;
    bool init() override;
    virtual bool initWithViewSize(const Size& viewSize, Node* container = nullptr);

    // --- View and container ---------------------------------------------------
    void setViewSize(const Size& size) { setContentSize(size); }
    const Size& getViewSize() const { return getContentSize(); }
    void setContentSize(const Size& size) override;
    // Replaces the container (null is ignored): anchor (0, 0), placed at
    // offset (0, 0); its scale is the zoom.
    void setContainer(Node* container);
    Node* getContainer() const { return container_; }
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    void setBounceEnabled(bool enabled) { bounceEnabled_ = enabled; }
    bool isBounceEnabled() const { return bounceEnabled_; }
    void setInertiaScrollEnabled(bool enabled) { inertiaEnabled_ = enabled; }
    bool isInertiaScrollEnabled() const { return inertiaEnabled_; }
    // Stored only: no bar is drawn.
    void setScrollBarEnabled(bool enabled) { scrollBarEnabled_ = enabled; }
    bool isScrollBarEnabled() const { return scrollBarEnabled_; }
    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }

    // --- Offsets --------------------------------------------------------------
    // Clamped into the bounds when bounce is off. Animated over DEFAULT_ANIMATION_TIME.
    void setContentOffset(const Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    Vec2 getContentOffset() const;
    virtual Vec2 maxContainerOffset();
    virtual Vec2 minContainerOffset();
    // The offset clamped per axis into [min, max] (min when min > max).
    Vec2 clampOffset(const Vec2& offset);
    // Jumps to the top / bottom / left / right end of the content (clamped).
    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();

    // --- Zoom -----------------------------------------------------------------
    void setMinScale(float scale) { minScale_ = scale; }
    float getMinScale() const { return minScale_; }
    void setMaxScale(float scale) { maxScale_ = scale; }
    float getMaxScale() const { return maxScale_; }
    // Clamped into [min, max]; the content point at the centre of the view
    // stays there (then the offset is clamped when bounce is off).
    void setZoomScale(float scale, bool animated = false);
    void setZoomScaleInDuration(float scale, float seconds);
    float getZoomScale() const;
    bool isZoomable() const { return maxScale_ > minScale_; }

    // --- State ----------------------------------------------------------------
    // A finger is moving the content (drag or pinch).
    bool isDragging() const { return dragging_; }
    bool isPinching() const { return pinching_; }
    bool isAnimating() const { return animating_; }
    // Ends an animation where it stands.
    void stopAnimation();

    // --- Touch ----------------------------------------------------------------
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

    // Hooks for subclasses (see the top of this file).
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    // True when the world point lies in the view rectangle.
    bool isPointInView(const Vec2& worldPoint) const { return hitTest(worldPoint); }

    void onEnter() override;
    void onExit() override;
    // Draws the content clipped to the view: nothing outside the view's
    // rectangle reaches the target, and sprites wholly outside it are not
    // drawn at all.
    void visit(RenderContext& ctx, const AffineTransform& parentTransform) override;
    // The target pixels the content is clipped to; false when none show.
    bool clipBox(const RenderContext& ctx, const AffineTransform& parentTransform, Rect& view) const;
    bool appendDrawSignature(DrawSignature& sig, RenderContext& ctx, const AffineTransform& parentTransform) override;

protected:
    // The last finger went up (dragged: the content had been moved by it):
    // slide back into the bounds, run on, or stop.
    virtual void handleRelease(bool dragged);
    // Moves the content to the offset (clamped when bounce is off) and tells the delegate.
    void moveContainerTo(const Vec2& offset);
    // Animates offset (and zoom when zoomTo >= 0) over seconds; 0 jumps.
    void startAnimation(const Vec2& offsetTo, float zoomTo, float seconds);
    // Whether a move of delta (world units) counts along the allowed directions.
    float projectedDistance(const Vec2& delta) const;
    Vec2 allowedDelta(const Vec2& delta) const;
    virtual void onAnimationFinished() {}
    // Called when a drag starts, before the content moves.
    virtual void onDragStarted() {}
    // After every change of the content offset or the zoom, before the delegate hears of it.
    virtual void onContentMoved() {}
    // Appends values that fix the content's drawing besides the content
    // itself (to the clip's entry, which covers the view's pixels).
    virtual void appendViewState(DrawSignature&) const {}

private:
    struct Finger {
        Vec2 start;   // world
        Vec2 last;    // world, last location applied to the content
        Vec2 current; // world, latest location
        bool dragging = false;
        unsigned long order = 0;
    };

    void registerMultiListener();
    void trackBegan(Touch* touch);
    void trackMoved(Touch* touch, Widget* sender);
    void trackEnded(Touch* touch);
    void startPinch();
    void updatePinch();
    void onFrame(float dt);
    void stepAnimation(float dt);
    void stepInertia(float dt);
    void trackVelocity(float dt);
    Vec2 toLocalDelta(const Vec2& worldFrom, const Vec2& worldTo) const;
    void setZoomKeepingPoint(float zoom, const Vec2& containerPoint, const Vec2& viewPoint);
    void notifyScroll();
    void notifyZoom();
    void ensureFrameCallback();

    Node* container_ = nullptr;
    EventListenerTouchAllAtOnce* multiListener_ = nullptr;
    ScrollViewDelegate* delegate_ = nullptr;
    Direction direction_ = Direction::VERTICAL;
    bool bounceEnabled_ = false;
    bool inertiaEnabled_ = false;
    bool scrollBarEnabled_ = true;
    float minScale_ = 1, maxScale_ = 1;

    std::map<int, Finger> fingers_;
    unsigned long fingerOrder_ = 0;
    bool dragging_ = false;
    bool pinching_ = false;
    // Pinch start: the fingers' distance, the zoom, and the container point
    // (in container space) under their midpoint.
    float pinchStartDistance_ = 0;
    float pinchStartZoom_ = 1;
    Vec2 pinchContainerPoint_;

    bool animating_ = false;
    Vec2 animFromOffset_, animToOffset_;
    float animFromZoom_ = 1, animToZoom_ = -1;
    float animTime_ = 0, animDuration_ = 0;
    Vec2 animZoomPoint_; // container point kept at the view centre while zooming

    Vec2 velocity_; // local units per second while dragging
    Vec2 lastFrameOffset_;
    bool inertiaRunning_ = false;
};

} // namespace engine::ui
