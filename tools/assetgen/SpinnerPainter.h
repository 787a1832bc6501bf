#pragma once
// kind "spinner": a strip of animation cells in which a mark turns once round
// over the whole strip (cell k turned by 360 / cells * k degrees, clockwise).
//
//   w h             one cell
//   cells=12        number of cells, stacked downwards
//   colour=#ffffff  colour of the mark
//   style=arc|dots  an arc with a fading tail, or a ring of dots with one bright
//   width=...       line width of the arc or dot diameter (default min(w, h) / 8)
//   sweep=270       (arc) length of the arc in degrees
//   track=none      (arc) colour of a full ring behind the arc
//   dots=12         (dots) number of dots

#include "tools/assetgen/Colour.h"
#include "tools/assetgen/Recipe.h"

namespace assetgen {

class SpinnerPainter : public Recipe {
public:
    explicit SpinnerPainter(const Params& params);
    void paint(cairo_t* cr, int cell) const override;

private:
    void paintArc(cairo_t* cr, double turn) const;
    void paintDots(cairo_t* cr, int cell) const;

    Colour colour_;
    bool dotsStyle_;
    double lineWidth_;
    double sweep_;
    Colour track_;
    int dots_;
};

} // namespace assetgen
