#pragma once
// Drag handles of shapes and text stamps: sprites of "shape_point.png"
// scaled by the UI scale, z-order 1, named "center" (a dot that takes no
// touches) and "p1" ... "p4". Each corner handle has its own one-by-one touch
// listener, kept as the sprite's user data: began claims a touch on the
// handle picture and starts swallowing; moved hands the touch point, in the
// item's parent coordinates and clamped so the handle's centre stays inside
// the canvas picture, to the item; ended stops swallowing.

#include <functional>
#include <string>

#include "engine/Types.h"

namespace engine {
class Node;
class Sprite;
} // namespace engine

namespace drawing {

class DrawingHandles {
public:
    static constexpr const char* CENTER = "center";
    static constexpr const char* PICTURE = "shape_point.png";
    static const char* const NAMES[4];

    // Called with the handle's name and its new position in the item's coordinates.
    using MoveCallback = std::function<void(const std::string& name, const engine::Vec2& point)>;
    using EndCallback = std::function<void(const std::string& name)>;

    // The centre dot, when missing.
    static void createCenter(engine::Node* item);
    // The named handle (unchanged when present). With a zero bounds size the
    // handle gets no touch listener.
    static engine::Sprite* createPoint(engine::Node* item, const std::string& name, const engine::Size& bounds,
                                       MoveCallback moved, EndCallback ended);
    // Removes "center" and the first count handles with their listeners.
    static void dispose(engine::Node* item, int count);
    // Position of a handle in the item's parent coordinates.
    static engine::Vec2 toParent(const engine::Node* item, const engine::Vec2& local);
    static engine::Vec2 clampToBounds(const engine::Vec2& point, const engine::Size& handle,
                                      const engine::Size& bounds);
};

} // namespace drawing
