/*
 * Keeps one unowned pointer to the current drawing, null until one is installed.
 */
#include "core/DrawingViews.h"

namespace btframework {

namespace {
DrawingViews*& installed() {
    static DrawingViews* views = nullptr;
    return views;
}
} // namespace

DrawingViews::~DrawingViews() {
    // Without this comparison, destroying an older drawing would remove a newer one.
    if (installed() == this) installed() = nullptr;
}

DrawingViews* DrawingViews::getInstance() { return installed(); }

void DrawingViews::setInstance(DrawingViews* views) { installed() = views; }

} // namespace btframework
