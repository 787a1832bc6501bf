#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "DrawingFixture.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"

using namespace engine;
using enginetest::near;

namespace {

class ImageTest : public enginetest::DrawingFixture {
protected:
    // 3 x 2: red, half-transparent green, transparent / blue, white, black.
    std::string writeSample() {
        return writePicture("sample.png", 3, 2, [](int x, int y) {
            static const Color4B c[2][3] = {{{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 0, 0}},
                                            {{0, 0, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}}};
            return c[y][x];
        });
    }
};

TEST_F(ImageTest, PngKeepsPixelsAndAlphaTopRowFirst) {
    std::string name = writeSample();
    Image image;
    ASSERT_TRUE(image.initWithImageFile(name));
    EXPECT_EQ(image.getWidth(), 3);
    EXPECT_EQ(image.getHeight(), 2);
    EXPECT_EQ(image.getFileType(), Image::Format::PNG);
    EXPECT_EQ(pixel(image, 0, 0), Color4B(255, 0, 0, 255));
    EXPECT_EQ(pixel(image, 1, 0), Color4B(0, 255, 0, 128));
    EXPECT_EQ(pixel(image, 2, 0).a, 0);
    EXPECT_EQ(pixel(image, 0, 1), Color4B(0, 0, 255, 255));
}

TEST_F(ImageTest, JpegRoundTripHasNoAlphaAndCloseColours) {
    Image source;
    std::vector<unsigned char> rgba;
    for (int i = 0; i < 16 * 16; ++i) rgba.insert(rgba.end(), {200, 40, 40, 255});
    ASSERT_TRUE(source.initWithRawData(rgba.data(), 16, 16));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(source.encodeJPEG(bytes, 95));
    Image decoded;
    ASSERT_TRUE(decoded.initWithImageData(bytes.data(), bytes.size()));
    EXPECT_EQ(decoded.getFileType(), Image::Format::JPG);
    EXPECT_FALSE(decoded.hasAlpha());
    EXPECT_EQ(decoded.getWidth(), 16);
    EXPECT_TRUE(near(pixel(decoded, 8, 8), Color4B(200, 40, 40, 255), 6));
}

TEST_F(ImageTest, BadInputFailsWithoutPicture) {
    const unsigned char junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    Image image;
    EXPECT_FALSE(image.initWithImageData(junk, sizeof junk));
    EXPECT_FALSE(image.initWithImageData(nullptr, 0));
    EXPECT_FALSE(image.initWithImageFile("no-such-picture.png"));

    // A PNG cut short after its header, and a JPEG of only its markers.
    std::vector<unsigned char> png;
    Image small;
    std::vector<unsigned char> rgba(4 * 4 * 4, 255);
    ASSERT_TRUE(small.initWithRawData(rgba.data(), 4, 4));
    ASSERT_TRUE(small.encodePNG(png, true));
    png.resize(png.size() / 2);
    EXPECT_FALSE(image.initWithImageData(png.data(), png.size()));
    const unsigned char jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'};
    EXPECT_FALSE(image.initWithImageData(jpeg, sizeof jpeg));
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_FALSE(image.saveToPNG(temp_.path() + "empty.png", true));
}

TEST_F(ImageTest, SaveToFileChoosesFormatByExtension) {
    std::string name = writeSample();
    Image image;
    ASSERT_TRUE(image.initWithImageFile(name));
    ASSERT_TRUE(image.saveToFile(temp_.path() + "copy.JPG"));
    ASSERT_TRUE(image.saveToFile(temp_.path() + "copy.png", true));
    EXPECT_FALSE(image.saveToFile(temp_.path() + "copy.bmp"));
    Image jpg, rgb;
    ASSERT_TRUE(jpg.initWithImageFile("copy.JPG"));
    EXPECT_EQ(jpg.getFileType(), Image::Format::JPG);
    ASSERT_TRUE(rgb.initWithImageFile("copy.png"));
    EXPECT_FALSE(rgb.hasAlpha());
    EXPECT_EQ(pixel(rgb, 2, 0).a, 255);
}

TEST_F(ImageTest, TextureCacheSharesByPathAndKeyAndDropsUnused) {
    auto& cache = TextureCache::getInstance();
    std::string name = writeSample();
    Texture2D* byPath = cache.addImage(name);
    ASSERT_NE(byPath, nullptr);
    EXPECT_EQ(cache.addImage(name), byPath);
    EXPECT_EQ(cache.getTextureForKey(name), byPath);
    EXPECT_EQ(byPath->getPixelsWide(), 3);
    EXPECT_EQ(cache.addImage("missing.png"), nullptr);

    Image image;
    ASSERT_TRUE(image.initWithImageFile(name));
    Texture2D* byKey = cache.addImage(&image, "freehand0");
    ASSERT_NE(byKey, nullptr);
    EXPECT_EQ(cache.getTextureForKey("freehand0"), byKey);

    byKey->retain();  // in use by someone else
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.getTextureForKey(name), nullptr);
    EXPECT_EQ(cache.getTextureForKey("freehand0"), byKey);
    cache.removeTextureForKey("freehand0");
    EXPECT_EQ(cache.getTextureForKey("freehand0"), nullptr);
    EXPECT_EQ(byKey->getReferenceCount(), 1u);
    byKey->release();
}

TEST_F(ImageTest, SpriteFrameCacheDropsOnlyUnusedFrames) {
    auto& frames = SpriteFrameCache::getInstance();
    std::string name = writeSample();
    SpriteFrame* a = SpriteFrame::create(name, Rect(0, 0, 1, 1));
    SpriteFrame* b = SpriteFrame::create(name, Rect(1, 0, 1, 1));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SpriteFrame::create("missing.png", Rect(0, 0, 1, 1)), nullptr);
    frames.addSpriteFrame(a, "a");
    frames.addSpriteFrame(b, "b");
    b->retain();
    AutoreleasePool::getInstance().drain();
    frames.removeUnusedSpriteFrames();
    EXPECT_EQ(frames.getSpriteFrameByName("a"), nullptr);
    EXPECT_EQ(frames.getSpriteFrameByName("b"), b);
    b->release();
}

} // namespace
