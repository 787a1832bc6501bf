#pragma once
// kind "plate": a rounded rectangle, the base of panels, fields and nine-slice
// backgrounds.
//
//   w h          size in design units
//   radius=0     corner radius; corners=all|top|bottom|left|right|none
//   fill=none    fill colour; fill2=... makes a vertical gradient from fill to fill2
//   stroke=none  border colour, width=1 its width (drawn inside the edge)
//   inset=0      empty margin around the plate
//   shadow=0     soft outer shadow of this many units (inside the picture),
//                shadow_colour=#00000060, shadow_dy=0 moves it down
//   highlight=none  a fine light line along the inside of the upper edge
//   gloss=0      white sheen over the upper half, 0..1
//   nine=off     on: fail unless the corners fit the nine-slice thirds

#include "tools/assetgen/Colour.h"
#include "tools/assetgen/Recipe.h"

namespace assetgen {

class PlatePainter : public Recipe {
public:
    explicit PlatePainter(const Params& params);
    void paint(cairo_t* cr, int cell) const override;

protected:
    Colour fill_;
    Colour fill2_;
    Colour stroke_;
    Colour highlight_;

private:
    void paintShadow(cairo_t* cr, double x, double y, double w, double h) const;

    double radius_;
    int corners_;
    double strokeWidth_;
    double inset_;
    double shadow_;
    Colour shadowColour_;
    double shadowDy_;
    double gloss_;
};

} // namespace assetgen
