#pragma once
// Where a node tree is being drawn: a cairo image surface (ARGB32,
// premultiplied, row 0 at the top) and the transform from the node being
// drawn to it.
//
// Engine units have y growing upwards; `unitToPixel` maps them to the target,
// by default pixel x = scale * (x - origin.x), pixel y = height - scale * (y - origin.y).
// Node::visit(ctx, parentTransform) works out each node's own-space -> target
// transform (in engine units) and calls draw(ctx); a draw() passes that
// transform to useTransform() and then draws in the node's own coordinates
// (y up, content rectangle from (0, 0) to its content size).
//
// Contexts stack: the innermost active one (a render texture between begin()
// and end(), or the renderer drawing a scene) is current(). Visiting a node
// "into the current target" means node->visit(*current(), identity): the node
// lands where its own position puts it, whatever its parent.

#include <array>
#include <functional>
#include <vector>

#include "engine/Types.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;
typedef struct _cairo_matrix cairo_matrix_t;

namespace engine {

class RenderContext {
public:
    // Draws into target (which must stay alive); scale pixels per engine
    // unit; origin is the engine point that lands on the lower-left corner.
    explicit RenderContext(cairo_surface_t* target, float scale = 1, Vec2 origin = Vec2());
    // Any mapping of engine units to target pixels (pixel y down).
    RenderContext(cairo_surface_t* target, const AffineTransform& unitToPixel);
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // Both first apply a clear still pending: whoever draws or reads through
    // them sees the target as cleared.
    cairo_t* getCairo() const {
        flushClear();
        return cr_;
    }
    cairo_surface_t* getTarget() const {
        flushClear();
        return target_;
    }

    // A kept layer's picture as laid whole over the cleared target
    // (layOverClearedBlack): the layer and the version of its picture.
    // Value-initialized ({}): none.
    struct Laid {
        unsigned long picture; // 0: none
        unsigned long version;
    };
    // A target drawn into frame after frame by an owner who alone writes it
    // (the renderer's frame) may still hold what the last frame laid whole
    // and nothing else: its owner tells so here before drawing, with what
    // laid() told after the last frame. The kept layer then lays only what
    // it painted anew since, over the clear still pending.
    void setHeld(const Laid& held) { held_ = held; }
    const Laid& held() const { return held_; }
    // What the target holds now: the picture laid whole by
    // layOverClearedBlack when nothing was drawn, cleared or asked for the
    // target or its cairo context since; {0, 0} otherwise.
    Laid laid() const { return touches_ == laidAt_ && !clearPending_ ? laid_ : Laid{}; }
    int getPixelWidth() const { return width_; }
    int getPixelHeight() const { return height_; }
    // Pixels per engine unit along x.
    float getScale() const { return unitToPixel_.a; }

    // Engine units of the target to its pixels (y flipped).
    const AffineTransform& unitToPixel() const { return unitToPixel_; }
    // Sets cairo's matrix so that drawing happens in the space that
    // nodeToTarget maps from (a node's own space), and resets the operator to
    // normal blending.
    void useTransform(const AffineTransform& nodeToTarget);
    // Normal (source-over) blending, or none: the source replaces the target
    // pixels, transparent ones included (an eraser).
    void setBlending(bool enabled);

    // The part of the target (pixels, top-left origin) that drawing can still
    // change: the whole target, narrowed by clipping nodes and scroll views
    // while they draw.
    const Rect& getVisibleArea() const { return visibleArea_; }
    void setVisibleArea(const Rect& pixels) { visibleArea_ = pixels; }
    // The pixel box around a rectangle of a node's own space mapped by
    // nodeToTarget, grown by a pixel for antialiased edges.
    Rect pixelBounds(const AffineTransform& nodeToTarget, const Rect& ownRect) const;
    // Whether drawing inside that rectangle can change a visible pixel.
    bool reachesVisibleArea(const AffineTransform& nodeToTarget, const Rect& ownRect) const;
    // Whether nodeToTarget squeezes a node's space to (almost) nothing or is
    // not finite: such a node covers no pixel (a flip passing edge-on), and
    // drawing through it can put cairo's context or target into an error
    // state, so it is not drawn.
    bool isDegenerate(const AffineTransform& nodeToTarget) const;

