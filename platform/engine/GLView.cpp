/*
 * Maps points between a screen measured in pixels and the engine's design area, and turns raw
 * touch points into events. Frame size, design size and policy feed updateScale, whose scales and
 * letter-box offset the two conversion methods then read. The single-touch calls and the gestures
 * end in handleTouches, which keeps one Touch per id in touches_ from its first phase to its last
 * and sends the event through the Director's dispatcher. A phase for an id without an entry is
 * dropped, so a touch must begin before it can move or end.
 */
#include "engine/GLView.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Touch.h"

namespace engine {

GLView* GLView::create(const std::string& viewName) { return createAutoreleased<GLView>(viewName, Size(480, 800)); }

GLView* GLView::createWithRect(const std::string& viewName, const Rect& rect) {
    return createAutoreleased<GLView>(viewName, rect.size);
}

GLView::~GLView() {
    for (auto& entry : touches_) entry.second->release();
}

bool GLView::init(const std::string& viewName, const Size& frameSize) {
    viewName_ = viewName;
    frameSize_ = frameSize;
    updateScale();
    return true;
}

void GLView::setFrameSize(float width, float height) {
    frameSize_ = Size(width, height);
    updateScale();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // A bad size or policy leaves the earlier mapping in force.
    if (width <= 0 || height <= 0 || policy == ResolutionPolicy::UNKNOWN) return;
    designSize_ = Size(width, height);
    policy_ = policy;
    updateScale();
}

// Has to run after a change to the frame, the design size or the policy, because the conversions
// read the stored results.
void GLView::updateScale() {
    // Cleared first because SHOW_ALL alone sets it; a switch to another policy would otherwise
    // keep the old offset.
    viewportOrigin_ = Vec2();
    if (policy_ == ResolutionPolicy::UNKNOWN || designSize_.width <= 0 || designSize_.height <= 0 ||
        frameSize_.width <= 0 || frameSize_.height <= 0) {
        // Scale 1 keeps the divisions by scaleX_ and scaleY_ defined while a size is still zero.
        scaleX_ = scaleY_ = 1;
        return;
    }
    const float sx = frameSize_.width / designSize_.width;
    const float sy = frameSize_.height / designSize_.height;
    switch (policy_) {
    case ResolutionPolicy::NO_BORDER: scaleX_ = scaleY_ = std::max(sx, sy); break;
    case ResolutionPolicy::SHOW_ALL:
        // A 1080x1920 frame with a 480x800 design gives sx 2.25 and sy 2.4; 2.25 is taken, the
        // design covers 1080x1800 pixels and the origin is (0, 60).
        scaleX_ = scaleY_ = std::min(sx, sy);
        viewportOrigin_ = Vec2((frameSize_.width - designSize_.width * scaleX_) / 2,
                               (frameSize_.height - designSize_.height * scaleY_) / 2);
        break;
    case ResolutionPolicy::EXACT_FIT:
        scaleX_ = sx;
        scaleY_ = sy;
        break;
    case ResolutionPolicy::UNKNOWN: break;
    }
}

Size GLView::getVisibleSize() const {
    if (policy_ == ResolutionPolicy::NO_BORDER) return Size(frameSize_.width / scaleX_, frameSize_.height / scaleY_);
    if (policy_ == ResolutionPolicy::UNKNOWN) return frameSize_;
    return designSize_;
}

Vec2 GLView::getVisibleOrigin() const {
    if (policy_ != ResolutionPolicy::NO_BORDER) return Vec2();
    const Size visible = getVisibleSize();
    // The cropped part is split evenly: 450 of 480 units visible gives an x origin of 15.
    return Vec2((designSize_.width - visible.width) / 2, (designSize_.height - visible.height) / 2);
}

// With NO_BORDER, 1080x1920 on 480x800, the screen centre (540, 960) becomes x = 15 + 540 / 2.4 =
// 240 and y = 960 / 2.4 = 400, the design centre.
Vec2 GLView::screenToDesign(float sx, float sy) const {
    const Vec2 origin = getVisibleOrigin();
    const float px = sx - viewportOrigin_.x;
    const float py = frameSize_.height - sy - viewportOrigin_.y; // y up from the bottom edge
    return Vec2(origin.x + px / scaleX_, origin.y + py / scaleY_);
}

// Undoes screenToDesign step by step, so a change to one needs the mirrored change in the other.
Vec2 GLView::designToScreen(const Vec2& p) const {
    const Vec2 origin = getVisibleOrigin();
    const float px = (p.x - origin.x) * scaleX_ + viewportOrigin_.x;
    const float py = (p.y - origin.y) * scaleY_ + viewportOrigin_.y;
    return Vec2(px, frameSize_.height - py);
}

void GLView::handleTouches(EventTouch::EventCode code, const std::vector<TouchPoint>& points) {
    std::vector<Touch*> touches;
    for (const TouchPoint& p : points) {
        const Vec2 inView(p.x, p.y);
        const Vec2 location = screenToDesign(p.x, p.y);
        auto it = touches_.find(p.id);
        if (code == EventTouch::EventCode::BEGAN) {
            if (it != touches_.end()) continue;
            // No entry is made, which is what makes the later phases of this id fall through.
            if (Director::getInstance()->isInTransition()) continue;
            auto* touch = new Touch();
            touch->setTouchInfo(p.id, location, inView);
            touches_[p.id] = touch;
            touches.push_back(touch);
        } else {
            if (it == touches_.end()) continue;
            it->second->setTouchInfo(p.id, location, inView);
            touches.push_back(it->second);
        }
    }
    if (touches.empty()) return;
    // The event's touches stay alive through the dispatch even when ended.
    for (Touch* t : touches) t->retain();
    // Ended touches leave the map before the dispatch, so a listener already finds them gone from
    // getActiveTouchCount. The identity test covers an id listed twice in one call: the second
    // pass finds no entry and releases nothing.
    if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED) {
        for (Touch* t : touches) {
            auto it = touches_.find(t->getId());
            if (it != touches_.end() && it->second == t) {
                touches_.erase(it);
                t->release();
            }
        }
    }
    EventTouch event(code, touches);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    for (Touch* t : touches) t->release();
}

