/*
 * Turns the defining points of a shape into a content box and a child node holding the drawn
 * outline. Selecting creates one handle per point plus a centre handle; a drag first adjusts
 * neighbouring corners, then redrawShape() reads the handles back into points_. Without a full set
 * of handles, points_ itself is the source. Subclasses must fill points_ before the first redraw,
 * and supply the segments and the index of the opposite point.
 */
#include "drawing/DrawingShape.h"

#include <cmath>

#include "core/AppShell.h"
#include "drawing/DrawingHandles.h"
#include "drawing/DrawingView.h"
#include "engine/DrawNode.h"
#include "engine/Sprite.h"

namespace drawing {

DrawingShape::~DrawingShape() { disposePoints(); }

bool DrawingShape::initShape(const DrawingShapeParamater& param, DrawingView* canvas) {
    if (!DrawingItem::init()) return false;
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    param_ = param;
    view_ = canvas;
    return true;
}

engine::DrawNode* DrawingShape::getDrawNode() const { return dynamic_cast<engine::DrawNode*>(getChildByName(DRAW)); }

void DrawingShape::setWidth(float width) {
    changed();
    param_.lineWidth = width;
    redrawShape();
}

void DrawingShape::setColor(const engine::Color4F& color) {
    changed();
    param_.lineColor = color;
    redrawShape();
}

void DrawingShape::redrawShape() {
    changed();
    const size_t q = oppositeIndex();
    engine::Node* center = getChildByName(DrawingHandles::CENTER);
    std::vector<engine::Node*> handles;
    for (size_t i = 0; i < points_.size(); ++i) handles.push_back(getChildByName(DrawingHandles::NAMES[i]));
    bool all = center != nullptr;
    for (auto* h : handles) all = all && h;
    if (all) {
        std::vector<engine::Vec2> parent;
        // All handles are converted to parent coordinates before the position and size change
        // below, because those changes move the shape's own coordinate system.
        for (auto* h : handles) parent.push_back(DrawingHandles::toParent(this, h->getPosition()));
        const engine::Vec2 c((parent[0].x + parent[q].x) / 2, (parent[0].y + parent[q].y) / 2);
        const engine::Size size(std::fabs(parent[0].x - parent[q].x) + BOX_MARGIN,
                                std::fabs(parent[0].y - parent[q].y) + BOX_MARGIN);
        const engine::Vec2 half(size.width / 2, size.height / 2);
        // Line handles at (10, 50) and (110, 20) in the parent give centre (60, 35) and size (102,
        // 32), so the points become (1, 31) and (101, 1).
        for (size_t i = 0; i < points_.size(); ++i) points_[i] = parent[i] - c + half;
        setPosition(c);
        setContentSize(size);
        center->setPosition(half);
        for (size_t i = 0; i < points_.size(); ++i) handles[i]->setPosition(points_[i]);
    } else {
        setContentSize(engine::Size(std::fabs(points_[0].x - points_[q].x) + BOX_MARGIN,
                                    std::fabs(points_[0].y - points_[q].y) + BOX_MARGIN));
    }
    if (engine::Node* old = getChildByName(DRAW)) removeChild(old, true);
    engine::DrawNode* draw = engine::DrawNode::create(2.0f);
    if (draw) {
        const engine::Size size = getContentSize();
        const engine::Vec2 half(size.width / 2, size.height / 2);
        draw->setPosition(half);
        draw->setName(DRAW);
        const float radius = AppShell::getDeviceTypeScale() * param_.lineWidth * 0.5f;
        // The draw node sits at the box centre, so half the size is taken off each point to make
        // it relative to that node.
        for (const auto& [a, b] : outline()) draw->drawSegment(a - half, b - half, radius, param_.lineColor);
        addChild(draw, 0);
    }
    refreshFrame();
}

void DrawingShape::setSelected(bool selected) {
    // Read before the base call, so that selecting an already selected shape does not create a
    // second set of handles.
    const bool was = selected_;
    DrawingItem::setSelected(selected);
    if (selected == was) return;
    if (selected) {
        createPoints();
    } else {
        disposePoints();
    }
}

void DrawingShape::createPoints() {
    DrawingHandles::createCenter(this);
    const engine::Size bounds = view_ ? view_->getCanvasSize() : engine::Size::zero();
    for (size_t i = 0; i < points_.size(); ++i) {
        engine::Sprite* handle = DrawingHandles::createPoint(
            this, DrawingHandles::NAMES[i], bounds,
            [this](const std::string& name, const engine::Vec2&) {
                // Neighbouring corners must be moved first, as redrawShape() takes the new
                // geometry from the handle positions.
                onHandleMoved(name);
                redrawShape();
            },
            nullptr);
        if (handle) handle->setPosition(points_[i]);
    }
}

void DrawingShape::disposePoints() { DrawingHandles::dispose(this, static_cast<int>(points_.size())); }

// Corners that share an edge with the dragged one follow it along that edge,
// so the outline stays an axis-aligned rectangle with the opposite corner fixed.
void DrawingShape::onHandleMoved(const std::string& name) {
    if (points_.size() != 4) return;
    // dragged -> (neighbour taking the dragged x, neighbour taking the dragged y)
    struct Follow {
        int dragged, takesX, takesY;
    };
    // Dragging corner 0 (lower-left) to (5, 8) gives corner 1 (upper-left) x = 5 and corner 3
    // (lower-right) y = 8; corner 2 stays.
    static constexpr Follow TABLE[] = {{0, 1, 3}, {1, 0, 2}, {2, 3, 1}, {3, 2, 0}};
    engine::Node* h[4];
    for (int i = 0; i < 4; ++i) {
        h[i] = getChildByName(DrawingHandles::NAMES[i]);
        if (!h[i]) return;
    }
    for (const Follow& f : TABLE) {
        if (name != DrawingHandles::NAMES[f.dragged]) continue;
        const engine::Vec2 d = h[f.dragged]->getPosition();
        h[f.takesX]->setPosition(engine::Vec2(d.x, h[f.takesX]->getPositionY()));
        h[f.takesY]->setPosition(engine::Vec2(h[f.takesY]->getPositionX(), d.y));
    }
}

} // namespace drawing
