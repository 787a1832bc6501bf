#pragma once
// kind "bar": one piece of a bar graph, lit or unlit.
//
//   w h          size
//   on=#202020   lit colour, off=... unlit colour (default: on at a quarter strength)
//   lit=on       which of the two
//   radius=0     rounded ends
//   slant=0      lean to the right in degrees (0..45), making a parallelogram
//   inset=0      empty margin

#include "tools/assetgen/Colour.h"
#include "tools/assetgen/Recipe.h"

namespace assetgen {

class BarPainter : public Recipe {
public:
    explicit BarPainter(const Params& params);
    void paint(cairo_t* cr, int cell) const override;

private:
    Colour colour_;
    double radius_;
    double slant_;
    double inset_;
};

} // namespace assetgen
