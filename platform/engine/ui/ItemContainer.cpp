/*
 * Limits drawing and new touches to the items near the visible stretch of a scrolling container.
 * Before a visit or a draw signature, the visible area is mapped into this space and the near
 * items are searched; the child hooks then answer from that result, which is dropped afterwards.
 * If the search cannot be used, each child is tested on its own. Touches run the same search
 * against the parent's box and leave the drawing state alone.
 */
#include "engine/ui/ItemContainer.h"

#include <algorithm>

#include "engine/EventDispatcher.h"
#include "engine/render/DrawSignature.h"
#include "engine/render/KeptSubtree.h"
#include "engine/render/RenderContext.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

ItemContainer* ItemContainer::create(const std::unordered_set<const Node*>* items, const RefVector<Widget>* ordered,
                                     Order order) {
    return createAutoreleased<ItemContainer>(items, ordered, order);
}

// Both collections are kept by pointer, so the owner's later changes show at the next search.
// Either may be null; the uses below check for it.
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
    // The result holds bare pointers and is valid for this visit only, since items may move or go
    // before the next one.
    searched_ = false;
    near_.clear();
    nearInOrder_.clear();
}

bool ItemContainer::appendDrawSignature(DrawSignature& sig, RenderContext& ctx,
                                        const AffineTransform& parentTransform) {
    if (!isVisible()) return true;
    // The items visit() would skip draw nothing visible.
    const AffineTransform toPixels = ctx.unitToPixel().concat(parentTransform.concat(getNodeToParentTransform()));
    visibleHere_ = toPixels.inverse().applyToRect(ctx.getVisibleArea());
    // The same search as in visit(), so the signature covers the items that would be drawn for
    // this context and transform.
    searched_ = findNearItems();
    const bool described = Layout::appendDrawSignature(sig, ctx, parentTransform);
    searched_ = false;
    near_.clear();
    nearInOrder_.clear();
    return described;
}

// Reading resets the flag, so several resizes between two calls are reported once.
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

// An item 100 high at y 300 to 400 is left out once the area's top is at 200 or below, as 300 -
// 100 >= 200.
bool ItemContainer::isNear(const Node* item, const Rect& area) {
    const Rect box = item->getBoundingBox();
    // Grown by its own size on every side. A NaN box compares false and is
    // visited, as a NaN transform is drawn.
    return !(box.getMaxX() + box.size.width <= area.getMinX() || box.getMinX() - box.size.width >= area.getMaxX() ||
             box.getMaxY() + box.size.height <= area.getMinY() || box.getMinY() - box.size.height >= area.getMaxY());
}

// The search relies on ordered_ really following the axis: the items before the stretch must form
// a prefix, and the walk stops at the first item beyond it. Y grows upwards, so the top rows have
// the largest y. With rows 50 high and an area from y 100 to 300, a row starting at 350 is still
// before the stretch, while one starting at 340 is taken.
void ItemContainer::collectNear(const Rect& area, std::vector<const Node*>& near) const {
    const bool down = order_ == Order::TOP_TO_BOTTOM;
    // Items wholly before the stretch (above it, or left of it) come first.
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
        // The two tests above look along the axis only; this one also drops items that are off to
        // the side.
        if (isNear(*it, area)) near.push_back(*it);
    }
}

bool ItemContainer::findNearItems() {
    near_.clear();
    nearInOrder_.clear();
    // With equal counts the children are taken to be exactly the ordered items. One extra child
    // makes them differ, and skipsChild then decides child by child, so that the extra child is
    // still drawn.
    if (!ordered_ || ordered_->size() != getChildrenCount()) return false;
    collectNear(visibleHere_, near_);
    // The children are kept by local z-order, then by arrival.
    for (const Node* item : near_) nearInOrder_.push_back(const_cast<Node*>(item));
    std::sort(nearInOrder_.begin(), nearInOrder_.end(), [](const Node* a, const Node* b) {
        return a->getLocalZOrder() != b->getLocalZOrder() ? a->getLocalZOrder() < b->getLocalZOrder()
                                                          : a->getOrderOfArrival() < b->getOrderOfArrival();
    });
    // Sorted by address for the binary search in skipsChild; the drawing order lives in
    // nearInOrder_.
    std::sort(near_.begin(), near_.end());
    return true;
}

const std::vector<Node*>* ItemContainer::visitedChildren() const { return searched_ ? &nearInOrder_ : nullptr; }

void ItemContainer::onEnter() {
    Layout::onEnter();
    getEventDispatcher()->noteNarrowing(true);
}

void ItemContainer::onExit() {
    // Pairs with the call in onEnter, in reverse order around the base class.
    getEventDispatcher()->noteNarrowing(false);
    Layout::onExit();
}

bool ItemContainer::narrowsTouchesOf(const Node* child) const { return items_ && items_->count(child) > 0; }

// Appends to the list without emptying it. False means no narrowing was possible and nothing was
// added.
bool ItemContainer::childrenTakingTouches(std::vector<const Node*>& children) const {
    const Node* view = getParent();
    if (!ordered_ || !view) return false;
    // The scroll view's view (its own box, as its clip and hit test) in this space.
    const Size& size = view->getContentSize();
    const Rect here = getNodeToParentTransform().inverse().applyToRect(Rect(0, 0, size.width, size.height));
    collectNear(here, children);
    return true;
}

bool ItemContainer::skipsChild(const Node* child, const RenderContext&, const AffineTransform&) const {
    if (searched_) return !std::binary_search(near_.begin(), near_.end(), child);
    if (isNear(child, visibleHere_)) return false;
    // Without a search, only a known item can be skipped; any other child is visited however far
    // away it is.
    return items_ && items_->count(child) > 0;
}

} // namespace engine::ui
