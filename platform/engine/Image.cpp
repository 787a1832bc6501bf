/*
 * Decodes PNG and JPEG data into rows of 8-bit RGBA without gaps, and encodes such rows back to
 * either format. Loading goes from the file's bytes through detectFormat to one decoder; each init
 * method starts with reset(), and a failed decode resets again, so no half-read picture remains.
 * Both decoders test the header's size with fitsLimits before they size pixels_. The libraries
 * report fatal errors by a long jump back into the decoding or encoding method, which then frees
 * their state and returns false. A PNG may also carry chunks that place its pixels within a larger
 * canvas.
 */
#include "engine/Image.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/FileUtils.h"

namespace engine {

namespace {

// Letters of `s` alone are lowered, and just A to Z, so `suffix` must be given in lower case:
// "A.PNG" matches ".png", but nothing with a letter matches ".PNG".
bool endsWithNoCase(const std::string& s, const char* suffix) {
    std::size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

bool writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    return FileUtils::getInstance()->writeFileAtomically(bytes.data(), bytes.size(), path);
}

// libjpeg reports fatal errors through error_exit; jump back to the caller.
struct JpegError {
    // Must stay the first member: jpegErrorExit casts the jpeg_error_mgr pointer that libjpeg
    // holds back to a JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    // Output of the memory destination; kept here, not in locals, so its
    // value survives the jump.
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
};

// libjpeg does not expect error_exit to return, so control leaves by the jump; the setjmp branch
// of the calling method does the cleaning up.
void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// Takes libjpeg's warnings and trace messages, so damage that libjpeg can work around neither
// prints anything nor fails the decode.
void jpegSilence(j_common_ptr, int) {}

// libpng reads from memory through this; running past the end is an error.
struct PngSource {
    // Borrowed, not copied: the caller's bytes must outlive the decode.
    const unsigned char* data;
    std::size_t size;
    std::size_t at = 0;
};

void pngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // `at` stays at or below `size`, so the subtraction cannot wrap, while at + length could. With
    // size 100 and at 90, a request for 10 passes and one for 11 fails.
    if (length > source->size - source->at) png_error(png, "the data ends early");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

// Errors jump back to decodePNG's setjmp, silently; warnings are dropped.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

// A placement chunk as read: the whole picture's size and the stored
// pixels' corner in it.
struct Placement {
    int chunks = 0; // how many came
    // Describes the last chunk that came; decodePNG therefore also asks for a count of exactly 1,
    // and a repeated chunk counts as none.
    bool wellFormed = false;
    std::uint32_t canvasWidth = 0, canvasHeight = 0, x = 0, y = 0;
    // The full-size chunk likewise.
    int fullChunks = 0;
    bool fullWellFormed = false;
    std::uint32_t fullWidth = 0, fullHeight = 0;
    // The pieces chunk as it came.
    int pieceChunks = 0;
    // Copied, because the chunk's data belongs to libpng; takePieces checks the content later,
    // once the picture's size is known.
    std::vector<png_byte> pieces;
};

// PNG numbers have the high byte first: 00 00 01 E0 gives 480. The casts come before the shifts
// because a byte of 128 or more shifted by 24 would not fit a signed int.
std::uint32_t big32(const png_byte* at) {
    return (std::uint32_t(at[0]) << 24) | (std::uint32_t(at[1]) << 16) | (std::uint32_t(at[2]) << 8) | at[3];
}

// libpng hands every chunk it does not know to this; only the placement and
// full-size chunks are taken, the others are left to libpng's own handling
// (skipped).
int pngUserChunk(png_structp png, png_unknown_chunkp chunk) {
    auto* placement = static_cast<Placement*>(png_get_user_chunk_ptr(png));
    if (std::memcmp(chunk->name, Image::FULL_SIZE_CHUNK, 4) == 0) {
        ++placement->fullChunks;
        placement->fullWellFormed = chunk->size == 8;
        if (placement->fullWellFormed) {
            placement->fullWidth = big32(chunk->data);
            placement->fullHeight = big32(chunk->data + 4);
        }
        // 1 tells libpng that the chunk has been dealt with. One of the wrong length is taken as
        // well, so it gets ignored later and does not fail the whole picture.
        return 1;
    }
    if (std::memcmp(chunk->name, Image::PIECES_CHUNK, 4) == 0) {
        ++placement->pieceChunks;
        placement->pieces.assign(chunk->data, chunk->data + chunk->size);
        return 1;
    }
    if (std::memcmp(chunk->name, Image::PLACEMENT_CHUNK, 4) != 0) return 0;
    ++placement->chunks;
    placement->wellFormed = chunk->size == 16;
    if (placement->wellFormed) {
        placement->canvasWidth = big32(chunk->data);
        placement->canvasHeight = big32(chunk->data + 4);
        placement->x = big32(chunk->data + 8);
        placement->y = big32(chunk->data + 12);
    }
    return 1;
}

// Everything decodePNG changes after its setjmp lives here, behind a pointer
// that does not change, so nothing is indeterminate after a jump.
struct PngDecode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngSource source;
    std::vector<png_bytep> rows;
    Placement placement;

