/*
 * Encodes a canvas as an 8-bit RGBA PNG in memory, either whole, cut to the box of its ink, or
 * split into packed pieces. encodeTrimmed() tries the box, then the pieces, then falls back to the
 * whole canvas, comparing pixel areas with a budget. Private chunks record where the stored pixels
 * belong on the canvas. Each layout converts its pixels with straightRgba() and then passes
 * through encodeRgba() to writePng(). The cairo surface has to be flushed before its rows are
 * read.
 */
#include "tools/assetgen/PngWriter.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <stdexcept>

namespace assetgen {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    // The pointer is the output vector that writePng() registers; libpng calls this repeatedly, in
    // stream order.
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Needed although there is nothing to flush: given a null pointer, libpng may use its default,
// which treats the io pointer as a FILE*.
void flushNothing(png_structp) {}

const std::uint32_t* canvasRow(const Canvas& canvas, int y) {
    const unsigned char* data = cairo_image_surface_get_data(canvas.surface());
    // Steps by cairo's stride, not by width * 4, as cairo decides the row length in memory.
    return reinterpret_cast<const std::uint32_t*>(data +
                                                  std::size_t(y) * cairo_image_surface_get_stride(canvas.surface()));
}

// Turns cairo's premultiplied native-endian ARGB words of the box into
// straight RGBA bytes at `out`, rows `stride` bytes apart.
void straightRgba(const Canvas& canvas, const PngWriter::Box& box, png_byte* out, std::size_t stride) {
    for (int y = box.y; y < box.y + box.height; ++y) {
        const std::uint32_t* row = canvasRow(canvas, y);
        // The output stride may be wider than the box; the bytes between rows stay untouched,
        // which lets encodePieces() drop a box into a larger sheet.
        png_byte* at = out + std::size_t(y - box.y) * stride;
        for (int x = box.x; x < box.x + box.width; ++x) {
            const Canvas::Pixel p = Canvas::straight(row[x]);
            *at++ = p.r;
            *at++ = p.g;
            *at++ = p.b;
            *at++ = p.a;
        }
    }
}

// Most significant byte first, as PNG stores its own integers, whatever the machine's order: 384
// becomes 0, 0, 1, 128.
void putBig32(png_byte* at, std::uint32_t v) {
    at[0] = png_byte(v >> 24);
    at[1] = png_byte(v >> 16);
    at[2] = png_byte(v >> 8);
    at[3] = png_byte(v);
}

std::vector<png_byte> big32s(std::initializer_list<int> values) {
    std::vector<png_byte> bytes(values.size() * 4);
    png_byte* at = bytes.data();
    for (int v : values) putBig32(at, std::uint32_t(v)), at += 4;
    return bytes;
}

// A private chunk before the pixels.
struct Chunk {
    // Not owned. Must be four characters plus the terminator, as encodeRgba() copies five bytes.
    const char* name;
    std::vector<png_byte> data;
};

// The rows as a PNG with the chunks.
std::vector<std::uint8_t> writePng(png_bytep* rows, int width, int height, png_unknown_chunk* chunks, int count) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) throw std::runtime_error("libpng cannot start a PNG");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("libpng cannot start a PNG");
    }
    // libpng reports errors by jumping back to this point. The vector is created before it, so the
    // throw still destroys it. Create no object with a destructor between here and the last
    // destroy call, since a jump would skip its destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng failed to encode a PNG");
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Without this, libpng may leave a chunk out, depending on its name.
    for (int i = 0; i < count; ++i) png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, chunks[i].name, 1);
    if (count > 0) png_set_unknown_chunks(png, info, chunks, count);
    png_set_compression_level(png, 6);
    // Flat-coloured pictures pack best and fastest without row filters.
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Straight RGBA pixels (width x height, rows packed) as a PNG with the chunks.
std::vector<std::uint8_t> encodeRgba(std::vector<png_byte>& rgba, int width, int height,
                                     std::vector<Chunk>& privateChunks) {
    std::vector<png_bytep> rows(height);
    // Rows and chunks only point into the caller's buffers, so those must stay unchanged until
    // writePng() returns.
    for (int y = 0; y < height; ++y) rows[y] = rgba.data() + static_cast<std::size_t>(y) * width * 4;
    std::vector<png_unknown_chunk> chunks(privateChunks.size());
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        std::memcpy(chunks[i].name, privateChunks[i].name, 5);
        chunks[i].data = privateChunks[i].data.data();
        chunks[i].size = privateChunks[i].data.size();
        // Puts the chunk after the header and ahead of the image data, so a reader knows the
        // layout before the pixels arrive.
        chunks[i].location = PNG_HAVE_IHDR;
    }
    return writePng(rows.data(), width, height, chunks.data(), int(chunks.size()));
}

