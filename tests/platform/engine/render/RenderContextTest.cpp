// A whole picture stretched over a megapixel or more (a plan zoomed and
// panned) is laid by AffineBlit where the clip and its destination cover
// whole pixels, and by cairo around that: within a weight step of cairo's
// own sampling, nothing outside the clip, the same bytes inside whether
// drawn whole or box by box as a kept picture repaints it, and never copied.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/PictureBudget.h"
#include "engine/render/RenderContext.h"

namespace {

using engine::AffineTransform;
using engine::Rect;
using engine::RenderContext;
using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// The target, and the picture drawn at SCALE with its corner at (AT_X, AT_Y)
// (units, y up): 1100 x 1012 target pixels, a fraction off whole pixels.
constexpr int TW = 1300, TH = 1200, PW = 500, PH = 460;
constexpr float SCALE = 2.2f, AT_X = 60.3f, AT_Y = 90.6f;

uint32_t* pixel(cairo_surface_t* s, int x, int y) {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s)) + x;
}

SurfacePtr surface(int width, int height, const std::function<uint32_t(int, int)>& colour) {
    SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) *pixel(s.get(), x, y) = colour(x, y);
    cairo_surface_mark_dirty(s.get());
    return s;
}

// Smooth runs, fine checks, a hard edge and a see-through quarter (premultiplied).
SurfacePtr plan() {
    return surface(PW, PH, [](int x, int y) {
        const uint32_t a = x > PW / 2 && y > PH / 2 ? 110 : 255;
        const uint32_t r = (x * 255 / PW) * a / 255, g = ((x / 3 + y / 3) % 2 ? 255 : 0) * a / 255;
        const uint32_t b = (y < PH / 3 ? 230 : 20) * a / 255;
        return a << 24 | r << 16 | g << 8 | b;
    });
}

// Drawn on already: opaque bands of two colours.
SurfacePtr frame() {
    return surface(TW, TH, [](int x, int) { return (x / 16) % 2 ? 0xff204060u : 0xffc0a080u; });
}

// Clip rectangles in target pixels; none: unclipped.
using Clip = std::vector<std::array<double, 4>>;

void clipTo(cairo_t* cr, const Clip& clip) {
    if (clip.empty()) return;
    cairo_identity_matrix(cr);
    for (const auto& r : clip) cairo_rectangle(cr, r[0], r[1], r[2] - r[0], r[3] - r[1]);
    cairo_clip(cr);
}

const Rect DESTINATION(AT_X, AT_Y, PW* SCALE, PH* SCALE);

// The picture drawn through the context, under the clip.
void drawPlan(cairo_surface_t* target, cairo_surface_t* picture, const Clip& clip) {
    RenderContext ctx(target);
    cairo_save(ctx.getCairo());
    clipTo(ctx.getCairo(), clip);
    ctx.useTransform(AffineTransform::identity());
    ctx.drawSurface(picture, Rect(0, 0, PW, PH), DESTINATION, true, false, 1);
    cairo_restore(ctx.getCairo());
}

// The same as cairo draws it: the picture's edge padded, sampled bilinearly.
void drawWithCairo(cairo_surface_t* target, cairo_surface_t* picture, const Clip& clip) {
    cairo_t* cr = cairo_create(target);
    clipTo(cr, clip);
    cairo_matrix_t toDevice;
    cairo_matrix_init(&toDevice, 1, 0, 0, -1, 0, TH);
    cairo_set_matrix(cr, &toDevice);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(picture);
    cairo_matrix_t m;
    const double sx = PW / double(DESTINATION.size.width), sy = PH / double(DESTINATION.size.height);
    cairo_matrix_init(&m, sx, 0, 0, -sy, -DESTINATION.origin.x * sx, DESTINATION.getMaxY() * sy);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, DESTINATION.origin.x, DESTINATION.origin.y, DESTINATION.size.width, DESTINATION.size.height);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    cairo_surface_flush(target);
}

int channelDifference(uint32_t p, uint32_t q) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
    return most;
}

