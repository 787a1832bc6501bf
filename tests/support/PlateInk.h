#pragma once
// The ink of a value plate's picture, for tests that check that its AUTO mark
// covers none of its text: the box of the mark's green and the box of the
// white text outside it, in picture pixels (y down).
//
//   const PlateInk ink = PlateInk::of(picture, plateBox);
//   EXPECT_FALSE(ink.text.empty());
//   EXPECT_FALSE(ink.text.reaches(ink.mark, 1));

#include <algorithm>
#include <climits>
#include <cstdint>

#include "support/PictureCompare.h"

struct PixelBox {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1; // inclusive

    bool empty() const { return x1 < x0; }
    void add(int x, int y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    bool holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    // Whether the boxes come within `gap` pixels of each other (overlap or touch).
    bool reaches(const PixelBox& o, int gap) const {
        return !empty() && !o.empty() && x0 <= o.x1 + gap && o.x0 <= x1 + gap && y0 <= o.y1 + gap && o.y0 <= y1 + gap;
    }
};

struct PlateInk {
    PixelBox mark, text;

    // The AUTO mark's green (#00a968) and the plate's white text.
    static bool isMarkGreen(const std::uint8_t* c) { return c[0] < 90 && c[1] > 120 && c[2] > 60 && c[2] < 150; }
    static bool isText(const std::uint8_t* c) { return std::min({c[0], c[1], c[2]}) > 190; }

    // Within the plate's box (clipped to the picture), the mark's box first,
    // then the text outside it.
    static PlateInk of(const Picture& p, const PixelBox& plate) {
        PlateInk ink;
        const int x0 = std::max(plate.x0, 0), x1 = std::min(plate.x1, p.width - 1);
        const int y0 = std::max(plate.y0, 0), y1 = std::min(plate.y1, p.height - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (isMarkGreen(p.at(x, y))) ink.mark.add(x, y);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (!ink.mark.holds(x, y) && isText(p.at(x, y))) ink.text.add(x, y);
        return ink;
    }
};