    PngDecode(const unsigned char* data, std::size_t size) : source{data, size} {}
    // Runs on each return from decodePNG, also on the one after a jump, and copes with a png or
    // info that was never created.
    ~PngDecode() { png_destroy_read_struct(&png, &info, nullptr); }
};

// Every 8 x 8 block of every component, as the header gives them.
std::uint64_t jpegBlocks(const jpeg_decompress_struct& cinfo) {
    // Chroma at half size counts less: a 16x16 picture with such chroma has 4 + 1 + 1 = 6 blocks.
    // decodeJPEG compares the sum with the number of bits in the data, since Huffman coding spends
    // at least one bit on a block. Arithmetic coding can spend less and is exempt there.
    std::uint64_t blocks = 0;
    for (int i = 0; i < cinfo.num_components; ++i) {
        blocks += std::uint64_t(cinfo.comp_info[i].width_in_blocks) * cinfo.comp_info[i].height_in_blocks;
    }
    return blocks;
}

} // namespace

// The sides are tested before the product, so width * height is worked out just for sides within
// MAX_SIDE. The 64-bit parameters let callers pass unsigned 32-bit values from a file before
// narrowing them to int.
bool Image::fitsLimits(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= MAX_SIDE && height <= MAX_SIDE && width * height <= MAX_PIXELS;
}

void Image::reset() {
    width_ = height_ = 0;
    canvasWidth_ = canvasHeight_ = offsetX_ = offsetY_ = fullWidth_ = fullHeight_ = 0;
    pieces_.clear();
    // The raw-data methods leave this and format_ as set here; the decoders write their own
    // values.
    hasAlpha_ = true;
    format_ = Format::UNKNOWN;
    pixels_.clear();
    // clear() alone would keep the old picture's memory.
    pixels_.shrink_to_fit();
}

