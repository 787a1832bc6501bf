/*
 * Fills a picture's size and cell count from its settings within fixed limits; a painter calls
 * these before it relies on width() or height().
 */
#include "tools/assetgen/Recipe.h"

#include "tools/assetgen/Params.h"

namespace assetgen {

namespace {
constexpr double MAX_SIDE = 2048;
constexpr int MAX_CELLS = 256;
} // namespace

void Recipe::readSize(const Params& params) {
    // Both settings are present past this check, so the fallback 0 below stays unused.
    if (!params.has("w") || !params.has("h")) params.fail("the size w=... h=... is required");
    width_ = params.number("w", 0, 1, MAX_SIDE);
    height_ = params.number("h", 0, 1, MAX_SIDE);
}

void Recipe::setSize(double width, double height) {
    width_ = width;
    height_ = height;
}

void Recipe::readCells(const Params& params, int fallback) { cells_ = params.integer("cells", fallback, 1, MAX_CELLS); }

} // namespace assetgen
