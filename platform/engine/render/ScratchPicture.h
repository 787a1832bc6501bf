#pragma once
// A picture drawn for one frame only (a drawing at a place it is not kept
// at: a zoomed picture panned to a new place every frame). Its storage is
// taken from a few buffers reused from frame to frame, so such a frame clears
// memory already in the process instead of faulting in thousands of new
// pages and clearing them.

#include <cstddef>

typedef struct _cairo_surface cairo_surface_t;

namespace engine {

class ScratchPicture {
public:
    // An ARGB32 picture of the size, every pixel clear; the caller destroys
    // it, and its storage goes back to be reused once cairo lets go of it.
    // Null on failure.
    static cairo_surface_t* create(int width, int height);
    // Buffers held for reuse at most, and the bytes they hold now.
    static constexpr std::size_t HELD_BUFFERS = 2;
    static std::size_t heldBytes();
};

} // namespace engine
