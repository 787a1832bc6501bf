#pragma once

#include <cstddef>
#include <functional>
#include <vector>

typedef struct _cairo cairo_t;
// What the renderer derives from a picture, stored with the picture for as
// long as it lives: reduced copies, and the single colour of a region that
// has only one.
//
// Reduced copies: drawing a picture at less than half its size with cairo's
// good filter costs a convolution per target pixel on every frame. Instead
// the renderer draws from a copy reduced 2^level times per axis (a mipmap
// level) with bilinear sampling. Level n is made once from level n - 1 by
// averaging 2 x 2 blocks of premultiplied pixels (an odd last row or column
// counts twice).
//
// Single colours: a region whose pixels are all the same (the middle of a
// nine-slice panel) samples to that colour under any filter, so it is drawn
// as a 1 x 1 picture repeated, which cairo fills without sampling.
//
// Ink bounds: most of a layer picture (a display's lit parts, a frame)
// can be clear; the renderer fills only around the part of a region that
// has any ink, which draws the same pixels at a fraction of the cost.
//
// Drawn copies: a large stretched drawing (a panel's middle, redrawn at the
// same place every frame) is copied as drawn onto a clear surface once it has
// been asked for twice, and copied pixel for pixel from then on; the copies
// share the process's PictureBudget (the least recently drawn go first). A
// drawing that changes every frame (a
// picture sliding in) is never copied. A new picture drawn where another
// one's copy was made lately (the same key: a display's next face, laid at
// the same place and share) is copied at its first drawing: it is likely to
// stay as long, and this spares a second frame drawing it in full (the keys
// of the KEYS_REMEMBERED copies made last are remembered). A copy opaque
// throughout is marked so, and laid down without blending (the same pixels,
// at the cost of a copy).
// The same store holds a nine-slice panel as drawn at its size, scale and
// sub-pixel phase, and a tiled picture's period at its scale (RenderContext),
// which any place of the same phase copies.
//
// Everything is per region (whole pixels, top-left origin), so a sprite
// frame of a sheet never mixes in its neighbours, and is attached to the
// picture's cairo surface, so it goes when the surface goes. Whoever changes
// a surface's pixels in place (a render target) calls forget(surface).
//
// While the renderer draws directly (Renderer::setDrawsDirectly), nothing
// stored is used or added: reduced copies, single colours and ink boxes are
// derived afresh into a scratch store that dropScratch() empties (the
// renderer does after each render), and drawn() and existingCopy() answer
// null.

typedef struct _cairo_surface cairo_surface_t;

namespace engine {

class DerivedSurfaceCache {
public:
    // The region (x, y, width, height in pixels of the ARGB32 surface)
    // reduced 2^level times; level 0 is the surface itself (region ignored).
    // Owned by the cache; null when a copy cannot be made. Counted in the
    // PictureBudget (with the copies made ahead), it may go once not drawn
    // in a frame and is made again, the same, when next asked for.
    static cairo_surface_t* reduced(cairo_surface_t* surface, int x, int y, int width, int height, int level);
    // Makes the whole surface's reduced copies, level after level while its
    // shorter side stays at least `smallest` pixels: for a picture no other
    // thread holds yet (a worker's decode, before it hands the picture over),
    // so that its first drawings reduced copy no pixels. Nothing while the
    // renderer draws directly.
    static void reduceAhead(cairo_surface_t* surface, int smallest);
    // The reduced copy stored for the region and level, or null; makes none.
    static cairo_surface_t* existingReduced(cairo_surface_t* surface, int x, int y, int width, int height, int level);
    // A 1 x 1 surface of the region's one colour (owned by the cache); null
    // when the region has more than one.
    static cairo_surface_t* singleColour(cairo_surface_t* surface, int x, int y, int width, int height);
    // The smallest box (x0, y0, x1, y1, surface pixels) holding every pixel
    // of the region that is not fully clear; false when the whole region is
    // clear. Stored per region.
    static bool inkBounds(cairo_surface_t* surface, int x, int y, int width, int height, int box[4]);
    // Keys remembered: of drawings asked for once, per picture, and of the
    // copies made last, whatever their picture.
    static constexpr std::size_t KEYS_REMEMBERED = 16;
    // Bytes of the copies of one picture held at most (besides the last
    // made): a picture panned zoomed is copied at each place it comes back to
    // and seldom drawn there again; a screen's copies of a panel or face fit.
    static constexpr std::size_t PICTURE_COPY_BYTES = 16u << 20;
    // A width x height surface (owned by the cache) holding what draw(cr)
    // paints onto it when clear, drawn once per key (the numbers that fix the
    // drawing: its region, matrices and rectangles); null the first time a
    // key is asked for (the caller draws directly), unless a copy of another
    // picture was made under it lately, and on failure. opaque, when given,
    // tells whether every pixel of the copy has full alpha.
    static cairo_surface_t* drawn(cairo_surface_t* surface, const std::vector<double>& key, int width, int height,
                                  const std::function<void(cairo_t*)>& draw, bool* opaque = nullptr);
    // The copy drawn() holds for key, or null when none is made yet; asks
    // for nothing (the key does not count towards being copied).
    static cairo_surface_t* existingCopy(cairo_surface_t* surface, const std::vector<double>& key,
                                         bool* opaque = nullptr);
    // A new width x height surface (the caller destroys it) holding what
    // draw(cr) paints onto it when clear; null on failure. One for a single
    // frame (forOneFrame) reuses storage of earlier ones (ScratchPicture).
    static cairo_surface_t* painted(int width, int height, const std::function<void(cairo_t*)>& draw,
                                    bool forOneFrame = false);
    // Whether every pixel of an ARGB32 surface has full alpha.
    static bool isOpaque(cairo_surface_t* surface);
    // Drops what is stored for the surface.
    static void forget(cairo_surface_t* surface);
    // Drops what was derived while drawing directly.
    static void dropScratch();
    // A new surface (the caller destroys it): the region halved on each
    // axis, rounding up.
    static cairo_surface_t* halve(cairo_surface_t* surface, int x, int y, int width, int height);
};

} // namespace engine
