#pragma once
// The segments of a segment display and the characters they form.

#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace assetgen {

class SegmentFont {
public:
    // The box of one character's segments, in design units.
    struct Box {
        double x, y, w, h;
        double thick; // segment thickness
        double gap;   // clearance at each segment end
    };

    virtual ~SegmentFont() = default;
    // 7 or 16; null for any other count.
    static std::unique_ptr<SegmentFont> forCount(int segments);

    // Every segment name, in drawing order.
    virtual const std::vector<std::string>& names() const = 0;
    // The lit segments of a character, or nullopt when the display cannot show it.
    virtual std::optional<std::vector<std::string>> segmentsOf(char c) const = 0;
    // Adds the outline of a named segment to cr's path; false for an unknown name.
    virtual bool addSegment(cairo_t* cr, const std::string& name, const Box& box) const = 0;
    // The largest thickness that still leaves the segments their shape.
    virtual double maxThickness(const Box& box) const = 0;

protected:
    // Helpers for the concrete fonts: pointed bars along one axis.
    static void horizontalBar(cairo_t* cr, double x1, double x2, double y, double thick);
    static void verticalBar(cairo_t* cr, double x, double y1, double y2, double thick);
};

} // namespace assetgen
