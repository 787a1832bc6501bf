// The kept layer: painted once and copied while the mapping, the visible area
// and its box stay; painted anew after invalidate() or any move; the copy
// matches drawing directly.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "engine/KeptLayer.h"
#include "engine/RenderContext.h"

namespace enginetest {
namespace {

using engine::AffineTransform;
using engine::KeptLayer;
using engine::Rect;
using engine::RenderContext;

// Side of the square targets in pixels. A row is 40 * 4 = 160 bytes in ARGB32, so a whole image is
// 6400 bytes with no padding between rows.
constexpr int SIZE = 40;

// Opaque red over grey, a translucent blue square with antialiased edges,
// and a spot of the given green.
void paintLayer(RenderContext& ctx, const AffineTransform& nodeToTarget, double green = 0) {
    ctx.useTransform(nodeToTarget);
    cairo_t* cr = ctx.getCairo();
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 10, 10);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0, 0, 1, 0.5);
    cairo_rectangle(cr, 2.3, 2.3, 5.2, 5.2);
    cairo_fill(cr);
    // Drawn last, so it covers the corner of the blue square it overlaps. With green 0 the spot is
    // plain red, with 1 it is yellow, which gives the partial repaint test a change confined to
    // this rectangle.
    cairo_set_source_rgb(cr, 1, green, 0);
    cairo_rectangle(cr, 6.1, 1.2, 2.5, 1.7);
    cairo_fill(cr);
}

// Largest difference in any one channel byte. Both buffers must hold SIZE by SIZE ARGB32 pixels,
// since the loop walks them as one run of bytes.
int worstDifference(const unsigned char* a, const unsigned char* b) {
    int worst = 0;
    for (int i = 0; i < SIZE * SIZE * 4; ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

struct Target {
    Target() : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SIZE, SIZE)), ctx(surface, 2) {
        ctx.clear(engine::Color4F(0.5f, 0.5f, 0.5f, 1));
    }
    ~Target() { cairo_surface_destroy(surface); }
    const unsigned char* pixels() {
        // Cairo may still hold pending drawing, so flush before the bytes are read directly.
        cairo_surface_flush(surface);
        return cairo_image_surface_get_data(surface);
    }
    // Must stay declared before ctx: members are initialised in declaration order and ctx is built
    // from the surface.
    cairo_surface_t* surface;
    RenderContext ctx;
};

TEST(KeptLayerTest, PaintsOnceAndCopiesUntilInvalidatedOrMoved) {
    KeptLayer layer;
    int paints = 0;
    const AffineTransform at{1, 0, 0, 1, 3, 4};
    auto draw = [&](Target& t, const AffineTransform& where) {
        layer.draw(t.ctx, where, Rect(0, 0, 10, 10), [&](RenderContext& c) {
            ++paints;
            paintLayer(c, where);
        });
    };
    struct Step {
        const char* what;
        std::function<void(Target&)> before;
        AffineTransform where;
        // Running total since the start of the test, not the paints of this step alone.
        int paints;
        bool copied;
    };
    // The order matters, as each step is judged against the layer state left by the one before.
    // The last step repeats the zoomed mapping so that only the visible area differs.
    const Step steps[] = {
        {"first frame paints", nullptr, at, 1, false},
        {"same frame copies", nullptr, at, 1, true},
        {"invalidated paints", [&](Target&) { layer.invalidate(); }, at, 2, false},
        {"moved by a fraction paints", nullptr, AffineTransform{1, 0, 0, 1, 3.25f, 4}, 3, false},
        {"zoomed paints", nullptr, AffineTransform{1.5f, 0, 0, 1.5f, 3.25f, 4}, 4, false},
        {"narrowed visible area paints", [](Target& t) { t.ctx.setVisibleArea(Rect(0, 0, 20, 40)); },
         AffineTransform{1.5f, 0, 0, 1.5f, 3.25f, 4}, 5, false},
    };
    for (const Step& step : steps) {
        // A fresh target each step means a copied frame can only come from what the layer itself
        // kept, and a narrowed visible area does not leak into later steps.
        Target t;
        if (step.before) step.before(t);
        draw(t, step.where);
        EXPECT_EQ(paints, step.paints) << step.what;
        EXPECT_EQ(layer.wasCopied(), step.copied) << step.what;
    }
}

