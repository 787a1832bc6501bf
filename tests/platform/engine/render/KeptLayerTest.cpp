// The kept layer: painted once and copied while the mapping, the visible area
// and its box stay; painted anew after invalidate() or any move; the copy
// matches drawing directly.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/Renderer.h"
#include "engine/render/KeptLayer.h"
#include "engine/render/RenderContext.h"

namespace enginetest {
namespace {

using engine::AffineTransform;
using engine::KeptLayer;
using engine::Rect;
using engine::RenderContext;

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
    cairo_set_source_rgb(cr, 1, green, 0);
    cairo_rectangle(cr, 6.1, 1.2, 2.5, 1.7);
    cairo_fill(cr);
}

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
        cairo_surface_flush(surface);
        return cairo_image_surface_get_data(surface);
    }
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
        int paints;
        bool copied;
    };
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
        Target t;
        if (step.before) step.before(t);
        draw(t, step.where);
        EXPECT_EQ(paints, step.paints) << step.what;
        EXPECT_EQ(layer.wasCopied(), step.copied) << step.what;
    }
}

// A layer placed anew frame after frame (scrolled, zoomed) is drawn straight
// into the frame from its second move on, and kept again once it stays;
// every frame shows what drawing it directly shows.
TEST(KeptLayerTest, AMovingLayerIsDrawnDirectlyUntilItStays) {
    KeptLayer layer;
    const AffineTransform rest{1.5f, 0, 0, 1.5f, 3, 4};
    const struct Step {
        const char* what;
        AffineTransform where;
        bool intoFrame; // painted through the frame's own context
        bool copied;
    } steps[] = {
        {"first frame: painted into the picture", rest, false, false},
        {"kept", rest, false, true},
        {"one move: painted anew into the picture", AffineTransform{1.5f, 0, 0, 1.5f, 3.5f, 4}, false, false},
        {"moved again: drawn directly", AffineTransform{1.5f, 0, 0, 1.5f, 4.25f, 4.5f}, true, false},
        {"zoomed while moving: drawn directly", AffineTransform{1.75f, 0, 0, 1.75f, 4.25f, 5}, true, false},
        {"stays: painted into the picture again", AffineTransform{1.75f, 0, 0, 1.75f, 4.25f, 5}, false, false},
        {"kept where it stays", AffineTransform{1.75f, 0, 0, 1.75f, 4.25f, 5}, false, true},
    };
    for (const Step& step : steps) {
        Target kept, direct;
        bool intoFrame = false;
        layer.draw(kept.ctx, step.where, Rect(0, 0, 10, 10), [&](RenderContext& c) {
            intoFrame = &c == &kept.ctx;
            paintLayer(c, step.where);
        });
        paintLayer(direct.ctx, step.where);
        EXPECT_EQ(intoFrame, step.intoFrame) << step.what;
        EXPECT_EQ(layer.wasCopied(), step.copied) << step.what;
        // Laid over the grey, translucent edges may round by a level.
        EXPECT_LE(worstDifference(kept.pixels(), direct.pixels()), 1) << step.what;
    }
}

TEST(KeptLayerTest, CopyMatchesDrawingDirectly) {
    const AffineTransform where{1.5f, 0, 0, 1.5f, 3.25f, 4.6f};
    Target direct, kept;
    paintLayer(direct.ctx, where);
    KeptLayer layer;
    for (int frame = 0; frame < 2; ++frame) {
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
            lastArea = c.getVisibleArea();
            paintLayer(c, where, green);
        });
    };
    frame();
    const Rect full = lastArea;
    green = 1;
    layer.invalidate(Rect(6.1f, 1.2f, 2.5f, 1.7f));
    frame();
    EXPECT_TRUE(layer.wasCopied());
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
            cairo_paint(c.getCairo());
        });
    };
    auto redAt = [&](float x, float y) {
        const engine::Vec2 p = kept.ctx.unitToPixel().apply(engine::Vec2(x, y));
        const unsigned char* data = kept.pixels();
        const int stride = cairo_image_surface_get_stride(kept.surface);
        return int(data[std::size_t(p.y) * stride + std::size_t(p.x) * 4 + 2]);
    };
    frame();
    const int before = redAt(5, 5);
    red = 1;
    layer.invalidate(Rect(0, 0, 2, 2));
    layer.invalidate(Rect(8, 8, 2, 2));
    frame();
    EXPECT_EQ(redAt(1, 1), 255);
    EXPECT_EQ(redAt(9, 9), 255);
    EXPECT_EQ(redAt(5, 5), before);
    EXPECT_EQ(redAt(1, 9), before);
}

