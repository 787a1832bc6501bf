// Pictures drawn reduced come from halved copies kept with the picture, close
// to what cairo's good filter gives and refreshed when a render target's
// pixels change; a region of one colour is drawn as that exact colour; a
// picture at its own size stays pixel for pixel.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/LayerColor.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/render/ClearedPicture.h"
#include "engine/render/DerivedSurfaceCache.h"
#include "engine/render/PictureBudget.h"
#include "engine/render/RenderContext.h"
#include "platform/engine/DrawingFixture.h"

namespace {

using engine::Color4B;
using engine::DerivedSurfaceCache;
using engine::Vec2;
using enginetest::ImagePtr;

cairo_surface_t* surfaceOf(int w, int h, const std::vector<uint32_t>& pixels) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x] =
                pixels[std::size_t(y) * w + x];
    cairo_surface_mark_dirty(s);
    return s;
}

uint32_t at(cairo_surface_t* s, int x, int y) {
    cairo_surface_flush(s);
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                             y * cairo_image_surface_get_stride(s))[x];
}

class DerivedSurfaceCacheTest : public enginetest::DrawingFixture {
protected:
    // The sprite of a file drawn into a w x h picture at (x, y) with its lower-left corner, scaled.
    ImagePtr drawn(const std::string& file, float scale, int w, int h, Vec2 at = Vec2()) {
        auto* sprite = engine::Sprite::create(file);
        EXPECT_NE(sprite, nullptr);
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(at);
        sprite->setScale(scale);
        return render(sprite, w, h);
    }
};

} // namespace

TEST_F(DerivedSurfaceCacheTest, HalvingAveragesTwoByTwoBlocksAndCountsAnOddEdgeTwice) {
    // 3 x 2 premultiplied pixels.
    cairo_surface_t* s = surfaceOf(3, 2, {0xff000000, 0xff0000ff, 0x80800000, 0xffffffff, 0xff0000ff, 0x00000000});
    cairo_surface_t* half = DerivedSurfaceCache::halve(s, 0, 0, 3, 2);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(half), 2);
    EXPECT_EQ(cairo_image_surface_get_height(half), 1);
    struct Case {
        int x;
        uint32_t expected;
        const char* why;
    };
    const Case cases[] = {
        {0, 0xff4040bf, "four pixels, each channel rounded"},
        {1, 0x40400000, "the odd last column counts twice"},
    };
    for (const Case& c : cases) EXPECT_EQ(at(half, c.x, 0), c.expected) << c.why;
    cairo_surface_destroy(half);

    // A region: only its own pixels count.
    cairo_surface_t* region = DerivedSurfaceCache::halve(s, 1, 0, 1, 2);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(at(region, 0, 0), 0xff0000ffu);
    cairo_surface_destroy(region);
    EXPECT_EQ(DerivedSurfaceCache::halve(s, 2, 0, 2, 2), nullptr) << "a region past the edge";
    cairo_surface_destroy(s);
}

