#include "engine/ui/ItemContainer.h"

#include <algorithm>

#include "engine/render/DrawSignature.h"
#include "engine/render/KeptSubtree.h"
#include "engine/render/RenderContext.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

ItemContainer* ItemContainer::create(const std::unordered_set<const Node*>* items, const RefVector<Widget>* ordered,
                                     Order order) {
    return createAutoreleased<ItemContainer>(items, ordered, order);
}

bool ItemContainer::init(const std::unordered_set<const Node*>* items, const RefVector<Widget>* ordered, Order order) {
    if (!Layout::init()) return false;
    items_ = items;
    ordered_ = ordered;
    order_ = order;
    return true;
}

void ItemContainer::visit(RenderContext& ctx, const AffineTransform& parentTransform) {
    if (!isVisible()) return;
    // Mapped back once, the visible area is compared with the items' boxes in
    // this space: no transform per item.
    const AffineTransform toPixels = ctx.unitToPixel().concat(parentTransform.concat(getNodeToParentTransform()));
    visibleHere_ = toPixels.inverse().applyToRect(ctx.getVisibleArea());
    searched_ = findNearItems();
    Layout::visit(ctx, parentTransform);
    searched_ = false;
    near_.clear();
}

bool ItemContainer::appendDrawSignature(DrawSignature& sig, RenderContext& ctx,
                                        const AffineTransform& parentTransform) {
    if (!isVisible()) return true;
    // The items visit() would skip draw nothing visible.
    const AffineTransform toPixels = ctx.unitToPixel().concat(parentTransform.concat(getNodeToParentTransform()));
    visibleHere_ = toPixels.inverse().applyToRect(ctx.getVisibleArea());
    searched_ = findNearItems();
    const bool described = Layout::appendDrawSignature(sig, ctx, parentTransform);
    searched_ = false;
    near_.clear();
    return described;
}

bool ItemContainer::takeItemResized() {
    const bool resized = itemResized_;
    itemResized_ = false;
    return resized;
}

void ItemContainer::useKeptSubtree(Widget* item) {
    item->setUsesKeptSubtree(true);
    item->getKeptSubtree()->setFollowsMoves(true);
}

void ItemContainer::onChildResized(Node* child) {
    Layout::onChildResized(child);
    if (items_ && items_->count(child)) itemResized_ = true;
}

bool ItemContainer::isNear(const Node* item) const {
    const Rect box = item->getBoundingBox();
    const Rect& area = visibleHere_;
    // Grown by its own size on every side. A NaN box compares false and is
    // visited, as a NaN transform is drawn.
    return !(box.getMaxX() + box.size.width <= area.getMinX() || box.getMinX() - box.size.width >= area.getMaxX() ||
             box.getMaxY() + box.size.height <= area.getMinY() || box.getMinY() - box.size.height >= area.getMaxY());
}

bool ItemContainer::findNearItems() {
    near_.clear();
    if (!ordered_ || ordered_->size() != getChildrenCount()) return false;
    const Rect& area = visibleHere_;
    const bool down = order_ == Order::TOP_TO_BOTTOM;
    // Items wholly before the visible stretch (above it, or left of it) come first.
    auto before = [&](const Widget* item) {
        const Rect box = item->getBoundingBox();
        return down ? box.getMinY() - box.size.height >= area.getMaxY()
                    : box.getMaxX() + box.size.width <= area.getMinX();
    };
    auto beyond = [&](const Widget* item) {
        const Rect box = item->getBoundingBox();
        return down ? box.getMaxY() + box.size.height <= area.getMinY()
                    : box.getMinX() - box.size.width >= area.getMaxX();
    };
    const auto first = std::partition_point(ordered_->begin(), ordered_->end(), before);
    for (auto it = first; it != ordered_->end() && !beyond(*it); ++it) {
        if (isNear(*it)) near_.push_back(*it);
    }
    std::sort(near_.begin(), near_.end());
    return true;
}

bool ItemContainer::skipsChild(const Node* child, const RenderContext&, const AffineTransform&) const {
    if (searched_) return !std::binary_search(near_.begin(), near_.end(), child);
    if (isNear(child)) return false;
    return items_ && items_->count(child) > 0;
}

} // namespace engine::ui
