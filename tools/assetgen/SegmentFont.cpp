/*
 * Picks the concrete font for a segment count and builds the pointed bars those fonts share. The
 * bars only extend cr's path, so the caller fills them.
 */
#include "tools/assetgen/SegmentFont.h"

#include "tools/assetgen/SevenSegmentFont.h"
#include "tools/assetgen/Shapes.h"
#include "tools/assetgen/SixteenSegmentFont.h"

namespace assetgen {

std::unique_ptr<SegmentFont> SegmentFont::forCount(int segments) {
    if (segments == 7) return std::make_unique<SevenSegmentFont>();
    if (segments == 16) return std::make_unique<SixteenSegmentFont>();
    return nullptr;
}

void SegmentFont::horizontalBar(cairo_t* cr, double x1, double x2, double y, double thick) {
    // The tips lie on the centre line: x1=0, x2=10, thick=2 gives flat edges from 1 to 9.
    const double t = thick / 2;
    Shapes::polygon(cr, {{x1, y}, {x1 + t, y - t}, {x2 - t, y - t}, {x2, y}, {x2 - t, y + t}, {x1 + t, y + t}});
}

void SegmentFont::verticalBar(cairo_t* cr, double x, double y1, double y2, double thick) {
    const double t = thick / 2;
    Shapes::polygon(cr, {{x, y1}, {x + t, y1 + t}, {x + t, y2 - t}, {x, y2}, {x - t, y2 - t}, {x - t, y1 + t}});
}

} // namespace assetgen
