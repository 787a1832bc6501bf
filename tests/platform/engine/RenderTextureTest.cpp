/*
 * Draws layers and shapes into off-screen targets and checks what is read back, saved to a file,
 * shown as a node or reused as a texture. Drawing goes between begin and end, during which
 * RenderContext::current() is the target's context, or through the target's own draw. Saving
 * reports through a callback that waits for the next main loop, so the tests run one frame before
 * they look at its effects.
 */
#include <gtest/gtest.h>

#include "DrawingFixture.h"
#include "engine/DrawNode.h"
#include "engine/LayerColor.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/render/RenderContext.h"

using namespace engine;
using enginetest::near;

namespace {

const Color4B RED(255, 0, 0, 255);

class RenderTextureTest : public enginetest::DrawingFixture {
protected:
    // An 8 x 6 target whose left half is red, right half transparent.
    RenderTexture* halfRed() {
        // The layer is visited by hand because no scene is running. That must happen between
        // beginWithClear and end, while the current context is this target's.
        RenderTexture* rt = RenderTexture::create(8, 6);
        EXPECT_NE(rt, nullptr);
        LayerColor* layer = LayerColor::create(RED, 4, 6);
        rt->beginWithClear(0, 0, 0, 0);
        layer->visit(*RenderContext::current(), AffineTransform::identity());
        rt->end();
        return rt;
    }
};

TEST_F(RenderTextureTest, SizeIsCheckedAndPictureStartsTransparent) {
    EXPECT_EQ(RenderTexture::create(0, 5), nullptr);
    EXPECT_EQ(RenderTexture::create(5, -1), nullptr);
    RenderTexture* rt = RenderTexture::create(3, 2);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->getPixelsWide(), 3);
    EXPECT_EQ(rt->getSprite()->getContentSize(), Size(3, 2));
    enginetest::ImagePtr image(rt->newImage());
    ASSERT_TRUE(image);
    // The last column and row, so the whole size is known to be readable.
    EXPECT_EQ(pixel(*image, 2, 1), Color4B(0, 0, 0, 0));
}

TEST_F(RenderTextureTest, SavedPngAndJpegDecodeToSizeAndColours) {
    RenderTexture* rt = halfRed();
    std::vector<std::string> paths;
    // Collects the paths in calling order, which lets the test check that the callbacks run in the
    // order of the saves.
    auto keep = [&](RenderTexture*, const std::string& path) { paths.push_back(path); };
    ASSERT_TRUE(rt->saveToFile("out.png", Image::Format::PNG, true, keep));
    ASSERT_TRUE(rt->saveToFile("out.jpg", Image::Format::JPG, true, keep));
    EXPECT_TRUE(paths.empty()) << "the callbacks run at the next frame";
    Director::getInstance()->mainLoop(1.0f / 60);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], temp_.path() + "out.png");
    EXPECT_EQ(paths[1], temp_.path() + "out.jpg");

    Image png, jpg;
    ASSERT_TRUE(png.initWithImageFile(paths[0]));
    ASSERT_TRUE(jpg.initWithImageFile(paths[1]));
    for (Image* image : {&png, &jpg}) {
        EXPECT_EQ(image->getWidth(), 8);
        EXPECT_EQ(image->getHeight(), 6);
    }
    EXPECT_EQ(pixel(png, 1, 1), RED);
    // Only alpha is compared, since the colour of a fully transparent pixel carries no meaning.
    EXPECT_EQ(pixel(png, 6, 1).a, 0);
    // JPEG is lossy and has no alpha: the transparent half comes back as black, and the samples
    // keep away from the colour edge at x 4, where the error is largest.
    EXPECT_TRUE(near(pixel(jpg, 1, 3), RED, 40));
    EXPECT_TRUE(near(pixel(jpg, 7, 3), Color4B(0, 0, 0, 255), 40));
}

TEST_F(RenderTextureTest, SaveKeepsTargetAliveUntilCallback) {
    RenderTexture* rt = halfRed();
    // With the test's own reference held, draining the pool takes away the pool's share, so the
    // counts below change only through the save.
    rt->retain();
    AutoreleasePool::getInstance().drain();
    const unsigned before = rt->getReferenceCount();
    bool called = false;
    ASSERT_TRUE(
        rt->saveToFile("keep.png", true, [&](RenderTexture* target, const std::string&) { called = target == rt; }));
    // The pending save holds one reference and gives it up once the callback has run.
    EXPECT_EQ(rt->getReferenceCount(), before + 1);
    Director::getInstance()->mainLoop(1.0f / 60);
    EXPECT_TRUE(called);
    EXPECT_EQ(rt->getReferenceCount(), before);
    rt->release();
}

