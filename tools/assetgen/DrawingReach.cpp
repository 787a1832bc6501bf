/*
 * Keeps its own copy of the drawing's transform and measures points and lengths as they come out
 * after it, not as written. The transform calls change the matrix, push() and pop() save and
 * restore it, and the checks read it, so calls must follow the order of the block's commands.
 */
#include "tools/assetgen/DrawingReach.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "tools/assetgen/Params.h"
#include "tools/assetgen/Shapes.h"

namespace assetgen {

namespace {

std::string show(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

} // namespace

void DrawingReach::point(const Params& at, double x, double y) const {
    const double px = m_.xx * x + m_.xy * y + m_.x0;
    const double py = m_.yx * x + m_.yy * y + m_.y0;
    // Written so that NaN fails too.
    if (!(std::abs(px) <= MAX_REACH && std::abs(py) <= MAX_REACH)) {
        // Names the landing place only when the transforms changed the point.
        const bool moved = px != x || py != y;
        at.fail("the point (" + show(x) + ", " + show(y) + ")" +
                (moved ? " lands at (" + show(px) + ", " + show(py) + ")," : std::string(" is")) + " more than " +
                show(MAX_REACH) + " units from the picture");
    }
}

void DrawingReach::length(const Params& at, double value, double most, const char* what) const {
    // Takes the largest stretch because an uneven scale turns a circle into an ellipse: under a
    // scale of 2 by 5, a radius of 10 counts as 50.
    const double scaled = value * largestStretch();
    if (!(scaled <= most)) {
        at.fail(std::string("a ") + what + " of " + show(value) +
                (scaled != value ? " (" + show(scaled) + " once scaled)" : std::string()) + " is above " + show(most));
    }
}

void DrawingReach::radius(const Params& at, double r) const {
    // Tested here because length() has only an upper limit.
    if (r < 0) at.fail("a radius cannot be negative");
    length(at, r, MAX_REACH, "radius");
}

void DrawingReach::lineWidth(const Params& at, double width) const { length(at, width, MAX_LINE_WIDTH, "line width"); }

void DrawingReach::fontSize(const Params& at, double size) const { length(at, size, MAX_FONT_SIZE, "font size"); }

void DrawingReach::angle(const Params& at, double degrees) {
    if (!(std::abs(degrees) <= MAX_ANGLE)) {
        at.fail("an angle of " + show(degrees) + " degrees is beyond " + show(MAX_ANGLE) + " either way");
    }
}

void DrawingReach::translate(const Params& at, double dx, double dy) {
    if (!(std::abs(dx) <= MAX_REACH && std::abs(dy) <= MAX_REACH)) {
        at.fail("a move of (" + show(dx) + ", " + show(dy) + ") is beyond " + show(MAX_REACH) + " units");
    }
    apply(at, {1, 0, 0, 1, dx, dy});
}

void DrawingReach::rotate(const Params& at, double degrees) {
    angle(at, degrees);
    const double a = Shapes::radians(degrees);
    // The values fill xx, yx, xy, yy in that order. At 90 degrees (1, 0) goes to (0, 1), which is
    // clockwise on screen as y points down.
    apply(at, {std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0});
}

void DrawingReach::scale(const Params& at, double sx, double sy) {
    for (double s : {sx, sy}) {
        // Negative factors pass, as they mirror the drawing. Zero fails the lower bound; it would
        // give a matrix that cairo cannot invert.
        if (!(std::abs(s) <= MAX_SCALE && std::abs(s) >= 1 / MAX_SCALE)) {
            at.fail("a scale of " + show(s) + " is outside 1/" + show(MAX_SCALE) + " to " + show(MAX_SCALE) +
                    " either way");
        }
    }
    apply(at, {sx, 0, 0, sy, 0, 0});
}

void DrawingReach::push() { saved_.push_back(m_); }

bool DrawingReach::pop() {
    if (saved_.empty()) return false;
    m_ = saved_.back();
    saved_.pop_back();
    return true;
}

void DrawingReach::apply(const Params& at, const Matrix& op) {
    // op acts on a point first and the old matrix second. After a scale of 2, a move by 5 gives x0
    // = 2 * 5 = 10.
    Matrix r;
    r.xx = m_.xx * op.xx + m_.xy * op.yx;
    r.yx = m_.yx * op.xx + m_.yy * op.yx;
    r.xy = m_.xx * op.xy + m_.xy * op.yy;
    r.yy = m_.yx * op.xy + m_.yy * op.yy;
    r.x0 = m_.xx * op.x0 + m_.xy * op.y0 + m_.x0;
    r.y0 = m_.yx * op.x0 + m_.yy * op.y0 + m_.y0;
    const Matrix before = m_;
    // Installed before the test because the stretch functions read m_, and put back before
    // failing. The test catches what single steps miss: two scales of 100 pass alone but make
    // 10000 together.
    m_ = r;
    const double most = largestStretch(), least = smallestStretch();
    if (!(most <= MAX_SCALE && least >= 1 / MAX_SCALE)) {
        m_ = before;
        at.fail("the block's transforms together scale the drawing by " + show(most > MAX_SCALE ? most : least) +
                ", outside 1/" + show(MAX_SCALE) + " to " + show(MAX_SCALE));
    }
}

// The singular values of the matrix's linear part.
double DrawingReach::largestStretch() const {
    // For a scale of 3 by 2, s = 13 and d = 6, so the result is sqrt((13 + 5) / 2) = 3. In an even
    // scale the inner difference is 0, and max() stops rounding from making it negative.
    const double s = m_.xx * m_.xx + m_.xy * m_.xy + m_.yx * m_.yx + m_.yy * m_.yy;
    const double d = m_.xx * m_.yy - m_.xy * m_.yx;
    return std::sqrt((s + std::sqrt(std::max(0.0, s * s - 4 * d * d))) / 2);
}

double DrawingReach::smallestStretch() const {
    const double most = largestStretch();
    const double d = std::abs(m_.xx * m_.yy - m_.xy * m_.yx);
    // The two stretches multiply to |d|, so the example above gives 6 / 3 = 2.
    return most > 0 ? d / most : 0;
}

} // namespace assetgen