TEST(RenderContextTest, ALargePictureIsLaidAsCairoDrawsItInsideItsClipAndNothingOutside) {
    SurfacePtr picture = plan();
    // The destination's target pixels: x 60.3 .. 1160.3, y 97.4 .. 1109.4.
    const double dx0 = AT_X, dx1 = AT_X + PW * SCALE, dy0 = TH - DESTINATION.getMaxY(), dy1 = TH - AT_Y;
    const struct Case {
        const char* name;
        Clip clip;
    } cases[] = {
        {"unclipped", {}},
        {"a view at fractions of a pixel", {{100.4, 80.6, 1000.7, 700.2}}},
        {"a box of whole pixels", {{0, 300, 640, 1200}}},
        // Most of the drawing shows (a clip leaving most of it out is drawn
        // through a part copy instead).
        {"two boxes (not one rectangle)", {{60, 100, 560, 1110}, {620, 100, 1200, 1110}}},
        {"a notched box (not one rectangle)", {{60, 100, 1200, 500}, {60, 500, 560, 1110}, {620, 500, 1200, 1110}}},
    };
    for (const Case& c : cases) {
        SurfacePtr laid = frame(), drawn = frame();
        drawPlan(laid.get(), picture.get(), c.clip);
        drawWithCairo(drawn.get(), picture.get(), c.clip);
        cairo_surface_flush(laid.get());
        SurfacePtr untouched = frame();
        // Outside the clip or the destination nothing changes; inside, the
        // samples may differ from cairo's by a weight step (fine checks
        // stretched: up to four levels, on a few pixels in a hundred).
        const auto reached = [&](int x, int y) {
            const auto meets = [&](double x0, double y0, double x1, double y1) {
                return x + 1 > x0 && x < x1 && y + 1 > y0 && y < y1;
            };
            if (!meets(dx0, dy0, dx1, dy1)) return false;
            if (c.clip.empty()) return true;
            for (const auto& r : c.clip)
                if (meets(r[0], r[1], r[2], r[3])) return true;
            return false;
        };
        int worstInside = 0;
        long offInside = 0, inside = 0, changedOutside = 0;
        for (int y = 0; y < TH; ++y)
            for (int x = 0; x < TW; ++x) {
                const uint32_t p = *pixel(laid.get(), x, y);
                if (!reached(x, y)) {
                    changedOutside += p != *pixel(untouched.get(), x, y);
                    continue;
                }
                const int d = channelDifference(p, *pixel(drawn.get(), x, y));
                ++inside;
                worstInside = std::max(worstInside, d);
                offInside += d > 1;
            }
        EXPECT_LE(worstInside, 4) << c.name;
        EXPECT_LT(double(offInside), 0.03 * double(inside)) << c.name;
        EXPECT_EQ(changedOutside, 0) << c.name;
    }
}

// A kept picture repaints its changed boxes, each under a clip of whole
// pixels inside the view's own: those pixels come out as the whole drawing
// draws them, byte for byte.
TEST(RenderContextTest, ALargePictureDrawnBoxByBoxEqualsItDrawnWhole) {
    SurfacePtr picture = plan();
    const std::array<double, 4> view{100.4, 80.6, 1000.7, 700.2};
    SurfacePtr whole = frame(), boxes = frame();
    drawPlan(whole.get(), picture.get(), {view});
    const int cuts[][4] = {{0, 0, 500, 400}, {500, 0, 1300, 400}, {0, 400, 733, 1200}, {733, 400, 1300, 1200}};
    for (const auto& b : cuts) {
        RenderContext ctx(boxes.get());
        cairo_t* cr = ctx.getCairo();
        cairo_save(cr);
        clipTo(cr, {{double(b[0]), double(b[1]), double(b[2]), double(b[3])}});
        clipTo(cr, {view});
        ctx.useTransform(AffineTransform::identity());
        ctx.drawSurface(picture.get(), Rect(0, 0, PW, PH), DESTINATION, true, false, 1);
        cairo_restore(cr);
    }
    cairo_surface_flush(whole.get());
    cairo_surface_flush(boxes.get());
    // Cairo samples the edges (of the destination, and the view's at a
    // fraction of a pixel) from where each clip begins: there a level or
    // two off; the blitted pixels within are the same bytes.
    const double dx0 = AT_X, dx1 = AT_X + PW * SCALE, dy0 = TH - DESTINATION.getMaxY(), dy1 = TH - AT_Y;
    const auto nearEdge = [&](int x, int y) {
        const auto near = [](int p, double edge) { return std::fabs(p + 0.5 - edge) < 2.5; };
        return near(x, dx0) || near(x, dx1) || near(y, dy0) || near(y, dy1) || near(x, view[0]) || near(x, view[2]) ||
               near(y, view[1]) || near(y, view[3]);
    };
    long innerDiffering = 0;
    int worstAtEdges = 0;
    for (int y = 0; y < TH; ++y)
        for (int x = 0; x < TW; ++x) {
            const uint32_t p = *pixel(whole.get(), x, y), q = *pixel(boxes.get(), x, y);
            if (nearEdge(x, y))
                worstAtEdges = std::max(worstAtEdges, channelDifference(p, q));
            else
                innerDiffering += p != q;
        }
    EXPECT_EQ(innerDiffering, 0);
    EXPECT_LE(worstAtEdges, 2);
}

// Drawn at one place frame after frame, a smaller stretched picture is laid
// from a copy; one over BLITTED_DRAWING_AREA makes none (at each place a pan
// passes it would be a copy of a screen's size).
TEST(RenderContextTest, ALargePictureIsNeverCopied) {
    SurfacePtr picture = plan();
    const struct Case {
        const char* name;
        float scale;
        bool copied;
    } cases[] = {{"smaller: copied", 1.3f, true}, {"over a megapixel: blitted", SCALE, false}};
    for (const Case& c : cases) {
        engine::PictureBudget& budget = engine::PictureBudget::shared();
        const std::size_t before = budget.bytes(engine::PictureBudget::Kind::COPY);
        SurfacePtr target = frame();
        for (int drawn = 0; drawn < 3; ++drawn) {
            RenderContext ctx(target.get());
            ctx.useTransform(AffineTransform::identity());
            ctx.drawSurface(picture.get(), Rect(0, 0, PW, PH), Rect(AT_X, AT_Y, PW * c.scale, PH * c.scale), true,
                            false, 1);
        }
        EXPECT_EQ(budget.bytes(engine::PictureBudget::Kind::COPY) > before, c.copied) << c.name;
    }
}

} // namespace
