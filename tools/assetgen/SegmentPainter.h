#pragma once
// Segment-display pictures: kinds "digit" (one character), "segment" (one
// segment alone, in the place it has in the character cell, so that segment
// pictures overlay exactly) and "digits" (a strip of characters, one per cell).
//
//   w h            the character cell
//   segments=7     7 or 16
//   char=8         (digit) the character; seg=a (segment) the segment name, or dp;
//                  chars="0123456789" (digits) one cell per character
//   on=#202020     lit colour; off=none the colour of unlit segments (a faint ghost)
//   thick=...      segment thickness (default 0.13 w for 7, 0.09 w for 16 segments)
//   gap=...        clearance between neighbouring segments (default thick / 8)
//   slant=0        lean to the right, in degrees (0..20)
//   margin=...     empty border (default thick / 2)
//   point=none|on|off  room for a decimal point at the lower right, lit or not

#include <memory>
#include <string>
#include <vector>

#include "tools/assetgen/Colour.h"
#include "tools/assetgen/Recipe.h"
#include "tools/assetgen/SegmentFont.h"

namespace assetgen {

class SegmentPainter : public Recipe {
public:
    enum class Mode { Digit, Segment, Digits };
    SegmentPainter(const Params& params, Mode mode);
    void paint(cairo_t* cr, int cell) const override;

private:
    void addPoint(cairo_t* cr) const;

    std::unique_ptr<SegmentFont> font_;
    Mode mode_;
    // Per cell, the lit segments ("dp" for the point).
    std::vector<std::vector<std::string>> lit_;
    Colour on_;
    Colour off_;
    SegmentFont::Box box_{};
    double slant_;
    std::string point_;
};

} // namespace assetgen
