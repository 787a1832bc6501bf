// The picture decoders (PNG and JPEG, chosen by the data's signature): any
// bytes decode or fail cleanly; a decoded picture has a sane size and one RGBA
// pixel per place, lies within its whole picture when placed, and (when small
// enough to be quick) encodes to PNG and decodes back to the same pixels.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/Image.h"

namespace {

// Round trips above this many pixels add time, not paths.
constexpr long long MAX_ROUND_TRIP_PIXELS = 1 << 18;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "picture: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* image = new engine::Image();
    if (image->initWithImageData(data, size)) {
        const long long w = image->getWidth(), h = image->getHeight();
        if (w <= 0 || h <= 0) fail("a decoded picture without pixels");
        if (image->getDataLen() != static_cast<std::size_t>(w * h * 4)) fail("pixel buffer of the wrong size");
        if (!engine::Image::fitsLimits(image->getCanvasWidth(), image->getCanvasHeight()) || image->getOffsetX() < 0 ||
            image->getOffsetY() < 0 || image->getOffsetX() + w > image->getCanvasWidth() ||
            image->getOffsetY() + h > image->getCanvasHeight())
            fail("stored pixels outside their whole picture");
        for (const engine::Image::Piece& p : image->getPieces())
            if (p.width <= 0 || p.height <= 0 || p.x < 0 || p.y < 0 || p.storedX < 0 || p.storedY < 0 ||
                p.x + static_cast<long long>(p.width) > image->getCanvasWidth() ||
                p.y + static_cast<long long>(p.height) > image->getCanvasHeight() ||
                p.storedX + static_cast<long long>(p.width) > w || p.storedY + static_cast<long long>(p.height) > h)
                fail("a piece outside its whole picture or the stored pixels");
        if (w * h <= MAX_ROUND_TRIP_PIXELS) {
            std::vector<unsigned char> png;
            if (!image->encodePNG(png, true)) fail("a decoded picture does not encode");
            auto* again = new engine::Image();
            if (!again->initWithImageData(png.data(), png.size())) fail("its PNG does not decode");
            if (again->getWidth() != w || again->getHeight() != h) fail("its PNG has another size");
            for (std::size_t i = 0; i < image->getDataLen(); ++i) {
                if (again->getData()[i] != image->getData()[i]) fail("its PNG has other pixels");
            }
            again->release();
        }
    }
    image->release();
    return 0;
}
