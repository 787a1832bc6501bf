// Nine-slice sprites drawn slice by slice straight onto the target give the
// same pixels as drawing the slices into an intermediate group and painting
// that through the sprite's outline (the earlier way, kept below as the
// reference), over a background, with opacity, tint and blending off, at the
// phone's and tablet's scales, up to 2 levels of premultiplied rounding
// (cairo samples a stretched slice in fixed point relative to the surface it
// draws into, and the group had another origin). Where the outline cuts a
// pixel, the group applied the outline's coverage twice (inside the group
// and when painting it); the direct way applies it once.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "engine/Scale9Sprite.h"
#include "engine/Texture2D.h"
#include "engine/render/RenderContext.h"

namespace {

using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using enginetest::ImagePtr;
using enginetest::premultipliedDifference;

// The group way of drawing the slices.
class GroupedScale9Sprite : public engine::Scale9Sprite {
public:
    // Takes the whole picture as the sprite's rectangle, with its size read from the cached
    // texture, so the file has to load. A sprite that fails to initialise is deleted here, before
    // the pool knows of it; otherwise the pool owns the result.
    static GroupedScale9Sprite* create(const std::string& file, const Rect& capInsets) {
        auto* s = new GroupedScale9Sprite();
        Size size = engine::TextureCache::getInstance().addImage(file)->getContentSize();
        if (!s->initWithFile(file, Rect(0, 0, size.width, size.height), capInsets)) {
            delete s;
            return nullptr;
        }
        s->autorelease();
        return s;
    }

    // Cuts source and destination at four lines each way, draws the nine slices into a group and
    // paints the group once with the sprite's opacity and blending.
    void draw(engine::RenderContext& ctx) override {
        const Size size = getContentSize();
        float left = std::max(0.0f, getInsetLeft()), right = std::max(0.0f, getInsetRight());
        float top = std::max(0.0f, getInsetTop()), bottom = std::max(0.0f, getInsetBottom());
        // Taken before the insets are shrunk below: a small sprite still shows its whole corners,
        // only squeezed.
        const float srcX[4] = {0, left, rect_.size.width - right, rect_.size.width};
        const float srcY[4] = {0, top, rect_.size.height - bottom, rect_.size.height};
        // Corners wider than the sprite share its width in proportion. At width 5 with insets of
        // 4, f = 5 / 8 = 0.625 and each becomes 2.5, which leaves the middle column no width.
        if (left + right > size.width) {
            float f = size.width / (left + right);
            left *= f;
            right *= f;
        }
        if (top + bottom > size.height) {
            float f = size.height / (top + bottom);
            top *= f;
            bottom *= f;
        }
        const float dstX[4] = {0, left, size.width - right, size.width};
        // Runs from the top down, because picture rows start at the top while y grows upwards:
        // height 20 with insets of 4 gives 20, 16, 4, 0.
        const float dstY[4] = {size.height, size.height - top, bottom, 0};
        const Rect pixels = rectInPixels();
        // Picture pixels per unit, for a texture whose size in pixels differs from its size in
        // units.
        const float fx = pixels.size.width / rect_.size.width, fy = pixels.size.height / rect_.size.height;
        Rect tinted = pixels;
        cairo_surface_t* surface = tintedSurface(tinted);
        // Read after tintedSurface, and from its rectangle rather than from pixels, so the slices
        // are looked up where that surface holds them.
        const Vec2 base = tinted.origin;

        // Comes before the outline is set, as the rectangle below is in the sprite's units.
        ctx.useTransform(getDrawTransform());
        cairo_t* cr = ctx.getCairo();
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, size.width, size.height);
        cairo_clip(cr);
        cairo_push_group(cr);
        // Smoothed edges would show seams: two slices that each cover half a pixel leave 0.5 + 0.5
        // * 0.5 = 0.75 of it. The setting ends with the group.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        double mx = 1, my = 0, nx = 0, ny = 1;
        // Turns one target pixel along each axis into sprite units, about 0.44 at scale 2.25. The
        // longer of the two is used as the margin.
        cairo_device_to_user_distance(cr, &mx, &my);
        cairo_device_to_user_distance(cr, &nx, &ny);
        const float margin = float(std::max(std::hypot(mx, my), std::hypot(nx, ny)));
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                const float sw = srcX[col + 1] - srcX[col], sh = srcY[row + 1] - srcY[row];
                const float dw = dstX[col + 1] - dstX[col], dh = dstY[row] - dstY[row + 1];
                // Insets of zero or a squeezed middle give slices without area, which would also
                // divide by zero in the scale comparison.
                if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
                Rect source(base.x + srcX[col] * fx, base.y + srcY[row] * fy, sw * fx, sh * fy);
                Rect destination(dstX[col], dstY[row + 1], dw, dh);
                float x0 = dstX[col], x1 = dstX[col + 1], y0 = dstY[row + 1], y1 = dstY[row];
                // Without smoothing, a pixel that the outline only partly covers could be missed,
                // so the outer slices reach one pixel further and the clip trims them.
                if (col == 0) x0 -= margin;
                // The second test catches a right inset of zero: the middle column then ends at
                // the sprite's edge and has to reach out in place of the empty last one.
                if (col == 2 || dstX[col + 1] >= size.width) x1 += margin;
                if (row == 2 || dstY[row + 1] <= 0) y0 -= margin;
                if (row == 0) y1 += margin;
                Rect fill(x0, y0, x1 - x0, y1 - y0);
                // Sampling on into a neighbour of the same scale, as the sprite does.
                auto same = [](const float* src, const float* dst, int a, int b) {
                    // No neighbour beyond the outer slices, and none without width to compare
                    // with.
                    if (a < 0 || b > 2 || src[a + 1] <= src[a] || src[b + 1] <= src[b]) return false;
                    const float sa = std::fabs(dst[a + 1] - dst[a]) / (src[a + 1] - src[a]);
                    const float sb = std::fabs(dst[b + 1] - dst[b]) / (src[b + 1] - src[b]);
                    // Relative, so it holds at any scale. A 12 wide picture drawn 30 wide has
                    // corners at 4 / 4 = 1 and a middle at 22 / 4 = 5.5, which differ; drawn 12
                    // wide, all three are 1.
                    return std::fabs(sa - sb) <= 1e-4f * std::max(sa, sb);
                };
                // At equal scales the filter may read real neighbouring pixels across the slice's
                // edge: at its own size the middle column samples 0..12 instead of 4..8. At
                // different scales it stops at the edge, since the neighbour's pixels would be at
                // the wrong spacing.
                const float sx0 = same(srcX, dstX, col - 1, col) ? srcX[col - 1] : srcX[col];
                const float sx1 = same(srcX, dstX, col, col + 1) ? srcX[col + 2] : srcX[col + 1];
                const float sy0 = same(srcY, dstY, row - 1, row) ? srcY[row - 1] : srcY[row];
                const float sy1 = same(srcY, dstY, row, row + 1) ? srcY[row + 2] : srcY[row + 1];
                Rect samples(base.x + sx0 * fx, base.y + sy0 * fy, (sx1 - sx0) * fx, (sy1 - sy0) * fy);
                // Slices go in at full strength; opacity is applied once to the finished group, so
                // that overlapping slices do not show.
                ctx.drawSurface(surface, source, destination, texture_->isLinearFilter(), false, 1.0f, &fill, &samples);
            }
        }
        cairo_pop_group_to_source(cr);
        // Set after the pop, which brings back the graphics state from before the push; it governs
        // how the finished group meets the target.
        ctx.setBlending(blend_.enabled);
        cairo_paint_with_alpha(cr, getDisplayedOpacity() / 255.0);
        cairo_restore(cr);
    }
};

