#pragma once
// Pictures of the screen: the running scene drawn at the view's frame size,
// mapped by the design-resolution policy (fill-and-crop shows the visible
// part of the design area), over black.
// While the renderer marks repaints (Renderer::setMarksRepaints), each box
// that kept pictures painted anew for the screenshot is tinted magenta and
// outlined in it.

#include <string>

namespace engine {

class Screenshot {
public:
    // Writes a PNG; false without a view or running scene, or when the file
    // cannot be written.
    static bool capture(const std::string& path);
};

} // namespace engine
