#pragma once
// Encodes a canvas as an 8-bit RGBA PNG with straight alpha. The output has no
// time stamp or other varying chunk, so the same picture gives the same bytes.
//
// A mostly clear picture (a display's layer: a lit part on a canvas of the
// whole face) can be written as only the box around its ink, with a private
// chunk "plAC" before the pixels telling where that box lies in the whole
// picture: 16 bytes, four big-endian 32-bit numbers, the whole picture's
// width and height and the box's left and top edges in it (pixels, y down).
// The engine's image loader keeps such a picture's pixels at their place, so
// the picture keeps its full size while decoding and memory cost only what
// its ink costs.
//
// A picture that the app never shows larger than part of its design size
// (an instrument's face, scaled down to fit the screen) can be written with
// fewer pixels than its resource set's scale gives it, with a private chunk
// "plDS" before the pixels: 8 bytes, two big-endian 32-bit numbers, the width
// and height in pixels of the picture at the set's scale. The engine keeps
// the picture at that size and draws its pixels stretched over it.
//
// A picture whose ink spans it but covers little of it (a face's outline
// around its panel) can be written as its pieces: the inked spans of each
// band of PIECE_ROWS rows, packed into shelves of the picture's width, with a
// private chunk "plPC" before the pixels: the whole picture's width and
// height, then for each piece its left and top edge in the whole picture, its
// width and height, and its left and top edge in the stored pixels (six
// big-endian 32-bit numbers each). The engine lays the pieces out at their
// places, so decoding costs only what the pieces cost.

#include <cstdint>
#include <vector>

#include "tools/assetgen/Canvas.h"

namespace assetgen {

class PngWriter {
public:
    // The region of the canvas that is written and where it lies.
    struct Box {
        int x = 0, y = 0, width = 0, height = 0;
    };

    static constexpr const char* PLACEMENT_CHUNK = "plAC";
    static constexpr const char* FULL_SIZE_CHUNK = "plDS";
    static constexpr const char* PIECES_CHUNK = "plPC";
    // Rows of a band, and the clear columns within a band that split it into
    // pieces.
    static constexpr int PIECE_ROWS = 32;
    static constexpr int PIECE_GAP = 16;
    // A piece of the picture and where it is stored.
    struct Piece {
        Box box;
        int storedX = 0, storedY = 0;
    };
    // A picture whose ink box holds at most this share of its pixels is
    // written trimmed to the box.
    static constexpr double TRIM_BELOW = 0.5;

    // The whole canvas. Throws std::runtime_error when libpng fails.
    static std::vector<std::uint8_t> encode(const Canvas& canvas);
    // The canvas trimmed to its ink box, with the placement chunk, when the
    // box is at most TRIM_BELOW of the picture; else its pieces with the
    // pieces chunk, when they are stored in at most TRIM_BELOW of the
    // picture's pixels; else the whole canvas. A picture with no ink at all
    // keeps one clear pixel.
    // A full size (fullWidth > 0) other than the canvas's is written in the
    // "plDS" chunk.
    static std::vector<std::uint8_t> encodeTrimmed(const Canvas& canvas, int fullWidth = 0, int fullHeight = 0);
    // The smallest box holding every pixel that is not fully clear; empty
    // (width 0) when every pixel is clear.
    static Box inkBox(const Canvas& canvas);
    // The inked pieces of the canvas, packed: shelves of PIECE_ROWS rows and
    // the canvas's width, filled left to right in the order of the bands.
    static std::vector<Piece> pieces(const Canvas& canvas);
};

} // namespace assetgen
