#include "tools/assetgen/PngWriter.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace assetgen {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

const std::uint32_t* canvasRow(const Canvas& canvas, int y) {
    const unsigned char* data = cairo_image_surface_get_data(canvas.surface());
    return reinterpret_cast<const std::uint32_t*>(data +
                                                  std::size_t(y) * cairo_image_surface_get_stride(canvas.surface()));
}

// Turns cairo's premultiplied native-endian ARGB words of the box into
// straight RGBA bytes.
std::vector<png_byte> straightRgba(const Canvas& canvas, const PngWriter::Box& box) {
    cairo_surface_flush(canvas.surface());
    std::vector<png_byte> rgba(static_cast<std::size_t>(box.width) * box.height * 4);
    png_byte* out = rgba.data();
    for (int y = box.y; y < box.y + box.height; ++y) {
        const std::uint32_t* row = canvasRow(canvas, y);
        for (int x = box.x; x < box.x + box.width; ++x) {
            const Canvas::Pixel p = Canvas::straight(row[x]);
            *out++ = p.r;
            *out++ = p.g;
            *out++ = p.b;
            *out++ = p.a;
        }
    }
    return rgba;
}

void putBig32(png_byte* at, std::uint32_t v) {
    at[0] = png_byte(v >> 24);
    at[1] = png_byte(v >> 16);
    at[2] = png_byte(v >> 8);
    at[3] = png_byte(v);
}

// The box of the canvas as a PNG; with the placement chunk when placed, and
// the full-size chunk when the full size is not the canvas's.
std::vector<std::uint8_t> encodeBox(const Canvas& canvas, const PngWriter::Box& box, bool placed, int fullWidth = 0,
                                    int fullHeight = 0) {
    std::vector<png_byte> rgba = straightRgba(canvas, box);
    std::vector<png_bytep> rows(box.height);
    for (int y = 0; y < box.height; ++y) rows[y] = rgba.data() + static_cast<std::size_t>(y) * box.width * 4;
    png_byte placement[16];
    putBig32(placement, std::uint32_t(canvas.width()));
    putBig32(placement + 4, std::uint32_t(canvas.height()));
    putBig32(placement + 8, std::uint32_t(box.x));
    putBig32(placement + 12, std::uint32_t(box.y));
    png_byte fullSize[8];
    putBig32(fullSize, std::uint32_t(fullWidth));
    putBig32(fullSize + 4, std::uint32_t(fullHeight));
    png_unknown_chunk chunks[2]{};
    int count = 0;
    if (placed) {
        std::memcpy(chunks[count].name, PngWriter::PLACEMENT_CHUNK, 5);
        chunks[count].data = placement;
        chunks[count].size = sizeof placement;
        chunks[count++].location = PNG_HAVE_IHDR;
    }
    if (fullWidth > 0 && (fullWidth != canvas.width() || fullHeight != canvas.height())) {
        std::memcpy(chunks[count].name, PngWriter::FULL_SIZE_CHUNK, 5);
        chunks[count].data = fullSize;
        chunks[count].size = sizeof fullSize;
        chunks[count++].location = PNG_HAVE_IHDR;
    }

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
    png_set_IHDR(png, info, box.width, box.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    for (int i = 0; i < count; ++i) png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, chunks[i].name, 1);
    if (count > 0) png_set_unknown_chunks(png, info, chunks, count);
    png_set_compression_level(png, 6);
    // Flat-coloured pictures pack best and fastest without row filters.
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace

std::vector<std::uint8_t> PngWriter::encode(const Canvas& canvas) {
    return encodeBox(canvas, {0, 0, canvas.width(), canvas.height()}, false);
}

std::vector<std::uint8_t> PngWriter::encodeTrimmed(const Canvas& canvas, int fullWidth, int fullHeight) {
    Box box = inkBox(canvas);
    if (box.width == 0) box = {0, 0, 1, 1};
    if (double(box.width) * box.height > TRIM_BELOW * canvas.width() * canvas.height())
        return encodeBox(canvas, {0, 0, canvas.width(), canvas.height()}, false, fullWidth, fullHeight);
    return encodeBox(canvas, box, true, fullWidth, fullHeight);
}

PngWriter::Box PngWriter::inkBox(const Canvas& canvas) {
    cairo_surface_flush(canvas.surface());
    const int w = canvas.width(), h = canvas.height();
    // Premultiplied ARGB32: a fully clear pixel has alpha 0.
    int x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row = canvasRow(canvas, y);
        int first = 0;
        while (first < w && (row[first] >> 24) == 0) ++first;
        if (first == w) continue;
        int last = w - 1;
        while ((row[last] >> 24) == 0) --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last + 1);
        y0 = std::min(y0, y);
        y1 = y + 1;
    }
    if (x1 <= x0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace assetgen
