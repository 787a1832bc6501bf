/*
 * Paints a rounded rectangle with cairo, from bottom to top: shadow, gradient fill, gloss,
 * highlight, border. The constructor reads and checks every setting once, and paint() then works
 * from the stored fields alone. Both compute the same margin from inset, shadow and shadow offset,
 * so a change to that sum must be made in both places.
 */
#include "tools/assetgen/PlatePainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/assetgen/Params.h"
#include "tools/assetgen/Shapes.h"

namespace assetgen {

PlatePainter::PlatePainter(const Params& params) {
    readSize(params);
    radius_ = params.number("radius", 0, 0, 1024);
    corners_ = Shapes::readCorners(params);
    fill_ = params.colour("fill", Colour());
    // Falls back to the first fill, so a plate without fill2 gets a gradient with two equal stops,
    // which is a flat colour.
    fill2_ = params.colour("fill2", fill_);
    stroke_ = params.colour("stroke", Colour());
    strokeWidth_ = params.number("width", 1, 0, 256);
    inset_ = params.number("inset", 0, 0, 1024);
    shadow_ = params.number("shadow", 0, 0, 256);
    shadowColour_ = params.colour("shadow_colour", Colour(0, 0, 0, 0x60 / 255.0));
    shadowDy_ = params.number("shadow_dy", 0, -256, 256);
    highlight_ = params.colour("highlight", Colour());
    gloss_ = params.number("gloss", 0, 0, 1);
    // The shadow offset is reserved on all four sides, whichever way it points, which keeps the
    // plate centred. With inset=2, shadow=6 and shadow_dy=3 the margin is 11, so each side must
    // exceed 22 units.
    const double margin = inset_ + shadow_ + std::abs(shadowDy_);
    if (width() - 2 * margin <= 0 || height() - 2 * margin <= 0)
        params.fail("inset and shadow leave no room for the plate");
    if (params.flag("nine", false)) {
        const double corner = inset_ + shadow_ + std::max(radius_, stroke_.isVisible() ? strokeWidth_ : 0.0);
        const double third = std::min(width(), height()) / 3;
        if (corner > third) {
            params.fail("corners of " + std::to_string(corner) + " units do not fit the nine-slice thirds (" +
                        std::to_string(third) + ")");
        }
    }
}

void PlatePainter::paintShadow(cairo_t* cr, double x, double y, double w, double h) const {
    double dx = 1, dy = 0;
    cairo_user_to_device_distance(cr, &dx, &dy);
    // One layer per device pixel of shadow, at least three: a shadow of 4 units at scale 2 takes 8
    // layers.
    const int layers = std::max(3, static_cast<int>(std::ceil(shadow_ * std::hypot(dx, dy))));
    // Stacked layers multiply their transparency, so the root makes all of them together reach the
    // wanted alpha: 0.5 over 3 layers needs about 0.206 each. The cap at 0.999 matters because at
    // 1 each layer would be opaque and the soft edge would turn hard.
    const double layerAlpha = 1 - std::pow(1 - std::min(shadowColour_.a, 0.999), 1.0 / layers);
    shadowColour_.withAlpha(layerAlpha).apply(cr);
    for (int i = 0; i < layers; ++i) {
        // Runs from the full shadow width down to shadow_ / layers. The outermost ring is covered
        // by one layer and the middle by all of them, which gives the fade.
        const double grow = shadow_ * (1.0 - static_cast<double>(i) / layers);
        cairo_new_path(cr);
        Shapes::roundedRect(cr, x - grow, y - grow + shadowDy_, w + 2 * grow, h + 2 * grow, radius_ + grow, corners_);
        cairo_fill(cr);
    }
}

void PlatePainter::paint(cairo_t* cr, int) const {
    const double m = inset_ + shadow_ + std::abs(shadowDy_);
    const double x = m, y = m, w = width() - 2 * m, h = height() - 2 * m;
    if (shadow_ > 0 && shadowColour_.isVisible()) paintShadow(cr, x, y, w, h);

    cairo_new_path(cr);
    Shapes::roundedRect(cr, x, y, w, h, radius_, corners_);
    if (fill_.isVisible() || fill2_.isVisible()) {
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, y, 0, y + h);
        cairo_pattern_add_color_stop_rgba(gradient, 0, fill_.r, fill_.g, fill_.b, fill_.a);
        cairo_pattern_add_color_stop_rgba(gradient, 1, fill2_.r, fill2_.g, fill2_.b, fill2_.a);
        cairo_set_source(cr, gradient);
        // Keeps the path, because the gloss below clips to it.
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(gradient);
    }
    if (gloss_ > 0) {
        cairo_save(cr);
        // Clipping holds the sheen inside the rounded corners. It also consumes the path, so later
        // steps build their own.
        cairo_clip(cr);
        cairo_pattern_t* sheen = cairo_pattern_create_linear(0, y, 0, y + h / 2);
        cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, gloss_);
        cairo_pattern_add_color_stop_rgba(sheen, 1, 1, 1, 1, 0);
        cairo_set_source(cr, sheen);
        cairo_rectangle(cr, x, y, w, h / 2);
        cairo_fill(cr);
        cairo_pattern_destroy(sheen);
        cairo_restore(cr);
    }
    const double border = stroke_.isVisible() ? strokeWidth_ : 0.0;
    if (highlight_.isVisible()) {
        cairo_save(cr);
        cairo_new_path(cr);
        // The whole outline is stroked below, but this strip lets only its upper edge and upper
        // corners through.
        cairo_rectangle(cr, x, y, w, border + std::max(radius_, 2.0));
        cairo_clip(cr);
        cairo_new_path(cr);
        // The half unit centres the one-unit line so that it begins exactly where the border ends.
        Shapes::roundedRect(cr, x + border + 0.5, y + border + 0.5, w - 2 * border - 1, h - 2 * border - 1,
                            radius_ - border - 0.5, corners_);
        highlight_.apply(cr);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    if (border > 0 && strokeWidth_ > 0) {
        cairo_new_path(cr);
        const double half = strokeWidth_ / 2;
        // Cairo centres a stroke on its path, so the path moves in by half the width. A border of
        // 4 with radius 8 runs 2 units inside the edge with radius 6 and covers units 0 to 4.
        Shapes::roundedRect(cr, x + half, y + half, w - strokeWidth_, h - strokeWidth_, radius_ - half, corners_);
        stroke_.apply(cr);
        cairo_set_line_width(cr, strokeWidth_);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
}

} // namespace assetgen
