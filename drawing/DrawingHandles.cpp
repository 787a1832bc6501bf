/*
 * Builds, drives and removes the small sprites by which a drawing item is dragged into shape. A
 * touch is converted into the item's own space, shifted into its parent's space, clamped there,
 * then shifted back to place the handle and inform the item. The touch listener carries an extra
 * reference held through the handle's user data, so handles have to leave through dispose, which
 * gives that reference back.
 */
#include "drawing/DrawingHandles.h"

#include <algorithm>

#include "core/AppShell.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

namespace drawing {

const char* const DrawingHandles::NAMES[4] = {"p1", "p2", "p3", "p4"};

namespace {
engine::EventDispatcher* dispatcher() { return engine::Director::getInstance()->getEventDispatcher(); }

// Returns null when the picture cannot be loaded. The dot is left unplaced, so the caller sets its
// position.
engine::Sprite* makeDot(engine::Node* item, const char* name) {
    engine::Sprite* dot = engine::Sprite::create(DrawingHandles::PICTURE);
    if (!dot) return nullptr;
    dot->setScale(AppShell::getDeviceTypeScale());
    dot->setName(name);
    item->addChild(dot, 1);
    return dot;
}
} // namespace

// Takes the item's position as its middle, with no scale or rotation: for a 100 x 60 item at (200,
// 150), local (0, 0) becomes (150, 120).
engine::Vec2 DrawingHandles::toParent(const engine::Node* item, const engine::Vec2& local) {
    const engine::Size size = item->getContentSize();
    return local + item->getPosition() - engine::Vec2(size.width / 2, size.height / 2);
}

engine::Vec2 DrawingHandles::clampToBounds(const engine::Vec2& point, const engine::Size& handle,
                                           const engine::Size& bounds) {
    auto clampAxis = [](float v, float half, float extent) {
        // With half 10 and extent 300 the centre may range over 10 to 290. With extent 12 the
        // limits cross (10 and 2), and ordering them keeps std::clamp defined.
        const float a = half, b = extent - half;
        return std::clamp(v, std::min(a, b), std::max(a, b));
    };
    return engine::Vec2(clampAxis(point.x, handle.width / 2, bounds.width),
                        clampAxis(point.y, handle.height / 2, bounds.height));
}

void DrawingHandles::createCenter(engine::Node* item) {
    if (item->getChildByName(CENTER)) return;
    if (engine::Sprite* dot = makeDot(item, CENTER)) {
        const engine::Size size = item->getContentSize();
        dot->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    }
}

// For a handle already present the callbacks passed in are dropped, and its listener goes on with
// the first ones.
engine::Sprite* DrawingHandles::createPoint(engine::Node* item, const std::string& name, const engine::Size& bounds,
                                            MoveCallback moved, EndCallback ended) {
    if (auto* existing = dynamic_cast<engine::Sprite*>(item->getChildByName(name))) return existing;
    engine::Sprite* handle = makeDot(item, name.c_str());
    if (!handle || bounds.width <= 0 || bounds.height <= 0) return handle;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [handle, listener](engine::Touch* touch, engine::Event*) {
        // Measured in the handle's own space, so the unscaled content size is the right limit
        // whatever the UI scale.
        const engine::Vec2 p = handle->convertTouchToNodeSpace(touch);
        const engine::Size size = handle->getContentSize();
        if (p.x < 0 || p.y < 0 || p.x > size.width || p.y > size.height) return false;
        listener->setSwallowTouches(true);
        return true;
    };
    listener->onTouchMoved = [item, handle, name, bounds, moved](engine::Touch* touch, engine::Event*) {
        const engine::Vec2 inParent = toParent(item, item->convertTouchToNodeSpace(touch));
        const engine::Vec2 clamped = clampToBounds(inParent, handle->getContentSize(), bounds);
        const engine::Size size = item->getContentSize();
        // The inverse of toParent, so the handle and the callback both get the clamped point.
        const engine::Vec2 local = clamped - item->getPosition() + engine::Vec2(size.width / 2, size.height / 2);
        handle->setPosition(local);
        if (moved) moved(name, local);
    };
    listener->onTouchEnded = [listener, name, ended](engine::Touch*, engine::Event*) {
        listener->setSwallowTouches(false);
        if (ended) ended(name);
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, handle);
    // Held while the handle holds it: the dispatcher may drop its own
    // reference first (the scene's clean-up), and dispose removes it later.
    listener->retain();
    handle->setUserData(listener);
    return handle;
}

// count may not exceed the four entries of NAMES. Names without a child are skipped, so a repeated
// call does nothing.
void DrawingHandles::dispose(engine::Node* item, int count) {
    auto drop = [item](const char* name) {
        engine::Node* child = item->getChildByName(name);
        if (!child) return;
        if (auto* listener = static_cast<engine::EventListener*>(child->getUserData())) {
            // Unregistered before the release, while the pointer is sure to be valid.
            dispatcher()->removeEventListener(listener);
            child->setUserData(nullptr);
            listener->release();
        }
        item->removeChild(child, true);
    };
    drop(CENTER);
    for (int i = 0; i < count; ++i) drop(NAMES[i]);
}

} // namespace drawing
