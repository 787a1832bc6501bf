/*
 * Moves and scales one inner node, the container, in answer to fingers, timed animation and direct
 * calls, and draws it clipped to the view. Touches from three routes meet in trackBegan,
 * trackMoved and trackEnded, which key fingers by touch id so that a touch reported twice counts
 * once. Changes of offset go through moveContainerTo, which clamps when bounce is off and
 * notifies; zooming sets the scale first and then goes through it too. Animation and inertia share
 * one scheduled frame callback that removes itself when idle. Drawing and its signature both take
 * their clip from clipBox, so they agree on the pixels covered.
 */
#include "engine/ui/ScrollView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "engine/EventDispatcher.h"
#include "engine/EventListenerTouchAllAtOnce.h"
#include "engine/Touch.h"
#include "engine/render/DrawSignature.h"
#include "engine/render/RenderContext.h"

namespace engine::ui {

namespace {
// The one scheduler key for animation, inertia and velocity tracking, so a view has at most one
// frame callback.
const char* const FRAME_KEY = "engine.ui.ScrollView.frame";
// Inertia: the speed falls to 1/e in this time; below MIN_SPEED it stops.
constexpr float INERTIA_TIME_CONSTANT = 0.35f;
// In local units per second, like velocity_; also the least speed at release that starts inertia.
constexpr float MIN_SPEED = 5.0f;

// std::clamp is undefined for lo > hi, so that case is settled first. Overridden bounds may
// produce it.
float clampAxis(float v, float lo, float hi) { return lo > hi ? lo : std::clamp(v, lo, hi); }
// Fast at first, slowing to the end: halfway through the time (t = 0.5) it gives 0.75 of the way.
float easeOut(float t) { return 1 - (1 - t) * (1 - t); }
} // namespace

ScrollView* ScrollView::create() { return createAutoreleased<ScrollView>(); }

// A failed init deletes the view and returns null; on success the caller gets an autoreleased view
// and must retain it to keep it.
ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* view = new (std::nothrow) ScrollView();
    if (view && view->initWithViewSize(viewSize, container)) return static_cast<ScrollView*>(view->autorelease());
    delete view;
    return nullptr;
}

ScrollView::ScrollView() = default;

// The listener's callbacks capture this, so it must leave the dispatcher before the view is gone.
// The release pairs with the retain in registerMultiListener.
ScrollView::~ScrollView() {
    if (multiListener_) {
        if (multiListener_->isRegistered()) getEventDispatcher()->removeEventListener(multiListener_);
        multiListener_->release();
    }
    safeRelease(container_);
}

bool ScrollView::init() { return initWithViewSize(Size::zero(), nullptr); }

// Until setContainer runs, container_ is null, and the child methods work on the view itself;
// afterwards they are redirected to the container.
bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layout::init()) return false;
    Node* c = container ? container : Layout::create();
    if (!c) return false;
    setContainer(c);
    setContentSize(viewSize);
    // Only a container made here takes the view's size; one passed in keeps its own, which is what
    // makes it scrollable.
    if (!container) c->setContentSize(viewSize);
    setTouchEnabled(true);
    registerMultiListener();
    return true;
}

// --- Container --------------------------------------------------------------------

void ScrollView::setContentSize(const Size& size) { Layout::setContentSize(size); }

// The old container leaves with its children and is cleaned up. Scale is left alone, so a
// container that arrives scaled sets the zoom.
void ScrollView::setContainer(Node* container) {
    if (!container || container == container_) return;
    if (container_) Node::removeChild(container_, true);
    assignRetained(container_, container);
    // With the anchor at (0, 0) and respected, the node's position is exactly the content offset
    // that the bounds and zoom arithmetic rely on.
    container->setIgnoreAnchorPointForPosition(false);
    container->setAnchorPoint(Vec2(0, 0));
    container->setPosition(Vec2(0, 0));
    Node::addChild(container, 0);
}

void ScrollView::setInnerContainerSize(const Size& size) {
    if (container_) container_->setContentSize(size);
}