// Both kinds of sprite go through the same draw with the same sample, so a difference in the
// pictures comes from how the slices are drawn.
class Scale9SpriteDrawTest : public enginetest::DrawingFixture {
protected:
    // 12 x 12: rounded translucent corners, a gradient frame and a plain middle.
    std::string writePanel() {
        return writePicture("panel.png", 12, 12, [](int x, int y) {
            // Distances to the nearest edge, 0 to 5, which make the picture symmetric in shape.
            const int dx = std::min(x, 11 - x), dy = std::min(y, 11 - y);
            // Clears three pixels in each corner, at the top left (0, 0), (1, 0) and (0, 1).
            if (dx + dy < 2) return Color4B(0, 0, 0, 0);
            // The frame is 4 thick like the insets used below, so the plain part is just the
            // middle slice. The values stay within a byte: x 11 gives red 220, y 11 gives green
            // 35, and alpha runs from 120 to 170.
            if (dx < 4 || dy < 4) return Color4B(uint8_t(20 * x), uint8_t(200 - 15 * y), 90, uint8_t(120 + 10 * dx));
            return Color4B(240, 240, 230, 255);
        });
    }

    struct Sample {
        std::string name;
        float scale; // target pixels per unit
        Vec2 position;
        Size size;
        float rotation;
        uint8_t opacity;
        bool blending;
        engine::Color3B tint;
        bool alignedEdges; // the outline falls on pixel edges
    };

    // The sample drawn over a clear target, or a striped background.
    template <class Sprite>
    ImagePtr draw(Sprite* sprite, const Sample& c, bool background) {
        // Anchored at the lower left, so position times scale is the corner's pixel position,
        // which the test relies on to find the outline.
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setContentSize(c.size);
        sprite->setPosition(c.position);
        sprite->setRotation(c.rotation);
        sprite->setOpacity(c.opacity);
        sprite->setColor(c.tint);
        sprite->setBlendFunc(c.blending ? engine::BlendFunc::ALPHA_PREMULTIPLIED : engine::BlendFunc::DISABLE);
        auto* root = engine::Node::create();
        auto* stripes = engine::Sprite::create(writePicture("stripes.png", 4, 1, [](int x, int) {
            return x % 2 ? Color4B(10, 60, 200, 255) : Color4B(200, 40, 40, 160);
        }));
        stripes->setAnchorPoint(Vec2(0, 0));
        // The 4 x 1 picture is stretched over the whole 40 x 40 units. Its even stripes are
        // translucent, so the background has varying alpha too.
        stripes->setScaleX(UNITS / 4.0f);
        stripes->setScaleY(UNITS);
        stripes->setVisible(background);
        root->addChild(stripes);
        root->addChild(sprite);
        const int pixels = int(UNITS * c.scale);
        // Scales and flips y: at 2.25 the picture is 90 pixels high, and y 8 falls on row 90 - 18
        // = 72.
        engine::AffineTransform toPixels{c.scale, 0, 0, -c.scale, 0, float(pixels)};
        return ImagePtr(engine::Renderer::renderToImage(root, pixels, pixels, toPixels));
    }

