#pragma once
// Encodes a canvas as an 8-bit RGBA PNG with straight alpha. The output has no
// time stamp or other varying chunk, so the same picture gives the same bytes.

#include <cstdint>
#include <vector>

#include "tools/assetgen/Canvas.h"

namespace assetgen {

class PngWriter {
public:
    // Throws std::runtime_error when libpng fails.
    static std::vector<std::uint8_t> encode(const Canvas& canvas);
};

} // namespace assetgen
