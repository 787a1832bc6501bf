#pragma once
// The seven-segment display: segments a (top), b, c (right, upper and lower),
// d (bottom), e, f (left, lower and upper) and g (middle).

#include "tools/assetgen/SegmentFont.h"

namespace assetgen {

class SevenSegmentFont : public SegmentFont {
public:
    const std::vector<std::string>& names() const override;
    std::optional<std::vector<std::string>> segmentsOf(char c) const override;
    bool addSegment(cairo_t* cr, const std::string& name, const Box& box) const override;
    double maxThickness(const Box& box) const override;
};

} // namespace assetgen
