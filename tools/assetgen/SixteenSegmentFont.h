#pragma once
// The sixteen-segment display: a1 a2 (top, left and right halves), b c (right,
// upper and lower), d1 d2 (bottom, left and right halves), e f (left, lower and
// upper), g1 g2 (middle halves), i l (centre, upper and lower), and the
// diagonals h (upper left), j (upper right), k (lower left), m (lower right).

#include "tools/assetgen/SegmentFont.h"

namespace assetgen {

class SixteenSegmentFont : public SegmentFont {
public:
    const std::vector<std::string>& names() const override;
    std::optional<std::vector<std::string>> segmentsOf(char c) const override;
    bool addSegment(cairo_t* cr, const std::string& name, const Box& box) const override;
    double maxThickness(const Box& box) const override;
};

} // namespace assetgen
