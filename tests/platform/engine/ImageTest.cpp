/*
 * Checks how pictures are decoded, encoded, limited in size, placed in a larger whole and cached,
 * building inputs in memory or in the fixture's temporary folder and reading pixels back. Pictures
 * written there open by bare name because the fixture puts the folder on the search path. Odd
 * inputs come from small forgers that write PNG and JPEG bytes by hand, or from a chunk spliced
 * into a sound PNG. The layer tests make one texture from the whole pixels and another from stored
 * parts, then compare surfaces and drawings. The caches are shared by the whole process, so the
 * fixture empties them around each test.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <cairo.h>

#include "DrawingFixture.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "support/PngChunks.h"

using namespace engine;
using enginetest::near;

namespace {

class ImageTest : public enginetest::DrawingFixture {
protected:
    // 3 x 2: red, half-transparent green, transparent / blue, white, black.
    std::string writeSample() {
        // The table is indexed row first, c[y][x], and writePicture counts y from the top, so c[0]
        // is the upper row. The name that comes back has no folder; the search path finds it.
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
    // Only alpha is compared here: which colour a fully clear pixel reads back as is left open.
    EXPECT_EQ(pixel(image, 2, 0).a, 0);
    EXPECT_EQ(pixel(image, 0, 1), Color4B(0, 0, 255, 255));
}

// JPEG is lossy even for a flat colour, so the middle pixel is compared within 6 levels per
// channel instead of exactly.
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
    // One Image takes every bad input in turn. The width of 0 and the refused save at the end hold
    // only if none of the failures leaves a partial picture behind.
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
    // Half the file keeps the signature and header readable while the end is missing, so the
    // decoder starts well and must still report failure.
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
    // The upper-case extension shows that the choice ignores case. An extension with no encoder,
    // such as .bmp below, makes the call return false.
    ASSERT_TRUE(image.saveToFile(temp_.path() + "copy.JPG"));
    // The flag has the opposite sense to the one of saveToPNG: true here drops alpha, while
    // saveToPNG with true keeps it, as writePicture relies on. That is why the clear pixel (2, 0)
    // of the sample reads back with alpha 255.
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
    // The same pointer must come back: a second request for a path is answered from the cache,
    // without a second texture.
    EXPECT_EQ(cache.addImage(name), byPath);
    EXPECT_EQ(cache.getTextureForKey(name), byPath);
    EXPECT_EQ(byPath->getPixelsWide(), 3);
    EXPECT_EQ(cache.addImage("missing.png"), nullptr);

    Image image;
    ASSERT_TRUE(image.initWithImageFile(name));
    Texture2D* byKey = cache.addImage(&image, "freehand0");
    ASSERT_NE(byKey, nullptr);
    EXPECT_EQ(cache.getTextureForKey("freehand0"), byKey);

    // This extra reference is what makes the texture count as used. The one loaded by path is held
    // by the cache alone, so removeUnusedTextures drops it and byPath must not be followed
    // afterwards.
    byKey->retain(); // in use by someone else
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.getTextureForKey(name), nullptr);
    EXPECT_EQ(cache.getTextureForKey("freehand0"), byKey);
    cache.removeTextureForKey("freehand0");
    EXPECT_EQ(cache.getTextureForKey("freehand0"), nullptr);
    // Removing by key gives up the cache's reference even when the texture is in use. The one left
    // is the retain above, and the release below ends the texture.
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
    // The pool still holds a reference to each newly created frame, so without this drain both
    // would look used. Afterwards frame a belongs to the cache alone and frame b also to the
    // retain above. Once the unused frames are removed, a must not be followed.
    AutoreleasePool::getInstance().drain();
    frames.removeUnusedSpriteFrames();
    EXPECT_EQ(frames.getSpriteFrameByName("a"), nullptr);
    EXPECT_EQ(frames.getSpriteFrameByName("b"), b);
    b->release();
}

} // namespace

namespace {

// --- Bounds: hostile headers forged here, and large pictures that are fine ---

using testsupport::be32;
using testsupport::pngChunk;
using testsupport::withChunk;

// High byte first, as JPEG stores its numbers: 16385 becomes 0x40 0x01. Only the low 16 bits
// survive, so callers must stay within 65535.
std::string be16(unsigned v) { return {char(v >> 8), char(v)}; }

// The checksum that closes a zlib stream: a sums the bytes starting from 1, b sums the successive
// values of a, both modulo 65521. For a single zero byte a = 1 and b = 1, giving 0x00010001.
// Reading the bytes as unsigned keeps values above 127 from being added as negative numbers.
std::uint32_t adler32(const std::string& bytes) {
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : bytes) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// A PNG whose header claims width x height (bit depth, colour type) and whose
// image data is `raw` (filter bytes and pixels) in stored deflate blocks.
std::string forgedPng(std::uint32_t width, std::uint32_t height, int depth, int colour, const std::string& raw) {
    // The header is 13 bytes: two 32-bit sides, depth, colour type, and three zeros for
    // compression, filter and interlace method. The claimed sides are not checked against the
    // length of raw, which lets a caller claim far more than it supplies.
    const std::string header = be32(width) + be32(height) + char(depth) + char(colour) + std::string(3, '\0');
    std::string z = "\x78\x01";
    std::size_t at = 0;
    // A stored block has a 16-bit length, hence pieces of at most 65535 bytes: the 65541 bytes of
    // a row of 16385 RGBA pixels go out as 65535 and 6. Looping at least once gives empty data its
    // one final block too.
    do {
        const std::string part = raw.substr(at, 65535);
        at += part.size();
        const unsigned n = unsigned(part.size());
        // The offset has already moved past this part, so the comparison is true exactly for the
        // last block. The other bits stay zero, which marks the block as stored, not compressed.
        z += char(at >= raw.size() ? 1 : 0); // the last block is final
        // Length, then its complement, both low byte first, unlike the other numbers in a PNG. For
        // 6 bytes this is 06 00 F9 FF; the decoder rejects a block whose two halves disagree.
        z += {char(n), char(n >> 8), char(~n), char(~n >> 8)};
        z += part;
    } while (at < raw.size());
    // Taken over the raw bytes, not the blocks, and written high byte first. A correct checksum
    // matters because a refusal should come from the claimed size and not from a damaged stream.
    z += be32(adler32(raw));
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", z) + pngChunk("IEND", "");
}

// A baseline JPEG of one grey component claiming width x height, with its
// quantisation table, the decoder's standard Huffman tables and `scan` as
// the coded data.
std::string forgedJpeg(unsigned width, unsigned height, const std::string& scan = std::string(4, '\0')) {
    std::string j = "\xFF\xD8";
    // Segment lengths count their own two bytes but not the marker: 67 = 2 + 1 + 64 here, 11 in
    // the frame header and 8 in the scan header. A changed field needs its length changed with it.
    j += "\xFF\xDB" + be16(67) + '\0' + std::string(64, '\x01');
    // Height comes before width in a JPEG frame header, the reverse of the function's parameters
    // and of PNG.
    j += "\xFF\xC0" + be16(11) + '\x08' + be16(height) + be16(width) + '\x01' + "\x01\x11" + '\0';
    j += "\xFF\xDA" + be16(8) + '\x01' + '\x01' + '\0' + '\0' + '\x3F' + '\0';
    return j + scan + "\xFF\xD9";
}

// Hands a byte string to the decoder, which takes unsigned bytes and a length. The string's own
// size is passed, so embedded zero bytes do not end the input.
bool decodes(const std::string& bytes, Image& image) {
    return image.initWithImageData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

class ImageBoundsTest : public enginetest::DrawingFixture {};

// --- Placed pictures: the stored part of a larger picture and its place ---

std::string placement(std::uint32_t canvasWidth, std::uint32_t canvasHeight, std::uint32_t x, std::uint32_t y) {
    // Sixteen bytes, four numbers with the high byte first. Nothing is checked, so the tests can
    // also build placements that do not fit.
    return be32(canvasWidth) + be32(canvasHeight) + be32(x) + be32(y);
}

// 3 x 2 pixels: red, half-transparent green, clear / blue, white, black.
std::string samplePng() {
    const unsigned char rgba[] = {255, 0, 0,   255, 0,   255, 0,   128, 0, 0, 0, 0,
                                  0,   0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255};
    Image image;
    std::vector<unsigned char> png;
    // On failure the result is an empty string, which does not decode, so a caller's ASSERT_TRUE
    // on decodes stops the test there.
    if (!image.initWithRawData(rgba, 3, 2) || !image.encodePNG(png, true)) return {};
    return std::string(png.begin(), png.end());
}

TEST_F(ImageBoundsTest, APlacedPngKeepsItsStoredPixelsAndTheirPlace) {
    Image image;
    ASSERT_TRUE(decodes(samplePng(), image));
    EXPECT_FALSE(image.isPlaced());
    EXPECT_EQ(image.getCanvasWidth(), 3);
    EXPECT_EQ(image.getCanvasHeight(), 2);
    EXPECT_EQ(image.getOffsetX(), 0);

    // The stored part is 3 x 2. The second place ends exactly on the corner (10 + 3 = 13, 26 + 2 =
    // 28). The third is as large as its whole picture and still counts as placed. The last has the
    // longest side and the most pixels allowed, and ends on its corner too (16381 + 3, 4094 + 2).
    const struct {
        std::uint32_t canvasWidth, canvasHeight, x, y;
    } places[] = {{40, 30, 10, 20}, {13, 28, 10, 26}, {3, 2, 0, 0}, {16384, 4096, 16381, 4094}};
    for (const auto& p : places) {
        SCOPED_TRACE(testing::Message() << p.canvasWidth << " x " << p.canvasHeight << " at " << p.x << ", " << p.y);
        ASSERT_TRUE(decodes(
            withChunk(samplePng(), Image::PLACEMENT_CHUNK, placement(p.canvasWidth, p.canvasHeight, p.x, p.y)), image));
        EXPECT_TRUE(image.isPlaced());
        EXPECT_EQ(image.getWidth(), 3);
        EXPECT_EQ(image.getHeight(), 2);
        // 24 bytes: only the stored pixels are held, even when the whole picture is 16384 x 4096.
        EXPECT_EQ(image.getDataLen(), 3u * 2 * 4);
        EXPECT_EQ(image.getCanvasWidth(), int(p.canvasWidth));
        EXPECT_EQ(image.getCanvasHeight(), int(p.canvasHeight));
        EXPECT_EQ(image.getOffsetX(), int(p.x));
        EXPECT_EQ(image.getOffsetY(), int(p.y));
        EXPECT_EQ(pixel(image, 0, 0), Color4B(255, 0, 0, 255));
        EXPECT_EQ(pixel(image, 2, 1), Color4B(0, 0, 0, 255));
    }
    // A picture made from pixels is never placed.
    const unsigned char one[] = {1, 2, 3, 4};
    // The Image still carries the last placement from the loop, so this also shows that loading
    // new pixels clears the earlier canvas size and offset.
    ASSERT_TRUE(image.initWithRawData(one, 1, 1));
    EXPECT_FALSE(image.isPlaced());
    EXPECT_EQ(image.getCanvasWidth(), 1);
}

TEST_F(ImageBoundsTest, AnUnsoundPlacementLeavesThePictureItsStoredPixels) {
    const std::string good = placement(40, 30, 10, 20);
    struct Case {
        const char* name;
        std::string png;
    };
    // A placement is dropped as a whole when its size, count or geometry is wrong; the decoding
    // itself still succeeds. The edge cases miss by one: 10 + 3 = 13 against a width of 12, 20 + 2
    // = 22 against a height of 21. The wrapping ones catch sums made in 32 bits: 0xFFFFFFFF + 3
    // becomes 2 and 0xFFFFFFFE + 2 becomes 0, which would both seem to fit.
    const Case cases[] = {
        {"15 bytes", withChunk(samplePng(), "plAC", good.substr(0, 15))},
        {"17 bytes", withChunk(samplePng(), "plAC", good + '\0')},
        {"no bytes", withChunk(samplePng(), "plAC", "")},
        {"twice", withChunk(withChunk(samplePng(), "plAC", good), "plAC", good)},
        {"a whole picture of no width", withChunk(samplePng(), "plAC", placement(0, 30, 0, 0))},
        {"a whole picture wider than the side limit", withChunk(samplePng(), "plAC", placement(16385, 30, 0, 0))},
        {"a whole picture of more pixels than the limit",
         withChunk(samplePng(), "plAC", placement(16384, 16384, 0, 0))},
        {"a whole picture of 2^32 - 1 on each side",
         withChunk(samplePng(), "plAC", placement(0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0))},
        {"pixels past the right edge", withChunk(samplePng(), "plAC", placement(12, 30, 10, 0))},
        {"pixels past the bottom edge", withChunk(samplePng(), "plAC", placement(40, 21, 0, 20))},
        {"an offset beyond the whole picture", withChunk(samplePng(), "plAC", placement(40, 30, 41, 0))},
        {"an offset that wraps past 2^32", withChunk(samplePng(), "plAC", placement(40, 30, 0xFFFFFFFFu, 0))},
        {"an offset that wraps back into range", withChunk(samplePng(), "plAC", placement(40, 30, 0, 0xFFFFFFFEu))},
    };
    for (const Case& c : cases) {
        Image image;
        ASSERT_TRUE(decodes(c.png, image)) << c.name;
        EXPECT_FALSE(image.isPlaced()) << c.name;
        EXPECT_EQ(image.getCanvasWidth(), 3) << c.name;
        EXPECT_EQ(image.getCanvasHeight(), 2) << c.name;
        EXPECT_EQ(image.getOffsetX(), 0) << c.name;
        EXPECT_EQ(image.getOffsetY(), 0) << c.name;
        EXPECT_EQ(pixel(image, 1, 0), Color4B(0, 255, 0, 128)) << c.name;
        // Created with one reference, which the release below gives back. The texture must take
        // the plain stored size as well, with nothing of the refused placement reaching it.
        auto* texture = new Texture2D();
        EXPECT_TRUE(texture->initWithImage(&image)) << c.name;
        EXPECT_EQ(texture->getPixelsWide(), 3) << c.name;
        texture->release();
    }
    // Other chunks libpng does not know are skipped as before, large ones too.
    for (std::size_t size : {std::size_t(16), Image::MAX_PNG_CHUNK_BYTES + 1}) {
        Image other;
        EXPECT_TRUE(decodes(withChunk(samplePng(), "abCd", std::string(size, 'x')), other)) << size;
        EXPECT_FALSE(other.isPlaced()) << size;
    }
    // A placement after the pixels is never read: the picture stays plain.
    std::string late = samplePng();
    // The closing IEND chunk is 12 bytes (length, type and checksum, no data), so inserting 12
    // before the end puts the placement after the pixel data.
    late.insert(late.size() - 12, pngChunk("plAC", good));
    Image image;
    ASSERT_TRUE(decodes(late, image));
    EXPECT_FALSE(image.isPlaced());
}

// The highest resident memory of the process so far, in kilobytes on Linux. It never falls, so a
// difference of two readings shows only growth beyond the earlier peak, and memory that was
// reserved but not touched does not count.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(ImageBoundsTest, LimitsAreBySideAndByPixelCount) {
    struct Case {
        // Sixty-four bits hold the product of any two sides listed here and let a negative side be
        // passed as it is.
        std::int64_t width, height;
        bool fits;
    };
    // The pixel limit is 8192 x 8192 = 67,108,864, which 16384 x 4096 also reaches exactly; one
    // more row on either is refused. 16385 x 1 has few pixels but breaks the side limit, so both
    // checks are needed.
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
    // A filter byte and one RGBA pixel. The explicit length of 5 is needed because the data starts
    // with a zero byte, where a plain C string would end.
    ASSERT_TRUE(decodes(forgedPng(1, 1, 8, 6, std::string("\0\x10\x20\x30\x40", 5)), image));
    EXPECT_EQ(pixel(image, 0, 0), Color4B(0x10, 0x20, 0x30, 0x40));
    ASSERT_TRUE(decodes(forgedJpeg(16, 8), image));
    EXPECT_EQ(image.getWidth(), 16);

    // A row of 8192 one-bit pixels is 1024 bytes plus its filter byte, 1025 in all, times 8193
    // rows. With no data lacking, only the pixel limit can refuse this picture.
    const std::string oneBitRows = std::string(8193 * 1025, '\0'); // enough data for 8192 x 8193 at 1 bit
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Some cases break a limit and others only lack data. 4096 x 4096 RGBA is about 64 MB of rows,
    // far more than 70 bytes of deflate can expand to. The 4000 x 4000 JPEG has 250,000 blocks but
    // only 800 bits. The 8 x 16385 JPEG carries ample data, so its side alone rules it out.
    const Case cases[] = {
        {"PNG claiming 16384 x 16384 RGBA in a few bytes", forgedPng(16384, 16384, 8, 6, std::string(1, '\0'))},
        {"PNG wider than the side limit", forgedPng(16385, 1, 8, 6, std::string(16385 * 4 + 1, '\0'))},
        {"PNG of one pixel more than the pixel limit, its data all there", forgedPng(8192, 8193, 1, 0, oneBitRows)},
        {"PNG 4096 x 4096 RGBA, within the limits, in 70 bytes", forgedPng(4096, 4096, 8, 6, std::string(1, '\0'))},
        {"JPEG claiming 16384 x 16384", forgedJpeg(16384, 16384)},
        {"JPEG 4000 x 4000, within the limits, in 100 bytes", forgedJpeg(4000, 4000)},
        {"JPEG taller than the side limit", forgedJpeg(8, 16385, std::string(4096, '\0'))},
    };
    // Read after all the inputs are built, so that their own megabytes belong to the starting peak
    // and not to the refusals.
    const long before = peakKilobytes();
    for (const Case& c : cases) {
        // The Image holds the 16 x 8 JPEG when the loop starts, so the zero width and length show
        // that a failed decode also discards the earlier picture.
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
    // Eight more pixels of width make block 1281, one more than the file has bits.
    EXPECT_FALSE(decodes(forgedJpeg(unsigned(size * 64 + 8), 8, std::string(64, '\0')), image));
}

TEST_F(ImageBoundsTest, APhotoOf6000By4000AndAPngPackedAsTightlyAsDeflateCanStillDecode) {
    const int w = 6000, h = 4000;
    // 96,000,000 bytes. The cast comes first so that the product is worked out in std::size_t.
    std::vector<unsigned char> rgba(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &rgba[(std::size_t(y) * w + x) * 4];
            // Both gradients stop just short of full: at x = 5999, 5999 * 255 / 6000 gives 254,
            // and the last row gives 254 too. These are the values expected of the far corner
            // below, within 8 levels for the JPEG loss.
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

// A picture stored with fewer pixels than it stands for keeps the size it
// stands for: the texture's size is that size, its pixels are the stored ones.
TEST_F(ImageBoundsTest, AFullSizeChunkGivesTheSizeThePictureStandsFor) {
    Image image;
    // The chunk is two 32-bit numbers, width then height: 3 x 2 stored pixels stand for 6 x 5.
    ASSERT_TRUE(decodes(withChunk(samplePng(), Image::FULL_SIZE_CHUNK, be32(6) + be32(5)), image));
    EXPECT_EQ(image.getWidth(), 3);
    EXPECT_EQ(image.getFullWidth(), 6);
    EXPECT_EQ(image.getFullHeight(), 5);
    // The factor divides the full size, not the stored one: 6 / 2 = 3 and 5 / 2 = 2.5, while the
    // texture keeps 3 pixels across.
    Director::getInstance()->setContentScaleFactor(2);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(&image));
    EXPECT_EQ(texture->getPixelsWide(), 3);
    EXPECT_EQ(texture->getContentSize(), Size(3, 2.5f));
    texture->release();
    // With a placement too: the whole picture is stored at its own scale.
    ASSERT_TRUE(decodes(withChunk(withChunk(samplePng(), "plAC", placement(30, 20, 1, 2)), "plDS", be32(60) + be32(40)),
                        image));
    EXPECT_EQ(image.getCanvasWidth(), 30);
    EXPECT_EQ(image.getFullWidth(), 60);

    // In order: too short, a byte too long, given twice, no width, a side over 16384, and too many
    // pixels with both sides allowed. Each leaves the full size equal to the stored 3 x 2. The
    // Image is reused, so the 60 x 40 read above must not linger either.
    const std::string unsound[] = {
        withChunk(samplePng(), "plDS", be32(6)),
        withChunk(samplePng(), "plDS", be32(6) + be32(5) + '\0'),
        withChunk(withChunk(samplePng(), "plDS", be32(6) + be32(5)), "plDS", be32(6) + be32(5)),
        withChunk(samplePng(), "plDS", be32(0) + be32(5)),
        withChunk(samplePng(), "plDS", be32(16385) + be32(5)),
        withChunk(samplePng(), "plDS", be32(16384) + be32(16384)),
    };
    for (const std::string& png : unsound) {
        ASSERT_TRUE(decodes(png, image));
        EXPECT_EQ(image.getFullWidth(), 3);
        EXPECT_EQ(image.getFullHeight(), 2);
    }
}

// A layer written as only its stored box makes the texture that the whole
// picture makes: the same size, the same kept surface at the same place, so
// it draws the same pixels at every scale, and tiles the same.
class PlacedLayerTest : public enginetest::DrawingFixture {
protected:
    static constexpr int W = 600, H = 400;

    // A rectangle in pixels of the whole picture, y counted from the top; x + width and y + height
    // are just outside it.
    struct Box {
        int x, y, width, height;
    };
    // A W x H picture, clear but for inked boxes of varied colour and alpha.
    static std::vector<unsigned char> layer(const std::vector<Box>& inked) {
        std::vector<unsigned char> rgba(std::size_t(W) * H * 4, 0);
        for (const Box& b : inked)
            for (int y = b.y; y < b.y + b.height; ++y)
                for (int x = b.x; x < b.x + b.width; ++x) {
                    // The colour depends only on the position, so a part put back in the wrong
                    // place differs, and boxes that overlap agree. Pixel (301, 133) gets red 30
                    // (100 + 26 is even), green 200, blue 0 and alpha 255; every fifth column is
                    // partly transparent.
                    unsigned char* p = &rgba[(std::size_t(y) * W + x) * 4];
                    p[0] = (x / 3 + y / 5) % 2 ? 255 : 30, p[1] = 200, p[2] = x % 7 * 30;
                    p[3] = static_cast<unsigned char>(x % 5 == 0 ? 90 : 255);
                }
        return rgba;
    }
    // The whole picture as pixels.
    static Texture2D* whole(const std::vector<unsigned char>& rgba) {
        Image image;
        EXPECT_TRUE(image.initWithRawData(rgba.data(), W, H));
        return texture(image);
    }
    // Only the box of the picture, written with its place and read back.
    static Texture2D* placed(const std::vector<unsigned char>& rgba, const Box& box) {
        // Cuts the box out row by row and sends it through a real PNG with the placement chunk, so
        // encoding, chunk reading and texture creation are all covered. Ink outside the box would
        // be lost, so the box must enclose all of it.
        std::vector<unsigned char> part;
        for (int y = box.y; y < box.y + box.height; ++y) {
            const auto* row = &rgba[(std::size_t(y) * W + box.x) * 4];
            part.insert(part.end(), row, row + std::size_t(box.width) * 4);
        }
        Image stored;
        std::vector<unsigned char> png;
        EXPECT_TRUE(stored.initWithRawData(part.data(), box.width, box.height));
        EXPECT_TRUE(stored.encodePNG(png, true));
        Image image;
        EXPECT_TRUE(decodes(withChunk(std::string(png.begin(), png.end()), Image::PLACEMENT_CHUNK,
                                      placement(W, H, std::uint32_t(box.x), std::uint32_t(box.y))),
                            image));
        EXPECT_TRUE(image.isPlaced());
        return texture(image);
    }
    // Where each piece is stored: side by side in shelves of the picture's
    // width.
    struct Stored {
        int x, y;
    };
    // Fills a shelf from left to right and starts a new one when a piece does not fit. The four
    // sides of the outline land at (0, 0), (0, 12), (0, 24) and (12, 24), with a height of 24 +
    // 376 = 400. A piece may be at most W wide.
    static std::vector<Stored> packed(const std::vector<Box>& pieces, int* height = nullptr) {
        std::vector<Stored> at;
        int x = 0, y = 0, shelf = 0;
        for (const Box& b : pieces) {
            // The order counts: y must move down by the old shelf's height before that height is
            // reset.
            if (x + b.width > W) x = 0, y += shelf, shelf = 0;
            at.push_back({x, y});
            x += b.width;
            shelf = std::max(shelf, b.height);
        }
        // The shelf still open has not been added to y yet, so its height is added here.
        if (height) *height = y + shelf;
        return at;
    }
    static std::string piecesTable(const std::vector<Box>& pieces) {
        // Eight bytes for the whole size, then 24 for each piece: its place, its size, and its
        // place in the stored pixels. Those last come from packed() with the same list that
        // piecedPng uses, which keeps the table and the pixels in step.
        std::string table = be32(W) + be32(H);
        const auto at = packed(pieces);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const Box& b = pieces[i];
            for (int v : {b.x, b.y, b.width, b.height, at[i].x, at[i].y}) table += be32(std::uint32_t(v));
        }
        return table;
    }
    // The pieces of the picture in the stored pixels, with the pieces chunk.
    static std::string piecedPng(const std::vector<unsigned char>& rgba, const std::vector<Box>& pieces) {
        int height = 0;
        const auto at = packed(pieces, &height);
        // Starts clear, so the gaps that shelves leave beside and below the pieces hold no ink.
        std::vector<unsigned char> stored(std::size_t(W) * height * 4, 0);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const Box& b = pieces[i];
            for (int y = 0; y < b.height; ++y)
                std::copy_n(&rgba[(std::size_t(b.y + y) * W + b.x) * 4], std::size_t(b.width) * 4,
                            &stored[(std::size_t(at[i].y + y) * W + at[i].x) * 4]);
        }
        Image image;
        std::vector<unsigned char> png;
        EXPECT_TRUE(image.initWithRawData(stored.data(), W, height));
        EXPECT_TRUE(image.encodePNG(png, true));
        return withChunk(std::string(png.begin(), png.end()), Image::PIECES_CHUNK, piecesTable(pieces));
    }
    static Texture2D* pieced(const std::vector<unsigned char>& rgba, const std::vector<Box>& pieces) {
        Image image;
        EXPECT_TRUE(decodes(piecedPng(rgba, pieces), image));
        EXPECT_TRUE(image.isPlaced());
        EXPECT_EQ(image.getPieces().size(), pieces.size());
        return texture(image);
    }
    static Texture2D* texture(const Image& image) {
        // The pool takes over the one reference, so callers never release the texture; it lives
        // until the fixture drains the pool. It also outlives the Image it was made from, which is
        // local to the caller.
        auto* t = new Texture2D();
        EXPECT_TRUE(t->initWithImage(&image));
        t->autorelease();
        return t;
    }
    static std::vector<unsigned char> surfaceBytes(Texture2D* t) {
        cairo_surface_t* s = t->getSurface();
        // Cairo requires a flush before the pixels of a surface are read directly.
        cairo_surface_flush(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        std::vector<unsigned char> out;
        for (int y = 0; y < h; ++y) {
            // Rows lie a stride apart, which may be more than width * 4. Copying only the pixels
            // keeps padding bytes out of the comparison.
            const unsigned char* row = data + std::size_t(y) * cairo_image_surface_get_stride(s);
            out.insert(out.end(), row, row + std::size_t(w) * 4);
        }
        return out;
    }
    static void expectSameTexture(Texture2D* a, Texture2D* b) {
        EXPECT_EQ(a->getPixelsWide(), b->getPixelsWide());
        EXPECT_EQ(a->getPixelsHigh(), b->getPixelsHigh());
        EXPECT_EQ(a->getContentSize(), b->getContentSize());
        // The offsets say where the kept surface lies in the whole picture. Equal bytes at
        // different offsets would draw the ink in different places.
        EXPECT_EQ(a->getSurfaceOffsetX(), b->getSurfaceOffsetX());
        EXPECT_EQ(a->getSurfaceOffsetY(), b->getSurfaceOffsetY());
        EXPECT_EQ(cairo_image_surface_get_width(a->getSurface()), cairo_image_surface_get_width(b->getSurface()));
        EXPECT_EQ(cairo_image_surface_get_height(a->getSurface()), cairo_image_surface_get_height(b->getSurface()));
        EXPECT_TRUE(surfaceBytes(a) == surfaceBytes(b));
    }
    // The same texture, drawn the same at every scale, tiled too.
    static void expectSamePicture(Texture2D* a, Texture2D* b) {
        expectSameTexture(a, b);
        // Drawn before repeating is switched on, because setRepeat stays in force on the texture.
        // Afterwards the sizes, offsets and surface bytes are compared once more.
        for (float scale : {1.0f, 0.5f, 0.3f, 1.7f}) EXPECT_TRUE(drawn(a, scale) == drawn(b, scale)) << scale;
        a->setRepeat(true);
        b->setRepeat(true);
        expectSameTexture(a, b);
    }
    static std::vector<unsigned char> drawn(Texture2D* t, float scale) {
        Sprite* sprite = Sprite::createWithTexture(t);
        // The middle of the 300 x 200 picture. At scale 0.5 the 600 x 400 layer has just that
        // size; at 1 and 1.7 it runs past the edges.
        sprite->setPosition(150, 100);
        sprite->setScale(scale);
        auto image = render(sprite, 300, 200);
        // The bytes are copied because the drawn image is released when this function returns.
        return std::vector<unsigned char>(image->getData(), image->getData() + image->getDataLen());
    }
};

TEST_F(PlacedLayerTest, MakesTheTextureAndPixelsOfItsWholePicture) {
    // The stored box must cover all the ink but may be larger. Two parts span x 7 to 590 and y 9
    // to 391, hence 583 x 382. In the case with clear pixels around the ink, the surface must
    // still match the whole picture's, so the extra margin may not show in its size or offset.
    const struct {
        const char* name;
        std::vector<Box> inked;
        Box stored; // what the file keeps: the ink box, or more
    } cases[] = {
        {"a small lit part", {{301, 133, 60, 40}}, {301, 133, 60, 40}},
        {"two parts far apart", {{7, 9, 30, 20}, {500, 350, 90, 41}}, {7, 9, 583, 382}},
        {"a part on the bottom right edge", {{570, 371, 30, 29}}, {570, 371, 30, 29}},
        {"a box with clear pixels around the ink", {{200, 200, 10, 10}}, {190, 150, 80, 90}},
        {"a part that keeps the whole picture", {{0, 0, 590, 380}}, {0, 0, 590, 380}},
        {"no ink at all", {}, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rgba = layer(c.inked);
        Texture2D* a = whole(rgba);
        Texture2D* b = placed(rgba, c.stored);
        expectSamePicture(a, b);
    }
}

TEST_F(PlacedLayerTest, PiecesMakeTheTextureAndPixelsOfTheirWholePicture) {
    // An outline around the whole picture: its four sides, the sides cut
    // through their ink; and parts apart with clear pixels in their pieces.
    const std::vector<Box> outline = {{0, 0, W, 12}, {0, H - 12, W, 12}, {0, 12, 12, H - 24}, {W - 12, 12, 12, H - 24}};
    // Each inked pixel must lie in a piece, while clear pixels may be left out or included. The
    // inked boxes of the last case overlap at the corners; its pieces do not, since the sides
    // start at y = 12, below the top strip. In the bands, each side is cut at y = 200, in the
    // middle of its ink.
    const struct {
        const char* name;
        std::vector<Box> inked;
        std::vector<Box> pieces;
    } cases[] = {
        {"an outline in four sides", outline, outline},
        {"an outline cut into bands",
         outline,
         {{0, 0, W, 12},
          {0, 12, 12, 188},
          {W - 12, 12, 12, 188},
          {0, 200, 12, 188},
          {W - 12, 200, 12, 188},
          {0, H - 12, W, 12}}},
        {"two parts far apart in pieces with clear margins",
         {{7, 9, 30, 20}, {500, 350, 90, 41}},
         {{0, 0, 50, 40}, {480, 340, 120, 60}}},
        {"an outline and a panel inside",
         {{0, 0, W, 12}, {0, 0, 12, H}, {W - 12, 0, 12, H}, {100, 150, 300, 100}},
         {{0, 0, W, 12}, {0, 12, 12, H - 12}, {W - 12, 12, 12, H - 12}, {100, 150, 300, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rgba = layer(c.inked);
        Texture2D* a = whole(rgba);
        Texture2D* b = pieced(rgba, c.pieces);
        expectSamePicture(a, b);
    }
}

TEST_F(PlacedLayerTest, UnsoundPiecesLeaveThePictureItsStoredPixels) {
    // Two strips of 10 rows, stored one under the other, so the stored picture is 600 x 20 and the
    // whole one 600 x 400. That difference in height tells a refused table from an accepted one.
    const auto rgba = layer({{0, 0, W, 10}, {0, 390, W, 10}});
    const std::vector<Box> good = {{0, 0, W, 10}, {0, 390, W, 10}};
    const std::string png = piecedPng(rgba, good);
    const std::string table = piecesTable(good);
    // Takes the pieces chunk out again: 33 bytes are the signature and the header chunk, after
    // which withChunk put it, and 12 are its length, type and checksum around a table of 8 + 2 *
    // 24 = 56 bytes. If withChunk inserted elsewhere, this cut would have to move too.
    const std::string plain = png.substr(0, 33) + png.substr(33 + 12 + table.size());
    const auto entry = [](std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint32_t sx,
                          std::uint32_t sy) { return be32(x) + be32(y) + be32(w) + be32(h) + be32(sx) + be32(sy); };
    const std::string head = be32(W) + be32(H);
    struct Case {
        const char* name;
        std::string png;
    };
    // Each table breaks one rule. A placement that would be sound alone is refused beside pieces.
    // 0xFFFFFFFF + 2 wraps to 1 in 32 bits and would seem to fit. Stored row 11 plus 10 rows is
    // 21, past the 20 there are, and column 1 plus 600 is past the stored width.
    const Case cases[] = {
        {"no piece", withChunk(plain, "plPC", head)},
        {"a table cut short", withChunk(plain, "plPC", table.substr(0, table.size() - 1))},
        {"a byte too many", withChunk(plain, "plPC", table + '\0')},
        {"twice", withChunk(withChunk(plain, "plPC", table), "plPC", table)},
        {"with a placement", withChunk(withChunk(plain, "plPC", table), "plAC", placement(W, H, 0, 0))},
        {"a whole picture over the limits", withChunk(plain, "plPC", be32(16385) + be32(H) + table.substr(8))},
        {"stored pixels taller than the whole picture",
         withChunk(plain, "plPC", be32(W) + be32(10) + entry(0, 0, W, 10, 0, 0))},
        {"an empty piece", withChunk(plain, "plPC", head + entry(0, 0, 0, 10, 0, 0))},
        {"a piece past the whole picture", withChunk(plain, "plPC", head + entry(1, 0, W, 10, 0, 0))},
        {"a piece whose place wraps past 2^32", withChunk(plain, "plPC", head + entry(0xFFFFFFFFu, 0, 2, 10, 0, 0))},
        {"a piece past the stored pixels", withChunk(plain, "plPC", head + entry(0, 0, W, 10, 0, 11))},
        {"a piece wider than the stored pixels", withChunk(plain, "plPC", head + entry(0, 0, W, 10, 1, 0))},
    };
    for (const Case& c : cases) {
        Image image;
        ASSERT_TRUE(decodes(c.png, image)) << c.name;
        EXPECT_FALSE(image.isPlaced()) << c.name;
        EXPECT_EQ(image.getCanvasWidth(), W) << c.name;
        EXPECT_EQ(image.getCanvasHeight(), 20) << c.name;
        // A plain picture reports itself as one piece, not none, so code that walks the pieces
        // needs no special case.
        ASSERT_EQ(image.getPieces().size(), 1u) << c.name;
        Texture2D* t = texture(image);
        EXPECT_EQ(t->getPixelsWide(), W) << c.name;
        EXPECT_EQ(t->getPixelsHigh(), 20) << c.name;
    }
    Image image;
    // The sound table on the same pixels is accepted, so the refusals above come from the changes
    // made to it.
    ASSERT_TRUE(decodes(png, image));
    EXPECT_EQ(image.getPieces().size(), 2u);
}

} // namespace

TEST_F(ImageTest, TextureCacheLetsGoOfUnusedTexturesAskedForLeastRecently) {
    // Faces no longer shown stay decoded up to UNUSED_BYTES; past it each new
    // texture lets go of the unused ones asked for least recently, never of
    // one in use nor of the one just made.
    auto& cache = TextureCache::getInstance();
    // Starts from no unused textures, so that the byte count below is made up of this test's own.
    cache.removeUnusedTextures();
    constexpr int SIDE = 1024; // 4 MiB a texture
    const std::vector<unsigned char> rgba(std::size_t(SIDE) * SIDE * 4, 200);
    Image image;
    ASSERT_TRUE(image.initWithRawData(rgba.data(), SIDE, SIDE));
    // Three more textures than the allowance holds, so some must be let go whatever its size is.
    const int faces = int(TextureCache::UNUSED_BYTES / (std::size_t(SIDE) * SIDE * 4)) + 3;
    Texture2D* shown = cache.addImage(&image, "face0");
    // The first face is the one asked for longest ago, and only this reference keeps it from being
    // let go.
    shown->retain();
    for (int i = 1; i <= faces; ++i) {
        ASSERT_NE(cache.addImage(&image, "face" + std::to_string(i)), nullptr);
        // A hit in the cache also counts as being asked for. That leaves face2 as the oldest
        // unused texture and so the first to go, which the lookup below confirms.
        if (i == 2) cache.addImage(&image, "face1"); // asked again: now newer than face2
        EXPECT_LE(cache.unusedBytes(), TextureCache::UNUSED_BYTES) << i;
    }
    EXPECT_EQ(cache.getTextureForKey("face0"), shown); // in use
    EXPECT_EQ(cache.getTextureForKey("face2"), nullptr);
    EXPECT_NE(cache.getTextureForKey("face" + std::to_string(faces)), nullptr);
    // With the reference returned, the last call can free every texture made here, and no large
    // pictures stay in the shared cache.
    shown->release();
    cache.removeUnusedTextures();
}