    // Fills the whole target with one colour (no blending). The fill is put
    // off until the target is next drawn on or read (or the context ends), so
    // that a picture covering the whole target can replace it.
    void clear(const Color4F& color);
    // Applies a clear still pending now.
    void flushClear() const;
    // When the target is still only cleared to opaque black and nothing clips
    // it: lays `picture` (premultiplied ARGB, the target's size) over it with
    // its corner on target pixel (x, y) covering the whole target, in one
    // copy with full alpha — exactly the pixels of the clear followed by the
    // picture laid with normal blending. False, with nothing done, otherwise.
    // `laid` names the picture; when the target holds it (held()) and
    // `changed` lists the boxes of whole target pixels it was painted in
    // since the version held, only those are copied (none when empty).
    bool layOverClearedBlack(cairo_surface_t* picture, int x, int y, const Laid& laid = Laid{},
                             const std::vector<std::array<int, 4>>* changed = nullptr);
    // Before an opaque fill of a rectangle of a node's space (normal
    // blending or none), when nothing clips it: a clear still pending is
    // applied only around the whole pixels the fill covers entirely, which
    // it replaces anyway (the same pixels, a screen-sized background's
    // clear all but saved); otherwise nothing is done.
    void flushClearAround(const AffineTransform& nodeToTarget, const Rect& ownRect);
    // The same for a box of whole target pixels [x0, x1) x [y0, y1) that an
    // opaque drawing replaces; a clip of one rectangle narrows the box to
    // what the drawing reaches (the clear still covers all around it).
    void flushClearAround(int x0, int y0, int x1, int y1);
    // While a clear is pending, an opaque fill (normal blending or none)
    // that covers every pixel of the target entirely, when nothing clips it,
    // becomes the clear instead (put off in the same way, see clear): true
    // when it did, and the caller draws nothing.
    bool fillWholeAsClear(const AffineTransform& nodeToTarget, const Rect& ownRect, const Color4F& color);

    // Draws the pixel rectangle `source` of a picture (top-left origin; may
    // extend past the picture when repeating) stretched over `destination`
    // in the current user space (y up), with the current operator. Without
    // repeat the picture's edge pixels extend outwards, so nothing outside
    // the rectangle bleeds in when scaling.
    // `fill`, when given, is the area painted instead of `destination` (the
    // mapping stays that of `destination`). `samples`, when given, is the
    // pixel rectangle of the picture that `source` is part of (a nine-slice's
    // picture): the filter then takes in its pixels around `source` as
    // drawing the whole picture would, so parts laid edge to edge meet
    // without a seam.
    void drawSurface(cairo_surface_t* surface, const Rect& source, const Rect& destination, bool linear, bool repeat,
                     float alpha, const Rect* fill = nullptr, const Rect* samples = nullptr);

    // Draws what `draw` paints (through the context it is handed, in the
    // current user space, with normal blending, within `bounds`) from a copy
    // stored with `owner` under `key` and the drawing's scale and sub-pixel
    // phase, so the same drawing anywhere at the same phase is a copy. Only
    // drawings of COPIED_GROUP_AREA to COPIED_GROUP_MAX_AREA target pixels, on an
    // unturned target with normal blending, qualify;
    // false when nothing was drawn (the caller draws directly). The copy
    // holds exactly the pixels a direct draw at that place paints. `hole`,
    // when given, is a part of bounds on whole target pixels that the copy
    // leaves alone (the caller paints it directly, e.g. a plain colour that
    // fills faster than a copy blends). A drawing that the clip leaves mostly
    // out is drawn from its whole copy when one is stored, and otherwise from a
    // copy of only its part inside (stored the same way).
    bool drawThroughCopy(cairo_surface_t* owner, std::vector<double> key, const Rect& bounds,
                         const std::function<void(RenderContext&)>& draw, const Rect* hole = nullptr);
    // Drawn copies off (a context drawing into a copy itself); they are off
    // in every context while the renderer draws directly.
    void setDrawsCopies(bool draws) { drawsCopies_ = draws; }

    // Boxes of whole pixels, each {x0, y0, x1, y1}: those that overlap are
    // joined into the box around them until none do, and all into one when
    // more than `most` remain. A picture repainted in boxes paints each under
    // a clip of that box alone: under a clip of several rectangles cairo
    // rasterizes a fill's fractional edges by samples (1/15 of a pixel down,
    // 1/17 across), not by their exact cover as unclipped or clipped to one
    // rectangle, and such an edge would come out a few levels off. (Where a
    // side of the one rectangle cuts a shape, the rows its cut edges end in
    // are still covered by samples: see "Partial repaints" in the README.)
    static void joinOverlapping(std::vector<std::array<int, 4>>& boxes, std::size_t most);
    // A picture is repainted in at most this many boxes (each paint visits
    // its whole tree; more boxes are painted as the one around them).
    static constexpr std::size_t MAX_BOX_PAINTS = 8;