// The full-size chunk, when the full size is not the canvas's.
void addFullSize(std::vector<Chunk>& chunks, const Canvas& canvas, int fullWidth, int fullHeight) {
    // A width of 0 means that no full size was given.
    if (fullWidth > 0 && (fullWidth != canvas.width() || fullHeight != canvas.height()))
        chunks.push_back({PngWriter::FULL_SIZE_CHUNK, big32s({fullWidth, fullHeight})});
}

// The box of the canvas as a PNG; with the placement chunk when placed, and
// the full-size chunk when the full size is not the canvas's.
std::vector<std::uint8_t> encodeBox(const Canvas& canvas, const PngWriter::Box& box, bool placed, int fullWidth = 0,
                                    int fullHeight = 0) {
    // Cairo may still hold pending drawing; without the flush the pixel memory could be out of
    // date.
    cairo_surface_flush(canvas.surface());
    std::vector<png_byte> rgba(static_cast<std::size_t>(box.width) * box.height * 4);
    straightRgba(canvas, box, rgba.data(), std::size_t(box.width) * 4);
    std::vector<Chunk> chunks;
    // The PNG header holds only the box size, so the chunk adds the canvas size and the box's
    // top-left corner, 16 bytes in all.
    if (placed) chunks.push_back({PngWriter::PLACEMENT_CHUNK, big32s({canvas.width(), canvas.height(), box.x, box.y})});
    addFullSize(chunks, canvas, fullWidth, fullHeight);
    return encodeRgba(rgba, box.width, box.height, chunks);
}

// The pieces packed into shelves of the canvas's width, with the pieces chunk.
std::vector<std::uint8_t> encodePieces(const Canvas& canvas, const std::vector<PngWriter::Piece>& pieces,
                                       int storedHeight, int fullWidth, int fullHeight) {
    const int width = canvas.width();
    // Starts out fully clear, so the room that no piece fills on a shelf stays transparent.
    std::vector<png_byte> rgba(static_cast<std::size_t>(width) * storedHeight * 4, 0);
    // The table opens with the canvas size and then takes six numbers per piece: 8 + 24 * n bytes,
    // or 80 for three pieces.
    std::vector<png_byte> table = big32s({canvas.width(), canvas.height()});
    for (const auto& p : pieces) {
        // The target is storedY sheet rows down and storedX pixels in, at 4 bytes a pixel. No
        // flush is needed here, as pieces() did it when it built the list.
        straightRgba(canvas, p.box, rgba.data() + (std::size_t(p.storedY) * width + p.storedX) * 4,
                     std::size_t(width) * 4);
        const auto entry = big32s({p.box.x, p.box.y, p.box.width, p.box.height, p.storedX, p.storedY});
        table.insert(table.end(), entry.begin(), entry.end());
    }
    std::vector<Chunk> chunks{{PngWriter::PIECES_CHUNK, std::move(table)}};
    addFullSize(chunks, canvas, fullWidth, fullHeight);
    return encodeRgba(rgba, width, storedHeight, chunks);
}

} // namespace

std::vector<std::uint8_t> PngWriter::encode(const Canvas& canvas) {
    return encodeBox(canvas, {0, 0, canvas.width(), canvas.height()}, false);
}