// Goes by the leading bytes, so a JPEG named .png still loads. Null or too short data gives
// UNKNOWN.
Image::Format Image::detectFormat(const unsigned char* data, std::size_t size) {
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (data && size >= 8 && std::memcmp(data, png, 8) == 0) return Format::PNG;
    if (data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return Format::JPG;
    return Format::UNKNOWN;
}

bool Image::initWithImageFile(const std::string& path) {
    std::vector<std::uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(path);
    if (bytes.empty()) {
        // Without this a failed load would leave the previous picture in place.
        reset();
        return false;
    }
    return initWithImageData(bytes.data(), bytes.size());
}

bool Image::initWithImageData(const unsigned char* data, std::size_t size) {
    reset();
    bool ok = false;
    switch (detectFormat(data, size)) {
    case Format::PNG: ok = decodePNG(data, size); break;
    case Format::JPG: ok = decodeJPEG(data, size); break;
    case Format::UNKNOWN: break;
    }
    // A decoder that fails midway may already have sized pixels_ and set hasAlpha_.
    if (!ok) reset();
    return ok;
}

// Expects width * height * 4 bytes without gaps between rows. `rgba` must not point into this
// image's own pixels, since reset() drops them before the copy.
bool Image::initWithRawData(const unsigned char* rgba, int width, int height) {
    reset();
    if (!rgba || !fitsLimits(width, height)) return false;
    width_ = width;
    height_ = height;
    pixels_.assign(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
    return true;
}

// Reads 32-bit words in the machine's byte order with alpha in the top byte, the layout of cairo's
// ARGB32, and divides the alpha back out. `stride` is in bytes and may include padding after each
// row. With bottomUp and a height of 3, input row 0 lands in output row 2.
bool Image::initWithPremultipliedARGB(const unsigned char* data, int width, int height, int stride, bool bottomUp) {
    reset();
    if (!data || !fitsLimits(width, height) || stride < width * 4) return false;
    pixels_.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        unsigned char* out = &pixels_[static_cast<std::size_t>(bottomUp ? height - 1 - y : y) * width * 4];
        for (int x = 0; x < width; ++x, out += 4) {
            const uint32_t p = in[x], a = p >> 24;
            const uint32_t c[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
            // Rounded division by alpha: 0x80402010 has a = 128 and red 64, giving (64 * 255 + 64)
            // / 128 = 128. Alpha 0 would divide by zero and 255 needs no change, so both copy the
            // colour. The cap catches a colour above its alpha: 200 with alpha 100 would give 510.
            for (int k = 0; k < 3; ++k)
                out[k] = static_cast<unsigned char>(
                    (a == 0 || a == 255) ? c[k] : std::min<uint32_t>(255, (c[k] * 255 + a / 2) / a));
            out[3] = static_cast<unsigned char>(a);
        }
    }
    width_ = width;
    height_ = height;
    return true;
}

bool Image::decodePNG(const unsigned char* data, std::size_t size) {
    const auto state = std::make_unique<PngDecode>(data, size);
    state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!state->png) return false;
    state->info = png_create_info_struct(state->png);
    if (!state->info) return false;
    // From here on a libpng error lands in this branch. Nothing but `state`, set before the setjmp
    // and not changed since, is needed then.
    if (setjmp(png_jmpbuf(state->png))) return false;
    png_structp png = state->png;
    png_infop info = state->info;
    png_set_read_fn(png, &state->source, pngRead);
    // Has to be registered before png_read_info, the call that meets the chunks. Those placed
    // after the pixel data are not seen, as reading stops with the last row.
    png_set_read_user_chunk_fn(png, &state->placement, pngUserChunk);
    // 1. The header: libpng refuses a side over the limit as it reads it.
    png_set_user_limits(png, MAX_SIDE, MAX_SIDE);
    png_set_chunk_malloc_max(png, MAX_PNG_CHUNK_BYTES);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colour = png_get_color_type(png, info);
    // 2. The size, and whether the file can hold rows of that size.
    const std::uint64_t rowBytes =
        (std::uint64_t(width) * png_get_channels(png, info) * png_get_bit_depth(png, info) + 7) / 8 + 1;
    // rowBytes is a row as stored, rounded up to whole bytes plus one filter byte: 10 RGB pixels
    // of 8 bits take 30 + 1 = 31. Deflate can shrink data just so far, so a file too small for its
    // rows is refused before pixels_ is sized.
    if (!fitsLimits(width, height) || rowBytes * height > MAX_DEFLATE_RATIO * size) return false;
    // 3. Any format to 8-bit RGBA: palettes and small greys expanded, a
    //    transparent colour made alpha, 16 bits cut to 8, grey to RGB, opaque
    //    alpha added where there is none.
    const bool transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    hasAlpha_ = (colour & PNG_COLOR_MASK_ALPHA) != 0 || transparentColour;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Added just where alpha is absent, so that both cases end with four channels.
    if (!hasAlpha_) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers below are width * 4 bytes apart, 1920 for a width of 480; longer rows from
    // libpng would run into the next one and past the end.
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4) return false;
    // 4. The pixels, straight into the picture's rows.
    pixels_.resize(std::size_t(width) * height * 4);
    state->rows.resize(height);
    // These point into pixels_, which must not be resized until png_read_image is done.
    for (png_uint_32 y = 0; y < height; ++y) state->rows[y] = pixels_.data() + std::size_t(y) * width * 4;
    png_read_image(png, state->rows.data());
    // Set before step 5, because takePieces checks its pieces against them.
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
    format_ = Format::PNG;
    // 5. Its place in a whole picture, when it has a sound one.
    const Placement& p = state->placement;
    // A pieces chunk rules out a placement: with both present neither is used, and the picture
    // stands alone. The placement test compares x with the canvas first, so the unsigned
    // subtraction cannot wrap. On a canvas 100 wide with x = 60, 40 remain and a width of 50 is
    // rejected.
    if (p.pieceChunks > 0) {
        if (p.pieceChunks == 1 && p.chunks == 0) takePieces(p.pieces);
    } else if (p.chunks == 1 && p.wellFormed && fitsLimits(p.canvasWidth, p.canvasHeight) && p.x <= p.canvasWidth &&
               p.y <= p.canvasHeight && width <= p.canvasWidth - p.x && height <= p.canvasHeight - p.y) {
        canvasWidth_ = static_cast<int>(p.canvasWidth);
        canvasHeight_ = static_cast<int>(p.canvasHeight);
        offsetX_ = static_cast<int>(p.x);
        offsetY_ = static_cast<int>(p.y);
    }
    // Independent of the placement; when the chunk is absent, repeated or out of range both values
    // stay 0 and the decode still succeeds.
    if (p.fullChunks == 1 && p.fullWellFormed && fitsLimits(p.fullWidth, p.fullHeight)) {
        fullWidth_ = static_cast<int>(p.fullWidth);
        fullHeight_ = static_cast<int>(p.fullHeight);
    }
    return true;
}

