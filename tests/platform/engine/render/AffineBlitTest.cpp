/*
 * Checks engine::AffineBlit::over by laying a synthetic picture on a striped target and reading
 * the pixels back. One test uses cairo's own bilinear painting as the yardstick and allows a small
 * tolerance; the others compare the blit with an untouched target or with itself laid in strips,
 * and there the match must be exact. The surfaces are built by writing premultiplied ARGB32 words
 * straight into cairo's memory, so each is marked dirty after writing, and drawn ones are flushed
 * before they are read.
 */
#include "engine/render/AffineBlit.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

SurfacePtr newSurface(int width, int height) {
    return SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
}

// The stride is in bytes, so the row is found on the byte pointer before the cast, and x then
// steps in whole pixels. There is no bounds check: x and y must lie inside the surface.
uint32_t* pixel(cairo_surface_t* s, int x, int y) {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s)) + x;
}

// A picture with smooth runs, hard edges, fine stripes and see-through parts
// (premultiplied), so that both filtering and blending show.
SurfacePtr testPicture(int width, int height) {
    SurfacePtr s = newSurface(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t a = 255;
            if (x > width / 2 && y > height / 2) a = 96;                  // a see-through quarter
            if (x > width - 12 && y < 20) a = 0;                          // a clear corner
            // Scaling by a keeps the colour premultiplied, never above its alpha: in a picture 160
            // wide, x = 159 gives 253, which becomes 95 where a is 96.
            const uint32_t r = (x * 255 / width) * a / 255;               // a smooth run
            const uint32_t g = ((x / 3 + y / 3) % 2 ? 255 : 0) * a / 255; // fine checks
            const uint32_t b = (y < height / 3 ? 230 : 20) * a / 255;     // a hard edge
            *pixel(s.get(), x, y) = a << 24 | r << 16 | g << 8 | b;
        }
    cairo_surface_mark_dirty(s.get());
    return s;
}

// A target already drawn on: opaque, in bands of two colours.
SurfacePtr testTarget(int width, int height) {
    SurfacePtr s = newSurface(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) *pixel(s.get(), x, y) = (x / 16) % 2 ? 0xff204060u : 0xffc0a080u;
    cairo_surface_mark_dirty(s.get());
    return s;
}

// The map is set before the source, because cairo fixes a pattern to the user space in force when
// it is set; the other way round the picture would stay unmapped. The closing flush lets compare()
// read the memory directly.
void paintWithCairo(cairo_surface_t* target, cairo_surface_t* picture, const cairo_matrix_t& m) {
    cairo_t* cr = cairo_create(target);
    cairo_transform(cr, &m);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
}

struct Difference {
    int largest = 0;   // largest difference of a channel
    double share1 = 0; // share of pixels with a channel off by more than 1
};

// Takes its size from a, so b must be at least as large. A pixel counts once however many channels
// are off: 0xff204060 against 0xff214362 differs by 0, 1, 3 and 2, so it adds one to off and
// offers 3 as the largest.
Difference compare(cairo_surface_t* a, cairo_surface_t* b) {
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    Difference d;
    long off = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = *pixel(a, x, y), q = *pixel(b, x, y);
            int most = 0;
            for (int shift = 0; shift < 32; shift += 8)
                most = std::max(most, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
            d.largest = std::max(d.largest, most);
            if (most > 1) ++off;
        }
    d.share1 = double(off) / (double(w) * h);
    return d;
}

cairo_matrix_t turned(double degrees, double sx, double sy, double cx, double cy, double pictureW, double pictureH) {
    // Scales and turns the picture about its centre, which lands on (cx, cy).
    cairo_matrix_t m;
    // Each cairo call puts its step before those already in the matrix, so a point meets them in
    // reverse: the centre goes to the origin, then is scaled, turned and moved to (cx, cy).
    cairo_matrix_init_translate(&m, cx, cy);
    cairo_matrix_rotate(&m, degrees * M_PI / 180);
    cairo_matrix_scale(&m, sx, sy);
    cairo_matrix_translate(&m, -pictureW / 2, -pictureH / 2);
    return m;
}

TEST(AffineBlitTest, LaysAPictureAsCairoPaintsItUnderEveryKindOfMap) {
    constexpr int W = 160, H = 120, TW = 320, TH = 240;
    SurfacePtr picture = testPicture(W, H);
    cairo_matrix_t identity, scale, shift;
    cairo_matrix_init_identity(&identity);
    cairo_matrix_init(&scale, 1.7, 0, 0, 0.6, 10.25, 30.5);
    cairo_matrix_init_translate(&shift, 40.3, 17.8);
    const struct Case {
        const char* name;
        cairo_matrix_t map;
    } cases[] = {
        {"identity", identity},
        {"moved by a fraction", shift},
        {"scaled unevenly", scale},
        {"turned a little", turned(2.5, 1, 1, 160, 120, W, H)},
        {"turned and squeezed like a flip", turned(-31, 0.35, 0.7, 150, 110, W, H)},
        {"turned far", turned(137, 1.3, 1.3, 160, 120, W, H)},
        {"mirrored", turned(0, -1, 1, 160, 120, W, H)},
        {"nearly edge-on", turned(12, 0.01, 0.9, 160, 120, W, H)},
        {"partly off the target", turned(40, 2, 2, 10, 230, W, H)},
        {"wholly off the target", turned(10, 1, 1, -400, 120, W, H)},
    };
    for (const Case& c : cases) {
        // Both targets are made anew for each case, so that blending starts from the same pixels
        // and nothing carries over from the map before.
        SurfacePtr expected = testTarget(TW, TH), actual = testTarget(TW, TH);
        paintWithCairo(expected.get(), picture.get(), c.map);
        ASSERT_TRUE(engine::AffineBlit::over(actual.get(), {0, 0, TW, TH}, picture.get(), c.map)) << c.name;
        cairo_surface_flush(actual.get());
        const Difference d = compare(expected.get(), actual.get());
        // Positions are held to different precision: a weight step apart on
        // the fine checks is two levels, and rarely three.
        EXPECT_LE(d.largest, 3) << c.name;
        // Two per cent of the 320 x 240 target is 1536 pixels.
        EXPECT_LE(d.share1, 0.02) << c.name;
    }
}

