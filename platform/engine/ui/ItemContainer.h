#pragma once
// The inner container of a scroll view whose items are laid out in it (a
// list's rows, a page view's pages): drawing leaves out the items far from
// the visible area, so that many items cost what the visible ones cost. An
// item is left out while its box, grown by its own size on every side, lies
// wholly outside the visible area (what an item draws stays near its box).
// Other children are always visited.
//
// Items laid out in order along an axis (top to bottom, left to right) are
// found by a binary search of the visible stretch, so that a frame does not
// touch every item.
//
// Touches likewise: a new touch asks the touch listeners of the items near
// the scroll view's view only (as near as drawing takes them), so that a
// touch on a long list does not go to every row.

#include <unordered_set>
#include <vector>

#include "engine/RefVector.h"
#include "engine/ui/Layout.h"

namespace engine::ui {

class Widget;

class ItemContainer : public Layout {
public:
    enum class Order { TOP_TO_BOTTOM, LEFT_TO_RIGHT };

    // items: the owner's set of its items; ordered: the same items in their
    // order along the axis; both must outlive the container.
    static ItemContainer* create(const std::unordered_set<const Node*>* items, const RefVector<Widget>* ordered,
                                 Order order);
    using Layout::init;
    virtual bool init(const std::unordered_set<const Node*>* items, const RefVector<Widget>* ordered, Order order);

    void visit(RenderContext& ctx, const AffineTransform& parentTransform) override;
    bool appendDrawSignature(DrawSignature& sig, RenderContext& ctx, const AffineTransform& parentTransform) override;
    // Whether an item's content size or scale was set since the last call.
    bool takeItemResized();
    // Makes the item draw through a kept subtree and follow moves (see KeptSubtree), as
    // the items of a scrolling view do.
    static void useKeptSubtree(Widget* item);

    void onEnter() override;
    void onExit() override;
    bool narrowsTouchesOf(const Node* child) const override;
    bool childrenTakingTouches(std::vector<const Node*>& children) const override;

protected:
    void onChildResized(Node* child) override;
    bool skipsChild(const Node* child, const RenderContext& ctx, const AffineTransform& transform) const override;
    const std::vector<Node*>* visitedChildren() const override;

private:
    // Collects the items near the visible area into near_, by binary search;
    // false when the children are not only the ordered items.
    bool findNearItems();
    // The items near the area (this container's space), by binary search.
    void collectNear(const Rect& area, std::vector<const Node*>& near) const;
    static bool isNear(const Node* item, const Rect& area);

    const std::unordered_set<const Node*>* items_ = nullptr;
    const RefVector<Widget>* ordered_ = nullptr;
    Order order_ = Order::TOP_TO_BOTTOM;
    bool searched_ = false; // near_ holds the items to visit
    bool itemResized_ = false;
    std::vector<const Node*> near_;  // sorted by address
    std::vector<Node*> nearInOrder_; // the same in drawing order
    // The visible area in this container's space during a visit (a box
    // around it when the container is rotated).
    Rect visibleHere_;
};

} // namespace engine::ui
