/*
 * Holds the selected items as plain pointers with one box around them, and shifts them together.
 * The box grows as items are added, using their place and size at that moment, and afterwards
 * follows the drags. The container size has to be set before items are added, because setting it
 * resets the box but keeps the list.
 */
#include "drawing/MovingCollection.h"

#include <algorithm>

#include "drawing/DrawingItem.h"
#include "engine/Touch.h"

namespace drawing {

void MovingCollection::resetBounds() {
    minX_ = containerSize_.width;
    maxY_ = 0;
    maxX_ = 0;
    minY_ = containerSize_.height;
}

void MovingCollection::clear() {
    items_.clear();
    resetBounds();
}

void MovingCollection::setContainerSize(const engine::Size& size) {
    containerSize_ = size;
    resetBounds();
}

engine::Size MovingCollection::add(DrawingItem* item) {
    items_.push_back(item);
    const engine::Size s = item->getContentSize();
    const engine::Vec2 a = item->getAnchorPoint();
    const engine::Vec2 p = item->getPosition();
    // The anchor decides how the size spreads around the position: x 100, width 40 and anchor 0.5
    // span 80 to 120.
    minX_ = std::min(minX_, p.x - s.width * a.x);
    maxX_ = std::max(maxX_, p.x + s.width * (1 - a.x));
    minY_ = std::min(minY_, p.y - s.height * a.y);
    maxY_ = std::max(maxY_, p.y + s.height * (1 - a.y));
    width_ = maxX_ - minX_;
    height_ = maxY_ - minY_;
    return engine::Size(width_, height_);
}

void MovingCollection::remove(DrawingItem* item) {
    // An item that is not in the list is no error.
    items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
}

bool MovingCollection::anyTouch(engine::Touch* touch) const {
    for (DrawingItem* item : items_) {
        const engine::Vec2 p = item->convertTouchToNodeSpace(touch);
        const engine::Size s = item->getContentSize();
        if (p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height) return true;
    }
    return false;
}

void MovingCollection::moving(const engine::Vec2& delta, float zoom) {
    if (zoom <= 0) return;
    const engine::Vec2 d(delta.x / zoom, delta.y / zoom);
    const float minX = minX_ + d.x, maxY = maxY_ + d.y, maxX = maxX_ + d.x, minY = minY_ + d.y;
    if (minX < 0 || minY < 0 || maxX > containerSize_.width || maxY > containerSize_.height) return;
    minX_ = minX, maxY_ = maxY, maxX_ = maxX, minY_ = minY;
    for (DrawingItem* item : items_) {
        const engine::Size s = item->getContentSize();
        // std::clamp needs its lower bound not above its upper one, and l turns negative for an
        // item over twice the container's size: 100 - 240 / 2 = -20 gives the range -20 to 0.
        auto clampAxis = [](float v, float l) { return std::clamp(v, std::min(l, 0.0f), std::max(l, 0.0f)); };
        const engine::Vec2 p = item->getPosition() + d;
        item->setPosition(engine::Vec2(clampAxis(p.x, containerSize_.width - s.width / 2),
                                       clampAxis(p.y, containerSize_.height - s.height / 2)));
    }
}

} // namespace drawing