const Size& ScrollView::getInnerContainerSize() const {
    // Gives the returned reference something lasting to refer to when there is no container.
    static const Size none;
    return container_ ? container_->getContentSize() : none;
}

// The container itself must go to the Node version, or it would be added to itself. The other
// overloads follow the same rule.
void ScrollView::addChild(Node* child) {
    if (container_ && child != container_) {
        container_->addChild(child);
    } else {
        Node::addChild(child);
    }
}

void ScrollView::addChild(Node* child, int localZOrder) {
    if (container_ && child != container_) {
        container_->addChild(child, localZOrder);
    } else {
        Node::addChild(child, localZOrder);
    }
}

void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    if (container_ && child != container_) {
        container_->addChild(child, localZOrder, tag);
    } else {
        Node::addChild(child, localZOrder, tag);
    }
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (container_ && child != container_) {
        container_->addChild(child, localZOrder, name);
    } else {
        Node::addChild(child, localZOrder, name);
    }
}

// Only a direct child of the container is redirected; the container, null and other nodes go to
// the Node version.
void ScrollView::removeChild(Node* child, bool cleanup) {
    if (child && container_ && child != container_ && child->getParent() == container_) {
        container_->removeChild(child, cleanup);
    } else {
        Node::removeChild(child, cleanup);
    }
}

// Empties the container but leaves it in place, so the view stays usable.
void ScrollView::removeAllChildren() {
    if (container_) {
        container_->removeAllChildren();
    } else {
        Node::removeAllChildren();
    }
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    if (container_) {
        container_->removeAllChildrenWithCleanup(cleanup);
    } else {
        Node::removeAllChildrenWithCleanup(cleanup);
    }
}

// --- Offsets ----------------------------------------------------------------------

Vec2 ScrollView::getContentOffset() const { return container_ ? container_->getPosition() : Vec2(); }

// With y upwards, a 60 high content in a 100 high view gives 40 here and 40 as the minimum,
// pinning it to the top. A 300 high content gives 0 here and -200 as the minimum.
Vec2 ScrollView::maxContainerOffset() {
    if (!container_) return Vec2();
    const Size& view = getViewSize();
    const float zoomedHeight = container_->getContentSize().height * container_->getScaleY();
    return Vec2(0, std::max(0.0f, view.height - zoomedHeight));
}

// The minimum y shows the top of the content: at -200 a 300 high content ends at 100, the top of a
// 100 high view. The minimum x shows its right end.
Vec2 ScrollView::minContainerOffset() {
    if (!container_) return Vec2();
    const Size& view = getViewSize();
    const float zoomedWidth = container_->getContentSize().width * container_->getScaleX();
    const float zoomedHeight = container_->getContentSize().height * container_->getScaleY();
    return Vec2(std::min(0.0f, view.width - zoomedWidth), view.height - zoomedHeight);
}

Vec2 ScrollView::clampOffset(const Vec2& offset) {
    const Vec2 lo = minContainerOffset();
    const Vec2 hi = maxContainerOffset();
    return Vec2(clampAxis(offset.x, lo.x, hi.x), clampAxis(offset.y, lo.y, hi.y));
}

void ScrollView::moveContainerTo(const Vec2& offset) {
    if (!container_) return;
    const Vec2 target = bounceEnabled_ ? offset : clampOffset(offset);
    // An unchanged offset returns without notifying, so a finger pushing against a bound does not
    // produce scroll events.
    if (target == container_->getPosition()) return;
    container_->setPosition(target);
    notifyScroll();
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, DEFAULT_ANIMATION_TIME);
    } else {
        stopAnimation();
        moveContainerTo(offset);
    }
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    stopAnimation();
    // The target is clamped before the start because each step is clamped too: a target beyond the
    // bound would reach it early and then stand still for the rest of the time.
    startAnimation(bounceEnabled_ ? offset : clampOffset(offset), -1, seconds);
}