TEST(KeptLayerTest, CopyMatchesDrawingDirectly) {
    const AffineTransform where{1.5f, 0, 0, 1.5f, 3.25f, 4.6f};
    Target direct, kept;
    paintLayer(direct.ctx, where);
    KeptLayer layer;
    for (int frame = 0; frame < 2; ++frame) {
        // Cleared each frame so that the second one shows the copy alone; otherwise translucent
        // edges would blend over the first frame.
        kept.ctx.clear(engine::Color4F(0.5f, 0.5f, 0.5f, 1));
        layer.draw(kept.ctx, where, Rect(0, 0, 10, 10), [&](RenderContext& c) { paintLayer(c, where); });
    }
    ASSERT_TRUE(layer.wasCopied());
    const unsigned char* a = direct.pixels();
    const unsigned char* b = kept.pixels();
    // Opaque parts exactly; edges over the grey may round by a level.
    EXPECT_LE(worstDifference(a, b), 1);
    // Own point (1, 1) lands on pixel (9, 27): red.
    const int stride = cairo_image_surface_get_stride(kept.surface);
    // Reads the pixel as a native 32-bit value, alpha in the top byte, so the expected constant
    // holds for either byte order. For (1, 1): x is (1.5 + 3.25) * 2 = 9.5, and y, counted from
    // the bottom, is (1.5 + 4.6) * 2 = 12.2, giving row 40 - 12.2 = 27.8.
    auto pixel = [&](int x, int y) { return *reinterpret_cast<const uint32_t*>(b + y * stride + x * 4); };
    EXPECT_EQ(pixel(9, 27), 0xFFFF0000u);
}

TEST(KeptLayerTest, PartlyInvalidatedRepaintsOnlyThatRectangleAsAFullPaintWould) {
    const AffineTransform where{1.5f, 0, 0, 1.5f, 3.25f, 4.6f};
    Target direct, kept;
    paintLayer(direct.ctx, where, 1);
    KeptLayer layer;
    double green = 0;
    Rect lastArea;
    auto frame = [&] {
        kept.ctx.clear(engine::Color4F(0.5f, 0.5f, 0.5f, 1));
        layer.draw(kept.ctx, where, Rect(0, 0, 10, 10), [&](RenderContext& c) {
            // The visible area during the callback shows how much the layer asked to have
            // repainted.
            lastArea = c.getVisibleArea();
            paintLayer(c, where, green);
        });
    };
    frame();
    const Rect full = lastArea;
    green = 1;
    layer.invalidate(Rect(6.1f, 1.2f, 2.5f, 1.7f));
    frame();
    // A partial repaint still counts as copied, even though the callback ran.
    EXPECT_TRUE(layer.wasCopied());
    // The spot is 2.5 * 1.7 = 4.25 of the box's 100 square units; the limit of a quarter leaves
    // room for a margin around it.
    EXPECT_LT(lastArea.size.width * lastArea.size.height, full.size.width * full.size.height / 4);
    EXPECT_LE(worstDifference(direct.pixels(), kept.pixels()), 1);
}

// Two changed rectangles far apart are repainted each on its own: what lies
// between them stays as first painted.
TEST(KeptLayerTest, RectanglesFarApartAreRepaintedWithoutWhatLiesBetween) {
    Target kept;
    KeptLayer layer;
    double red = 0.25;
    auto frame = [&] {
        layer.draw(kept.ctx, AffineTransform::identity(), Rect(0, 0, 10, 10), [&](RenderContext& c) {
            c.useTransform(AffineTransform::identity());
            cairo_set_source_rgb(c.getCairo(), red, 0, 0);
            // Fills everything the clip allows, so only the layer's own clipping can keep the old
            // red outside the changed rectangles.
            cairo_paint(c.getCairo());
        });
    };
    auto redAt = [&](float x, float y) {
        const engine::Vec2 p = kept.ctx.unitToPixel().apply(engine::Vec2(x, y));
        const unsigned char* data = kept.pixels();
        const int stride = cairo_image_surface_get_stride(kept.surface);
        // Byte 2 of an ARGB32 pixel is red on a little-endian machine.
        return int(data[std::size_t(p.y) * stride + std::size_t(p.x) * 4 + 2]);
    };
    frame();
    // Read back rather than computed, so the test does not depend on how 0.25 rounds to a byte.
    const int before = redAt(5, 5);
    red = 1;
    layer.invalidate(Rect(0, 0, 2, 2));
    layer.invalidate(Rect(8, 8, 2, 2));
    frame();
    EXPECT_EQ(redAt(1, 1), 255);
    EXPECT_EQ(redAt(9, 9), 255);
    EXPECT_EQ(redAt(5, 5), before);
    // A corner neither rectangle touches, but which their common bounding box, the whole layer,
    // would include.
    EXPECT_EQ(redAt(1, 9), before);
}

} // namespace
} // namespace enginetest