void GLView::touchBegan(int id, float x, float y) { handleTouches(EventTouch::EventCode::BEGAN, {{id, x, y}}); }
void GLView::touchMoved(int id, float x, float y) { handleTouches(EventTouch::EventCode::MOVED, {{id, x, y}}); }
void GLView::touchEnded(int id, float x, float y) { handleTouches(EventTouch::EventCode::ENDED, {{id, x, y}}); }
void GLView::touchCancelled(int id, float x, float y) { handleTouches(EventTouch::EventCode::CANCELLED, {{id, x, y}}); }

void GLView::cancelAllTouches() {
    // Collected first because handleTouches erases from touches_, which would break a loop running
    // over it.
    std::vector<TouchPoint> points;
    for (auto& entry : touches_) {
        const Vec2& v = entry.second->getLocationInView();
        points.push_back({entry.first, v.x, v.y});
    }
    if (!points.empty()) handleTouches(EventTouch::EventCode::CANCELLED, points);
}

void GLView::frame(float dt) {
    if (dt > 0) Director::getInstance()->mainLoop(dt);
}

void GLView::tap(float x, float y, float frameDt) {
    touchBegan(0, x, y);
    frame(frameDt);
    touchEnded(0, x, y);
    frame(frameDt);
}

void GLView::drag(const Vec2& from, const Vec2& to, int steps, float frameDt) {
    // At least one step, so the division below has no zero and a move reaches `to`. Going from x
    // 100 to 200 in 4 steps moves to 125, 150, 175 and 200.
    steps = std::max(1, steps);
    touchBegan(0, from.x, from.y);
    frame(frameDt);
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        touchMoved(0, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
        frame(frameDt);
    }
    touchEnded(0, to.x, to.y);
    frame(frameDt);
}

// Both ids go in one call per phase, so listeners get one event holding the two touches. A
// distance of 100 around x 240 puts them at 190 and 290.
void GLView::pinch(const Vec2& center, float startDistance, float endDistance, int steps, float frameDt) {
    steps = std::max(1, steps);
    auto points = [&center](float distance) {
        return std::vector<TouchPoint>{{0, center.x - distance / 2, center.y}, {1, center.x + distance / 2, center.y}};
    };
    handleTouches(EventTouch::EventCode::BEGAN, points(startDistance));
    frame(frameDt);
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        handleTouches(EventTouch::EventCode::MOVED, points(startDistance + (endDistance - startDistance) * t));
        frame(frameDt);
    }
    handleTouches(EventTouch::EventCode::ENDED, points(endDistance));
    frame(frameDt);
}

} // namespace engine
