#pragma once
// A picture of part of a node tree, kept between frames: a layer that seldom
// changes (a grid of thousands of cells) is painted once into a picture the
// size of the target pixels it covers, and from then on copied pixel for
// pixel, as long as
//   - the mapping of its node's space to the target pixels,
//   - the target's visible area, and
//   - the pixel box it covers
// stay the same and nobody called invalidate(). Anything else (a scroll by a
// fraction of a pixel, a zoom) paints it anew; a layer whose mapping, visible
// area or box changes in two draws in a row (scrolled or zoomed frame after
// frame) is drawn directly instead, and painted whole once it stays.
//
// The layer is painted onto a clear picture and laid over the target with
// normal blending (a picture opaque throughout is copied as it is, which is
// the same), so opaque parts land exactly as drawn directly; only partly
// covered pixels over what lies beneath may round differently by a level.
// Laid under a clip whose edge falls inside a pixel (a scroll view at a
// fraction of one), the picture is covered by that clip once, where the
// drawings drawn directly are covered by it one by one, and cairo covers
// the fractional edges of drawings under such a clip by samples: there a
// few levels more (on the clip's edge, up to the edge's own contrast).
//
// While the renderer draws directly (Renderer::setDrawsDirectly) draw()
// paints straight into the target and drawMoved() answers false; the
// picture and what is marked to repaint stay for the next kept draw.
// Each box painted anew into the picture is noted for the repaint marks
// (Renderer::noteRepaint).
//
// The picture is a member of the process's PictureBudget: pinned while it is
// painted into and for the frame it is drawn in; let go by the budget
// otherwise, it is painted anew (whole) when next drawn.

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/Types.h"
#include "engine/render/PictureBudget.h"
#include "engine/render/RenderContext.h"

namespace engine {

class KeptLayer {
public:
    KeptLayer();
    ~KeptLayer();
    KeptLayer(const KeptLayer&) = delete;
    KeptLayer& operator=(const KeptLayer&) = delete;

    // Draws into ctx the layer that paint(layerCtx) draws, which stays inside
    // ownRect of the space nodeToTarget maps from; paint gets a context onto
    // the kept picture with the same mapping and visible area as ctx.
    void draw(RenderContext& ctx, const AffineTransform& nodeToTarget, const Rect& ownRect,
              const std::function<void(RenderContext&)>& paint);
    // What prepare() did: nothing to lay (the layer covers no pixel), no
    // picture could be made (the caller draws directly), the picture kept
    // as it was, or painted (whole or in part).
    enum class Prepared { NONE, DIRECT, KEPT, PAINTED };
    // Brings the picture up to date as draw() does, without laying it: for
    // an owner that lays it itself (a transition, scaled). With `rows` over
    // 0, a picture painted anew is painted in bands of that many rows from
    // the top, one band a call (besides what changed), so that its first
    // paint is spread over frames; draw() or prepare() with 0 paints the
    // rest. Copies as draw() does; the repaint marks note its boxes.
    Prepared prepare(RenderContext& ctx, const AffineTransform& nodeToTarget, const Rect& ownRect,
                     const std::function<void(RenderContext&)>& paint, int rows);
    // The picture and its top-left corner in target pixels, once painted
    // all through (surface null otherwise); the layer owns it. The layer
    // (an id never reused) and the picture's version tell a copy of it
    // whether it changed since.
    struct Picture {
        cairo_surface_t* surface = nullptr;
        int x = 0, y = 0;
        unsigned long layer = 0, version = 0;
    };
    Picture picture() const;
    // Draws the layer painted through nodeToTarget but laid dx, dy whole
    // target pixels away (a layer that slides), and returns true; false when
    // its box is too large to keep (the caller draws directly). The picture
    // covers all of ownRect and is painted only where it has been seen (the
    // visible area moved back by the offset), so what slides into view is
    // painted as it comes in. A layer out of sight lets its picture go. The
    // picture's opaque part is copied without blending, and a clear of the
    // target still pending is left out beneath it.
    bool drawMoved(RenderContext& ctx, const AffineTransform& nodeToTarget, const Rect& ownRect, int dx, int dy,
                   const std::function<void(RenderContext&)>& paint);
    // The next draw paints the layer anew.
    void invalidate() { valid_ = false; }
    // The next draw paints anew only the pixels of this rectangle of the
    // layer node's space (when the picture is otherwise kept). Rectangles
    // far apart are repainted each on its own, not as their union.
    void invalidate(const Rect& ownRect);
    // Whether the last draw copied the kept picture instead of painting.
    bool wasCopied() const { return copied_; }

