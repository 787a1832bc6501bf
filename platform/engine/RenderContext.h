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

#include <vector>

#include "engine/Types.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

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

    cairo_t* getCairo() const { return cr_; }
    cairo_surface_t* getTarget() const { return target_; }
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

    // Fills the whole target with one colour (no blending).
    void clear(const Color4F& color);

    // Draws the pixel rectangle `source` of a picture (top-left origin; may
    // extend past the picture when repeating) stretched over `destination`
    // in the current user space (y up), with the current operator. Without
    // repeat the picture's edge pixels extend outwards, so nothing outside
    // the rectangle bleeds in when scaling.
    // `fill`, when given, is the area painted instead of `destination` (the
    // mapping stays that of `destination`).
    void drawSurface(cairo_surface_t* surface, const Rect& source, const Rect& destination, bool linear,
                     bool repeat, float alpha, const Rect* fill = nullptr);

    // The part of the target (pixels, y down) that drawing can still reach,
    // narrowed by scroll views while they draw their content; empty when
    // nothing limits it. Nodes that draw only inside their content rectangle
    // skip their drawing when that rectangle lies wholly outside it.
    const Rect& getCullRect() const { return cullRect_; }
    void setCullRect(const Rect& pixels) { cullRect_ = pixels; }
    // Whether a node's content rectangle, mapped by nodeToTarget, can reach
    // the cull rectangle (always true without one).
    bool mayReach(const AffineTransform& nodeToTarget, const Size& size) const;
    // The bounding box in target pixels of a node-space rectangle.
    Rect pixelBounds(const AffineTransform& nodeToTarget, const Rect& rect) const;

    // Makes this the current context until popped (nesting allowed).
    void push();
    void pop();
    static RenderContext* current();

private:
    cairo_surface_t* target_;
    cairo_t* cr_;
    int width_;
    int height_;
    AffineTransform unitToPixel_;
    Rect cullRect_;
};

} // namespace engine