TEST_F(DerivedSurfaceCacheTest, HalvingRoundsEveryChannelOfEveryBlockAlike) {
    // Odd sizes and every channel value: each result channel is the rounded
    // mean of its block's four (an odd edge counting twice).
    struct Region {
        int x, y, width, height;
    };
    struct Picture {
        int width, height;
        std::vector<Region> regions;
    };
    // The whole picture, and regions of odd and even widths at odd and even
    // offsets (runs of whole blocks of every length, then an odd edge); a
    // picture of several megabytes is halved a band of rows per thread.
    const Picture cases[] = {
        {37, 23, {{0, 0, 37, 23}, {3, 1, 30, 21}, {2, 2, 35, 20}, {5, 0, 9, 4}, {1, 3, 7, 5}}},
        {1201, 1203, {{0, 0, 1201, 1203}, {1, 2, 1198, 1201}}},
    };
    for (const Picture& c : cases) {
        const int w = c.width, h = c.height;
        std::vector<uint32_t> pixels(std::size_t(w) * h);
        uint32_t seed = 12345;
        for (uint32_t& p : pixels) {
            seed = seed * 1664525u + 1013904223u;
            p = seed;
        }
        pixels[0] = pixels[1] = pixels[w] = pixels[w + 1] = 0xffffffffu; // the largest sums
        cairo_surface_t* s = surfaceOf(w, h, pixels);
        for (const Region& r : c.regions) {
            cairo_surface_t* half = DerivedSurfaceCache::halve(s, r.x, r.y, r.width, r.height);
            ASSERT_NE(half, nullptr);
            cairo_surface_flush(half);
            const unsigned char* data = cairo_image_surface_get_data(half);
            const int stride = cairo_image_surface_get_stride(half);
            for (int y = 0; y < (r.height + 1) / 2; ++y)
                for (int x = 0; x < (r.width + 1) / 2; ++x) {
                    const int x0 = r.x + 2 * x, x1 = r.x + std::min(2 * x + 1, r.width - 1);
                    const int y0 = r.y + 2 * y, y1 = r.y + std::min(2 * y + 1, r.height - 1);
                    const uint32_t block[4] = {pixels[std::size_t(y0) * w + x0], pixels[std::size_t(y0) * w + x1],
                                               pixels[std::size_t(y1) * w + x0], pixels[std::size_t(y1) * w + x1]};
                    uint32_t want = 0;
                    for (int shift = 0; shift < 32; shift += 8) {
                        uint32_t sum = 2;
                        for (uint32_t v : block) sum += (v >> shift) & 0xFF;
                        want |= (sum >> 2) << shift;
                    }
                    const uint32_t got = reinterpret_cast<const uint32_t*>(data + std::size_t(y) * stride)[x];
                    if (got != want) {
                        ADD_FAILURE() << w << "x" << h << " region " << r.x << "," << r.y << " " << r.width << "x"
                                      << r.height << ": " << x << "," << y;
                        x = r.width, y = r.height; // one failure per region
                    }
                }
            cairo_surface_destroy(half);
        }
        cairo_surface_destroy(s);
    }
}

TEST_F(DerivedSurfaceCacheTest, InkBoundsHoldEveryPixelThatIsNotClear) {
    // Ink at the region's edges, at and beside every multiple of 16 and
    // alone, in regions of several widths: the box is the smallest that holds it.
    const int w = 70, h = 5;
    struct Case {
        const char* name;
        int x, width;
        std::vector<int> inkColumns; // on row 2
    };
    const Case cases[] = {{"none", 0, w, {}},
                          {"first and last column", 0, w, {0, w - 1}},
                          {"beside a block edge", 0, w, {15, 16}},
                          {"one pixel in the middle", 0, w, {33}},
                          {"one pixel in a region", 5, 40, {20}},
                          {"ink outside the region only", 5, 40, {2, 60}},
                          {"a region narrower than a block", 30, 9, {31, 37}},
                          {"near the region's right edge", 3, 64, {64, 66}}};
    for (const Case& c : cases) {
        std::vector<uint32_t> pixels(std::size_t(w) * h, 0);
        for (int column : c.inkColumns) pixels[std::size_t(2) * w + column] = 0x01000000u;
        cairo_surface_t* s = surfaceOf(w, h, pixels);
        int want[4] = {0, 0, 0, 0};
        bool any = false;
        for (int column : c.inkColumns) {
            if (column < c.x || column >= c.x + c.width) continue;
            want[0] = any ? std::min(want[0], column) : column;
            want[2] = any ? std::max(want[2], column + 1) : column + 1;
            want[1] = 2;
            want[3] = 3;
            any = true;
        }
        int box[4] = {-1, -1, -1, -1};
        EXPECT_EQ(DerivedSurfaceCache::inkBounds(s, c.x, 0, c.width, h, box), any) << c.name;
        if (any) {
            for (int k = 0; k < 4; ++k) EXPECT_EQ(box[k], want[k]) << c.name << ", " << k;
        }
        cairo_surface_destroy(s);
    }
}