    static constexpr float UNITS = 40;
};

TEST_F(Scale9SpriteDrawTest, DirectSlicesMatchTheGroupedWayPixelForPixel) {
    const std::string file = writePanel();
    const Rect insets(4, 4, 4, 4);
    const engine::Color3B white = engine::Color3B::white();
    // Aligned samples have whole pixel edges: at 2.25, x 4 and width 28 give 9 and 72. The turned
    // one has slanted edges but is marked aligned all the same, which allows it no differing
    // pixels at the outline.
    const std::vector<Sample> samples = {
        {"scale 1, whole units", 1, {3, 5}, {30, 20}, 0, 255, true, white, true},
        {"phone scale, units on pixel edges", 2.25f, {4, 8}, {28, 24}, 0, 255, true, white, true},
        {"tablet scale, half opacity", 3, {2, 3}, {25, 31}, 0, 128, true, white, true},
        {"tinted", 2, {1.5f, 2.5f}, {30.5f, 12}, 0, 255, true, {255, 120, 40}, true},
        {"blending off, translucent", 2, {6, 6}, {20, 26}, 0, 200, false, white, true},
        {"smaller than its corners", 3, {10, 10}, {5, 6}, 0, 255, true, white, true},
        {"fractional place and size", 2.25f, {3.3f, 5.7f}, {27.35f, 19.1f}, 0, 255, true, white, false},
        {"fractional, half opacity", 2.25f, {1.1f, 2.2f}, {22.2f, 33.3f}, 0, 128, true, white, false},
        {"turned (drawn through the group)", 2.25f, {20, 4}, {24, 16}, 30, 180, true, white, true},
    };
    for (const Sample& c : samples) {
        for (const bool background : {false, true}) {
            SCOPED_TRACE(c.name + (background ? ", over the background" : ", on a clear target"));
            // New sprites for each background, because draw puts its sprite under a new root every
            // time.
            auto* direct = engine::Scale9Sprite::create(file, Rect(0, 0, 12, 12), insets);
            auto* grouped = GroupedScale9Sprite::create(file, insets);
            ASSERT_NE(direct, nullptr);
            ASSERT_NE(grouped, nullptr);
            ImagePtr got = draw(direct, c, background), want = draw(grouped, c, background);
            ASSERT_TRUE(got && want);
            const int tolerance = 2;
            // The sprite's pixel box; its border pixels are where the outline may cut.
            const float x0 = c.position.x * c.scale, y1 = float(got->getHeight()) - c.position.y * c.scale;
            // For the fractional sample x runs from 7.425 to 68.96 and y from 34.2 to 77.175, so
            // differences are let through only in columns 7 and 68 and rows 34 and 77.
            const float x1 = (c.position.x + c.size.width) * c.scale, y0 = y1 - c.size.height * c.scale;
            int edgeDifferences = 0;
            for (int y = 0; y < got->getHeight(); ++y) {
                for (int x = 0; x < got->getWidth(); ++x) {
                    const Color4B a = pixel(*got, x, y), b = pixel(*want, x, y);
                    const int difference = premultipliedDifference(a, b);
                    if (difference <= tolerance) continue;
                    const bool cutByOutline = x == int(std::floor(x0)) || x == int(std::floor(x1)) ||
                                              y == int(std::floor(y0)) || y == int(std::floor(y1));
                    if (c.alignedEdges || !cutByOutline) {
                        ADD_FAILURE() << "pixel " << x << "," << y << " differs by " << difference << ": " << int(a.r)
                                      << " " << int(a.g) << " " << int(a.b) << " " << int(a.a) << " against "
                                      << int(b.r) << " " << int(b.g) << " " << int(b.b) << " " << int(b.a);
                        // Ends the whole test at the first bad pixel, so one fault does not print
                        // thousands of lines.
                        return;
                    }
                    ++edgeDifferences;
                }
            }
            if (!c.alignedEdges && !background) {
                // A pixel half covered by the outline gets 0.5 directly but 0.5 * 0.5 = 0.25
                // through the group. With no such difference on a clear target, the reference
                // would no longer be drawing the grouped way.
                EXPECT_GT(edgeDifferences, 0) << "the grouped way squared the edge coverage";
            }
        }
    }
}

} // namespace
