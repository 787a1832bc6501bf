/*
 * Draws one bar as a filled rounded rectangle, sheared so that it leans right. The constructor
 * reads and checks the settings and settles on the lit or the unlit colour, so paint() only has to
 * work out the geometry and fill it, whatever the cell.
 */
#include "tools/assetgen/BarPainter.h"

#include <cairo.h>

#include <cmath>

#include "tools/assetgen/Params.h"
#include "tools/assetgen/Shapes.h"

namespace assetgen {

BarPainter::BarPainter(const Params& params) {
    readSize(params);
    const Colour on = params.colour("on", Colour(0x20 / 255.0, 0x20 / 255.0, 0x20 / 255.0));
    const Colour off = params.colour("off", on.withAlpha(on.a * 0.25));
    colour_ = params.flag("lit", true) ? on : off;
    radius_ = params.number("radius", 0, 0, 1024);
    slant_ = params.number("slant", 0, 0, 45);
    inset_ = params.number("inset", 0, 0, 1024);
    // The lean takes up width: a bar 20 high at 45 degrees needs 20 units for it, so the width
    // must exceed 20.
    const double lean = (height() - 2 * inset_) * std::tan(Shapes::radians(slant_));
    if (width() - 2 * inset_ - lean <= 0 || height() - 2 * inset_ <= 0)
        params.fail("inset and slant leave no room for the bar");
}

void BarPainter::paint(cairo_t* cr, int) const {
    const double h = height() - 2 * inset_;
    const double tilt = std::tan(Shapes::radians(slant_));
    const double w = width() - 2 * inset_ - h * tilt;
    // Below the top inset, x moves right by (h - y) * tilt: the top edge leans right.
    cairo_save(cr);
    cairo_translate(cr, 0, inset_);
    cairo_matrix_t shear;
    cairo_matrix_init(&shear, 1, 0, -tilt, 1, h * tilt, 0);
    cairo_transform(cr, &shear);
    cairo_new_path(cr);
    Shapes::roundedRect(cr, inset_, 0, w, h, radius_);
    // Restoring drops the shear but keeps the path, which cairo has already transformed.
    cairo_restore(cr);
    colour_.apply(cr);
    cairo_fill(cr);
}

} // namespace assetgen
