#pragma once
// The canvas's selection: the selected items in the order selected and the
// bounding box of the group, so that a drag never pushes the group off the
// picture. Emptied, the bounds are (min x = W, max y = 0, max x = 0,
// min y = H) so that the first item added defines them. Removing an item
// keeps the bounds (they still hold its extent until the next clear).
//
// moving(delta, zoom): d = delta / zoom; when the bounds moved by d leave
// (0, 0)-(W, H) nothing moves at all; otherwise the bounds move and every
// item moves by d, each clamped per axis to [min(l, 0), max(l, 0)] with
// l = container size - half the item's size.

#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {
class Touch;
} // namespace engine

namespace drawing {

class DrawingItem;

class MovingCollection : public engine::Ref {
public:
    void clear();
    void setContainerSize(const engine::Size& size);
    engine::Size add(DrawingItem* item);
    void remove(DrawingItem* item);
    bool anyTouch(engine::Touch* touch) const;
    void moving(const engine::Vec2& delta, float zoom);

    const std::vector<DrawingItem*>& getItems() const { return items_; }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const engine::Size& getContainerSize() const { return containerSize_; }
    float getMinX() const { return minX_; }
    float getMaxX() const { return maxX_; }
    float getMinY() const { return minY_; }
    float getMaxY() const { return maxY_; }

private:
    void resetBounds();

    engine::Size containerSize_;
    std::vector<DrawingItem*> items_;
    float minX_ = 0, maxY_ = 0, maxX_ = 0, minY_ = 0;
    float width_ = 0, height_ = 0;
};

} // namespace drawing
