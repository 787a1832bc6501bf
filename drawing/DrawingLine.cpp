/*
 * Stores two end points and leaves the box size and the drawing to redrawShape() of the base,
 * which reads points_ and outline(); both points must therefore be set before that call.
 */
#include "drawing/DrawingLine.h"

#include <new>

#include "core/AppShell.h"

namespace drawing {

DrawingLine* DrawingLine::create(const DrawingShapeParamater& param, DrawingView* canvas, const engine::Vec2& from,
                                 const engine::Vec2& to) {
    auto* line = new (std::nothrow) DrawingLine();
    if (line && line->init(param, canvas, from, to)) {
        line->autorelease();
        return line;
    }
    delete line;
    return nullptr;
}

bool DrawingLine::init(const DrawingShapeParamater& param, DrawingView* canvas, const engine::Vec2& from,
                       const engine::Vec2& to) {
    if (!initShape(param, canvas)) return false;
    const float s = AppShell::getDeviceTypeScale();
    // The default needs all four coordinates to equal -1; at a device scale of 2 it runs from (0,
    // 200) to (200, 0).
    if (from.x == -1 && from.y == -1 && to.x == -1 && to.y == -1) {
        points_ = {engine::Vec2(0, 100 * s), engine::Vec2(100 * s, 0)};
    } else {
        points_ = {from, to};
    }
    redrawShape();
    return true;
}

std::vector<std::pair<engine::Vec2, engine::Vec2>> DrawingLine::outline() const { return {{points_[0], points_[1]}}; }

} // namespace drawing
