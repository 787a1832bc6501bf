/*
 * Owns a cairo surface and the context drawing on it, and reads single pixels back. A move hands
 * both handles over and leaves nulls behind, which the destructor skips.
 */
#include "tools/assetgen/Canvas.h"

#include <cairo.h>

#include <stdexcept>
#include <string>

namespace assetgen {

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        // Cairo returns an object even on failure, and the destructor does not run when a
        // constructor throws, so it is released here.
        cairo_surface_destroy(surface_);
        throw std::runtime_error("cannot make a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                 " pixels");
    }
    cr_ = cairo_create(surface_);
}

Canvas::~Canvas() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

Canvas::Canvas(Canvas&& other) noexcept
    : width_(other.width_), height_(other.height_), surface_(other.surface_), cr_(other.cr_) {
    other.surface_ = nullptr;
    other.cr_ = nullptr;
}

Canvas::Pixel Canvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) throw std::out_of_range("pixel outside the picture");
    // Completes pending drawing before the memory is read directly.
    cairo_surface_flush(surface_);
    const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    return straight(reinterpret_cast<const std::uint32_t*>(row)[x]);
}

Canvas::Pixel Canvas::straight(std::uint32_t argb) {
    const std::uint32_t a = argb >> 24;
    auto channel = [a](std::uint32_t c) -> std::uint8_t {
        // Adding a / 2 rounds to nearest: c = 64 at a = 128 gives 16384 / 128 = 128. Zero alpha
        // would divide by zero, so it yields 0.
        return a == 0 ? 0 : static_cast<std::uint8_t>((c * 255 + a / 2) / a);
    };
    return {channel((argb >> 16) & 0xff), channel((argb >> 8) & 0xff), channel(argb & 0xff),
            static_cast<std::uint8_t>(a)};
}

} // namespace assetgen