TEST(AffineBlitTest, ChangesOnlyTheGivenArea) {
    SurfacePtr picture = testPicture(160, 120);
    SurfacePtr before = testTarget(200, 200), after = testTarget(200, 200);
    const cairo_matrix_t map = turned(20, 1.2, 1.2, 100, 100, 160, 120);
    // The area is given by its edges, not by a size: columns 50 to 119 and rows 60 to 129, the far
    // edges excluded.
    ASSERT_TRUE(engine::AffineBlit::over(after.get(), {50, 60, 120, 130}, picture.get(), map));
    cairo_surface_flush(after.get());
    int changedInside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool inside = x >= 50 && x < 120 && y >= 60 && y < 130;
            const bool changed = *pixel(before.get(), x, y) != *pixel(after.get(), x, y);
            if (!inside) {
                ASSERT_FALSE(changed) << x << "," << y;
            }
            changedInside += changed;
        }
    // More than 2450 of the 4900 pixels must change, or a blit that drew nothing would pass.
    EXPECT_GT(changedInside, 70 * 70 / 2);
    // An area past the target's edges is cut to it.
    EXPECT_TRUE(engine::AffineBlit::over(after.get(), {-50, -50, 400, 400}, picture.get(), map));
}

TEST(AffineBlitTest, LaysALargeAreaInBandsAsInSmallPieces) {
    // Large enough to be shared out among threads, with bands of uneven
    // heights; each strip alone is laid by the calling thread.
    constexpr int W = 1200, H = 700, TW = 1100, TH = 730;
    const engine::AffineBlit::Area area{3, 5, 1097, 719};
    SurfacePtr picture = testPicture(W, H);
    SurfacePtr whole = testTarget(TW, TH), pieces = testTarget(TW, TH);
    const cairo_matrix_t map = turned(-23, 0.8, 0.95, 550, 365, W, H);
    ASSERT_TRUE(engine::AffineBlit::over(whole.get(), area, picture.get(), map));
    // The 714 rows make nineteen strips of 37 and a last one of 11, from 708 to 719, which
    // std::min cuts at the area's end.
    for (int y = area.y0; y < area.y1; y += 37)
        ASSERT_TRUE(engine::AffineBlit::over(pieces.get(), {area.x0, y, area.x1, std::min(area.y1, y + 37)},
                                             picture.get(), map));
    cairo_surface_flush(whole.get());
    cairo_surface_flush(pieces.get());
    int differing = 0;
    for (int y = 0; y < TH; ++y)
        for (int x = 0; x < TW; ++x) differing += *pixel(whole.get(), x, y) != *pixel(pieces.get(), x, y);
    // No tolerance here: a pixel must not depend on which row its band or strip began at.
    EXPECT_EQ(differing, 0);
    EXPECT_NE(*pixel(whole.get(), 550, 365), *pixel(testTarget(TW, TH).get(), 550, 365));
}

TEST(AffineBlitTest, RefusesMapsAndSurfacesItCannotCopyThrough) {
    SurfacePtr picture = testPicture(16, 16), target = testTarget(32, 32);
    // The picture's own first pixel is 0xff0000e6 and the target's is 0xffc0a080, so a refused
    // call that drew anyway under the identity would show here.
    const uint32_t corner = *pixel(target.get(), 0, 0);
    cairo_matrix_t flat, tiny, endless;
    // The determinant is 1 * 4 - 2 * 2 = 0, so there is no way back from target to picture.
    cairo_matrix_init(&flat, 1, 2, 2, 4, 0, 0); // rank one
    // This one can be inverted, but a step of one target pixel would cross 1e9 picture pixels.
    cairo_matrix_init_scale(&tiny, 1e-9, 1);
    // The determinant is 1, so only a look at the translation itself can tell that this map is
    // unusable.
    cairo_matrix_init(&endless, 1, 0, 0, 1, INFINITY, 0);
    for (const cairo_matrix_t& m : {flat, tiny, endless})
        EXPECT_FALSE(engine::AffineBlit::over(target.get(), {0, 0, 32, 32}, picture.get(), m));
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    // RGB24 has the same 32-bit pixels, but its top byte is unused and holds no alpha to blend by.
    SurfacePtr rgb(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 16, 16), cairo_surface_destroy);
    EXPECT_FALSE(engine::AffineBlit::over(target.get(), {0, 0, 32, 32}, rgb.get(), identity));
    EXPECT_FALSE(engine::AffineBlit::over(target.get(), {0, 0, 32, 32}, nullptr, identity));
    EXPECT_EQ(*pixel(target.get(), 0, 0), corner);
}

} // namespace