// Clamps explicitly, so even with bounce on the jump ends inside the bounds, on the other axis as
// well.
void ScrollView::jumpToTop() {
    stopAnimation();
    moveContainerTo(clampOffset(Vec2(getContentOffset().x, minContainerOffset().y)));
}

void ScrollView::jumpToBottom() {
    stopAnimation();
    moveContainerTo(clampOffset(Vec2(getContentOffset().x, maxContainerOffset().y)));
}

void ScrollView::jumpToLeft() {
    stopAnimation();
    moveContainerTo(clampOffset(Vec2(maxContainerOffset().x, getContentOffset().y)));
}

void ScrollView::jumpToRight() {
    stopAnimation();
    moveContainerTo(clampOffset(Vec2(minContainerOffset().x, getContentOffset().y)));
}

// --- Zoom -------------------------------------------------------------------------

float ScrollView::getZoomScale() const { return container_ ? container_->getScaleX() : 1.0f; }

// Solves viewPoint = offset + containerPoint * zoom for the offset. Container point 100 at zoom 2
// under view point 50 gives 50 - 200 = -150.
void ScrollView::setZoomKeepingPoint(float zoom, const Vec2& containerPoint, const Vec2& viewPoint) {
    if (!container_) return;
    // Compares both axes because the container may have been given unequal scales from outside.
    const bool changed = zoom != container_->getScaleX() || zoom != container_->getScaleY();
    // The scale must be set before the move, since the bounds used for clamping are computed from
    // it.
    container_->setScale(zoom);
    moveContainerTo(viewPoint - containerPoint * zoom);
    if (changed) notifyZoom();
}

void ScrollView::setZoomScale(float scale, bool animated) {
    if (animated) {
        setZoomScaleInDuration(scale, DEFAULT_ANIMATION_TIME);
        return;
    }
    stopAnimation();
    if (!container_) return;
    // The inner min keeps the lower limit at or below the upper one, as std::clamp requires: with
    // a minimum of 2 and a maximum of 1 the zoom becomes 1.
    const float zoom = std::clamp(scale, std::min(minScale_, maxScale_), maxScale_);
    const Vec2 centre(getViewSize().width / 2, getViewSize().height / 2);
    // A zoom of zero would divide by zero in the next line, so 1 stands in for it.
    const float current = getZoomScale() > 0 ? getZoomScale() : 1.0f;
    setZoomKeepingPoint(zoom, (centre - getContentOffset()) / current, centre);
}

void ScrollView::setZoomScaleInDuration(float scale, float seconds) {
    stopAnimation();
    if (!container_) return;
    const float zoom = std::clamp(scale, std::min(minScale_, maxScale_), maxScale_);
    // The offset passed is not used while zooming; each step derives the offset from the point
    // held at the centre.
    startAnimation(getContentOffset(), zoom, seconds);
}

// --- Animation --------------------------------------------------------------------

void ScrollView::startAnimation(const Vec2& offsetTo, float zoomTo, float seconds) {
    if (!container_) return;
    const Vec2 centre(getViewSize().width / 2, getViewSize().height / 2);
    // A negative zoomTo means only the offset moves. Otherwise the content point now at the centre
    // is fixed once, so rounding in the steps cannot make it drift.
    if (zoomTo >= 0) animZoomPoint_ = (centre - getContentOffset()) / (getZoomScale() > 0 ? getZoomScale() : 1.0f);
    // Finishes within this call, with onAnimationFinished already run on return; it also keeps a
    // zero duration out of the division in stepAnimation.
    if (seconds <= 0) {
        animating_ = false;
        if (zoomTo >= 0) {
            setZoomKeepingPoint(zoomTo, animZoomPoint_, centre);
        } else {
            moveContainerTo(offsetTo);
        }
        onAnimationFinished();
        return;
    }
    animating_ = true;
    inertiaRunning_ = false;
    animFromOffset_ = getContentOffset();
    animToOffset_ = offsetTo;
    animFromZoom_ = getZoomScale();
    animToZoom_ = zoomTo;
    animTime_ = 0;
    animDuration_ = seconds;
    ensureFrameCallback();
}

