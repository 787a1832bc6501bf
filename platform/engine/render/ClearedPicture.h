#pragma once
// A new picture, every pixel clear. Its memory is new to the process: the
// first touch of its thousands of pages would cost the frame that paints it
// first several milliseconds, which a few threads clearing it, each its own
// rows, cut.

#include <cairo.h>

namespace engine {

class ClearedPicture {
public:
    // An ARGB32 picture of the size, cleared (in cairo's error state when it
    // could not be made; the caller destroys it either way).
    static cairo_surface_t* create(int width, int height);
    // Clears `height` rows of `stride` bytes the same way.
    static void clear(unsigned char* data, int stride, int height);
};

} // namespace engine