TEST_F(DerivedSurfaceCacheTest, SingleColourOnlyForARegionOfOneColour) {
    cairo_surface_t* s = surfaceOf(3, 2, {0x80402010, 0x80402010, 0xff000000, 0x80402010, 0x80402010, 0x80402010});
    cairo_surface_t* colour = DerivedSurfaceCache::singleColour(s, 0, 0, 2, 2);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(at(colour, 0, 0), 0x80402010u);
    EXPECT_EQ(DerivedSurfaceCache::singleColour(s, 0, 0, 2, 2), colour) << "kept with the surface";
    EXPECT_EQ(DerivedSurfaceCache::singleColour(s, 0, 0, 3, 2), nullptr);
    EXPECT_EQ(DerivedSurfaceCache::singleColour(s, 1, 0, 2, 1), nullptr);
    cairo_surface_destroy(s); // takes what is kept with it (checked by the sanitizers)
}

TEST_F(DerivedSurfaceCacheTest, APictureDrawnReducedIsCloseToTheGoodFilter) {
    // Artwork: a ring with soft edges over a gradient.
    const std::string file = writePicture("ring.png", 96, 64, [](int x, int y) {
        const float r = std::hypot(x - 48.0f, y - 32.0f);
        const float ink = std::clamp(4 - std::fabs(r - 22), 0.0f, 1.0f);
        return Color4B(uint8_t(200 * (1 - ink) + 20 * ink), uint8_t(x * 2), uint8_t(255 - y * 3), 255);
    });
    for (const float scale : {0.3f, 1 / 2.25f, 1 / 3.0f, 0.125f}) {
        SCOPED_TRACE(scale);
        ImagePtr got = drawn(file, scale, 40, 30);
        // The same drawing through cairo's good filter.
        engine::Texture2D* texture = engine::TextureCache::getInstance().addImage(file);
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30);
        cairo_t* cr = cairo_create(target);
        cairo_translate(cr, 0, 30 - 64 * scale);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, texture->getSurface(), 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_rectangle(cr, 0, 0, 96, 64);
        cairo_fill(cr);
        cairo_destroy(cr);
        ImagePtr want(engine::Renderer::newImageOfSurface(target));
        cairo_surface_destroy(target);
        const int w = std::min(40, int(96 * scale)), h = std::min(30, int(64 * scale));
        int total = 0, worst = 0;
        for (int y = 30 - h + 1; y < 29; ++y)
            for (int x = 1; x < w - 1; ++x) {
                const int d = enginetest::premultipliedDifference(pixel(*got, x, y), pixel(*want, x, y));
                total += d;
                worst = std::max(worst, d);
            }
        EXPECT_LT(double(total) / ((w - 2) * (h - 2)), 4.0) << "mean difference";
        EXPECT_LT(worst, 40);
    }

    // One-pixel checks average to an even grey: no moire.
    const std::string checks = writePicture("checks.png", 96, 64, [](int x, int y) {
        return (x + y) % 2 ? Color4B(0, 0, 0, 255) : Color4B(255, 255, 255, 255);
    });
    for (const float scale : {0.3f, 1 / 2.25f, 0.125f}) {
        ImagePtr got = drawn(checks, scale, 40, 30);
        for (int y = std::max(1, 30 - int(64 * scale) + 1); y < 29; ++y)
            for (int x = 1; x < std::min(39, int(96 * scale) - 1); ++x)
                ASSERT_TRUE(enginetest::near(pixel(*got, x, y), Color4B(128, 128, 128, 255), 2))
                    << scale << ": " << x << "," << y;
    }
}

