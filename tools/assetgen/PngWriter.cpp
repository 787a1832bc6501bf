#include "tools/assetgen/PngWriter.h"

#include <cairo.h>
#include <png.h>

#include <stdexcept>

namespace assetgen {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// Turns cairo's premultiplied native-endian ARGB words into straight RGBA bytes.
std::vector<png_byte> straightRgba(const Canvas& canvas) {
    cairo_surface_t* surface = canvas.surface();
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<png_byte> rgba(static_cast<std::size_t>(canvas.width()) * canvas.height() * 4);
    png_byte* out = rgba.data();
    for (int y = 0; y < canvas.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < canvas.width(); ++x) {
            const Canvas::Pixel p = Canvas::straight(row[x]);
            *out++ = p.r;
            *out++ = p.g;
            *out++ = p.b;
            *out++ = p.a;
        }
    }
    return rgba;
}

} // namespace

std::vector<std::uint8_t> PngWriter::encode(const Canvas& canvas) {
    std::vector<png_byte> rgba = straightRgba(canvas);
    std::vector<png_bytep> rows(canvas.height());
    for (int y = 0; y < canvas.height(); ++y) rows[y] = rgba.data() + static_cast<std::size_t>(y) * canvas.width() * 4;

    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) throw std::runtime_error("libpng cannot start a PNG");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("libpng cannot start a PNG");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng failed to encode a PNG");
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_IHDR(png, info, canvas.width(), canvas.height(), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    // Flat-coloured pictures pack best and fastest without row filters.
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace assetgen
