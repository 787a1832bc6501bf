#pragma once
// Shared set-up of the drawing tests: assets from the build's asset folder,
// a temporary folder for generated pictures and written files, clean caches,
// and helpers to make pictures and read pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "support/TempFolder.h"

namespace enginetest {

struct ReleaseRef {
    void operator()(engine::Ref* r) const {
        if (r) r->release();
    }
};
using ImagePtr = std::unique_ptr<engine::Image, ReleaseRef>;

class DrawingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance()->reset();
        auto* files = engine::FileUtils::getInstance();
        files->setDefaultResourceRootPath(METER_ASSET_DIR "/");
        files->setSearchPaths({temp_.path()});
        files->setWritablePath(temp_.path());
        clearCaches();
    }
    void TearDown() override {
        engine::AutoreleasePool::getInstance().drain();
        clearCaches();
        engine::Director::getInstance()->reset();
        engine::FileUtils::getInstance()->setSearchPaths({});
    }
    static void clearCaches() {
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
    }

    // Writes a PNG of w x h pixels coloured by fn(x, y) (y from the top) into
    // the temporary folder; returns its file name.
    std::string writePicture(const std::string& name, int w, int h,
                             const std::function<engine::Color4B(int, int)>& fn) {
        std::string bytes(std::size_t(w) * h * 4, '\0');
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                engine::Color4B c = fn(x, y);
                std::size_t i = (std::size_t(y) * w + x) * 4;
                bytes[i] = char(c.r);
                bytes[i + 1] = char(c.g);
                bytes[i + 2] = char(c.b);
                bytes[i + 3] = char(c.a);
            }
        engine::Image image;
        EXPECT_TRUE(image.initWithRawData(reinterpret_cast<const unsigned char*>(bytes.data()), w, h));
        EXPECT_TRUE(image.saveToPNG(temp_.path() + name, true));
        return name;
    }

    // Draws a node (placed by its own transform) into a w x h picture, one
    // pixel per unit, over transparent black.
    static ImagePtr render(engine::Node* node, int w, int h) {
        engine::AffineTransform toPixels{1, 0, 0, -1, 0, float(h)};
        return ImagePtr(engine::Renderer::renderToImage(node, w, h, toPixels));
    }

    static engine::Color4B pixel(const engine::Image& image, int x, int y) {
        engine::Color4B c;
        image.getPixel(x, y, c.r, c.g, c.b, c.a);
        return c;
    }

    // Columns [x0, x1) holding a pixel with alpha above 64.
    static bool hasInk(const engine::Image& image, int x0, int x1) {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = std::max(0, x0); x < std::min(x1, image.getWidth()); ++x)
                if (pixel(image, x, y).a > 64) return true;
        return false;
    }

    static std::string font(const char* name) { return std::string(METER_ASSET_DIR "/fonts/") + name; }

    testsupport::TempFolder temp_;
};

// Colour channels within a tolerance.
inline ::testing::AssertionResult near(const engine::Color4B& actual, const engine::Color4B& expected, int tolerance) {
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) ||
        off(actual.a, expected.a))
        return ::testing::AssertionFailure()
               << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << "," << int(actual.a)
               << ") expected (" << int(expected.r) << "," << int(expected.g) << "," << int(expected.b) << ","
               << int(expected.a) << ")";
    return ::testing::AssertionSuccess();
}

// The largest difference of two pixels' premultiplied channels, in levels:
// what the renderer composes (straight colour magnifies the rounding of
// faint pixels).
inline int premultipliedDifference(const engine::Color4B& a, const engine::Color4B& b) {
    auto channel = [](int v, int alpha) { return (v * alpha + 127) / 255; };
    return std::max({std::abs(channel(a.r, a.a) - channel(b.r, b.a)), std::abs(channel(a.g, a.a) - channel(b.g, b.a)),
                     std::abs(channel(a.b, a.a) - channel(b.b, b.a)), std::abs(a.a - b.a)});
}

} // namespace enginetest