// The table holds the canvas width and height, then 24 bytes per piece: its corner in the canvas,
// its size, and its corner in the stored pixels. 56 bytes are 8 + 2 * 24, two pieces; 50 bytes are
// refused. It is taken whole or not at all, as the members change after the last piece has passed.
void Image::takePieces(const std::vector<unsigned char>& table) {
    constexpr std::size_t HEAD = 8, ENTRY = 24;
    if (table.size() < HEAD + ENTRY || (table.size() - HEAD) % ENTRY != 0) return;
    const std::uint64_t w = big32(table.data()), h = big32(table.data() + 4);
    if (!fitsLimits(std::int64_t(w), std::int64_t(h)) || std::uint64_t(width_) > w || std::uint64_t(height_) > h)
        return;
    std::vector<Piece> pieces;
    for (std::size_t at = HEAD; at < table.size(); at += ENTRY) {
        std::uint64_t v[6];
        for (int k = 0; k < 6; ++k) v[k] = big32(table.data() + at + 4 * k);
        // Held in 64 bits so that x + pw and the other sums of two 32-bit values cannot wrap past
        // the tests.
        const std::uint64_t x = v[0], y = v[1], pw = v[2], ph = v[3], sx = v[4], sy = v[5];
        if (pw == 0 || ph == 0 || x + pw > w || y + ph > h || sx + pw > std::uint64_t(width_) ||
            sy + ph > std::uint64_t(height_))
            return;
        pieces.push_back({int(x), int(y), int(pw), int(ph), int(sx), int(sy)});
    }
    pieces_ = std::move(pieces);
    canvasWidth_ = int(w);
    canvasHeight_ = int(h);
}

// Gives callers one form for both cases: a picture without a table becomes a single piece covering
// all its pixels at its offset, which is (0, 0) without a placement. An empty image gives an empty
// list.
std::vector<Image::Piece> Image::getPieces() const {
    if (!pieces_.empty()) return pieces_;
    if (width_ <= 0 || height_ <= 0) return {};
    return {Piece{offsetX_, offsetY_, width_, height_, 0, 0}};
}

bool Image::decodeJPEG(const unsigned char* data, std::size_t size) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegSilence;
    jpeg_create_decompress(&cinfo);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    // Set after jpeg_create_decompress, which makes cinfo.mem, and before decoding starts to take
    // buffers.
    cinfo.mem->max_memory_to_use = MAX_JPEG_DECODER_BYTES;
    jpeg_read_header(&cinfo, TRUE);
    // The header's size, before the decoder takes memory for it.
    if (!fitsLimits(cinfo.image_width, cinfo.image_height) ||
        (!cinfo.arith_code && jpegBlocks(cinfo) > std::uint64_t(size) * 8)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // libjpeg does not turn CMYK or YCCK into RGB itself, so these come out as CMYK and are
    // converted below. Both outputs have four bytes a pixel, so one stride serves them.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width == 0 || cinfo.output_height == 0 || cinfo.output_width > static_cast<unsigned>(MAX_SIDE) ||
        cinfo.output_height > static_cast<unsigned>(MAX_SIDE) || cinfo.output_components != 4) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * 4;
    pixels_.resize(stride * cinfo.output_height);
    // libjpeg advances output_scanline as it delivers rows, so it drives the loop and picks the
    // destination row.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels_.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // Adobe writes CMYK inverted; turn it into RGB.
    bool inverted = cinfo.saw_Adobe_marker;
    width_ = static_cast<int>(cinfo.output_width);
    height_ = static_cast<int>(cinfo.output_height);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (cmyk) {
        // With inverted values 255 means no ink, so a channel is just ink times black: 200 and 128
        // give 200 * 128 / 255 = 100. Plain values of 55 and 127 are first flipped to the same 200
        // and 128. The fourth byte, black until now, becomes opaque alpha.
        for (std::size_t i = 0; i < pixels_.size(); i += 4) {
            unsigned c = pixels_[i], m = pixels_[i + 1], y = pixels_[i + 2], k = pixels_[i + 3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                y = 255 - y;
                k = 255 - k;
            }
            pixels_[i] = static_cast<unsigned char>(c * k / 255);
            pixels_[i + 1] = static_cast<unsigned char>(m * k / 255);
            pixels_[i + 2] = static_cast<unsigned char>(y * k / 255);
            pixels_[i + 3] = 255;
        }
    }
    hasAlpha_ = false;
    format_ = Format::JPG;
    return true;
}

