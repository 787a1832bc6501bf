// Alignment and stacking of the canvas's selection. Alignment moves items by
// the difference between a wanted edge or centre and their bounding box's;
// nothing is clamped afterwards. Stacking renumbers the items 1 to n, changes
// the selected items' z-orders and renumbers again (the picture stays at 0).
#include <algorithm>

#include "drawing/DrawingItem.h"
#include "drawing/DrawingView.h"

namespace drawing {

namespace {
// The shift is relative, so callers can measure bounding boxes without caring where an item's
// anchor point lies.
void moveBy(DrawingItem* item, float dx, float dy) { item->setPosition(item->getPosition() + engine::Vec2(dx, dy)); }

// Spreads the items evenly between the first and the last by their centre
// along one axis (key gives the centre, shift moves by an amount).
template <typename Key, typename Shift>
void spread(std::vector<DrawingItem*> items, Key key, Shift shift) {
    // The list is a copy, so sorting it leaves the selection's own order alone. At least two items
    // are needed, since n - 1 is a divisor; both callers ask for three. Centres 10, 20 and 70 give
    // a step of 30, so the middle item moves by 20 to centre 40 while the outer two stay.
    const size_t n = items.size();
    std::sort(items.begin(), items.end(), [&](DrawingItem* a, DrawingItem* b) { return key(a) < key(b); });
    float a = key(items.front());
    const float step = (key(items.back()) - a) / static_cast<float>(n - 1);
    for (size_t i = 1; i + 1 < n; ++i) {
        a += step;
        shift(items[i], a - key(items[i]));
    }
}

float midX(DrawingItem* item) { return item->getBoundingBox().getMidX(); }
float midY(DrawingItem* item) { return item->getBoundingBox().getMidY(); }
} // namespace

// Below the least count the command silently does nothing. The callback receives the live
// selection list, so it may move items but must not select or deselect any while looping.
template <typename Fn>
void DrawingView::alignBy(size_t least, Fn move) {
    if (selection_.size() < least) return;
    move(selection_.getItems());
}

// The edge is found in a full first pass before anything moves. With left edges at 40 and 100 the
// second item moves by -60 and the first stays.
void DrawingView::doAlignmentLeft() {
    alignBy(2, [this](const std::vector<DrawingItem*>& items) {
        float l = getCanvasSize().width;
        for (auto* i : items) l = std::min(l, i->getBoundingBox().getMinX());
        for (auto* i : items) moveBy(i, l - i->getBoundingBox().getMinX(), 0);
    });
}

// The target is the middle of the group's whole extent, not the average of the centres. Boxes
// spanning 0 to 20 and 60 to 100 give m = 50, so they move by 40 and -30.
void DrawingView::doAlignmentCenter() {
    alignBy(2, [this](const std::vector<DrawingItem*>& items) {
        float l = getCanvasSize().width, r = 0;
        for (auto* i : items) {
            l = std::min(l, i->getBoundingBox().getMinX());
            r = std::max(r, i->getBoundingBox().getMaxX());
        }
        const float m = (l + r) / 2;
        for (auto* i : items) moveBy(i, m - midX(i), 0);
    });
}

void DrawingView::doAlignmentRight() {
    alignBy(2, [](const std::vector<DrawingItem*>& items) {
        float r = 0;
        for (auto* i : items) r = std::max(r, i->getBoundingBox().getMaxX());
        for (auto* i : items) moveBy(i, r - i->getBoundingBox().getMaxX(), 0);
    });
}

// The y axis points up, so the top edge is the largest y and the search starts from 0.
void DrawingView::doAlignmentTop() {
    alignBy(2, [](const std::vector<DrawingItem*>& items) {
        float t = 0;
        for (auto* i : items) t = std::max(t, i->getBoundingBox().getMaxY());
        for (auto* i : items) moveBy(i, 0, t - i->getBoundingBox().getMaxY());
    });
}

void DrawingView::doAlignmentMiddle() {
    alignBy(2, [this](const std::vector<DrawingItem*>& items) {
        float b = getCanvasSize().height, t = 0;
        for (auto* i : items) {
            b = std::min(b, i->getBoundingBox().getMinY());
            t = std::max(t, i->getBoundingBox().getMaxY());
        }
        const float m = (b + t) / 2;
        for (auto* i : items) moveBy(i, 0, m - midY(i));
    });
}

void DrawingView::doAlignmentBottom() {
    alignBy(2, [this](const std::vector<DrawingItem*>& items) {
        float b = getCanvasSize().height;
        for (auto* i : items) b = std::min(b, i->getBoundingBox().getMinY());
        for (auto* i : items) moveBy(i, 0, b - i->getBoundingBox().getMinY());
    });
}

// Three items are the least that make sense here, because the two outermost ones stay put and only
// those between them move.
void DrawingView::doAlignmentLeftRight() {
    alignBy(3, [](const std::vector<DrawingItem*>& items) {
        spread(items, midX, [](DrawingItem* i, float d) { moveBy(i, d, 0); });
    });
}

void DrawingView::doAlignmentTopBottom() {
    alignBy(3, [](const std::vector<DrawingItem*>& items) {
        spread(items, midY, [](DrawingItem* i, float d) { moveBy(i, 0, d); });
    });
}

// Only drawing items are renumbered, so other children, such as the picture, keep their z-order.
// The stable sort leaves items of equal z in child order: 5, 5, 9 becomes 1, 2, 3. With reorder
// the numbers go through the container, otherwise straight to the item.
void DrawingView::refreshZOrder(bool reorder) {
    std::vector<DrawingItem*> items;
    for (engine::Node* child : getContainer()->getChildren())
        if (auto* item = dynamic_cast<DrawingItem*>(child)) items.push_back(item);
    std::stable_sort(items.begin(), items.end(),
                     [](DrawingItem* a, DrawingItem* b) { return a->getLocalZOrder() < b->getLocalZOrder(); });
    int z = 1;
    for (DrawingItem* item : items) {
        if (reorder) {
            getContainer()->reorderChild(item, z++);
        } else {
            item->setLocalZOrder(z++);
        }
    }
}

// The first renumbering gives the items distinct z-orders from 1 without gaps, which the
// arithmetic in the callbacks relies on. They may then leave gaps or values below 1, which the
// last renumbering removes.
void DrawingView::arrange(
    const std::function<void(std::vector<DrawingItem*>&, const std::vector<DrawingItem*>&)>& change) {
    if (selection_.empty()) return;
    refreshZOrder(false);
    // Every item has the same global z-order, so the rank among the selected
    // items is their local z-order (ties in the order of selection).
    std::vector<DrawingItem*> ranked = selection_.getItems();
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](DrawingItem* a, DrawingItem* b) { return a->getLocalZOrder() < b->getLocalZOrder(); });
    std::vector<DrawingItem*> all;
    for (engine::Node* child : getContainer()->getChildren())
        if (auto* item = dynamic_cast<DrawingItem*>(child)) all.push_back(item);
    change(all, ranked);
    refreshZOrder(true);
}