// Rectangles that overlap (a wide one and a tall one, their box far larger)
// are repainted each under a clip of its own: a picture stretched over both
// comes out at its fractional edges exactly as a whole paint draws it (under
// one clip of both, cairo would cover those edges by samples instead).
TEST(KeptLayerTest, OverlappingRectanglesRepaintFractionalEdgesAsAWholePaint) {
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    int shade = 40;
    auto paint = [&](RenderContext& c) {
        c.useTransform(AffineTransform::identity());
        cairo_t* cr = c.getCairo();
        cairo_pattern_t* source = cairo_pattern_create_for_surface(picture);
        cairo_pattern_set_filter(source, CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(source, CAIRO_EXTEND_PAD);
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, 8 / 17.4, 8 / 14.7);
        cairo_matrix_translate(&m, -1.3, -2.6);
        cairo_pattern_set_matrix(source, &m);
        cairo_set_source(cr, source);
        cairo_rectangle(cr, 1.3, 2.6, 17.4, 14.7);
        cairo_fill(cr);
        cairo_pattern_destroy(source);
    };
    auto fill = [&](int value) {
        cairo_t* cr = cairo_create(picture);
        cairo_set_source_rgb(cr, value / 255.0, 0.1, 0.1);
        cairo_paint(cr);
        cairo_destroy(cr);
    };
    fill(shade);
    Target kept, whole;
    KeptLayer layer, fresh;
    auto frame = [&](KeptLayer& l, Target& t) {
        t.ctx.clear(engine::Color4F(0.5f, 0.5f, 0.5f, 1));
        l.draw(t.ctx, AffineTransform::identity(), Rect(0, 0, 20, 20), paint);
    };
    frame(layer, kept);
    shade = 200;
    fill(shade);
    layer.invalidate(Rect(0, 0, 20, 3.5f));
    layer.invalidate(Rect(5, 0, 3, 20));
    frame(layer, kept);
    ASSERT_TRUE(layer.wasCopied());
    frame(fresh, whole);
    EXPECT_EQ(worstDifference(kept.pixels(), whole.pixels()), 0);
    cairo_surface_destroy(picture);
}