    // Makes this the current context until popped (nesting allowed).
    void push();
    void pop();
    static RenderContext* current();

    // Stretched drawings of at least this many target pixels are copied (with
    // the picture) as drawn and laid from the copy when drawn the same way
    // again (one that the clip leaves mostly out: its part inside, unless the
    // whole is copied already).
    static constexpr double COPIED_DRAWING_AREA = 128 * 128;
    // Drawings through a copy of at least this many target pixels are copied
    // (the copy saves the many small draws they are made of), up to the
    // most: a larger one, drawn at a new phase every frame while it slides,
    // would cost a copy each time and hold much memory per phase.
    static constexpr double COPIED_GROUP_AREA = 32 * 32;
    static constexpr double COPIED_GROUP_MAX_AREA = 512 * 256;
    // A whole picture drawn unturned with bilinear sampling over at least
    // this many target pixels (a plan zoomed and panned) is laid by
    // AffineBlit on a few threads where its samples lie inside the picture
    // and the destination and clip cover whole pixels, and by cairo around
    // that; it is never copied. The inner pixels differ from cairo's
    // sampling by a level or two per channel (AffineBlit).
    static constexpr double BLITTED_DRAWING_AREA = 1024 * 1024;
    // A tiling is copied as at most this many tiles and pixels a side.
    static constexpr int MAX_TILES_COPIED = 8;
    static constexpr int MAX_TILING_SIDE = 2048;

private:
    // Whether the clip is the whole target.
    bool unclipped() const;
    // The whole target pixels that an unturned fill of ownRect through
    // nodeToTarget covers entirely (within the target); false when it is turned.
    bool coveredPixels(const AffineTransform& nodeToTarget, const Rect& ownRect, int box[4]) const;
    // Draws a drawn copy of the pattern over `area` instead of sampling it,
    // when the drawing qualifies; false when it was not drawn.
    // `sampled` is the region (x0, y0, x1, y1) and reduction level drawn from.
    bool drawCopy(cairo_surface_t* surface, const int sampled[5], cairo_pattern_t* pattern,
                  const cairo_matrix_t& patternMatrix, int filter, bool repeat, const Rect& area, float alpha);
    // For a tiled picture drawn unturned with bilinear sampling whose tiles
    // span whole pixels every few tiles: the copy of one period at this scale
    // (stored, or a scratch copy the caller destroys when scratch is set),
    // patternMatrix (user space -> picture pixels) then mapping user space to
    // the copy's pixels with the picture's corner snapped to a whole pixel;
    // null, patternMatrix untouched, when the drawing does not qualify.
    cairo_surface_t* tilingCopy(cairo_surface_t* surface, cairo_matrix_t& patternMatrix, bool& scratch);
    // Lays the whole picture (or a reduced copy of it: userToPicture maps user
    // space to its pixels; pattern samples it) over destination as a
    // BLITTED_DRAWING_AREA drawing; false, with nothing drawn, when it does
    // not qualify (turned, clipped to more than one rectangle, too small).
    bool blitsPicture(cairo_surface_t* picture, const cairo_matrix_t& userToPicture, cairo_pattern_t* pattern,
                      const Rect& destination);
    // Whether less than half of the box's part on the target (x0, y0, x1, y1,
    // whole target pixels; of the whole box when it is larger than the
    // target) lies inside the clip, so that a copy of the whole drawing would
    // mostly go unused (a kept picture repainting a few small boxes, a
    // picture zoomed past the target); visible then holds the whole pixels
    // around the part inside (empty when none is).
    bool mostlyClipped(const double box[4], double visible[4]) const;
    // Lays a drawn copy down with its top-left corner on target pixel (x, y),
    // leaving out the hole (target pixels) when given.
    void pasteCopy(cairo_surface_t* copy, double x, double y, bool opaque, float alpha, const Rect* hole = nullptr);

    cairo_surface_t* target_;
    cairo_t* cr_;
    int width_;
    int height_;
    AffineTransform unitToPixel_;
    Rect visibleArea_;
    bool drawsCopies_ = true;
    mutable bool clearPending_ = false;
    Color4F clearColor_;
    // Calls that may draw on the target or hand it out, so far: the target
    // holds laid_ only while none came after the lay.
    mutable unsigned long touches_ = 0;
    unsigned long laidAt_ = 0;
    Laid laid_{};
    Laid held_{};
};

} // namespace engine
