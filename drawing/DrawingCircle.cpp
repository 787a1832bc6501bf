/*
 * Turns two opposite corners into a closed ring of line segments around the centre of the item's
 * content size. init() stores the corners, and outline() derives both radii from points 0 and 2,
 * so the corners must be set before the shape is redrawn.
 */
#include "drawing/DrawingCircle.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/AppShell.h"

namespace drawing {

DrawingCircle* DrawingCircle::create(const DrawingShapeParamater& param, DrawingView* canvas,
                                     const engine::Size& size) {
    auto* shape = new (std::nothrow) DrawingCircle();
    if (shape && shape->init(param, canvas, size)) {
        shape->autorelease();
        return shape;
    }
    delete shape;
    return nullptr;
}

bool DrawingCircle::init(const DrawingShapeParamater& param, DrawingView* canvas, const engine::Size& size) {
    if (!initShape(param, canvas)) return false;
    const float s = AppShell::getDeviceTypeScale();
    // Only a size with both sides zero gets the default; (0, 50) is taken as given and ends up as
    // a single segment in outline().
    if (size.width == 0 && size.height == 0) {
        points_ = {{0, 0}, {0, 100 * s}, {100 * s, 100 * s}, {100 * s, 0}};
    } else {
        const float w = size.width, h = size.height;
        points_ = {{0, 0}, {0, h}, {w, h}, {w, 0}};
    }
    redrawShape();
    return true;
}

std::vector<std::pair<engine::Vec2, engine::Vec2>> DrawingCircle::outline() const {
    const float w = std::fabs(points_[0].x - points_[2].x);
    const float h = std::fabs(points_[0].y - points_[2].y);
    const engine::Size size = getContentSize();
    const engine::Vec2 c(size.width / 2, size.height / 2);
    if (w <= 0 || h <= 0) return {{c - engine::Vec2(w / 2, h / 2), c + engine::Vec2(w / 2, h / 2)}};
    // (w / m) x (m / 2) reduces to half the side: the radii are w / 2 and h / 2.
    std::vector<engine::Vec2> ring;
    ring.reserve(CHORDS);
    for (int k = 0; k < CHORDS; ++k) {
        // The factor turns degrees into radians, so 360 steps make one full turn; k = 90 gives the
        // point half the height above the centre.
        const double theta = k * 0.017453292;
        ring.emplace_back(c.x + static_cast<float>(w * 0.5 * std::cos(theta)),
                          c.y + static_cast<float>(h * 0.5 * std::sin(theta)));
    }
    std::vector<std::pair<engine::Vec2, engine::Vec2>> segments;
    segments.reserve(CHORDS);
    for (int k = 1; k < CHORDS; ++k) segments.emplace_back(ring[k - 1], ring[k]);
    // The loop joins neighbouring points only, giving 359 segments; this one closes the ring.
    segments.emplace_back(ring[0], ring[CHORDS - 1]);
    return segments;
}

} // namespace drawing