// A layer laid over a freshly cleared frame, partly transparent rows at its
// fractional edges included: exactly the pixels of the clear followed by the
// layer's picture laid with normal blending, and over opaque black exactly
// those of drawing directly, whether the layer covers the frame or not.
TEST(KeptLayerTest, OverAClearedFrameMatchesTheClearThenTheLayer) {
    struct Case {
        const char* what;
        engine::Color4F clear;
        Rect where; // the layer's own rectangle (target units, y up)
        bool clipped;
    };
    const engine::Color4F black(0, 0, 0, 1);
    const Case cases[] = {
        {"black, whole frame", black, Rect(0, 0.5f, SIZE, SIZE - 0.75f), false},
        {"grey, whole frame", engine::Color4F(0.3f, 0.5f, 0.7f, 1), Rect(0, 0.5f, SIZE, SIZE - 0.75f), false},
        {"transparent, whole frame", engine::Color4F(0, 0, 0, 0), Rect(0, 0.5f, SIZE, SIZE - 0.75f), false},
        {"black, part of the frame", black, Rect(5.5f, 4.25f, 20, 26.5f), false},
        {"black, clipped", black, Rect(0, 0.5f, SIZE, SIZE - 0.75f), true},
    };
    auto paint = [](RenderContext& c, const Rect& where) {
        c.useTransform(AffineTransform::identity());
        cairo_t* cr = c.getCairo();
        cairo_set_source_rgb(cr, 0.9, 0.6, 0.1);
        cairo_rectangle(cr, where.getMinX(), where.getMinY(), where.size.width, where.size.height);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 0.1, 0.2, 0.8, 0.6);
        cairo_rectangle(cr, where.getMinX() + 2.3, where.getMinY() + 3.6, 7.4, 9.1);
        cairo_fill(cr);
    };
    auto clip = [](cairo_t* cr) {
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, 3, 4, 27, 30);
        cairo_clip(cr);
    };
    auto bytes = [](cairo_surface_t* surface) {
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        return std::vector<unsigned char>(data, data + std::size_t(cairo_image_surface_get_stride(surface)) * SIZE);
    };
    for (const Case& c : cases) {
        // The layer's picture, drawn directly onto a clear picture, laid over the colour.
        cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SIZE, SIZE);
        {
            RenderContext ctx(picture);
            paint(ctx, c.where);
        }
        cairo_surface_t* laid = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SIZE, SIZE);
        cairo_t* cr = cairo_create(laid);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, c.clear.r, c.clear.g, c.clear.b, c.clear.a);
        cairo_paint(cr);
        if (c.clipped) clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        const std::vector<unsigned char> expected = bytes(laid);
        // The clear and a direct draw.
        cairo_surface_t* direct = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SIZE, SIZE);
        {
            RenderContext ctx(direct);
            ctx.clear(c.clear);
            if (c.clipped) clip(ctx.getCairo());
            paint(ctx, c.where);
        }
        const std::vector<unsigned char> drawn = bytes(direct);

        KeptLayer layer;
        cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SIZE, SIZE);
        for (int n = 0; n < 2; ++n) {
            {
                RenderContext ctx(frame);
                ctx.clear(c.clear);
                if (c.clipped) clip(ctx.getCairo());
                layer.draw(ctx, AffineTransform::identity(), c.where, [&](RenderContext& l) { paint(l, c.where); });
            }
            EXPECT_EQ(layer.wasCopied(), n == 1) << c.what;
            const std::vector<unsigned char> got = bytes(frame);
            EXPECT_TRUE(got == expected) << c.what << ", frame " << n;
            if (c.clear.r == 0 && c.clear.a == 1) {
                EXPECT_TRUE(got == drawn) << c.what << ", frame " << n;
            }
        }
        cairo_surface_destroy(frame);
        cairo_surface_destroy(direct);
        cairo_surface_destroy(laid);
        cairo_surface_destroy(picture);
    }
}