// Does not call onAnimationFinished. The frame callback stays scheduled until its next run finds
// nothing to do.
void ScrollView::stopAnimation() {
    animating_ = false;
    inertiaRunning_ = false;
}

// From offset 0 to -200 in 0.15 s: after 0.075 s t is 0.5, the eased share 0.75 and the offset
// -150.
void ScrollView::stepAnimation(float dt) {
    animTime_ += dt;
    const float t = std::min(1.0f, animTime_ / animDuration_);
    const float e = t >= 1 ? 1 : easeOut(t);
    if (animToZoom_ >= 0) {
        const Vec2 centre(getViewSize().width / 2, getViewSize().height / 2);
        setZoomKeepingPoint(animFromZoom_ + (animToZoom_ - animFromZoom_) * e, animZoomPoint_, centre);
    } else {
        moveContainerTo(animFromOffset_ + (animToOffset_ - animFromOffset_) * e);
    }
    if (t >= 1) {
        // Cleared before the hook, so that an animation started inside the hook is not switched
        // off again.
        animating_ = false;
        onAnimationFinished();
    }
}

// Measures how the content moved, not the finger, so movement lost to clamping adds no speed. The
// blend damps jitter: a speed of 100 and a new reading of 200 give 160. A finger held still lets
// it fall to 0.4 of its value each frame.
void ScrollView::trackVelocity(float dt) {
    if (dt <= 0) return;
    const Vec2 now = getContentOffset();
    const Vec2 v = (now - lastFrameOffset_) / dt;
    velocity_ = v * 0.6f + velocity_ * 0.4f;
    lastFrameOffset_ = now;
}

void ScrollView::stepInertia(float dt) {
    const Vec2 before = getContentOffset();
    moveContainerTo(before + allowedDelta(velocity_ * dt));
    const Vec2 after = getContentOffset();
    // Scaling the decay by dt makes the slowdown the same at any frame rate.
    velocity_ = velocity_ * std::exp(-dt / INERTIA_TIME_CONSTANT);
    const Vec2 clamped = clampOffset(after);
    const bool outside = clamped != after;
    // With bounce off, a content at its bound is clamped back to where it was; this ends the run
    // instead of idling until the speed has decayed.
    const bool blocked = (after - before).length() < 1e-4f;
    if (velocity_.length() < MIN_SPEED || outside || blocked) {
        inertiaRunning_ = false;
        // Reached with bounce on, when the content has run past a bound. Inertia is already off,
        // so the slide back takes over.
        if (outside) startAnimation(clamped, -1, DEFAULT_ANIMATION_TIME);
    }
}

void ScrollView::onFrame(float dt) {
    if (dragging_ && inertiaEnabled_) trackVelocity(dt);
    if (animating_) {
        stepAnimation(dt);
    } else if (inertiaRunning_) {
        stepInertia(dt);
    }
    // A drag with inertia on keeps the callback alive even without movement, because the speed has
    // to be sampled until release.
    if (!animating_ && !inertiaRunning_ && !(dragging_ && inertiaEnabled_)) unschedule(FRAME_KEY);
}

void ScrollView::ensureFrameCallback() {
    if (!isScheduled(FRAME_KEY)) schedule([this](float dt) { onFrame(dt); }, FRAME_KEY);
}

