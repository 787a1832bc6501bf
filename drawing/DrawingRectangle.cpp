/*
 * Stores four corners in order around the rectangle and lets redrawShape() of the base size and
 * draw it; outline() joins neighbours and closes the last corner to the first.
 */
#include "drawing/DrawingRectangle.h"

#include <new>

#include "core/AppShell.h"

namespace drawing {

DrawingRectangle* DrawingRectangle::create(const DrawingShapeParamater& param, DrawingView* canvas,
                                           const engine::Size& size) {
    auto* shape = new (std::nothrow) DrawingRectangle();
    if (shape && shape->init(param, canvas, size)) {
        shape->autorelease();
        return shape;
    }
    delete shape;
    return nullptr;
}

bool DrawingRectangle::init(const DrawingShapeParamater& param, DrawingView* canvas, const engine::Size& size) {
    if (!initShape(param, canvas)) return false;
    const float s = AppShell::getDeviceTypeScale();
    if (size.width == 0 && size.height == 0) {
        points_ = {{s, s}, {s, 101 * s}, {101 * s, 101 * s}, {101 * s, s}};
    } else {
        const float w = size.width, h = size.height;
        // A size of (40, 20) gives corners from (1, 1) to (41, 21); the base adds 2 to each span,
        // so the box is 42 x 22 with one unit free on each side.
        points_ = {{1, 1}, {1, h + 1}, {w + 1, h + 1}, {w + 1, 1}};
    }
    redrawShape();
    return true;
}

std::vector<std::pair<engine::Vec2, engine::Vec2>> DrawingRectangle::outline() const {
    return {{points_[0], points_[1]}, {points_[1], points_[2]}, {points_[2], points_[3]}, {points_[3], points_[0]}};
}

} // namespace drawing