// The child count is at least the number of items, so one more lies above every z-order in use.
// With the picture and four items the first selected item gets 6. Going through them in rank order
// keeps their stacking among themselves.
void DrawingView::doArrangeTop() {
    arrange([this](std::vector<DrawingItem*>&, const std::vector<DrawingItem*>& ranked) {
        int z = static_cast<int>(getContainer()->getChildrenCount()) + 1;
        for (DrawingItem* item : ranked) item->setLocalZOrder(z++);
    });
}

// Multiplying by k + 1 opens gaps between neighbours, and adding k + 2 is more than one gap but
// less than two, so an item passes just one slot. For A1, B2, C3 with B selected: 2, 4, 6, then B
// becomes 7 and lands above C.
void DrawingView::doArrangeForward() {
    arrange([](std::vector<DrawingItem*>& all, const std::vector<DrawingItem*>& ranked) {
        const int k = static_cast<int>(ranked.size());
        for (DrawingItem* item : all) item->setLocalZOrder(item->getLocalZOrder() * (k + 1));
        for (DrawingItem* item : ranked) item->setLocalZOrder(item->getLocalZOrder() + k + 2);
    });
}

// This mirrors the forward step. With B selected among A1, B2, C3, B goes from 4 to 1, below A at
// 2. The lowest item can drop below 0 for a moment, until the renumbering in arrange() lifts it
// above the picture again.
void DrawingView::doArrangeBack() {
    arrange([](std::vector<DrawingItem*>& all, const std::vector<DrawingItem*>& ranked) {
        const int k = static_cast<int>(ranked.size());
        for (DrawingItem* item : all) item->setLocalZOrder(item->getLocalZOrder() * (k + 1));
        for (DrawingItem* item : ranked) item->setLocalZOrder(item->getLocalZOrder() - k - 2);
    });
}

// Raising every item by k frees the numbers 1 to k, which the selected items then take in rank
// order. With C selected among A1, B2, C3 the result is C1, A2, B3.
void DrawingView::doArrangeBottom() {
    arrange([](std::vector<DrawingItem*>& all, const std::vector<DrawingItem*>& ranked) {
        const int k = static_cast<int>(ranked.size());
        for (DrawingItem* item : all) item->setLocalZOrder(item->getLocalZOrder() + k);
        int z = 1;
        for (DrawingItem* item : ranked) item->setLocalZOrder(z++);
    });
}

} // namespace drawing
