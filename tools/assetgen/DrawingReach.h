#pragma once
// Keeps an icon block's numbers sane while it is read: follows the block's
// transforms (translate, rotate, scale, push, pop) as cairo will apply them,
// and refuses, with the command's line, what would make drawing absurdly
// slow or large:
//
//   - a point that lands more than MAX_REACH units from the picture's
//     origin once transformed (move, line, curve, rect corners, poly,
//     circle and arc centres, text anchors, rotation centres);
//   - a radius below 0, or above MAX_REACH once scaled;
//   - a line width above MAX_LINE_WIDTH, or a font size above MAX_FONT_SIZE,
//     once scaled;
//   - an angle beyond MAX_ANGLE degrees either way;
//   - transforms that together scale the drawing by more than MAX_SCALE or
//     less than 1 / MAX_SCALE.
//
// For example, "circle 12 12 4.9e51" fails: its radius is far beyond the
// reach; "scale 100" then "circle 12 12 200" fails as a radius of 20000.

#include <vector>

namespace assetgen {

class Params;

class DrawingReach {
public:
    static constexpr double MAX_REACH = 16384;
    static constexpr double MAX_LINE_WIDTH = 2048;
    static constexpr double MAX_FONT_SIZE = 1024;
    static constexpr double MAX_ANGLE = 3600;
    static constexpr double MAX_SCALE = 1024;

    // Each check fails through the command's params (naming its line).
    void point(const Params& at, double x, double y) const;
    void radius(const Params& at, double r) const;
    void lineWidth(const Params& at, double width) const;
    void fontSize(const Params& at, double size) const;
    static void angle(const Params& at, double degrees);

    void translate(const Params& at, double dx, double dy);
    void rotate(const Params& at, double degrees);
    void scale(const Params& at, double sx, double sy);
    void push();
    // False when nothing was pushed.
    bool pop();

private:
    // x' = xx x + xy y + x0, y' = yx x + yy y + y0, as cairo_matrix_t.
    struct Matrix {
        double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;
    };
    // The matrix followed by op, as cairo applies a new transform.
    void apply(const Params& at, const Matrix& op);
    // The most and the least the current matrix stretches a length.
    double largestStretch() const;
    double smallestStretch() const;
    void length(const Params& at, double value, double most, const char* what) const;

    Matrix m_;
    std::vector<Matrix> saved_;
};

} // namespace assetgen
