/*
 * Checks decoding pictures ahead of use, both through TextureCache, where prefetch queues a file
 * and addImage picks up the result, and through separate prefetchers with small byte limits. The
 * tests share one order: request, waitUntilIdle, look at what is held, then take. The wait matters
 * because decoding goes on beside the test, so counts read earlier would depend on timing.
 * Pictures taken this way are compared with ones decoded directly, by size, offset and pixels.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/render/DerivedSurfaceCache.h"
#include "engine/render/PicturePrefetcher.h"
#include "platform/engine/DrawingFixture.h"

using namespace engine;

namespace {

// A wiring tester's face as shipped: inked pieces, fewer pixels than it stands for.
const std::string FACE = METER_ASSET_DIR "/xxxhdpi/Q107/lcd/result_3w_ok.png";

class PicturePrefetcherTest : public enginetest::DrawingFixture {
protected:
    std::string full(const std::string& name) { return temp_.path() + name; }
    // Called again with the same name it writes that file anew, which the changed file test relies
    // on.
    std::string writeSquare(const std::string& name, int side, Color4B colour) {
        writePicture(name, side, side, [&](int, int) { return colour; });
        return full(name);
    }
    static bool samePixels(Texture2D* a, Texture2D* b) {
        cairo_surface_t* sa = a->getSurface();
        cairo_surface_t* sb = b->getSurface();
        // Size and stride must agree before the comparison below, which reads stride times height
        // bytes from both surfaces.
        const int h = cairo_image_surface_get_height(sa), stride = cairo_image_surface_get_stride(sa);
        if (cairo_image_surface_get_width(sa) != cairo_image_surface_get_width(sb) ||
            h != cairo_image_surface_get_height(sb) || stride != cairo_image_surface_get_stride(sb))
            return false;
        // cairo may still have drawing pending; flushing brings the bytes up to date before they
        // are read directly.
        cairo_surface_flush(sa);
        cairo_surface_flush(sb);
        return std::memcmp(cairo_image_surface_get_data(sa), cairo_image_surface_get_data(sb),
                           std::size_t(stride) * h) == 0;
    }
    // The sprite of the texture drawn at a quarter of its size.
    enginetest::ImagePtr drawReduced(Texture2D* texture) {
        auto* sprite = Sprite::createWithTexture(texture);
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setScale(0.25f);
        const Size size = texture->getContentSize();
        // The quarter is cut to whole pixels, then one is added so a fractional edge still fits: a
        // width of 101 gives 25.25, so 26.
        return render(sprite, int(size.width / 4) + 1, int(size.height / 4) + 1);
    }
    TextureCache& cache = TextureCache::getInstance();
};

TEST_F(PicturePrefetcherTest, FaceTakenFromAheadDrawsAsOneDecodedOnTheSpot) {
    // Set before either load, so both textures are made under the same factor.
    Director::getInstance()->setContentScaleFactor(3);
    Image image;
    ASSERT_TRUE(image.initWithImageFile(FACE));
    auto* onTheSpot = new Texture2D();
    ASSERT_TRUE(onTheSpot->initWithImage(&image));

    cache.prefetch({FACE});
    cache.getPrefetcher().waitUntilIdle();
    ASSERT_EQ(cache.getPrefetcher().heldCount(), 1u);
    Texture2D* ahead = cache.addImage(FACE);
    ASSERT_NE(ahead, nullptr);
    // The count falling to zero shows that addImage used the held picture and did not merely
    // decode the file again.
    EXPECT_EQ(cache.getPrefetcher().heldCount(), 0u);
    EXPECT_EQ(cache.getPrefetcher().heldBytes(), 0u);

    EXPECT_EQ(ahead->getContentSize(), onTheSpot->getContentSize());
    EXPECT_EQ(ahead->getPixelsWide(), onTheSpot->getPixelsWide());
    // A surface may cover just the inked part of its picture, so equal pixels are not enough:
    // their place within the picture must agree too.
    EXPECT_EQ(ahead->getSurfaceOffsetX(), onTheSpot->getSurfaceOffsetX());
    EXPECT_EQ(ahead->getSurfaceOffsetY(), onTheSpot->getSurfaceOffsetY());
    EXPECT_TRUE(samePixels(ahead, onTheSpot));
    const auto a = drawReduced(ahead), b = drawReduced(onTheSpot);
    ASSERT_EQ(a->getDataLen(), b->getDataLen());
    EXPECT_EQ(std::memcmp(a->getData(), b->getData(), a->getDataLen()), 0);
    // Loaded: asking again queues nothing.
    cache.prefetch({FACE});
    cache.getPrefetcher().waitUntilIdle();
    EXPECT_EQ(cache.getPrefetcher().heldCount(), 0u);
    onTheSpot->release();
}

TEST_F(PicturePrefetcherTest, KeepsWithinItsByteLimitAndGoesOnAsPicturesAreTaken) {
    // 32 x 32 pictures of ink throughout: 4 KiB each; room for two.
    const std::size_t one = 32 * 32 * 4;
    // 10240 bytes: two pictures take 8192, a third would make 12288, and the 64 x 64 one needs
    // 16384 by itself.
    PicturePrefetcher prefetcher(2 * one + one / 2);
    const std::string paths[] = {writeSquare("a.png", 32, {255, 0, 0, 255}), writeSquare("b.png", 32, {0, 255, 0, 255}),
                                 writeSquare("c.png", 32, {0, 0, 255, 255}),
                                 writeSquare("big.png", 64, {9, 9, 9, 255})};
    // Asked for first, so the test also shows that it does not hold up the requests behind it.
    prefetcher.request(paths[3]); // larger than the whole limit: never held
    for (int i = 0; i < 3; ++i) prefetcher.request(paths[i]);
    // Idle does not mean an empty queue: c is still waiting here, for lack of room.
    prefetcher.waitUntilIdle();
    EXPECT_EQ(prefetcher.heldCount(), 2u);
    EXPECT_EQ(prefetcher.heldBytes(), 2 * one);

    Texture2D::Pixels pixels;
    ASSERT_TRUE(prefetcher.take(paths[0], pixels));
    EXPECT_EQ(pixels.bytes(), one);
    prefetcher.waitUntilIdle();
    EXPECT_EQ(prefetcher.heldCount(), 2u); // c came in
    EXPECT_LE(prefetcher.heldBytes(), prefetcher.byteLimit());
    Texture2D::Pixels c, big;
    EXPECT_TRUE(prefetcher.take(paths[2], c));
    EXPECT_FALSE(prefetcher.take(paths[3], big));
    EXPECT_EQ(big.surface, nullptr);
}

TEST_F(PicturePrefetcherTest, PictureBeingOpenedGoesFirstAndPassesTheLimitOnceNothingElseIsHeld) {
    const std::size_t one = 32 * 32 * 4;
    // 6144 bytes: a fits with its 4096, but b beside it would make 8192.
    PicturePrefetcher prefetcher(one + one / 2);
    const std::string a = writeSquare("a.png", 32, {255, 0, 0, 255}), b = writeSquare("b.png", 32, {0, 255, 0, 255});
    const std::string big = writeSquare("big.png", 256, {9, 9, 9, 255}); // past the limit
    prefetcher.request(a);
    prefetcher.waitUntilIdle();
    ASSERT_EQ(prefetcher.heldCount(), 1u);
    prefetcher.request(b);
    // Requested after b, yet it must come in before it.
    prefetcher.requestOpening(big);
    prefetcher.waitUntilIdle();
    // Waits, ahead of b, while a is held.
    EXPECT_EQ(prefetcher.heldCount(), 1u);
    EXPECT_TRUE(prefetcher.pending(big));

    Texture2D::Pixels pixels;
    ASSERT_TRUE(prefetcher.take(a, pixels));
    prefetcher.waitUntilIdle();
    EXPECT_EQ(prefetcher.heldCount(), 1u) << "the opened picture alone, past the limit";
    EXPECT_TRUE(prefetcher.pending(b));
    ASSERT_TRUE(prefetcher.take(big, pixels));
    // 256 x 256 x 4 is 262144 bytes, or 64 times 4096: the reduced copies are not in this figure.
    EXPECT_EQ(pixels.bytes(), 64 * one);
    // It comes with its reduced copies, down to 64 pixels a side, drawn from at once.
    for (int level : {1, 2})
        EXPECT_NE(DerivedSurfaceCache::existingReduced(pixels.surface, 0, 0, 256, 256, level), nullptr) << level;
    // Each level halves the side: 128, then 64. Level 3 would be 32, below the smallest made.
    EXPECT_EQ(DerivedSurfaceCache::existingReduced(pixels.surface, 0, 0, 256, 256, 3), nullptr);
    prefetcher.waitUntilIdle();
    Texture2D::Pixels small;
    ASSERT_TRUE(prefetcher.take(b, small)) << "the others come in once it is taken";
    EXPECT_EQ(DerivedSurfaceCache::existingReduced(small.surface, 0, 0, 32, 32, 1), nullptr) << "only the opened one's";

    // Without the exception it is never decoded ahead.
    prefetcher.request(writeSquare("big2.png", 64, {9, 9, 9, 255}));
    // Nothing is held now, yet 16384 bytes still exceed the limit: an empty store lets in an
    // oversized picture only through requestOpening.
    prefetcher.waitUntilIdle();
    EXPECT_EQ(prefetcher.heldCount(), 0u);
}

TEST_F(PicturePrefetcherTest, ChangedOrUndecodableFileIsLoadedAsWithoutIt) {
    const std::string changed = writeSquare("changed.png", 8, {255, 0, 0, 255});
    const std::string broken = full("broken.png");
    // The PNG signature is right but no valid picture follows, so the failure comes from decoding
    // the contents.
    std::ofstream(broken) << "\x89PNG\r\n\x1a\n not a picture";
    cache.prefetch({changed, broken});
    cache.getPrefetcher().waitUntilIdle();
    EXPECT_EQ(cache.getPrefetcher().heldCount(), 1u);
    // The red picture is still held when its file turns blue, so addImage must notice the change
    // and read the file again.
    writeSquare("changed.png", 8, {0, 0, 255, 255});

    Texture2D* texture = cache.addImage(changed);
    ASSERT_NE(texture, nullptr);
    auto* sprite = Sprite::createWithTexture(texture);
    sprite->setAnchorPoint(Vec2(0, 0));
    auto drawn = render(sprite, 8, 8);
    EXPECT_EQ(pixel(*drawn, 4, 4), Color4B(0, 0, 255, 255));
    EXPECT_EQ(cache.addImage(broken), nullptr);
    // The outdated red picture must be gone as well, not left counting against the limit.
    EXPECT_EQ(cache.getPrefetcher().heldBytes(), 0u);
}

TEST_F(PicturePrefetcherTest, ResetAndShutdownDropWhatIsQueuedOrInFlight) {
    cache.prefetch({FACE});
    Director::getInstance()->reset(); // may fall while the face decodes
    cache.getPrefetcher().waitUntilIdle();
    EXPECT_EQ(cache.getPrefetcher().heldCount(), 0u);
    EXPECT_NE(cache.addImage(FACE), nullptr);

    // Destroyed with a decode in flight and more queued: joins, leaks nothing.
    auto prefetcher = std::make_unique<PicturePrefetcher>(std::size_t(64) * 1024 * 1024);
    prefetcher->request(FACE);
    prefetcher->request(writeSquare("queued.png", 16, {1, 2, 3, 255}));
    // Destroys the prefetcher with no wait beforehand, so its destructor meets unfinished work.
    prefetcher.reset();

    // A take of the picture in flight drops it.
    PicturePrefetcher taken(std::size_t(64) * 1024 * 1024);
    taken.request(FACE);
    Texture2D::Pixels pixels;
    // The result is left unchecked because it depends on whether the decode has finished; in both
    // cases nothing may be held afterwards.
    taken.take(FACE, pixels);
    taken.waitUntilIdle();
    EXPECT_EQ(taken.heldCount(), 0u);
}

} // namespace