void ScrollView::notifyScroll() {
    onContentMoved();
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::notifyZoom() {
    onContentMoved();
    if (delegate_) delegate_->scrollViewDidZoom(this);
}

// --- Fingers ----------------------------------------------------------------------

float ScrollView::projectedDistance(const Vec2& delta) const {
    // Movement across the allowed direction does not count: (30, 4) measures 4 in a vertical view.
    // NONE gives 0, which never passes the drag threshold.
    switch (direction_) {
    case Direction::VERTICAL: return std::fabs(delta.y);
    case Direction::HORIZONTAL: return std::fabs(delta.x);
    case Direction::BOTH: return delta.length();
    case Direction::NONE: break;
    }
    return 0;
}

Vec2 ScrollView::allowedDelta(const Vec2& delta) const {
    switch (direction_) {
    case Direction::VERTICAL: return Vec2(0, delta.y);
    case Direction::HORIZONTAL: return Vec2(delta.x, 0);
    case Direction::BOTH: return delta;
    case Direction::NONE: break;
    }
    return Vec2();
}

// Subtracting two converted points cancels the translation and keeps scale and rotation: under a
// parent scaled by 2, a 20 unit finger move shifts the content by 10.
Vec2 ScrollView::toLocalDelta(const Vec2& worldFrom, const Vec2& worldTo) const {
    return convertToNodeSpace(worldTo) - convertToNodeSpace(worldFrom);
}

void ScrollView::trackBegan(Touch* touch) {
    // The same touch can arrive by several routes; the first one registers it and the rest stop
    // here.
    if (!container_ || fingers_.count(touch->getId())) return;
    if (!isTouchEnabled() || !isEnabled() || !isAncestorsVisible() || !isAncestorsEnabled()) return;
    const Vec2 p = touch->getLocation();
    if (!hitTest(p) || !isClippingParentContainsPoint(p)) return;
    stopAnimation();
    Finger finger;
    finger.start = finger.last = finger.current = p;
    // Orders fingers by when they landed, which touch ids need not do; trackMoved picks the
    // dragging finger by it.
    finger.order = ++fingerOrder_;
    fingers_[touch->getId()] = finger;
    // Tests for exactly two, so a third finger does not restart the pinch.
    if (fingers_.size() == 2 && isZoomable()) startPinch();
}

void ScrollView::trackMoved(Touch* touch, Widget* sender) {
    auto it = fingers_.find(touch->getId());
    if (it == fingers_.end()) return;
    Finger& finger = it->second;
    const Vec2 p = touch->getLocation();
    // False when another route has already delivered this location, which spares a second pinch
    // update.
    const bool fresh = p != finger.current;
    finger.current = p;
    if (pinching_) {
        if (fresh) updatePinch();
    } else {
        // Only the first finger down drags.
        bool primary = true;
        for (const auto& [id, other] : fingers_) {
            if (other.order < finger.order) primary = false;
        }
        if (primary) {
            if (!finger.dragging && projectedDistance(p - finger.start) > DRAG_THRESHOLD) {
                finger.dragging = true;
                // Starting from the touch-down point applies the distance spent on the threshold
                // too, so the content catches up with the finger.
                finger.last = finger.start;
                if (!dragging_) {
                    dragging_ = true;
                    // Speed and reference offset start afresh, or the previous flick would leak
                    // into this one.
                    velocity_ = Vec2();
                    lastFrameOffset_ = getContentOffset();
                    onDragStarted();
                    if (inertiaEnabled_) ensureFrameCallback();
                }
            }
            if (finger.dragging && p != finger.last) {
                moveContainerTo(getContentOffset() + allowedDelta(toLocalDelta(finger.last, p)));
                finger.last = p;
            }
        }
    }
    // Outside the branches above on purpose: the widget must be cancelled even when another route
    // has already applied this move.
    if (sender && finger.dragging) sender->cancelTouchForScroll();
}

void ScrollView::trackEnded(Touch* touch) {
    auto it = fingers_.find(touch->getId());
    // A finger already removed by another route, or never accepted, ends here, so handleRelease
    // runs once per gesture.
    if (it == fingers_.end()) return;
    fingers_.erase(it);
    if (pinching_ && fingers_.size() < 2) {
        pinching_ = false;
        // The finger left behind goes on panning from where it is.
        for (auto& [id, finger] : fingers_) {
            // Without resetting last to the current location, the next move would replay the whole
            // distance covered during the pinch.
            finger.dragging = true;
            finger.last = finger.current;
        }
    }
    if (!fingers_.empty()) return;
    const bool dragged = dragging_;
    dragging_ = false;
    // Also runs after a plain tap. The touch may have stopped a slide-back halfway, and
    // handleRelease then resumes it.
    handleRelease(dragged);
}

void ScrollView::startPinch() {
    auto a = fingers_.begin();
    auto b = std::next(a);
    const float distance = a->second.current.distance(b->second.current);
    // At least 1, because updatePinch divides by it and two fingers may report the same point.
    pinchStartDistance_ = std::max(distance, 1.0f);
    pinchStartZoom_ = getZoomScale() > 0 ? getZoomScale() : 1.0f;
    const Vec2 mid = convertToNodeSpace((a->second.current + b->second.current) / 2);
    // Inverse of the formula in setZoomKeepingPoint: midpoint 50, offset -150 and zoom 2 give
    // container point 100.
    pinchContainerPoint_ = (mid - getContentOffset()) / pinchStartZoom_;
    pinching_ = true;
    if (!dragging_) {
        dragging_ = true;
        onDragStarted();
    }
    // Marks both fingers as dragging without the threshold, so their next moves cancel the touches
    // of widgets beneath them.
    a->second.dragging = b->second.dragging = true;
}

// Works from the values at the start of the pinch, so errors do not add up: fingers 100 apart at
// zoom 1, now 150 apart, ask for 1.5 before clamping.
void ScrollView::updatePinch() {
    auto a = fingers_.begin();
    auto b = std::next(a);
    const float distance = a->second.current.distance(b->second.current);
    const float zoom =
        std::clamp(pinchStartZoom_ * distance / pinchStartDistance_, std::min(minScale_, maxScale_), maxScale_);
    const Vec2 mid = convertToNodeSpace((a->second.current + b->second.current) / 2);
    setZoomKeepingPoint(zoom, pinchContainerPoint_, mid);
}

void ScrollView::handleRelease(bool dragged) {
    // A fast release runs on even when the content is out of bounds; stepInertia then brings it
    // back.
    if (inertiaEnabled_ && dragged && velocity_.length() > MIN_SPEED) {
        inertiaRunning_ = true;
        ensureFrameCallback();
        return;
    }
    const Vec2 current = getContentOffset();
    const Vec2 clamped = clampOffset(current);
    if (clamped != current) startAnimation(clamped, -1, DEFAULT_ANIMATION_TIME);
}

// --- Listeners --------------------------------------------------------------------

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    if (!isTouchEnabled() || !isEnabled() || !isAncestorsVisible() || !isAncestorsEnabled()) return false;
    const Vec2 p = touch->getLocation();
    if (!hitTest(p) || !isClippingParentContainsPoint(p)) return false;
    trackBegan(touch);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) { trackMoved(touch, nullptr); }
