#pragma once
// A checked picture recipe, ready to paint. Its settings are read and validated
// when it is made, so a bad line fails before any file is written.
//
// A picture is one cell of width() x height() design units, or a strip of
// cells() such cells stacked downwards (cell k at y = height() * k).

typedef struct _cairo cairo_t;

namespace assetgen {

class Params;

class Recipe {
public:
    virtual ~Recipe() = default;
    double width() const { return width_; }
    double height() const { return height_; }
    int cells() const { return cells_; }
    // Paints cell k; one unit of cr is one design unit, the origin is the cell's top-left corner.
    virtual void paint(cairo_t* cr, int cell) const = 0;

protected:
    Recipe() = default;
    // Reads the required w and h settings.
    void readSize(const Params& params);
    void setSize(double width, double height);
    // Reads cells (1 to 256) with the given default.
    void readCells(const Params& params, int fallback);
    void setCells(int cells) { cells_ = cells; }

private:
    double width_ = 0;
    double height_ = 0;
    int cells_ = 1;
};

} // namespace assetgen