// `out` is emptied even when the call fails. Without alpha the colour bytes are kept as they are,
// not blended with a background.
bool Image::encodePNG(std::vector<unsigned char>& out, bool withAlpha) const {
    out.clear();
    if (pixels_.empty()) return false;
    png_image image;
    // libpng's simplified interface wants the unused fields, its own `opaque` pointer among them,
    // to be zero.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgb;
    const unsigned char* src = pixels_.data();
    if (!withAlpha) {
        image.format = PNG_FORMAT_RGB;
        rgb.resize(static_cast<std::size_t>(width_) * height_ * 3);
        // Copies three of every four bytes: the second pixel goes from offset 4 to offset 3.
        for (std::size_t i = 0, j = 0; i < pixels_.size(); i += 4, j += 3) std::memcpy(&rgb[j], &pixels_[i], 3);
        src = rgb.data();
    }
    // One compression into a buffer of the largest size the picture can
    // take (asking libpng for the exact size first would compress twice).
    png_alloc_size_t length = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[length]);
    // `length` goes in as the buffer's capacity and comes back as the bytes written, which is what
    // the copy below uses. A row stride of 0 means rows without gaps.
    if (!buffer || !png_image_write_to_memory(&image, buffer.get(), &length, 0, src, 0, nullptr)) return false;
    out.assign(buffer.get(), buffer.get() + length);
    return true;
}

bool Image::encodeJPEG(std::vector<unsigned char>& out, int quality) const {
    out.clear();
    if (pixels_.empty()) return false;
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegSilence;
    jpeg_create_compress(&cinfo);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        // The buffer comes from libjpeg's malloc and is not released by jpeg_destroy_compress, so
        // it is freed separately here and at the end; it may still be null.
        std::free(err.buffer);
        return false;
    }
    jpeg_mem_dest(&cinfo, &err.buffer, &err.length);
    cinfo.image_width = static_cast<JDIMENSION>(width_);
    cinfo.image_height = static_cast<JDIMENSION>(height_);
    cinfo.input_components = 4;
    // JPEG has no alpha: the RGB values are kept as they are.
    cinfo.in_color_space = JCS_EXT_RGBX;
    // The order matters: the defaults depend on in_color_space and include a quality of their own,
    // so the colour space is set before them and the quality after. The clamp turns 0 into 1 and
    // 150 into 100.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = static_cast<std::size_t>(width_) * 4;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(pixels_.data()) + stride * cinfo.next_scanline;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Writes out what is still pending and sets the final buffer and length, so the copy has to
    // follow it.
    jpeg_finish_compress(&cinfo);
    out.assign(err.buffer, err.buffer + err.length);
    jpeg_destroy_compress(&cinfo);
    std::free(err.buffer);
    return true;
}

bool Image::saveToPNG(const std::string& path, bool withAlpha) const {
    std::vector<unsigned char> bytes;
    // A failed encoding stops before the write, so an existing file is left alone.
    return encodePNG(bytes, withAlpha) && writeBytes(path, bytes);
}

bool Image::saveToJPEG(const std::string& path, int quality) const {
    std::vector<unsigned char> bytes;
    return encodeJPEG(bytes, quality) && writeBytes(path, bytes);
}

Image::Format Image::formatOfFileName(const std::string& path) {
    if (endsWithNoCase(path, ".png")) return Format::PNG;
    if (endsWithNoCase(path, ".jpg") || endsWithNoCase(path, ".jpeg")) return Format::JPG;
    return Format::UNKNOWN;
}

// The name's ending picks the format, and an unknown one returns false without writing. isToRGB
// matters for PNG alone, where it drops the alpha; jpegQuality matters for JPEG alone.
bool Image::saveToFile(const std::string& path, bool isToRGB, int jpegQuality) const {
    switch (formatOfFileName(path)) {
    case Format::PNG: return saveToPNG(path, !isToRGB);
    case Format::JPG: return saveToJPEG(path, jpegQuality);
    case Format::UNKNOWN: break;
    }
    return false;
}

// A point outside gives four zeros, which looks the same as a fully transparent black pixel.
// Inside, with a width of 100, the point (3, 2) is at byte (2 * 100 + 3) * 4 = 812.
void Image::getPixel(int x, int y, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a) const {
    r = g = b = a = 0;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const unsigned char* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    r = p[0];
    g = p[1];
    b = p[2];
    a = p[3];
}

} // namespace engine