void ScrollView::onTouchEnded(Touch* touch, Event*) { trackEnded(touch); }
void ScrollView::onTouchCancelled(Touch* touch, Event*) { trackEnded(touch); }

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    switch (type) {
    case TouchEventType::BEGAN: trackBegan(touch); break;
    // The sender is passed only for moves, where trackMoved may take the touch away from it.
    case TouchEventType::MOVED: trackMoved(touch, sender); break;
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED: trackEnded(touch); break;
    }
}

void ScrollView::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void ScrollView::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void ScrollView::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void ScrollView::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}

void ScrollView::onEnter() {
    Layout::onEnter();
    // A cleanup drops the listener; coming back brings a new one.
    registerMultiListener();
}

void ScrollView::registerMultiListener() {
    if (multiListener_ && multiListener_->isRegistered()) return;
    if (multiListener_) {
        multiListener_->release();
        multiListener_ = nullptr;
    }
    auto* listener = EventListenerTouchAllAtOnce::create();
    if (!listener) return;
    listener->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event*) {
        // These touches may lie outside the view; trackBegan's hit test sorts them out, and later
        // events of unaccepted ids are ignored.
        for (Touch* t : touches) trackBegan(t);
    };
    listener->onTouchesMoved = [this](const std::vector<Touch*>& touches, Event*) {
        for (Touch* t : touches) trackMoved(t, nullptr);
    };
    auto ended = [this](const std::vector<Touch*>& touches, Event*) {
        for (Touch* t : touches) trackEnded(t);
    };
    listener->onTouchesEnded = ended;
    listener->onTouchesCancelled = ended;
    // Own reference, so the pointer stays valid for the isRegistered checks even after the
    // dispatcher has dropped the listener.
    listener->retain();
    multiListener_ = listener;
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

