#pragma once
// A decoded picture: 8-bit RGBA pixels with straight (not premultiplied)
// alpha, top row first. Decodes PNG and JPEG from files or bytes and encodes
// PNG (with or without alpha) and JPEG.
//
// Decoding checks the header before it takes any pixel memory, and fails
// (false, an empty image) for a picture that is
//   1. wider or taller than MAX_SIDE, or of more than MAX_PIXELS pixels;
//   2. larger than its bytes can hold: a PNG's rows (a filter byte and the
//      packed pixels each) more than MAX_DEFLATE_RATIO times the file's size
//      (deflate packs at most about 1032 to 1); a Huffman-coded JPEG of more
//      8 x 8 blocks (all components) than the file has bits (each block's
//      DC value takes at least one bit);
//   3. cut short or corrupt where the decoder cannot go on.
// So a forged header of a few hundred bytes cannot ask for gigabytes.
//
// Placed pictures: a PNG may hold only part of a larger picture (a layer of
// a display written as the box around its ink) and say where it lies in a
// private chunk "plAC" before the pixels: 16 bytes, four big-endian 32-bit
// numbers, the whole picture's width and height, then the left and top edge
// of the stored pixels in it. The image keeps the stored pixels (getWidth(),
// getHeight(), getData()) and their place (getCanvasWidth(), getOffsetX()...);
// every pixel of the whole picture outside them is clear. A chunk that is not
// exactly 16 bytes, comes more than once, names a whole picture outside
// MAX_SIDE / MAX_PIXELS or puts the pixels outside it is ignored: the picture
// is then its stored pixels alone. Any other picture is its own canvas.
//
// Full size: a PNG may say, in a private chunk "plDS" before the pixels (8
// bytes, two big-endian 32-bit numbers), that it stands for a picture of
// another size (a face the app only ever shows reduced, stored with fewer
// pixels); getFullWidth() / getFullHeight() give that size, else the whole
// picture's. A chunk that is not 8 bytes, comes more than once or names a
// size outside MAX_SIDE / MAX_PIXELS is ignored.
//
// Pieces: a PNG may instead hold pieces of a larger picture (the inked
// spans of a face whose outline spans it) packed together, in a private chunk
// "plPC" before the pixels: the whole picture's width and height, then six
// numbers per piece, its left and top edge in the whole picture, its width
// and height, and its left and top edge in the stored pixels (big-endian
// 32-bit numbers). getPieces() gives them; every pixel of the whole picture
// outside them is clear. A chunk that is not 8 bytes and a multiple of 24
// more, comes more than once or with a placement, names a whole picture
// outside MAX_SIDE / MAX_PIXELS or smaller than the stored pixels, or has an
// empty piece or one outside the whole picture or the stored pixels is
// ignored (with any placement).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class Image : public Ref {
public:
    enum class Format { UNKNOWN, PNG, JPG };

    // Pictures larger than this on either side are refused (a phone picture is
    // at most a few thousand pixels wide; this keeps a corrupt header from
    // asking for gigabytes).
    static constexpr int MAX_SIDE = 16384;
    // At most 64 Mi pixels (256 MiB of RGBA): room for the full-size photos of
    // 48 and 50 Mpixel phone cameras (8000 x 6000, 8160 x 6144), and so for the
    // 6000 x 4000 photos that the drawing screens take in and shrink.
    static constexpr std::int64_t MAX_PIXELS = std::int64_t(64) * 1024 * 1024;
    static constexpr std::uint64_t MAX_DEFLATE_RATIO = 1032;
    // What the JPEG decoder may take for its own buffers (a progressive
    // picture's coefficients), and a PNG for one ancillary chunk.
    static constexpr long MAX_JPEG_DECODER_BYTES = 512L * 1024 * 1024;
    static constexpr std::size_t MAX_PNG_CHUNK_BYTES = 8u * 1024 * 1024;

    // Whether a picture of that size is within MAX_SIDE and MAX_PIXELS.
    static bool fitsLimits(std::int64_t width, std::int64_t height);
    // The chunk naming a placed picture's place (four letters).
    static constexpr const char* PLACEMENT_CHUNK = "plAC";
    static constexpr const char* FULL_SIZE_CHUNK = "plDS";
    static constexpr const char* PIECES_CHUNK = "plPC";

    // A part of the whole picture held in the stored pixels: its place in
    // the whole picture and its top-left corner in the stored pixels.
    struct Piece {
        int x = 0, y = 0, width = 0, height = 0;
        int storedX = 0, storedY = 0;
    };

    Image() = default;

    // Decodes a PNG or JPEG file; false (and an empty image) when the file is
    // missing, unreadable or not a picture of a known format.
    bool initWithImageFile(const std::string& path);
    bool initWithImageData(const unsigned char* data, std::size_t size);
    // Takes RGBA pixels (width * height * 4 bytes, top row first).
    bool initWithRawData(const unsigned char* rgba, int width, int height);
    // Takes premultiplied native-endian 32-bit ARGB pixels (cairo's ARGB32),
    // rows `stride` bytes apart, top row first; bottomUp puts the last row first.
    bool initWithPremultipliedARGB(const unsigned char* data, int width, int height, int stride, bool bottomUp = false);

    // Writes the picture (a placed one's stored pixels); the format follows the extension (".png", ".jpg" or
    // ".jpeg", any case). PNG keeps alpha unless isToRGB; JPEG never has alpha.
    bool saveToFile(const std::string& path, bool isToRGB = false, int jpegQuality = 90) const;
    bool saveToPNG(const std::string& path, bool withAlpha) const;
    bool saveToJPEG(const std::string& path, int quality) const;
    // Encodes to memory.
    bool encodePNG(std::vector<unsigned char>& out, bool withAlpha) const;
    bool encodeJPEG(std::vector<unsigned char>& out, int quality) const;

    static Format detectFormat(const unsigned char* data, std::size_t size);
    // By extension, any case: ".png" PNG, ".jpg" / ".jpeg" JPG, else UNKNOWN.
    static Format formatOfFileName(const std::string& path);

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    bool hasAlpha() const { return hasAlpha_; }
    Format getFileType() const { return format_; }
    // The whole picture the stored pixels belong to, and their top-left corner
    // in it (pixels, y down); the image's own size and (0, 0) unless placed.
    int getCanvasWidth() const { return canvasWidth_ > 0 ? canvasWidth_ : width_; }
    int getCanvasHeight() const { return canvasHeight_ > 0 ? canvasHeight_ : height_; }
    int getOffsetX() const { return offsetX_; }
    int getOffsetY() const { return offsetY_; }
    bool isPlaced() const { return canvasWidth_ > 0; }
    // The stored pixels' parts and their places in the whole picture: the
    // file's pieces, else all the stored pixels at their offset.
    std::vector<Piece> getPieces() const;
    // The size of the picture this one stands for (pixels at its resource
    // set's scale); the whole picture's unless the file names another.
    int getFullWidth() const { return fullWidth_ > 0 ? fullWidth_ : getCanvasWidth(); }
    int getFullHeight() const { return fullHeight_ > 0 ? fullHeight_ : getCanvasHeight(); }
    const unsigned char* getData() const { return pixels_.data(); }
    unsigned char* getData() { return pixels_.data(); }
    std::size_t getDataLen() const { return pixels_.size(); }
    // Pixel at (x, y), y counted from the top row.
    void getPixel(int x, int y, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a) const;

private:
    bool decodePNG(const unsigned char* data, std::size_t size);
    bool decodeJPEG(const unsigned char* data, std::size_t size);
    // Takes the pieces chunk's table when it is sound (see above).
    void takePieces(const std::vector<unsigned char>& table);
    void reset();

    int width_ = 0;
    int height_ = 0;
    // Set only for a placed picture.
    int canvasWidth_ = 0, canvasHeight_ = 0;
    int offsetX_ = 0, offsetY_ = 0;
    // Set only when the file names a full size.
    int fullWidth_ = 0, fullHeight_ = 0;
    // Set only when the file holds pieces.
    std::vector<Piece> pieces_;
    bool hasAlpha_ = true;
    Format format_ = Format::UNKNOWN;
    std::vector<unsigned char> pixels_;
};

} // namespace engine