// A frame drawn over and over into one picture that holds the layer as the
// last frame laid it gets only what was painted anew since; whatever else
// the picture came to hold in between (a drawing over the layer, a frame
// drawn directly, paints the frame never saw) gets the whole layer again.
TEST(KeptLayerTest, AFrameHoldingTheLayerGetsOnlyWhatChangedSince) {
    double spot = 0;      // the spot's green
    bool covered = false; // a drawing over the layer in the frame
    bool direct = false;  // the frame drawn directly
    auto paint = [&](RenderContext& c) {
        c.useTransform(AffineTransform::identity());
        cairo_t* cr = c.getCairo();
        cairo_set_source_rgb(cr, 0.9, 0.6, 0.1);
        cairo_paint(cr);
        cairo_set_source_rgba(cr, 0.2, spot, 0.8, 0.7);
        cairo_rectangle(cr, 5.5, 5.5, 4, 4);
        cairo_fill(cr);
    };
    const Rect whole(0, 0, SIZE, SIZE), spotRect(5, 5, 5, 5);
    auto pixels = [](cairo_surface_t* surface) {
        cairo_surface_flush(surface);
        auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
        return std::vector<uint32_t>(data, data + SIZE * SIZE);
    };
    // The layer as it stands, laid by a layer of its own onto a new frame.
    auto expected = [&] {
        KeptLayer fresh;
        cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SIZE, SIZE);
        {
            RenderContext ctx(frame);
            ctx.clear(engine::Color4F(0, 0, 0, 1));
            fresh.draw(ctx, AffineTransform::identity(), whole, paint);
            if (covered) paintLayer(ctx, AffineTransform::identity());
        }
        std::vector<uint32_t> out = pixels(frame);
        cairo_surface_destroy(frame);
        return out;
    };

    KeptLayer layer;
    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SIZE, SIZE);
    RenderContext::Laid held{};
    // A pixel of the frame set by hand stays while nothing over it was painted anew.
    constexpr int MARK_AT = (SIZE - 2) * SIZE + SIZE - 2;
    constexpr uint32_t MARK = 0xFF123456u;
    auto mark = [&] {
        cairo_surface_flush(frame);
        reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(frame))[MARK_AT] = MARK;
        cairo_surface_mark_dirty(frame);
    };
    // Laid onto another picture (a screenshot), at the same mapping.
    auto elsewhere = [&] {
        cairo_surface_t* other = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SIZE, SIZE);
        {
            RenderContext ctx(other);
            layer.draw(ctx, AffineTransform::identity(), whole, paint);
        }
        cairo_surface_destroy(other);
    };
    struct Step {
        const char* what;
        std::function<void()> before;
        bool marked;    // the mark is set before the frame
        bool markStays; // and still there after it
    };
    const Step steps[] = {
        {"first frame", [] {}, false, false},
        {"nothing changed: nothing laid", [] {}, true, true},
        {"the spot changed: only its box laid", [&] { spot = 0.5, layer.invalidate(spotRect); }, true, true},
        {"drawn directly", [&] { direct = true; }, false, false},
        {"kept again: the whole layer laid", [&] { direct = false; }, true, false},
        {"a drawing over the layer", [&] { covered = true; }, false, false},
        {"gone again: the whole layer laid", [&] { covered = false; }, true, false},
        {"painted anew for another target",
         [&] {
             spot = 0.9, layer.invalidate(spotRect);
             elsewhere();
         },
         true, true},
        {"more box paints than remembered",
         [&] {
             for (std::size_t i = 0; i <= KeptLayer::MAX_REMEMBERED_PAINTS; ++i) {
                 spot = double(i) / 20, layer.invalidate(spotRect);
                 elsewhere();
             }
         },
         true, false},
        {"painted whole", [&] { layer.invalidate(); }, true, false},
        {"a frame without the last one's record", [&] { held = RenderContext::Laid{}; }, true, false},
    };
    for (const Step& step : steps) {
        step.before();
        if (step.marked) mark();
        {
            RenderContext ctx(frame);
            ctx.setHeld(held);
            ctx.clear(engine::Color4F(0, 0, 0, 1));
            engine::Renderer::setDrawsDirectly(direct);
            layer.draw(ctx, AffineTransform::identity(), whole, paint);
            engine::Renderer::setDrawsDirectly(false);
            if (covered) paintLayer(ctx, AffineTransform::identity());
            held = ctx.laid();
            EXPECT_EQ(held.picture != 0, !covered && !direct) << step.what;
        }
        std::vector<uint32_t> got = pixels(frame), want = expected();
        EXPECT_EQ(got[MARK_AT] == MARK, step.markStays) << step.what;
        if (step.markStays) {
            // The frame as laid again (it still holds the layer).
            got[MARK_AT] = want[MARK_AT];
            cairo_surface_flush(frame);
            reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(frame))[MARK_AT] = want[MARK_AT];
            cairo_surface_mark_dirty(frame);
        }
        EXPECT_TRUE(got == want) << step.what;
    }
    cairo_surface_destroy(frame);
}

