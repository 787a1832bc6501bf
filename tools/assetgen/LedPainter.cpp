/*
 * Paints a round lamp as layers of radial gradients: halo, body, highlight and rim, from back to
 * front. The constructor picks the lit or unlit colour once, and paint derives the shades from it.
 * The glow is taken off the radius even when the lamp is unlit, so both states have a body of the
 * same size.
 */
#include "tools/assetgen/LedPainter.h"

#include <cairo.h>

#include <algorithm>

#include "tools/assetgen/Params.h"
#include "tools/assetgen/Shapes.h"

namespace assetgen {

LedPainter::LedPainter(const Params& params) {
    readSize(params);
    const Colour on = params.colour("on", Colour(1, 0.23, 0.19));
    const Colour off = params.colour("off", on.shaded(-0.65));
    lit_ = params.flag("lit", true);
    colour_ = lit_ ? on : off;
    glow_ = params.number("glow", 0, 0, 512);
    stroke_ = params.colour("stroke", Colour(0, 0, 0, 0.5));
    strokeWidth_ = params.number("width", 1, 0, 64);
    shine_ = params.flag("shine", true);
    // Keeps the radius above the rim width, so the rim's own radius in paint stays positive. A 20
    // by 30 lamp with glow=4 has radius 6 and takes a rim below 6.
    if (std::min(width(), height()) / 2 - glow_ <= strokeWidth_) params.fail("the glow leaves no room for the lamp");
}

void LedPainter::paint(cairo_t* cr, int) const {
    const double cx = width() / 2, cy = height() / 2;
    const double outer = std::min(width(), height()) / 2;
    const double r = outer - glow_;

    if (lit_ && glow_ > 0) {
        // The halo starts at 0.8 of the lamp's radius, under the body, so no gap shows between
        // them, and fades to nothing at the outer edge.
        cairo_pattern_t* halo = cairo_pattern_create_radial(cx, cy, r * 0.8, cx, cy, outer);
        cairo_pattern_add_color_stop_rgba(halo, 0, colour_.r, colour_.g, colour_.b, 0.6 * colour_.a);
        cairo_pattern_add_color_stop_rgba(halo, 1, colour_.r, colour_.g, colour_.b, 0);
        cairo_set_source(cr, halo);
        cairo_arc(cr, cx, cy, outer, 0, 2 * Shapes::PI);
        cairo_fill(cr);
        cairo_pattern_destroy(halo);
    }

    const Colour centre = colour_.shaded(lit_ ? 0.35 : 0.1);
    const Colour rim = colour_.shaded(-0.3);
    // The small inner circle sits up and to the left, which makes the light seem to come from
    // there. It lies well inside the outer one, so the gradient covers the whole disc.
    cairo_pattern_t* body = cairo_pattern_create_radial(cx - r * 0.25, cy - r * 0.25, r * 0.1, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(body, 0, centre.r, centre.g, centre.b, centre.a);
    cairo_pattern_add_color_stop_rgba(body, 0.7, colour_.r, colour_.g, colour_.b, colour_.a);
    cairo_pattern_add_color_stop_rgba(body, 1, rim.r, rim.g, rim.b, rim.a);
    cairo_set_source(cr, body);
    cairo_arc(cr, cx, cy, r, 0, 2 * Shapes::PI);
    cairo_fill(cr);
    cairo_pattern_destroy(body);

    if (shine_) {
        const double sx = cx - r * 0.3, sy = cy - r * 0.35;
        cairo_pattern_t* spot = cairo_pattern_create_radial(sx, sy, 0, sx, sy, r * 0.45);
        cairo_pattern_add_color_stop_rgba(spot, 0, 1, 1, 1, lit_ ? 0.7 : 0.35);
        cairo_pattern_add_color_stop_rgba(spot, 1, 1, 1, 1, 0);
        cairo_set_source(cr, spot);
        cairo_arc(cr, sx, sy, r * 0.45, 0, 2 * Shapes::PI);
        cairo_fill(cr);
        cairo_pattern_destroy(spot);
    }
    if (stroke_.isVisible() && strokeWidth_ > 0) {
        stroke_.apply(cr);
        cairo_set_line_width(cr, strokeWidth_);
        // Drawn in by half the line width, so the outer edge of the rim meets the edge of the
        // body.
        cairo_arc(cr, cx, cy, r - strokeWidth_ / 2, 0, 2 * Shapes::PI);
        cairo_stroke(cr);
    }
}

} // namespace assetgen