TEST_F(DerivedSurfaceCacheTest, AReducedRenderTargetShowsItsNewPixelsAfterAChange) {
    auto* rt = engine::RenderTexture::create(64, 64);
    ASSERT_NE(rt, nullptr);
    auto paint = [&](const Color4B& c) {
        rt->beginWithClear(0, 0, 0, 0);
        engine::LayerColor::create(c, 64, 64)->visit(*engine::RenderContext::current(),
                                                     engine::AffineTransform::identity());
        rt->end();
    };
    auto* sprite = engine::Sprite::createWithTexture(rt->getSprite()->getTexture());
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setScale(0.125f);
    paint(Color4B(255, 0, 0, 255));
    EXPECT_EQ(pixel(*render(sprite, 8, 8), 4, 4), Color4B(255, 0, 0, 255));
    paint(Color4B(0, 0, 255, 255));
    EXPECT_EQ(pixel(*render(sprite, 8, 8), 4, 4), Color4B(0, 0, 255, 255)) << "not the copy of the old pixels";
}

TEST_F(DerivedSurfaceCacheTest, APictureAtItsOwnSizeOrARegionOfOneColourStaysExact) {
    const std::string file = writePicture("mixed.png", 8, 6, [](int x, int y) {
        return x < 4 ? Color4B(uint8_t(30 * x), uint8_t(40 * y), 200, uint8_t(100 + 20 * y))
                     : Color4B(90, 180, 60, 128);
    });
    ImagePtr native = drawn(file, 1, 10, 8, Vec2(1, 1));
    engine::Image source;
    ASSERT_TRUE(source.initWithImageFile(temp_.path() + file));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            Color4B want;
            source.getPixel(x, y, want.r, want.g, want.b, want.a);
            ASSERT_EQ(enginetest::premultipliedDifference(pixel(*native, x + 1, y + 1), want), 0) << x << "," << y;
        }

    // The plain right half stretched 10 times: its colour, exactly, everywhere inside.
    auto* half = engine::Sprite::create(file, engine::Rect(4, 0, 4, 6));
    ASSERT_NE(half, nullptr);
    half->setAnchorPoint(Vec2(0, 0));
    half->setScale(10);
    ImagePtr stretched = render(half, 40, 60);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {20, 30}, {39, 59}})
        EXPECT_EQ(enginetest::premultipliedDifference(pixel(*stretched, x, y), Color4B(90, 180, 60, 128)), 0)
            << x << "," << y;
}

TEST_F(DerivedSurfaceCacheTest, ACopiedStretchedDrawingMatchesAFreshOneWhereverItIsDrawn) {
    // 8 x 8 soft colours stretched over 300 x 300 pixels: large enough to be kept.
    const std::string file = writePicture("soft.png", 8, 8, [](int x, int y) {
        return Color4B(uint8_t(30 * x), uint8_t(25 * y), uint8_t(200 - 20 * x), uint8_t(150 + 12 * y));
    });
    engine::Image image;
    ASSERT_TRUE(image.initWithImageFile(temp_.path() + file));
    auto stretched = [&](engine::Texture2D* texture, Vec2 at) {
        auto* sprite = engine::Sprite::createWithTexture(texture);
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(at);
        sprite->setScale(300.0f / 8);
        return render(sprite, 320, 320);
    };
    auto* kept = new engine::Texture2D();
    ASSERT_TRUE(kept->initWithImage(&image));
    struct Case {
        const char* name;
        Vec2 at;
    };
    const Case cases[] = {{"first drawing", {3, 4}},
                          {"the same again (the kept copy)", {3, 4}},
                          {"moved across by whole pixels", {10, 4}},
                          {"moved across by a fraction of a pixel", {10.4f, 4}},
                          {"moved up by a fraction of a pixel", {10.4f, 4.6f}},
                          {"back to the first place", {3, 4}}};
    for (const Case& c : cases) {
        auto* fresh = new engine::Texture2D(); // nothing kept with it yet
        ASSERT_TRUE(fresh->initWithImage(&image));
        ImagePtr got = stretched(kept, c.at), want = stretched(fresh, c.at);
        fresh->release();
        for (int y = 0; y < 320; y += 3)
            for (int x = 0; x < 320; x += 3)
                ASSERT_EQ(pixel(*got, x, y), pixel(*want, x, y)) << c.name << ": " << x << "," << y;
    }
    kept->release();
}