std::vector<std::uint8_t> PngWriter::encodeTrimmed(const Canvas& canvas, int fullWidth, int fullHeight) {
    Box box = inkBox(canvas);
    // A fully clear canvas has no ink, and a PNG cannot be zero pixels wide, so one clear pixel
    // from the corner stands for it.
    if (box.width == 0) box = {0, 0, 1, 1};
    const double budget = TRIM_BELOW * canvas.width() * canvas.height();
    if (double(box.width) * box.height <= budget) return encodeBox(canvas, box, true, fullWidth, fullHeight);
    // Pieces help where a single box fails: ink in two opposite corners spans the whole canvas yet
    // fills little of it.
    const std::vector<Piece> inked = pieces(canvas);
    int storedHeight = 0;
    // The sheet ends at the lowest piece's bottom edge, so the last shelf takes only the height it
    // uses.
    for (const Piece& p : inked) storedHeight = std::max(storedHeight, p.storedY + p.box.height);
    if (!inked.empty() && double(canvas.width()) * storedHeight <= budget)
        return encodePieces(canvas, inked, storedHeight, fullWidth, fullHeight);
    return encodeBox(canvas, {0, 0, canvas.width(), canvas.height()}, false, fullWidth, fullHeight);
}

// Finds the smallest box around all pixels with alpha above 0, scanning each row inwards from both
// ends. x1 and y1 are exclusive: ink in columns 3 to 7 and rows 2 to 4 gives {3, 2, 5, 3}. A clear
// canvas gives a box of width 0, which encodeTrimmed() tests for.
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
        // Needs no lower bound, since the row is known to hold ink and the loop stops at `first`
        // at the latest.
        int last = w - 1;
        while ((row[last] >> 24) == 0) --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last + 1);
        y0 = std::min(y0, y);
        // Rows are visited in rising order, so the latest inked row is also the lowest.
        y1 = y + 1;
    }
    if (x1 <= x0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// Cuts the canvas into bands of PIECE_ROWS rows, splits each band at wide clear gaps, and places
// the resulting boxes side by side on shelves in the order found. A clear canvas gives an empty
// list.
std::vector<PngWriter::Piece> PngWriter::pieces(const Canvas& canvas) {
    cairo_surface_flush(canvas.surface());
    const int w = canvas.width(), h = canvas.height();
    std::vector<Piece> found;
    std::vector<bool> inked(w);
    int shelfX = 0, shelfY = 0;
    for (int top = 0; top < h; top += PIECE_ROWS) {
        // The last band is shorter when the height is no multiple of PIECE_ROWS.
        const int rows = std::min(PIECE_ROWS, h - top);
        // The columns of the band that hold ink, and the rows they span.
        std::fill(inked.begin(), inked.end(), false);
        // Start values for an empty band: any inked row lowers `first` and raises `last`, and a
        // `last` still at -1 means no ink.
        int first = rows, last = -1;
        for (int y = 0; y < rows; ++y) {
            const std::uint32_t* row = canvasRow(canvas, top + y);
            bool any = false;
            for (int x = 0; x < w; ++x)
                if ((row[x] >> 24) != 0) inked[x] = any = true;
            if (any) first = std::min(first, y), last = y;
        }
        if (last < 0) continue;
        // Spans of inked columns, joined across gaps narrower than PIECE_GAP.
        for (int x = 0; x < w;) {
            if (!inked[x]) {
                ++x;
                continue;
            }
            // `end` is one past the last inked column and `clear` counts the clear columns since.
            // With ink in columns 2, 3 and 6 the gap is 2, so all three join if PIECE_GAP is above
            // 2; otherwise the box ends at 4.
            int end = x + 1, clear = 0;
            for (int c = end; c < w && clear < PIECE_GAP; ++c) {
                if (inked[c])
                    end = c + 1, clear = 0;
                else
                    ++clear;
            }
            // The rows are those of the whole band's ink, so all pieces of a band share one
            // height.
            const Box box{x, top + first, end - x, last - first + 1};
            // A piece that would cross the right edge opens a new shelf: on a canvas 100 wide, a
            // 50 after a 60 moves down. No piece is wider than the canvas or taller than
            // PIECE_ROWS, so each fits and shelves never overlap.
            if (shelfX + box.width > w) shelfX = 0, shelfY += PIECE_ROWS;
            found.push_back({box, shelfX, shelfY});
            shelfX += box.width;
            x = end;
        }
    }
    return found;
}

} // namespace assetgen