TEST_F(RenderTextureTest, UnwritableFileFailsWithoutCallback) {
    RenderTexture* rt = halfRed();
    bool called = false;
    EXPECT_FALSE(
        rt->saveToFile("no-such-folder/out.png", true, [&](RenderTexture*, const std::string&) { called = true; }));
    // A callback would come only at the next frame, so checking without running one would prove
    // nothing.
    Director::getInstance()->mainLoop(1.0f / 60);
    EXPECT_FALSE(called);
}

TEST_F(RenderTextureTest, ReadBackIsTopRowFirst) {
    RenderTexture* rt = RenderTexture::create(4, 4);
    LayerColor* top = LayerColor::create(RED, 4, 2);
    top->setPosition(0, 2); // engine y grows upwards
    rt->draw(top);
    enginetest::ImagePtr image(rt->newImage());
    EXPECT_EQ(pixel(*image, 0, 0), RED);
    EXPECT_EQ(pixel(*image, 0, 3).a, 0);
    // With false the rows stay bottom first, so the red upper half ends in the last row.
    enginetest::ImagePtr bottomUp(rt->newImage(false));
    EXPECT_EQ(pixel(*bottomUp, 0, 3), RED);
}

TEST_F(RenderTextureTest, EraserWithBlendingOffMakesPixelsTransparent) {
    RenderTexture* rt = RenderTexture::create(10, 10);
    rt->beginWithClear(1, 1, 1, 1);
    rt->end();

    DrawNode* normal = DrawNode::create();
    // With blending on, a colour of alpha 0 adds nothing and hides nothing, so the white stays.
    normal->drawSegment(Vec2(0, 5), Vec2(10, 5), 2, Color4F(0, 0, 0, 0));
    rt->draw(normal);
    enginetest::ImagePtr unchanged(rt->newImage());
    EXPECT_EQ(pixel(*unchanged, 5, 5), Color4B(255, 255, 255, 255));

    DrawNode* eraser = DrawNode::create();
    // Without blending the source replaces the target, so the same colour now clears what it
    // covers. The line runs along y 5: rows 4 and 5 touch it, rows 0 and 9 are well clear of it.
    eraser->setBlendEnabled(false);
    eraser->drawSegment(Vec2(0, 5), Vec2(10, 5), 2, Color4F(0, 0, 0, 0));
    rt->draw(eraser);
    enginetest::ImagePtr erased(rt->newImage());
    EXPECT_EQ(pixel(*erased, 5, 4).a, 0);
    EXPECT_EQ(pixel(*erased, 5, 5).a, 0);
    EXPECT_EQ(pixel(*erased, 5, 0), Color4B(255, 255, 255, 255));
    EXPECT_EQ(pixel(*erased, 5, 9), Color4B(255, 255, 255, 255));
}

TEST_F(RenderTextureTest, PersistentTargetAccumulatesAndShowsAsNode) {
    RenderTexture* rt = RenderTexture::create(6, 6);
    for (int i = 0; i < 3; ++i) { // one dot per frame, no clearing
        DrawNode* dot = DrawNode::create();
        dot->drawSolidRect(Vec2(2.0f * i, 0), Vec2(2.0f * i + 2, 2), Color4F(0, 0, 1, 1));
        // A plain begin keeps the dots of earlier rounds; a clearing one would leave only the
        // last.
        rt->begin();
        dot->visit(*RenderContext::current(), AffineTransform::identity());
        rt->end();
    }
    // Shown as a node centred on its position, in a 10 x 10 picture.
    rt->setPosition(5, 5);
    auto shown = render(rt, 10, 10);
    // The 6 wide target spans 2..8, so the dots start at x 2, 4 and 6 and fill rows 6 and 7. Pixel
    // (4, 4) is inside the target above them, (1, 7) just left of it.
    for (int x : {2, 4, 6}) EXPECT_EQ(pixel(*shown, x, 7), Color4B(0, 0, 255, 255)) << x;
    EXPECT_EQ(pixel(*shown, 4, 4).a, 0);
    EXPECT_EQ(pixel(*shown, 1, 7).a, 0);
}

TEST_F(RenderTextureTest, DrawnPictureCanBeCachedAndCropped) {
    RenderTexture* rt = halfRed();
    enginetest::ImagePtr image(rt->newImage());
    Texture2D* texture = TextureCache::getInstance().addImage(image.get(), "freehand0");
    ASSERT_NE(texture, nullptr);
    // The crop starts at column 2 and red ends at column 4, so its columns 0 and 1 are red and 2
    // and 3 clear.
    Sprite* crop = Sprite::createWithTexture(texture, Rect(2, 1, 4, 4));
    ASSERT_NE(crop, nullptr);
    crop->setAnchorPoint(Vec2(0, 0));
    auto out = render(crop, 4, 4);
    EXPECT_EQ(pixel(*out, 1, 2), RED);
    EXPECT_EQ(pixel(*out, 2, 2).a, 0);
}

} // namespace