TEST_F(DerivedSurfaceCacheTest, ADrawnCopyIsMarkedOpaqueOnlyWhenEveryPixelIsOpaque) {
    cairo_surface_t* s = surfaceOf(2, 2, {0xff102030, 0xff102030, 0xff102030, 0xff102030});
    struct Case {
        double key;
        double alpha;
        bool opaque;
    };
    const Case cases[] = {{1, 1.0, true}, {2, 0.5, false}};
    for (const Case& c : cases) {
        auto paint = [&](cairo_t* cr) {
            cairo_set_source_rgba(cr, 0.2, 0.4, 0.6, c.alpha);
            cairo_paint(cr);
        };
        bool opaque = !c.opaque;
        EXPECT_EQ(DerivedSurfaceCache::drawn(s, {c.key}, 4, 3, paint, &opaque), nullptr) << "asked for once";
        EXPECT_FALSE(opaque) << "nothing kept yet";
        cairo_surface_t* copy = DerivedSurfaceCache::drawn(s, {c.key}, 4, 3, paint, &opaque);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(opaque, c.opaque) << "alpha " << c.alpha;
        opaque = !c.opaque;
        EXPECT_EQ(DerivedSurfaceCache::drawn(s, {c.key}, 4, 3, paint, &opaque), copy);
        EXPECT_EQ(opaque, c.opaque) << "alpha " << c.alpha << ", kept";
    }
    cairo_surface_destroy(s);
}

TEST_F(DerivedSurfaceCacheTest, OnePicturesCopiesHoldAtMostItsShareLeastRecentlyDrawnGoingFirst) {
    // A picture panned zoomed is copied at each place it comes back to: the
    // copies of 4 MiB each stay within the picture's share, the one drawn
    // least recently going first, and the budget forgets those let go.
    cairo_surface_t* plan = surfaceOf(1, 1, {0xff102030});
    auto paint = [](cairo_t* cr) {
        cairo_set_source_rgba(cr, 0.2, 0.4, 0.6, 1);
        cairo_paint(cr);
    };
    constexpr int SIDE = 1024;
    constexpr std::size_t COPY_BYTES = std::size_t(SIDE) * SIDE * 4;
    const int places = int(DerivedSurfaceCache::PICTURE_COPY_BYTES / COPY_BYTES) + 1;
    auto copyAt = [&](int place) {
        const std::vector<double> key = {double(place), 0.5, 77};
        if (cairo_surface_t* copy = DerivedSurfaceCache::drawn(plan, key, SIDE, SIDE, paint)) return copy;
        return DerivedSurfaceCache::drawn(plan, key, SIDE, SIDE, paint);
    };
    const std::size_t before = engine::PictureBudget::shared().bytes(engine::PictureBudget::Kind::COPY);
    ASSERT_NE(copyAt(0), nullptr);
    for (int place = 1; place < places; ++place) {
        ASSERT_NE(copyAt(place), nullptr) << place;
        // The first place drawn again: it stays, the next oldest goes.
        if (place == 1) ASSERT_NE(DerivedSurfaceCache::existingCopy(plan, {0, 0.5, 77}), nullptr);
    }
    EXPECT_NE(DerivedSurfaceCache::existingCopy(plan, {0, 0.5, 77}), nullptr) << "drawn lately";
    EXPECT_EQ(DerivedSurfaceCache::existingCopy(plan, {1, 0.5, 77}), nullptr) << "drawn least recently";
    EXPECT_NE(DerivedSurfaceCache::existingCopy(plan, {double(places - 1), 0.5, 77}), nullptr) << "made last";
    const std::size_t held = engine::PictureBudget::shared().bytes(engine::PictureBudget::Kind::COPY) - before;
    EXPECT_LE(held, DerivedSurfaceCache::PICTURE_COPY_BYTES + COPY_BYTES);
    cairo_surface_destroy(plan);
    EXPECT_EQ(engine::PictureBudget::shared().bytes(engine::PictureBudget::Kind::COPY), before);
}

