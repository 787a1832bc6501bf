// A still picture drawn far below its size is sampled from a reduced copy:
// the picture still shows right, repeated draws agree, and a picture that
// changes (a render target) is never sampled from a stale copy.
#include <gtest/gtest.h>

#include <cairo.h>

#include <vector>

#include "engine/Image.h"
#include "engine/LayerColor.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/render/RenderContext.h"
#include "platform/engine/DrawingFixture.h"

using namespace engine;

namespace {

class ReducedPictureTest : public enginetest::DrawingFixture {
protected:
    // A w x h picture: left half red, right half blue.
    static Texture2D* halves(int w, int h) {
        std::vector<unsigned char> rgba(std::size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned char* p = &rgba[(std::size_t(y) * w + x) * 4];
                p[0] = x < w / 2 ? 255 : 0, p[1] = 0, p[2] = x < w / 2 ? 0 : 255, p[3] = 255;
            }
        Image image;
        image.initWithRawData(rgba.data(), w, h);
        auto* texture = new Texture2D();
        texture->initWithImage(&image);
        texture->autorelease();
        return texture;
    }
    // The picture fitted into a 16 x 16 target.
    static std::vector<unsigned char> drawSmall(Texture2D* texture) {
        RenderTexture* rt = RenderTexture::create(16, 16);
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setScale(16.0f / sprite->getContentSize().width);
        rt->beginWithClear(0, 0, 0, 0);
        rt->draw(sprite);
        rt->end();
        enginetest::ImagePtr image(rt->newImage());
        return std::vector<unsigned char>(image->getData(), image->getData() + image->getDataLen());
    }
    static void expectHalves(const std::vector<unsigned char>& px) {
        for (int x : {1, 6, 9, 14}) {
            const unsigned char* p = &px[(std::size_t(8) * 16 + x) * 4];
            EXPECT_NEAR(p[0], x < 8 ? 255 : 0, 8) << x;
            EXPECT_NEAR(p[2], x < 8 ? 0 : 255, 8) << x;
        }
    }
};

TEST_F(ReducedPictureTest, LargeStillPictureShowsRightWhenDrawnSmall) {
    Texture2D* texture = halves(1024, 1024);
    const auto first = drawSmall(texture);
    expectHalves(first);
    EXPECT_EQ(drawSmall(texture), first);
}

TEST_F(ReducedPictureTest, ChangingRenderTargetIsNeverSampledStale) {
    RenderTexture* source = RenderTexture::create(512, 512);
    source->beginWithClear(1, 0, 0, 1);
    source->end();
    Texture2D* texture = source->getTexture();
    std::vector<unsigned char> red = drawSmall(texture);
    EXPECT_NEAR(red[(8 * 16 + 8) * 4 + 0], 255, 8);
    source->beginWithClear(0, 0, 1, 1);
    source->end();
    std::vector<unsigned char> blue = drawSmall(texture);
    EXPECT_NEAR(blue[(8 * 16 + 8) * 4 + 2], 255, 8);
    EXPECT_NEAR(blue[(8 * 16 + 8) * 4 + 0], 0, 8);
}

} // namespace

// A mostly clear layer (a display's lit segment on a full-screen picture) is
// filled only around its ink: at every scale and turn it draws the pixels a
// full fill draws (within the 2 levels by which pixman's paths for
// another rectangle may round a sample differently). The reference picture carries faint ink in its corners,
// so nothing of it is left out; pixels near those corners are not compared.
class ClearLayerTest : public enginetest::DrawingFixture {
protected:
    static Texture2D* layer(int w, int h, bool faintCorners) {
        std::vector<unsigned char> rgba(std::size_t(w) * h * 4, 0);
        for (int y = h / 3; y < h / 3 + 40; ++y)
            for (int x = w / 2; x < w / 2 + 60; ++x) {
                unsigned char* p = &rgba[(std::size_t(y) * w + x) * 4];
                p[0] = (x / 3 + y / 5) % 2 ? 255 : 30, p[1] = 200, p[2] = x % 7 * 30, p[3] = 255;
            }
        if (faintCorners)
            for (int y : {0, h - 1})
                for (int x : {0, w - 1}) rgba[(std::size_t(y) * w + x) * 4 + 3] = 1;
        Image image;
        image.initWithRawData(rgba.data(), w, h);
        auto* texture = new Texture2D();
        texture->initWithImage(&image);
        texture->autorelease();
        return texture;
    }
    static enginetest::ImagePtr draw(Texture2D* texture, float scale, float rotation) {
        RenderTexture* rt = RenderTexture::create(200, 200);
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(100, 100);
        sprite->setScale(scale);
        sprite->setRotation(rotation);
        rt->beginWithClear(0.1f, 0.2f, 0.3f, 1);
        rt->draw(sprite);
        rt->end();
        return enginetest::ImagePtr(rt->newImage());
    }
};

TEST_F(ClearLayerTest, KeepsOnlyTheInkBoxUntilTiled) {
    Texture2D* clear = layer(600, 400, false);
    EXPECT_EQ(clear->getPixelsWide(), 600);
    EXPECT_EQ(clear->getPixelsHigh(), 400);
    EXPECT_LE(cairo_image_surface_get_width(clear->getSurface()) * cairo_image_surface_get_height(clear->getSurface()),
              600 * 400 / 10);
    Texture2D* faint = layer(600, 400, true);
    EXPECT_EQ(cairo_image_surface_get_width(faint->getSurface()), 600);
    clear->setRepeat(true); // a tiled picture repeats all of itself
    EXPECT_EQ(cairo_image_surface_get_width(clear->getSurface()), 600);
    EXPECT_EQ(cairo_image_surface_get_height(clear->getSurface()), 400);
    EXPECT_EQ(clear->getSurfaceOffsetX(), 0);
}

TEST_F(ClearLayerTest, DrawsAsAFullFillAtEveryScale) {
    const struct {
        float scale, rotation;
    } cases[] = {{1, 0}, {0.5f, 0}, {0.3f, 0}, {0.07f, 0}, {2.5f, 0}, {0.6f, 30}, {1.7f, -90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " rotation " << c.rotation);
        auto clear = draw(layer(600, 400, false), c.scale, c.rotation);
        auto faint = draw(layer(600, 400, true), c.scale, c.rotation);
        ASSERT_TRUE(clear && faint);
        int differing = 0, inked = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const auto a = pixel(*clear, x, y), b = pixel(*faint, x, y);
                if (a.r != 26 || a.g != 51) ++inked;
                if (std::abs(a.r - b.r) > 3 || std::abs(a.g - b.g) > 3 || std::abs(a.b - b.b) > 3) ++differing;
            }
        EXPECT_GT(inked, 0);
        // Only the faint corners' own pixels may differ.
        EXPECT_LE(differing, 16);
    }
}
