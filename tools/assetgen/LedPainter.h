#pragma once
// kind "led": a round lamp, lit or unlit.
//
//   w h           size; the lamp is centred, its diameter min(w, h) less the glow
//   on=#ff3b30    colour when lit, off=... colour when unlit (default: on, darkened)
//   lit=on        which of the two
//   glow=0        width of the halo around a lit lamp
//   stroke=#00000080 rim colour, width=1
//   shine=on      a soft highlight in the upper left

#include "tools/assetgen/Colour.h"
#include "tools/assetgen/Recipe.h"

namespace assetgen {

class LedPainter : public Recipe {
public:
    explicit LedPainter(const Params& params);
    void paint(cairo_t* cr, int cell) const override;

private:
    Colour colour_;
    bool lit_;
    double glow_;
    Colour stroke_;
    double strokeWidth_;
    bool shine_;
};

} // namespace assetgen