TEST_F(DerivedSurfaceCacheTest, ANewPictureWhereAnotherWasCopiedLatelyIsCopiedAtOnce) {
    // One picture after another at one place (a display's faces): the first
    // is kept once asked for twice, each next at its first drawing; anywhere
    // else a new picture is still drawn directly the first time.
    auto paint = [](cairo_t* cr) {
        cairo_set_source_rgba(cr, 0.2, 0.4, 0.6, 0.5);
        cairo_paint(cr);
    };
    const std::vector<double> place = {7, 0.5, 3}, elsewhere = {8, 0.5, 3};
    cairo_surface_t* faces[] = {surfaceOf(1, 1, {0xff102030}), surfaceOf(1, 1, {0xff203040}),
                                surfaceOf(1, 1, {0xff304050})};
    EXPECT_EQ(DerivedSurfaceCache::drawn(faces[0], place, 4, 3, paint), nullptr);
    ASSERT_NE(DerivedSurfaceCache::drawn(faces[0], place, 4, 3, paint), nullptr);
    for (cairo_surface_t* next : {faces[1], faces[2]}) {
        EXPECT_EQ(DerivedSurfaceCache::drawn(next, elsewhere, 4, 3, paint), nullptr);
        cairo_surface_t* copy = DerivedSurfaceCache::drawn(next, place, 4, 3, paint);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(DerivedSurfaceCache::drawn(next, place, 4, 3, paint), copy);
        EXPECT_EQ(at(copy, 2, 1), at(DerivedSurfaceCache::drawn(faces[0], place, 4, 3, paint), 2, 1));
    }
    for (cairo_surface_t* face : faces) cairo_surface_destroy(face);
}

TEST_F(DerivedSurfaceCacheTest, CopiedAndOneColourDrawingsOverAnotherLayerMatchFreshOnes) {
    // Opaque, partly clear and one-colour pictures stretched over a coloured
    // layer, at whole and fractional places and at full and half opacity:
    // drawn again and again from the copies kept with the picture, every
    // pixel stays as drawn from a fresh picture, the layer beneath showing
    // wherever the picture does not cover it.
    const std::string opaque = writePicture("opaque.png", 8, 8, [](int x, int y) {
        return Color4B(uint8_t(30 * x), uint8_t(25 * y), uint8_t(200 - 20 * x), 255);
    });
    const std::string partly = writePicture("partly.png", 8, 8, [](int x, int y) {
        return Color4B(uint8_t(30 * x), uint8_t(25 * y), 90, uint8_t(x == 0 ? 0 : 255));
    });
    const std::string single = writePicture("single.png", 6, 6, [](int, int) { return Color4B(40, 160, 90, 255); });
    struct Case {
        const char* name;
        const std::string& file;
        Vec2 at;
        uint8_t opacity;
    };
    const Case cases[] = {{"opaque, whole pixels", opaque, {4, 6}, 255},
                          {"opaque, fractional place", opaque, {4.3f, 6.6f}, 255},
                          {"opaque, half opacity", opaque, {4, 6}, 128},
                          {"partly clear", partly, {4, 6}, 255},
                          {"one colour", single, {4, 6}, 255},
                          {"one colour, fractional place", single, {4.5f, 6.25f}, 255},
                          {"one colour, half opacity", single, {4, 6}, 128}};
    for (const Case& c : cases) {
        engine::Image image;
        ASSERT_TRUE(image.initWithImageFile(temp_.path() + c.file));
        auto scene = [&](engine::Texture2D* texture) {
            auto* root = engine::Node::create();
            root->addChild(engine::LayerColor::create(Color4B(200, 30, 60, 255), 320, 320));
            auto* sprite = engine::Sprite::createWithTexture(texture);
            sprite->setAnchorPoint(Vec2(0, 0));
            sprite->setPosition(c.at);
            sprite->setScale(280.0f / float(image.getWidth()));
            sprite->setOpacity(c.opacity);
            root->addChild(sprite);
            return render(root, 320, 320);
        };
        auto* kept = new engine::Texture2D();
        ASSERT_TRUE(kept->initWithImage(&image));
        auto* fresh = new engine::Texture2D();
        ASSERT_TRUE(fresh->initWithImage(&image));
        const ImagePtr want = scene(fresh);
        fresh->release();
        for (int round = 0; round < 3; ++round) { // asked once, copied, drawn from the copy
            const ImagePtr got = scene(kept);
            for (int y = 0; y < 320; y += 3)
                for (int x = 0; x < 320; x += 3)
                    ASSERT_EQ(pixel(*got, x, y), pixel(*want, x, y))
                        << c.name << ", round " << round << ": " << x << "," << y;
        }
        kept->release();
        // The layer shows around the picture, and an opaque picture's pixels come out as they are.
        EXPECT_EQ(pixel(*want, 1, 318), Color4B(200, 30, 60, 255)) << c.name;
        if (&c.file == &single && c.opacity == 255) {
            EXPECT_EQ(pixel(*want, 150, 150), Color4B(40, 160, 90, 255));
        }
    }
}

