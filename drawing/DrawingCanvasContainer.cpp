/*
 * Splits the children on each frame into a leading run taken from a stored picture and a remainder
 * drawn directly. beingEdited() ends the run, lookOf() takes a snapshot of each child in it, and
 * visit() compares these with the snapshots of the last painting to decide whether the picture is
 * still good. Both parts use the same world transform, so they line up on the target.
 */
#include "drawing/DrawingCanvasContainer.h"

#include <new>

#include "drawing/DrawingItem.h"

namespace drawing {

namespace {
// The kept part covers all it can of the target: it is cut to the visible
// area (the canvas's view) anyway, and items may stand out past the picture.
constexpr float REACH = 100000.0f;
} // namespace

DrawingCanvasContainer* DrawingCanvasContainer::create() {
    auto* container = new (std::nothrow) DrawingCanvasContainer();
    if (container && container->init()) {
        container->autorelease();
        return container;
    }
    delete container;
    return nullptr;
}

// Floats are compared exactly on purpose: the smallest move has to count as a change. The node
// pointer is only compared and never followed, so a snapshot may outlast its child.
bool DrawingCanvasContainer::Look::operator==(const Look& o) const {
    return node == o.node && z == o.z && x == o.x && y == o.y && scaleX == o.scaleX && scaleY == o.scaleY &&
           rotation == o.rotation && width == o.width && height == o.height && anchorX == o.anchorX &&
           anchorY == o.anchorY && visible == o.visible && opacity == o.opacity && r == o.r && g == o.g && b == o.b &&
           children == o.children;
}

DrawingCanvasContainer::Look DrawingCanvasContainer::lookOf(const engine::Node* node) {
    const engine::Vec2& p = node->getPosition();
    const engine::Size& s = node->getContentSize();
    const engine::Vec2& a = node->getAnchorPoint();
    const engine::Color3B& c = node->getColor();
    return {node,
            node->getLocalZOrder(),
            p.x,
            p.y,
            node->getScaleX(),
            node->getScaleY(),
            node->getRotation(),
            s.width,
            s.height,
            a.x,
            a.y,
            node->isVisible(),
            node->getOpacity(),
            c.r,
            c.g,
            c.b,
            node->getChildrenCount()};
}

bool DrawingCanvasContainer::beingEdited(const engine::Node* node) {
    if (node->getNumberOfRunningActions() > 0) return true;
    const auto* item = dynamic_cast<const DrawingItem*>(node);
    return item && item->isSelected();
}

// Clearing the snapshots along with the layer keeps the two in step; a run of any children then
// differs from the empty list and is painted again.
void DrawingCanvasContainer::dropKept() {
    layer_ = std::make_unique<engine::KeptLayer>();
    kept_.clear();
}

void DrawingCanvasContainer::setKeeping(bool on) {
    if (on == keeping_) return;
    keeping_ = on;
    layer_->invalidate();
}

void DrawingCanvasContainer::visit(engine::RenderContext& ctx, const engine::AffineTransform& parentTransform) {
    if (!isVisible()) return;
    const engine::RefVector<engine::Node>& children = getChildren();
    // Keeping needs the plain order: no background of its own to draw
    // between children, no child below it.
    const bool plain = getBackGroundColorType() == BackGroundColorType::NONE &&
                       (children.empty() || children.at(0)->getLocalZOrder() >= 0);
    // The count is zeroed because nothing comes from the stored picture in a direct draw.
    if (!keeping_ || !plain) {
        keptCount_ = 0;
        Layout::visit(ctx, parentTransform);
        return;
    }
    // Kept: the leading run of children not being edited.
    size_t run = 0;
    while (run < children.size() && !beingEdited(children.at(run))) ++run;
    // With five children and the fourth selected, run is 3: children 0 to 2 are kept, 3 and 4
    // drawn live. The lengths are compared first, which keeps kept_[i] in range below. The
    // container's own opacity is checked separately because the children's snapshots do not
    // contain it.
    bool same = run == kept_.size() && getDisplayedOpacity() == opacity_;
    for (size_t i = 0; same && i < run; ++i) same = kept_[i] == lookOf(children.at(i));
    if (!same) {
        kept_.clear();
        for (size_t i = 0; i < run; ++i) kept_.push_back(lookOf(children.at(i)));
        opacity_ = getDisplayedOpacity();
        layer_->invalidate();
    }
    keptCount_ = run;

    const engine::AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    if (run > 0) {
        const engine::Rect reach(-REACH, -REACH, 2 * REACH, 2 * REACH);
        layer_->draw(ctx, world, reach, [&](engine::RenderContext& layer) {
            for (size_t i = 0; i < run; ++i) children.at(i)->visit(layer, world);
        });
    }
    for (size_t i = run; i < children.size(); ++i) children.at(i)->visit(ctx, world);
}

} // namespace drawing
