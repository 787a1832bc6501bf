/*
 * Draws sprites into images in memory and compares single pixels with the pictures they were made
 * from. A test writes a small picture from a lambda that gives the colour at x, y, loads it
 * through a sprite class or the texture cache, and renders the node at a chosen size. Engine y
 * runs up from the bottom while rows of pictures and images run down from the top, so a sprite at
 * the origin shows in the last rows. Only the animation test goes through the director, since it
 * needs time to pass.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "DrawingFixture.h"
#include "engine/Animate.h"
#include "engine/Animation.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"

using namespace engine;
using enginetest::near;

namespace {

const Color4B RED(255, 0, 0, 255), GREEN(0, 255, 0, 255), BLUE(0, 0, 255, 255), YELLOW(255, 255, 0, 255),
    WHITE(255, 255, 255, 255);

class SpriteTest : public enginetest::DrawingFixture {};

TEST_F(SpriteTest, MissingOrBrokenPictureGivesNull) {
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // anything tries to load it as a picture.
    std::ofstream(temp_.path() + "text.png") << "not a picture";
    for (const char* name : {"missing.png", "text.png", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Sprite::create(name), nullptr);
        EXPECT_EQ(Sprite::create(name, Rect(0, 0, 4, 4)), nullptr);
        EXPECT_EQ(Scale9Sprite::create(name), nullptr);
        EXPECT_EQ(Scale9Sprite::create(name, Rect(0, 0, 4, 4), Rect(1, 1, 2, 2)), nullptr);
    }
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nothing"), nullptr);
}

TEST_F(SpriteTest, SpriteFromFileHasPictureSizeAndCentreAnchor) {
    std::string name = writePicture("p.png", 6, 4, [](int, int) { return RED; });
    Sprite* s = Sprite::create(name);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(6, 4));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The anchor is the centre, so the 6 x 4 picture covers x 2 to 8 and y 3 to 7.
    s->setPosition(5, 5);
    auto image = render(s, 10, 10);
    EXPECT_EQ(pixel(*image, 5, 5), RED);
    EXPECT_EQ(pixel(*image, 1, 5).a, 0); // left of x = 2
}

TEST_F(SpriteTest, UntexturedSpriteIsRectangleInItsColour) {
    // With no texture the rect alone gives the size. At the origin of a 6 x 6 image the 4 x 3
    // rectangle fills rows 3 to 5, so row 2 is already clear.
    Sprite* s = Sprite::create();
    s->setTextureRect(Rect(0, 0, 4, 3));
    s->setAnchorPoint(Vec2(0, 0));
    EXPECT_EQ(s->getContentSize(), Size(4, 3));
    auto white = render(s, 6, 6);
    EXPECT_EQ(pixel(*white, 1, 5), WHITE); // engine y 0 is the bottom row
    EXPECT_EQ(pixel(*white, 1, 2).a, 0);
    s->setColor(Color3B(0, 0, 255));
    s->setOpacity(128);
    auto blue = render(s, 6, 6);
    // The tolerance of 2 leaves room for rounding at half opacity.
    EXPECT_TRUE(near(pixel(*blue, 1, 5), Color4B(0, 0, 255, 128), 2));
}

TEST_F(SpriteTest, TextureRectShowsPartOfPictureAndColourTints) {
    // Left half red, right half white.
    std::string name = writePicture("two.png", 4, 2, [](int x, int) { return x < 2 ? RED : WHITE; });
    // The rect starts at x = 2 and so takes the white half only. Scaled by 2 it fills the 4 x 4
    // image, and red sampled from across the cut would spoil the white at x = 0.
    Sprite* s = Sprite::create(name, Rect(2, 0, 2, 2));
    ASSERT_NE(s, nullptr);
    s->setAnchorPoint(Vec2(0, 0));
    s->setScale(2);
    auto plain = render(s, 4, 4);
    EXPECT_EQ(pixel(*plain, 0, 3), WHITE);
    EXPECT_EQ(pixel(*plain, 3, 0), WHITE);
    // The colour multiplies the texture: white becomes the tint itself.
    s->setColor(Color3B(0, 255, 0));
    auto tinted = render(s, 4, 4);
    EXPECT_EQ(pixel(*tinted, 1, 1), GREEN);
}

TEST_F(SpriteTest, RepeatingTextureTilesLargerRect) {
    std::string name = writePicture("stripe.png", 2, 1, [](int x, int) { return x == 0 ? RED : BLUE; });
    Texture2D* texture = TextureCache::getInstance().addImage(name);
    ASSERT_NE(texture, nullptr);
    texture->setRepeat(true);
    // Linear filtering would mix the one-pixel stripes; without it each column keeps a pure
    // colour.
    texture->setLinearFilter(false);
    // The 8 x 2 rect is larger than the 2 x 1 picture, which therefore repeats four times across
    // and twice up.
    Sprite* s = Sprite::createWithTexture(texture, Rect(0, 0, 8, 2));
    s->setAnchorPoint(Vec2(0, 0));
    auto image = render(s, 8, 2);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel(*image, x, 1), x % 2 == 0 ? RED : BLUE) << x;
}

TEST_F(SpriteTest, AMostlyClearPictureExtendsOverItsInkAlone) {
    // A lit segment on a large clear picture (as a display's layer).
    std::string name = writePicture("segment.png", 256, 256, [](int x, int y) {
        // The ink is an 8 x 8 block at (200, 40); all the rest is fully clear.
        return x >= 200 && x < 208 && y >= 40 && y < 48 ? Color4B(uint8_t(x), 200, uint8_t(y * 4), 255)
                                                        : Color4B(0, 0, 0, 0);
    });
    Texture2D* texture = TextureCache::getInstance().addImage(name);
    ASSERT_NE(texture, nullptr);
    for (float scale : {1.37f, 0.6f, 0.1f}) {
        SCOPED_TRACE(scale);
        Sprite* s = Sprite::createWithTexture(texture);
        ASSERT_NE(s, nullptr);
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(3.3f, 1.7f);
        s->setScale(scale);
        Rect extent;
        ASSERT_TRUE(s->getDrawExtent(extent));
        EXPECT_LE(extent.size.width, 128); // of 256: the stored part, aligned
        EXPECT_LE(extent.size.height, 128);
        // Every pixel it paints lies in its extent (y up, the target's y down).
        const int size = 360;
        // 360 pixels hold the whole picture even at the largest scale: 256 * 1.37 + 3.3 is about
        // 354.
        auto image = render(s, size, size);
        int painted = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                if (pixel(*image, x, y).a == 0) continue;
                ++painted;
                // Undoes position and scale to get back to the sprite's own units. At scale 0.6
                // the ink's left edge is drawn at 3.3 + 120 = 123.3, and (123.3 - 3.3) / 0.6 gives
                // 200 again. The slack of 1 / scale below is one target pixel in those units, for
                // soft edges.
                const float ox = (x - 3.3f) / scale, oy = (size - y - 1.7f) / scale;
                EXPECT_TRUE(ox >= extent.getMinX() - 1 / scale && ox <= extent.getMaxX() + 1 / scale &&
                            oy >= extent.getMinY() - 1 / scale && oy <= extent.getMaxY() + 1 / scale)
                    << x << "," << y;
            }
        // Without this the loop would also pass on an empty image.
        EXPECT_GT(painted, 0);
    }
    // Tiled, it holds all of its pixels and extends over all of it.
    texture->setRepeat(true);
    Sprite* s = Sprite::createWithTexture(texture);
    Rect whole;
    ASSERT_TRUE(s->getDrawExtent(whole));
    EXPECT_EQ(whole, Rect(0, 0, 256, 256));
}

TEST_F(SpriteTest, FrameAnimationShowsFramesCutFromStrip) {
    // A vertical strip of two 2x2 cells: red above blue.
    std::string name = writePicture("strip.png", 2, 4, [](int, int y) { return y < 2 ? RED : BLUE; });
    Texture2D* texture = TextureCache::getInstance().addImage(name);
    Animation* animation = Animation::create();
    // Rects in a texture count y from the top, so y = 0 is the red cell and y = 2 the blue one.
    animation->addFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 2, 2)));
    animation->addFrame(SpriteFrame::createWithTexture(texture, Rect(0, 2, 2, 2)));
    animation->setDelayPerUnit(0.1f);
    Sprite* s = Sprite::createWithTexture(texture, Rect(0, 0, 2, 2));
    s->setAnchorPoint(Vec2(0, 0));
    Scene* scene = Scene::create();
    scene->addChild(s);
    Director::getInstance()->runWithScene(scene);
    s->runAction(Animate::create(animation));
    // Stops at the first change of frame, due after about ten steps of 0.01 s. The cap of 15
    // leaves room for rounding, keeps a stuck animation from looping forever, and ends before the
    // two frames' 0.2 s are over.
    for (int i = 0; i < 15 && s->getTextureRect().origin.y == 0; ++i) Director::getInstance()->mainLoop(0.01f);
    EXPECT_EQ(s->getTextureRect(), Rect(0, 2, 2, 2));
    auto image = render(s, 2, 2);
    EXPECT_EQ(pixel(*image, 0, 0), BLUE);
}

// A 9 x 9 picture: 3 x 3 corners red (top left), green (top right), blue
// (bottom left) and yellow (bottom right), white elsewhere.
class Scale9Test : public enginetest::DrawingFixture {
protected:
    std::string writeCorners() {
        return writePicture("corners.png", 9, 9, [](int x, int y) {
            if (y < 3 && x < 3) return RED;
            if (y < 3 && x >= 6) return GREEN;
            if (y >= 6 && x < 3) return BLUE;
            if (y >= 6 && x >= 6) return YELLOW;
            return WHITE;
        });
    }
};

TEST_F(Scale9Test, CornersKeepTheirSizeWhenStretched) {
    std::string name = writeCorners();
    Scale9Sprite* byDefault = Scale9Sprite::create(name);
    Scale9Sprite* byInsets = Scale9Sprite::create(name, Rect(0, 0, 9, 9), Rect(3, 3, 3, 3));
    // Both must give the same pixels, so the insets chosen by default for a 9 x 9 picture have to
    // be its middle third, as spelt out in the other.
    for (Scale9Sprite* s : {byDefault, byInsets}) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getOriginalSize(), Size(9, 9));
        s->setContentSize(Size(30, 20));
        s->setAnchorPoint(Vec2(0, 0));
        auto image = render(s, 30, 20);
        EXPECT_EQ(pixel(*image, 0, 0), RED);
        EXPECT_EQ(pixel(*image, 2, 2), RED);
        EXPECT_EQ(pixel(*image, 3, 1), WHITE); // the corner did not grow
        EXPECT_EQ(pixel(*image, 1, 3), WHITE);
        // The right corners start at 30 - 3 = 27 and the bottom ones at row 20 - 3 = 17, so x = 26
        // already belongs to the stretched edge.
        EXPECT_EQ(pixel(*image, 27, 0), GREEN);
        EXPECT_EQ(pixel(*image, 26, 1), WHITE);
        EXPECT_EQ(pixel(*image, 0, 19), BLUE);
        EXPECT_EQ(pixel(*image, 29, 17), YELLOW);
        EXPECT_EQ(pixel(*image, 15, 10), WHITE);
    }
}

TEST_F(Scale9Test, NoSeamsBetweenSlicesAtFractionalSizes) {
    std::string name = writePicture("white.png", 9, 9, [](int, int) { return WHITE; });
    Scale9Sprite* s = Scale9Sprite::create(name);
    ASSERT_NE(s, nullptr);
    // Size and position put the slice borders between whole pixels. Where two slices each cover
    // part of a pixel, blending them separately would leave it slightly clear.
    s->setContentSize(Size(20.4f, 13.7f));
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(0.3f, 0.6f);
    auto image = render(s, 22, 16);
    // Keeps to pixels the sprite covers fully; those on its outer edge may be partly clear.
    for (int y = 2; y < 13; ++y)
        for (int x = 1; x < 20; ++x) ASSERT_EQ(pixel(*image, x, y), WHITE) << x << "," << y;
}

TEST_F(Scale9Test, SmallerThanCornersShrinksThemInProportion) {
    Scale9Sprite* s = Scale9Sprite::create(writeCorners());
    ASSERT_NE(s, nullptr);
    // Two corners of 3 need 6 but have 4, so each shrinks by 4 / 6 to 2 and nothing is left for
    // the middle.
    s->setContentSize(Size(4, 4));
    s->setAnchorPoint(Vec2(0, 0));
    auto image = render(s, 4, 4);
    EXPECT_EQ(pixel(*image, 0, 0), RED);
    EXPECT_EQ(pixel(*image, 3, 0), GREEN);
    EXPECT_EQ(pixel(*image, 0, 3), BLUE);
    EXPECT_EQ(pixel(*image, 3, 3), YELLOW);
}

} // namespace
