#include "engine/render/KeptSubtree.h"

#include <cmath>
#include <cstring>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/render/RenderContext.h"

namespace engine {

namespace {

bool sameTransform(const AffineTransform& x, const AffineTransform& y) {
    return std::memcmp(&x, &y, sizeof(AffineTransform)) == 0;
}

bool sameLinear(const AffineTransform& x, const AffineTransform& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d;
}

// An offset this close to whole pixels counts as whole: the noise of
// offsets and transforms kept in floats, far below what a pixel shows.
bool whole(float pixels) { return std::fabs(pixels - std::round(pixels)) <= 1e-2f; }

// Everywhere: a moving subtree is described whole, wherever the visible area stands.
const Rect EVERYWHERE(-1e7f, -1e7f, 2e7f, 2e7f);

} // namespace

void KeptSubtree::setFollowsMoves(bool follows) {
    if (follows == followsMoves_) return;
    followsMoves_ = follows;
    anchored_ = false;
    last_.reset(AffineTransform{0, 0, 0, 0, 0, 0}, Rect());
    layer_.invalidate();
}

bool KeptSubtree::visit(Node& node, RenderContext& ctx, const AffineTransform& parentTransform) {
    if (painting_) return false; // the picture's own paint
    if (Renderer::drawsDirectly()) {
        copied_ = kept_ = false; // the picture and signature stay for the next kept visit
        // Nor does a render drawn directly use up the window of coming in at
        // rest: the first kept visit still paints it where it stands.
        const unsigned long render = Renderer::renderCount();
        if (cameInAtRest_ && !visited_ && render <= restRender_ + 1) restRender_ = render;
        return false;
    }
    if (followsMoves_) return visitMoving(node, ctx, parentTransform);
    copied_ = kept_ = false;
    now_.reset(ctx.unitToPixel(), ctx.getVisibleArea());
    const bool described = node.appendDrawSignature(now_, ctx, parentTransform);
    Rect dirty;
    const DrawSignature::Change change =
        described ? DrawSignature::compare(last_, now_, dirty, &changed_) : DrawSignature::Change::ALL;
    last_.swap(now_);
    if (!described) last_.reset(AffineTransform{0, 0, 0, 0, 0, 0}, Rect());
    if (change == DrawSignature::Change::ALL) {
        // Painted whole after a frame that had something in common with the
        // one before (the next is likely the same), or that could not be
        // described (which tells nothing of that); drawn directly while
        // every frame differs (a transition).
        painted_ = false;
        layer_.invalidate();
        const bool again = changedWhole_;
        changedWhole_ = described;
        if (!described || again) return false;
    } else {
        changedWhole_ = false;
    }
    // The layer is placed in the target's own units (identity): every
    // drawing's transform is in its signature already.
    const AffineTransform toUnits = ctx.unitToPixel().inverse();
    Rect box;
    if (!last_.bounds(box)) box = ctx.getVisibleArea();
    if (!painted_)
        layer_.invalidate();
    else if (change == DrawSignature::Change::AREA)
        for (const Rect& pixels : changed_) layer_.invalidate(toUnits.applyToRect(pixels));
    painting_ = true;
    layer_.draw(ctx, AffineTransform::identity(), toUnits.applyToRect(box),
                [&](RenderContext& layer) { node.visit(layer, parentTransform); });
    painting_ = false;
    painted_ = true;
    kept_ = true;
    copied_ = change == DrawSignature::Change::NONE && layer_.wasCopied();
    return true;
}

KeptLayer::Picture KeptSubtree::paintPicture(Node& node, RenderContext& ctx, const AffineTransform& parentTransform,
                                             int rows) {
    if (painting_ || followsMoves_ || Renderer::drawsDirectly()) return KeptLayer::Picture{};
    copied_ = kept_ = false;
    now_.reset(ctx.unitToPixel(), ctx.getVisibleArea());
    bool described = node.appendDrawSignature(now_, ctx, parentTransform);
    Rect dirty;
    const DrawSignature::Change change =
        described ? DrawSignature::compare(last_, now_, dirty, &changed_) : DrawSignature::Change::ALL;
    last_.swap(now_);
    // Painted whole on anything new: the next visit at this mapping lays it.
    changedWhole_ = false;
    const AffineTransform toUnits = ctx.unitToPixel().inverse();
    if (change == DrawSignature::Change::ALL || !painted_)
        layer_.invalidate();
    else if (change == DrawSignature::Change::AREA)
        for (const Rect& pixels : changed_) layer_.invalidate(toUnits.applyToRect(pixels));
    Rect box;
    if (!described || !last_.bounds(box)) box = ctx.getVisibleArea();
    painting_ = true;
    const KeptLayer::Prepared prepared = layer_.prepare(
        ctx, AffineTransform::identity(), toUnits.applyToRect(box),
        [&](RenderContext& layer) { node.visit(layer, parentTransform); }, rows);
    painting_ = false;
    // Whether a class draws anything is learnt from its first drawing: a
    // subtree painted for the first time may be described only now.
    if (!described) {
        last_.reset(ctx.unitToPixel(), ctx.getVisibleArea());
        described = node.appendDrawSignature(last_, ctx, parentTransform);
    }
    if (!described || prepared == KeptLayer::Prepared::DIRECT) {
        last_.reset(AffineTransform{0, 0, 0, 0, 0, 0}, Rect());
        painted_ = false;
        changedWhole_ = true;
        return KeptLayer::Picture{};
    }
    painted_ = prepared != KeptLayer::Prepared::NONE;
    return painted_ ? layer_.picture() : KeptLayer::Picture{};
}

void KeptSubtree::comeInAtRest() {
    cameInAtRest_ = true;
    restRender_ = Renderer::renderCount();
}

bool KeptSubtree::joinsGroup(const AffineTransform& units, const AffineTransform& parentTransform) const {
    if (!group_ || !group_->set || !sameTransform(units, group_->units) || !sameLinear(parentTransform, group_->parent))
        return false;
    const AffineTransform now = units.concat(parentTransform), then = units.concat(group_->parent);
    return std::fabs(now.tx - then.tx) <= MAX_GROUP_SHIFT && std::fabs(now.ty - then.ty) <= MAX_GROUP_SHIFT;
}

void KeptSubtree::appendUnsettled(DrawSignature& sig, std::size_t first) const {
    if (!unsettled_) return;
    // Grown by a pixel: the picture lies up to half a pixel off the drawings.
    Rect box;
    const bool bounded = sig.bounds(first, box);
    box = Rect(box.origin.x - 1, box.origin.y - 1, box.size.width + 2, box.size.height + 2);
    sig.beginEntry(bounded ? &box : nullptr);
    sig.add(Renderer::renderCount());
}

bool KeptSubtree::visitMoving(Node& node, RenderContext& ctx, const AffineTransform& parentTransform) {
    copied_ = kept_ = unsettled_ = false;
    const AffineTransform& units = ctx.unitToPixel();
    // The node's own space to target pixels: whole pixels are judged where
    // the node stands (its parent may stand far off, a page view's row).
    const AffineTransform local = node.getNodeToParentTransform();
    const AffineTransform pixels = units.concat(parentTransform).concat(local);
    // The first visit has no mapping before it: it stands still only when it
    // comes in at rest. Visits of one render (its picture painted box by box)
    // count once.
    const unsigned long render = Renderer::renderCount();
    if (!visited_)
        stillFrames_ = cameInAtRest_ && render <= restRender_ + 1 ? STILL_FRAMES : 0;
    else if (!sameTransform(pixels, lastPixels_))
        stillFrames_ = 0;
    else if (render != lastRender_)
        ++stillFrames_;
    visited_ = true;
    lastRender_ = render;
    lastPixels_ = pixels;
    const bool still = stillFrames_ >= STILL_FRAMES;
    // A new target mapping, scale, turn or place in its parent: painted anew.
    bool anchor = !anchored_ || !sameTransform(units, anchorUnits_) || !sameTransform(local, anchorLocal_) ||
                  !sameLinear(pixels, anchorPixels_);
    // Standing still where the picture's phase misses: painted there anew.
    if (!anchor && still && (!whole(pixels.tx - anchorPixels_.tx) || !whole(pixels.ty - anchorPixels_.ty)))
        anchor = true;
    if (anchor) {
        // Still: painted where it stands; moving: at the nearest whole-pixel
        // place, from which it moves by whole pixels.
        anchorParent_ = parentTransform;
        if (!still && joinsGroup(units, parentTransform)) {
            anchorParent_ = group_->parent;
        } else {
            const float ex = std::round(pixels.tx) - pixels.tx, ey = std::round(pixels.ty) - pixels.ty;
            if (!still && !(whole(ex) && whole(ey))) {
                const AffineTransform back = units.inverse();
                anchorParent_.tx += back.a * ex + back.c * ey;
                anchorParent_.ty += back.b * ex + back.d * ey;
            }
            if (group_) *group_ = MoveGroup{true, units, anchorParent_};
        }
        anchorUnits_ = units;
        anchorLocal_ = local;
        anchorPixels_ = units.concat(anchorParent_).concat(local);
        anchored_ = true;
        layer_.invalidate();
    }
    // An offset too far to lay (or not finite): drawn directly.
    const float ox = pixels.tx - anchorPixels_.tx, oy = pixels.ty - anchorPixels_.ty;
    if (!(std::fabs(ox) < 1e8f && std::fabs(oy) < 1e8f)) {
        anchored_ = false;
        return false;
    }
    const int dx = int(std::lround(ox)), dy = int(std::lround(oy));

    const Rect outer = ctx.getVisibleArea();
    now_.reset(units, EVERYWHERE);
    ctx.setVisibleArea(EVERYWHERE);
    const bool described = node.appendDrawSignature(now_, ctx, anchorParent_);
    ctx.setVisibleArea(outer);
    Rect dirty;
    const DrawSignature::Change change =
        described ? DrawSignature::compare(last_, now_, dirty, &changed_) : DrawSignature::Change::ALL;
    last_.swap(now_);
    Rect box;
    if (!described || !last_.bounds(box)) {
        // Drawn directly while it cannot be described or reaches any pixel.
        last_.reset(AffineTransform{0, 0, 0, 0, 0, 0}, Rect());
        layer_.invalidate();
        changedWhole_ = true;
        return false;
    }
    const AffineTransform toUnits = units.inverse();
    if (change == DrawSignature::Change::ALL) {
        // As above: painted whole once, drawn directly while every frame differs.
        layer_.invalidate();
        const bool again = changedWhole_;
        changedWhole_ = true;
        if (again && !anchor) return false;
    } else {
        changedWhole_ = false;
        if (change == DrawSignature::Change::AREA)
            for (const Rect& changed : changed_) layer_.invalidate(toUnits.applyToRect(changed));
    }
    painting_ = true;
    const bool drawn = layer_.drawMoved(ctx, AffineTransform::identity(), toUnits.applyToRect(box), dx, dy,
                                        [&](RenderContext& layer) { node.visit(layer, anchorParent_); });
    painting_ = false;
    if (!drawn) {
        last_.reset(AffineTransform{0, 0, 0, 0, 0, 0}, Rect());
        return false;
    }
    kept_ = true;
    copied_ = change == DrawSignature::Change::NONE && layer_.wasCopied();
    unsettled_ = !whole(ox) || !whole(oy);
    return true;
}

} // namespace engine