    // drawMoved() keeps no picture with a side of more pixels.
    static constexpr float MAX_MOVED_SIDE = 8192;
    // The pictures that sliding layers let go are kept for the next ones
    // of their size up to this many bytes, while any layer slides.
    static constexpr std::size_t SPARE_BYTES = std::size_t(8) << 20;
    // The bytes of those pictures held now.
    static std::size_t spareBytes();
    // Whether the layer holds a picture.
    bool hasPicture() const { return surface_ != nullptr; }
    // The boxes painted anew that the layer remembers, the most recent
    // last: a target that holds an older picture than those cover is laid
    // the whole picture (see RenderContext::setHeld).
    static constexpr std::size_t MAX_REMEMBERED_PAINTS = 16;

private:
    struct Box {
        int x0, y0, x1, y1;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        // The pixels both boxes hold (empty when they do not meet).
        Box overlap(const Box& o) const {
            return Box{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
        }
    };
    void release();
    // Enters a new picture in the budget.
    void enterBudget();
    // The budget let the picture go.
    void evicted();
    void setMoved(bool moved);
    // The picture was painted anew in the box (target pixels), or whole
    // (null): its version goes up.
    void notePainted(const Box* box);
    // The boxes (target pixels) painted anew since `version`; false when
    // they are not all remembered.
    bool paintedSince(unsigned long version, std::vector<std::array<int, 4>>& boxes) const;
    // The picture's box (target pixels) and mapping, for draw() or drawMoved().
    void place(int x0, int y0, int x1, int y1, const AffineTransform& mapping, bool moved);
    // The changed rectangles' whole pixels within the picture's box (and
    // within `within` when given), in target pixels.
    void dirtyBoxes(const RenderContext& ctx, const AffineTransform& nodeToTarget, std::vector<Box>& boxes,
                    const Box* within) const;
    // Clears and paints anew the boxes (target pixels) of the picture, each
    // on its own; boxes that overlap are joined first (and all of them when
    // more than RenderContext::MAX_BOX_PAINTS remain), and `boxes` becomes
    // the boxes painted.
    void paintBoxes(std::vector<Box>& boxes, const AffineTransform& shifted,
                    const std::function<void(RenderContext&)>& paint);
    // drawMoved(): narrows opaqueBox_ to leave out the pixels of a box just
    // painted that are not opaque.
    void narrowOpaque(const Box& painted);
    // drawMoved(): lays the seen box (target pixels at no offset) dx, dy
    // away, its opaque part copied.
    void layMoved(RenderContext& ctx, const Box& seen, int dx, int dy) const;

    cairo_surface_t* surface_ = nullptr;
    PictureBudget::Id budgetId_ = 0; // the picture's; stale (forgotten) once evicted
    bool valid_ = false;
    bool copied_ = false;
    AffineTransform mapping_;
    Rect area_;
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    int unpaintedFrom_ = 0; // prepare() in bands: the first target row not painted yet
    bool opaque_ = false;   // every pixel of the picture opaque: copied without blending
    std::vector<Rect> dirtyRects_;
    bool moved_ = false;      // the picture is drawMoved()'s
    Box painted_{0, 0, 0, 0}; // drawMoved(): the pixels painted so far, target pixels at no offset
    // drawMoved(): every painted pixel inside is opaque (target pixels at no
    // offset): a page's sheet inside its clear margins. A box painted peels
    // off those of its lines along this box's edges that hold no opaque
    // pixel; what is left of it must be opaque throughout, else this box
    // empties until the picture is painted anew.
    Box opaqueBox_{0, 0, 0, 0};
    // This layer among all (never 0, never reused) and its picture's version.
    const unsigned long id_;
    unsigned long version_ = 0;
    // The boxes painted at each version after rememberedFrom_.
    struct Paint {
        unsigned long version;
        Box box;
    };
    std::vector<Paint> paints_;
    unsigned long rememberedFrom_ = 0;
    // draw(): where the last draw placed the layer, and whether that was a
    // new place.
    struct Place {
        AffineTransform mapping;
        Rect area;
        int x0, y0, x1, y1;
        bool operator==(const Place& o) const;
    };
    Place lastPlace_{};
    bool drawn_ = false;
    bool placedAnewLast_ = false;
};

} // namespace engine