// Sliding layers that let go of their pictures (a list's rows leaving at one
// side) leave them to the next ones of their size (its new rows at the
// other), which show only what they paint themselves; no more than
// SPARE_BYTES are held, and none once no layer slides.
TEST(KeptLayerTest, PicturesLetGoWhileSlidingGoToTheNextLayersOfTheirSize) {
    constexpr int ROWS = 5, ROW = SIZE / ROWS;
    const Rect row(0, 0, SIZE, ROW);
    auto at = [](int i) { return AffineTransform{1, 0, 0, 1, 0, float(i * ROW)}; };
    // Row i in a colour of its own.
    auto fill = [&](int i, double red) {
        return [=](RenderContext& c) {
            c.useTransform(at(i));
            cairo_t* cr = c.getCairo();
            cairo_set_source_rgb(cr, red, 0.3, 1 - red);
            cairo_rectangle(cr, 0, 0, SIZE, ROW);
            cairo_fill(cr);
        };
    };
    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SIZE, SIZE);
    {
        KeptLayer sliding; // slides throughout: the pictures are kept meanwhile
        RenderContext ctx(frame);
        ASSERT_TRUE(sliding.drawMoved(ctx, at(0), row, 0, 0, fill(0, 0)));
        std::vector<KeptLayer> leaving(ROWS);
        for (int i = 0; i < ROWS; ++i)
            ASSERT_TRUE(leaving[std::size_t(i)].drawMoved(ctx, at(i), row, 0, 0, fill(i, 1)));
        EXPECT_EQ(KeptLayer::spareBytes(), 0u);
        // Moved out of sight, each lets its picture go.
        std::size_t rowBytes = 0;
        for (int i = 0; i < ROWS; ++i) {
            ASSERT_TRUE(leaving[std::size_t(i)].drawMoved(ctx, at(i), row, 0, 10 * SIZE, fill(i, 1)));
            if (i == 0) rowBytes = KeptLayer::spareBytes();
        }
        EXPECT_GT(rowBytes, 0u);
        EXPECT_EQ(KeptLayer::spareBytes(), ROWS * rowBytes) << "every picture let go is kept";

        std::vector<KeptLayer> coming(ROWS);
        for (int i = 0; i < ROWS; ++i)
            ASSERT_TRUE(coming[std::size_t(i)].drawMoved(ctx, at(i), row, 0, 0, fill(i, 0.25)));
        EXPECT_EQ(KeptLayer::spareBytes(), 0u) << "the new rows took the pictures let go";
        cairo_surface_t* direct = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SIZE, SIZE);
        {
            RenderContext d(direct);
            for (int i = 0; i < ROWS; ++i) fill(i, 0.25)(d);
        }
        cairo_surface_flush(frame);
        cairo_surface_flush(direct);
        EXPECT_EQ(worstDifference(cairo_image_surface_get_data(frame), cairo_image_surface_get_data(direct)), 0)
            << "a picture taken over shows only its new layer";
        cairo_surface_destroy(direct);

        // Large pictures let go: no more than SPARE_BYTES stay.
        const Rect large(0, 0, 1200, 1200);
        std::vector<KeptLayer> big(3);
        for (KeptLayer& l : big) ASSERT_TRUE(l.drawMoved(ctx, at(0), large, 0, 0, fill(0, 1)));
        for (KeptLayer& l : big) ASSERT_TRUE(l.drawMoved(ctx, at(0), large, 0, 10000, fill(0, 1)));
        EXPECT_GT(KeptLayer::spareBytes(), 0u);
        EXPECT_LE(KeptLayer::spareBytes(), KeptLayer::SPARE_BYTES);
    }
    EXPECT_EQ(KeptLayer::spareBytes(), 0u) << "no layer slides";
    cairo_surface_destroy(frame);
}

} // namespace
} // namespace enginetest
