/*
 * Builds rectangle and polygon outlines and turns the corners setting into a bit mask of Corner
 * values. The outlines are added to cr's current path without clearing or filling it, so several
 * can be gathered before one fill.
 */
#include "tools/assetgen/Shapes.h"

#include <cairo.h>

#include <algorithm>

#include "tools/assetgen/Params.h"

namespace assetgen {

int Shapes::readCorners(const Params& params) {
    const std::string which = params.choice("corners", {"all", "top", "bottom", "left", "right", "none"});
    if (which == "top") return TopLeft | TopRight;
    if (which == "bottom") return BottomLeft | BottomRight;
    if (which == "left") return TopLeft | BottomLeft;
    if (which == "right") return TopRight | BottomRight;
    if (which == "none") return 0;
    return AllCorners;
}

void Shapes::roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius, int corners) {
    // Half the shorter side is the limit, so opposite arcs cannot overlap: radius 20 on a 30 by 10
    // box becomes 5, and a negative radius becomes 0.
    const double r = std::max(0.0, std::min(radius, std::min(w, h) / 2));
    auto rad = [&](Corner c) { return (corners & c) ? r : 0.0; };
    cairo_new_sub_path(cr);
    const double tl = rad(TopLeft), tr = rad(TopRight), br = rad(BottomRight), bl = rad(BottomLeft);
    cairo_move_to(cr, x + tl, y);
    cairo_line_to(cr, x + w - tr, y);
    // With y down, cairo_arc's rising angles turn clockwise, matching the order of the edges; a
    // square corner skips its arc.
    if (tr > 0) cairo_arc(cr, x + w - tr, y + tr, tr, -PI / 2, 0);
    cairo_line_to(cr, x + w, y + h - br);
    if (br > 0) cairo_arc(cr, x + w - br, y + h - br, br, 0, PI / 2);
    cairo_line_to(cr, x + bl, y + h);
    if (bl > 0) cairo_arc(cr, x + bl, y + h - bl, bl, PI / 2, PI);
    cairo_line_to(cr, x, y + tl);
    if (tl > 0) cairo_arc(cr, x + tl, y + tl, tl, PI, 3 * PI / 2);
    cairo_close_path(cr);
}

void Shapes::polygon(cairo_t* cr, const std::vector<std::pair<double, double>>& points) {
    // Without this, points[0] below would be read from an empty list.
    if (points.empty()) return;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, points[0].first, points[0].second);
    for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].first, points[i].second);
    cairo_close_path(cr);
}

} // namespace assetgen