TEST_F(DerivedSurfaceCacheTest, FacesCopiedAtTheTabletsShareMatchOnesDrawnDirectly) {
    // A wiring tester's faces drawn one after another at the share the
    // tablet shows them at, on a whole pixel: the first drawn directly, then
    // from its kept copy (megabytes, made on a surface several threads
    // touched first), the next kept at once. Every drawing lays down the
    // same bytes as the face drawn directly with nothing kept.
    const std::string faces[] = {METER_ASSET_DIR "/xxxhdpi/Q107/lcd/result_3w_ok.png",
                                 METER_ASSET_DIR "/xxxhdpi/Q107/lcd/result_3w_rev_ln.png"};
    engine::Director::getInstance()->setContentScaleFactor(1);
    const float scale = 0.62f;
    engine::Image first;
    ASSERT_TRUE(first.initWithImageFile(faces[0]));
    const int w = int(first.getFullWidth() * scale) + 8, h = int(first.getFullHeight() * scale) + 8;
    auto draw = [&](engine::Texture2D* texture, bool keeps) {
        auto* sprite = engine::Sprite::createWithTexture(texture);
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(Vec2(3, 3));
        sprite->setScale(scale);
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        {
            engine::RenderContext ctx(target, engine::AffineTransform{1, 0, 0, -1, 0, float(h)});
            ctx.setDrawsCopies(keeps);
            ctx.clear(engine::Color4F(0, 0, 0, 0));
            engine::Renderer::render(sprite, ctx);
        }
        ImagePtr image(engine::Renderer::newImageOfSurface(target));
        cairo_surface_destroy(target);
        return image;
    };
    const char* const rounds[] = {"drawn first", "its kept copy made", "its kept copy laid again"};
    for (const std::string& face : faces) {
        engine::Image image;
        ASSERT_TRUE(image.initWithImageFile(face));
        ASSERT_EQ(image.getFullWidth(), first.getFullWidth());
        auto* texture = new engine::Texture2D();
        ASSERT_TRUE(texture->initWithImage(&image));
        const ImagePtr want = draw(texture, false);
        for (const char* round : rounds) {
            const ImagePtr got = draw(texture, true);
            ASSERT_EQ(got->getDataLen(), want->getDataLen());
            EXPECT_EQ(std::memcmp(got->getData(), want->getData(), got->getDataLen()), 0) << face << ": " << round;
        }
        texture->release();
    }

    // The surface such copies are made on starts clear at any size; one too
    // large to make comes back in cairo's error state.
    const int sizes[][2] = {{1, 1}, {7, 3}, {1100, 1300}};
    for (const auto& size : sizes) {
        cairo_surface_t* s = engine::ClearedPicture::create(size[0], size[1]);
        ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_image_surface_get_width(s), size[0]);
        EXPECT_EQ(cairo_image_surface_get_height(s), size[1]);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const std::size_t bytes = std::size_t(cairo_image_surface_get_stride(s)) * size[1];
        EXPECT_TRUE(std::all_of(data, data + bytes, [](unsigned char b) { return b == 0; })) << size[0];
        cairo_surface_destroy(s);
    }
    cairo_surface_t* tooLarge = engine::ClearedPicture::create(1 << 20, 1 << 20);
    EXPECT_NE(cairo_surface_status(tooLarge), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(tooLarge);
}

