#pragma once
// The whole picture a decoded image stands for: its stored pixels or pieces
// laid on a clear canvas of the whole picture's size (RGBA, top row first).

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/Image.h"

namespace testsupport {

inline std::vector<unsigned char> wholePixels(const engine::Image& stored) {
    const int w = stored.getCanvasWidth(), h = stored.getCanvasHeight();
    std::vector<unsigned char> rgba(std::size_t(w) * h * 4, 0);
    for (const engine::Image::Piece& p : stored.getPieces())
        for (int y = 0; y < p.height; ++y)
            std::copy_n(stored.getData() + (std::size_t(p.storedY + y) * stored.getWidth() + p.storedX) * 4,
                        std::size_t(p.width) * 4, &rgba[(std::size_t(y + p.y) * w + p.x) * 4]);
    return rgba;
}

} // namespace testsupport