// Does not go through handleRelease, so leaving the stage starts neither inertia nor a slide back.
void ScrollView::onExit() {
    // Fingers may lift while off stage without telling this view.
    fingers_.clear();
    dragging_ = false;
    pinching_ = false;
    Layout::onExit();
}

bool ScrollView::clipBox(const RenderContext& ctx, const AffineTransform& parentTransform, Rect& view) const {
    const AffineTransform toTarget = parentTransform.concat(getNodeToParentTransform());
    const Size size = getViewSize();
    // pixelBounds grows the box by a pixel for antialiased edges; the clip is the view's own box.
    const Rect grown = ctx.pixelBounds(toTarget, Rect(0, 0, size.width, size.height));
    // Undoes that growth: bounds of (9, 19) sized 102 by 82 become (10, 20) sized 100 by 80.
    const Rect box(grown.origin.x + 1, grown.origin.y + 1, grown.size.width - 2, grown.size.height - 2);
    const Rect outer = ctx.getVisibleArea();
    const float x0 = std::max(box.origin.x, outer.origin.x), y0 = std::max(box.origin.y, outer.origin.y);
    const float x1 = std::min(box.getMaxX(), outer.getMaxX()), y1 = std::min(box.getMaxY(), outer.getMaxY());
    // Leaves view unset, so callers must test the result before using it.
    if (x1 <= x0 || y1 <= y0) return false; // nothing of it shows
    view = Rect(x0, y0, x1 - x0, y1 - y0);
    return true;
}

// Must follow the same steps as visit, with the same box and narrowed visible area, for the
// signature to match what is drawn. An invisible or fully clipped view adds nothing and still
// counts as described.
bool ScrollView::appendDrawSignature(DrawSignature& sig, RenderContext& ctx, const AffineTransform& parentTransform) {
    if (!isVisible()) return true;
    Rect view;
    if (!clipBox(ctx, parentTransform, view)) return true;
    // The clip opens and closes the content's drawings, each of which then
    // touches only pixels of the view.
    sig.beginEntry(&view);
    sig.add(view);
    appendViewState(sig);
    // Index of the entry just written. Entries after it belong to the content and are limited to
    // the view; repeating it at the end stands for the clip closing.
    const std::size_t clip = sig.size() - 1;
    const Rect outer = ctx.getVisibleArea();
    ctx.setVisibleArea(view);
    const bool described = Layout::appendDrawSignature(sig, ctx, parentTransform);
    ctx.setVisibleArea(outer);
    sig.clipEntries(clip + 1, view);
    sig.repeatEntry(clip);
    return described;
}

void ScrollView::visit(RenderContext& ctx, const AffineTransform& parentTransform) {
    if (!isVisible()) return;
    // The content is clipped to the view, and what lies wholly outside it is
    // not drawn (the view narrows the visible area while its content draws).
    Rect view;
    if (!clipBox(ctx, parentTransform, view)) return;
    const Rect outer = ctx.getVisibleArea();
    cairo_t* cr = ctx.getCairo();
    cairo_save(cr);
    // The clip box is in target pixels, so the current matrix must not transform the rectangle.
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, view.origin.x, view.origin.y, view.size.width, view.size.height);
    cairo_clip(cr);
    ctx.setVisibleArea(view);
    Layout::visit(ctx, parentTransform);
    // cairo_restore brings back only the cairo state; the visible area belongs to the context and
    // must be reset by hand, or later siblings would be culled against this view.
    ctx.setVisibleArea(outer);
    cairo_restore(cr);
}

} // namespace engine::ui