TEST_F(DerivedSurfaceCacheTest, ReducedCopiesCountInTheBudgetAndComeBackTheSameOnceLetGo) {
    // Reduced copies made ahead (a worker's decode) or when drawn are counted
    // at their first drawing; over the budget, those not drawn this frame go
    // (but the one drawn last) and are made again alike when next asked for.
    using Kind = engine::PictureBudget::Kind;
    engine::PictureBudget& budget = engine::PictureBudget::shared();
    constexpr int SIDE = 64;
    std::vector<uint32_t> pixels(SIDE * SIDE);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xff000000u | uint32_t(i * 2654435761u >> 8);
    cairo_surface_t* plan = surfaceOf(SIDE, SIDE, pixels);
    const std::size_t before = budget.bytes(Kind::REDUCED);
    DerivedSurfaceCache::reduceAhead(plan, 8);
    EXPECT_EQ(budget.bytes(Kind::REDUCED), before) << "made ahead: not counted off the drawing thread";
    ASSERT_NE(DerivedSurfaceCache::reduced(plan, 0, 0, SIDE, SIDE, 2), nullptr);
    constexpr std::size_t HALF = 32 * 32 * 4, QUARTER = 16 * 16 * 4, EIGHTH = 8 * 8 * 4;
    EXPECT_EQ(budget.bytes(Kind::REDUCED) - before, HALF + QUARTER + EIGHTH) << "every level counted once drawn";
    cairo_surface_t* half = DerivedSurfaceCache::existingReduced(plan, 0, 0, SIDE, SIDE, 1);
    ASSERT_NE(half, nullptr);
    const auto samples = [](cairo_surface_t* s) {
        return std::vector<uint32_t>{at(s, 0, 0), at(s, 7, 3), at(s, 31, 31)};
    };
    const std::vector<uint32_t> first = samples(half);

    budget.beginFrame();
    budget.setLimit(1);
    budget.setLimit(engine::PictureBudget::SHARED_BYTES);
    EXPECT_EQ(budget.bytes(Kind::REDUCED) - before, QUARTER) << "not drawn this frame: let go, but the last drawn";
    EXPECT_EQ(DerivedSurfaceCache::existingReduced(plan, 0, 0, SIDE, SIDE, 1), nullptr);
    EXPECT_EQ(DerivedSurfaceCache::existingReduced(plan, 0, 0, SIDE, SIDE, 3), nullptr);
    half = DerivedSurfaceCache::reduced(plan, 0, 0, SIDE, SIDE, 1);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(samples(half), first) << "made again alike";
    ASSERT_NE(DerivedSurfaceCache::reduced(plan, 0, 0, SIDE, SIDE, 3), nullptr);

    // Drawn this frame, reduced copies stay over the budget.
    budget.setLimit(1);
    EXPECT_NE(DerivedSurfaceCache::existingReduced(plan, 0, 0, SIDE, SIDE, 1), nullptr);
    EXPECT_NE(DerivedSurfaceCache::existingReduced(plan, 0, 0, SIDE, SIDE, 3), nullptr);
    budget.setLimit(engine::PictureBudget::SHARED_BYTES);
    cairo_surface_destroy(plan);
    EXPECT_EQ(budget.bytes(Kind::REDUCED), before) << "the picture gone, so are its copies";
}
