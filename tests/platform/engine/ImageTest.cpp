#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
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

    byKey->retain(); // in use by someone else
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

namespace {

// --- Bounds: hostile headers forged here, and large pictures that are fine ---

std::string be32(std::uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

std::string be16(unsigned v) { return {char(v >> 8), char(v)}; }

// CRC-32 of PNG chunks (ISO 3309), bit by bit.
std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

std::uint32_t adler32(const std::string& bytes) {
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : bytes) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

std::string pngChunk(const std::string& type, const std::string& data) {
    return be32(std::uint32_t(data.size())) + type + data + be32(crc32(type + data));
}

// A PNG whose header claims width x height (bit depth, colour type) and whose
// image data is `raw` (filter bytes and pixels) in stored deflate blocks.
std::string forgedPng(std::uint32_t width, std::uint32_t height, int depth, int colour, const std::string& raw) {
    const std::string header = be32(width) + be32(height) + char(depth) + char(colour) + std::string(3, '\0');
    std::string z = "\x78\x01";
    std::size_t at = 0;
    do {
        const std::string part = raw.substr(at, 65535);
        at += part.size();
        const unsigned n = unsigned(part.size());
        z += char(at >= raw.size() ? 1 : 0); // the last block is final
        z += {char(n), char(n >> 8), char(~n), char(~n >> 8)};
        z += part;
    } while (at < raw.size());
    z += be32(adler32(raw));
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", z) + pngChunk("IEND", "");
}

// A baseline JPEG of one grey component claiming width x height, with its
// quantisation table, the decoder's standard Huffman tables and `scan` as
// the coded data.
std::string forgedJpeg(unsigned width, unsigned height, const std::string& scan = std::string(4, '\0')) {
    std::string j = "\xFF\xD8";
    j += "\xFF\xDB" + be16(67) + '\0' + std::string(64, '\x01');
    j += "\xFF\xC0" + be16(11) + '\x08' + be16(height) + be16(width) + '\x01' + "\x01\x11" + '\0';
    j += "\xFF\xDA" + be16(8) + '\x01' + '\x01' + '\0' + '\0' + '\x3F' + '\0';
    return j + scan + "\xFF\xD9";
}

bool decodes(const std::string& bytes, Image& image) {
    return image.initWithImageData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

class ImageBoundsTest : public enginetest::DrawingFixture {};

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(ImageBoundsTest, LimitsAreBySideAndByPixelCount) {
    struct Case {
        std::int64_t width, height;
        bool fits;
    };
    const Case cases[] = {
        {6000, 4000, true},  {8160, 6144, true},  {8192, 8192, true}, // exactly MAX_PIXELS
        {8192, 8193, false}, {16384, 4096, true}, {16384, 4097, false}, {16385, 1, false},
        {1, 16385, false},   {0, 10, false},      {10, -1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Image::fitsLimits(c.width, c.height), c.fits) << c.width << " x " << c.height;
    }
}

TEST_F(ImageBoundsTest, ForgedHeadersFailBeforeTheirPixelsAreAllocated) {
    // The forgers make pictures that decode at a sane size.
    Image image;
    ASSERT_TRUE(decodes(forgedPng(1, 1, 8, 6, std::string("\0\x10\x20\x30\x40", 5)), image));
    EXPECT_EQ(pixel(image, 0, 0), Color4B(0x10, 0x20, 0x30, 0x40));
    ASSERT_TRUE(decodes(forgedJpeg(16, 8), image));
    EXPECT_EQ(image.getWidth(), 16);

    const std::string oneBitRows = std::string(8193 * 1025, '\0'); // enough data for 8192 x 8193 at 1 bit
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"PNG claiming 16384 x 16384 RGBA in a few bytes", forgedPng(16384, 16384, 8, 6, std::string(1, '\0'))},
        {"PNG wider than the side limit", forgedPng(16385, 1, 8, 6, std::string(16385 * 4 + 1, '\0'))},
        {"PNG of one pixel more than the pixel limit, its data all there", forgedPng(8192, 8193, 1, 0, oneBitRows)},
        {"PNG 4096 x 4096 RGBA, within the limits, in 70 bytes", forgedPng(4096, 4096, 8, 6, std::string(1, '\0'))},
        {"JPEG claiming 16384 x 16384", forgedJpeg(16384, 16384)},
        {"JPEG 4000 x 4000, within the limits, in 100 bytes", forgedJpeg(4000, 4000)},
        {"JPEG taller than the side limit", forgedJpeg(8, 16385, std::string(4096, '\0'))},
    };
    const long before = peakKilobytes();
    for (const Case& c : cases) {
        EXPECT_FALSE(decodes(c.bytes, image)) << c.name;
        EXPECT_EQ(image.getWidth(), 0) << c.name;
        EXPECT_EQ(image.getDataLen(), 0u) << c.name;
    }
    // The 1 GiB claims were never zero-filled (the data for the 1-bit rows
    // above is 8 MB).
    EXPECT_LT(peakKilobytes() - before, 128 * 1024) << "kilobytes of peak memory taken by the refusals";
}

TEST_F(ImageBoundsTest, AJpegMayHaveAsManyBlocksAsItHasBitsAndNoMore) {
    // One 8-row strip of blocks: as many blocks as the file has bits just fits.
    const std::size_t size = forgedJpeg(8, 8, std::string(64, '\0')).size();
    Image image;
    EXPECT_TRUE(decodes(forgedJpeg(unsigned(size * 64), 8, std::string(64, '\0')), image));
    EXPECT_EQ(image.getWidth(), int(size * 64));
    EXPECT_FALSE(decodes(forgedJpeg(unsigned(size * 64 + 8), 8, std::string(64, '\0')), image));
}

TEST_F(ImageBoundsTest, APhotoOf6000By4000AndAPngPackedAsTightlyAsDeflateCanStillDecode) {
    const int w = 6000, h = 4000;
    std::vector<unsigned char> rgba(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &rgba[(std::size_t(y) * w + x) * 4];
            p[0] = static_cast<unsigned char>(x * 255 / w);
            p[1] = static_cast<unsigned char>(y * 255 / h);
            p[2] = 96;
            p[3] = 255;
        }
    }
    Image photo;
    ASSERT_TRUE(photo.initWithRawData(rgba.data(), w, h));
    std::vector<unsigned char> jpeg;
    ASSERT_TRUE(photo.encodeJPEG(jpeg, 85));
    Image decoded;
    ASSERT_TRUE(decoded.initWithImageData(jpeg.data(), jpeg.size()));
    EXPECT_EQ(decoded.getWidth(), w);
    EXPECT_EQ(decoded.getHeight(), h);
    EXPECT_TRUE(near(pixel(decoded, w - 1, h - 1), Color4B(254, 254, 96, 255), 8));

    // One colour all over: deflate's best case, near 1032 to 1.
    std::fill(rgba.begin(), rgba.end(), 200);
    ASSERT_TRUE(photo.initWithRawData(rgba.data(), w, h));
    std::vector<unsigned char> png;
    ASSERT_TRUE(photo.encodePNG(png, true));
    ASSERT_TRUE(decoded.initWithImageData(png.data(), png.size())) << png.size() << " bytes";
    EXPECT_EQ(decoded.getHeight(), h);
    EXPECT_EQ(pixel(decoded, w / 2, h / 2), Color4B(200, 200, 200, 200));
}

} // namespace
