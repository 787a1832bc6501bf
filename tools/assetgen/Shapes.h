#pragma once
// Path helpers shared by the painters.

#include <string>
#include <utility>
#include <vector>

typedef struct _cairo cairo_t;

namespace assetgen {

class Params;

class Shapes {
public:
    // Which corners of a rectangle are rounded.
    enum Corner { TopLeft = 1, TopRight = 2, BottomRight = 4, BottomLeft = 8, AllCorners = 15 };

    // Reads corners=all|top|bottom|left|right|none.
    static int readCorners(const Params& params);
    // Adds a rectangle with the given corners rounded by radius (clamped to fit).
    static void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius,
                            int corners = AllCorners);
    // Adds a closed polygon.
    static void polygon(cairo_t* cr, const std::vector<std::pair<double, double>>& points);
    static constexpr double PI = 3.14159265358979323846;
    static double radians(double degrees) { return degrees * PI / 180.0; }
};

} // namespace assetgen
