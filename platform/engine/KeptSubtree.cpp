#include "engine/KeptSubtree.h"

#include "engine/Node.h"
#include "engine/RenderContext.h"

namespace engine {

bool KeptSubtree::visit(Node& node, RenderContext& ctx, const AffineTransform& parentTransform) {
    if (painting_) return false; // the picture's own paint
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

} // namespace engine
