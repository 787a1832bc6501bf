#pragma once
// Reduced copies of a picture, kept with the picture for as long as it lives.
//
// Drawing a picture at less than half its size with cairo's good filter costs
// a convolution per target pixel on every frame. Instead the renderer draws
// from a copy reduced 2^level times per axis (a mipmap level) with bilinear
// sampling. Level n is made once from level n - 1 by averaging 2 x 2 blocks
// of premultiplied pixels (an odd last row or column counts twice) and is
// attached to the picture's cairo surface, so it goes when the surface goes.
//
// Copies are per region (whole pixels, top-left origin), so a sprite frame of
// a sheet never averages in its neighbours. Whoever changes a surface's
// pixels in place (a render target) calls forget(surface).

typedef struct _cairo_surface cairo_surface_t;

namespace engine {

class ReducedSurfaceCache {
public:
    // The region (x, y, width, height in pixels of the ARGB32 surface)
    // reduced 2^level times; level 0 is the surface itself (region ignored).
    // Owned by the cache; null when a copy cannot be made.
    static cairo_surface_t* get(cairo_surface_t* surface, int x, int y, int width, int height, int level);
    // Drops the copies kept for the surface.
    static void forget(cairo_surface_t* surface);
    // A new surface (the caller destroys it): the region halved on each
    // axis, rounding up.
    static cairo_surface_t* halve(cairo_surface_t* surface, int x, int y, int width, int height);
};

} // namespace engine
