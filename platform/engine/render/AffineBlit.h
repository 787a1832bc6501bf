#pragma once
// Lays a picture onto a target through an affine map, bilinearly filtered,
// with source-over blending: what cairo_paint does with the picture as a
// source surface (no extend, bilinear filter) under that map, within a level
// or two per channel.
//
// Cairo's renderer takes its general path for a turned picture: it samples
// every pixel of the bounding box, keeps the pixels outside the picture too,
// and blends a scanline afterwards. This copy works row by row on the span
// of each target row that the turned picture covers, in fixed point, and
// writes opaque samples straight to the target. It asks the cache for the
// picture's pixels a little ahead along the row, and shares a large area out
// among a few threads in bands of rows (the call returns when all are laid).
//
// Both surfaces are ARGB32 image surfaces (premultiplied). A target pixel's
// centre (x + 0.5, y + 0.5) maps back to the picture; the four picture pixels
// around that point are mixed by their distance, and those outside the
// picture count as transparent (so the picture's edges come out antialiased,
// as cairo draws them).

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_matrix cairo_matrix_t;

namespace engine {

class AffineBlit {
public:
    // Target pixels the copy may change (top-left origin, end exclusive).
    struct Area {
        int x0, y0, x1, y1;
    };

    // Blends `picture`, mapped by pictureToTarget (picture pixels -> target
    // pixels), over the area of `target`. False, with nothing drawn, when
    // either surface is not a usable ARGB32 image or the map is not
    // invertible or squeezes the picture so far that its inverse cannot be
    // stepped in fixed point; the caller then draws it another way.
    static bool over(cairo_surface_t* target, const Area& area, cairo_surface_t* picture,
                     const cairo_matrix_t& pictureToTarget);
};

} // namespace engine
