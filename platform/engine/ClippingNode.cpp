/*
 * Draws a node's children only where a stencil node covers them, or only where it does not when
 * inverted. visit() first works out the smallest pixel box that can show anything, draws the
 * children and then the stencil into two separate cairo groups, makes the stencil's alpha
 * all-or-nothing and paints the first group through the second. appendDrawSignature() describes
 * the same picture as data, with the mask around the children's entries. The stencil is held and
 * entered or exited here, apart from the children, and without one the node draws as a plain Node.
 */
#include "engine/ClippingNode.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "engine/render/DrawSignature.h"
#include "engine/render/RenderContext.h"

namespace engine {

ClippingNode* ClippingNode::create() { return createAutoreleased<ClippingNode>(); }

ClippingNode* ClippingNode::create(Node* stencil) { return createAutoreleased<ClippingNode>(stencil); }

ClippingNode::ClippingNode() = default;

ClippingNode::~ClippingNode() { safeRelease(stencil_); }

bool ClippingNode::init() { return Node::init(); }

bool ClippingNode::init(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    return true;
}

// While the node runs, the old stencil gets onExit before its release and the new one onEnter once
// it is stored. The new one is retained before the old one is released, in case the old one held
// the last reference to it. Setting the same stencil again returns early and so causes no exit and
// enter.
void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_) return;
    if (stencil_ && isRunning()) stencil_->onExit();
    safeRetain(stencil);
    safeRelease(stencil_);
    stencil_ = stencil;
    if (stencil_ && isRunning()) stencil_->onEnter();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onExit() {
    // The reverse of onEnter: the stencil leaves before this node does, having entered after it.
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

namespace {

// Turns the stencil's coverage into a hard mask: 255 inside, 0 outside.
void hardenMask(cairo_pattern_t* mask, float threshold, bool inverted) {
    cairo_surface_t* surface = nullptr;
    if (cairo_pattern_get_surface(mask, &surface) != CAIRO_STATUS_SUCCESS || !surface) return;
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return;
    // cairo requires a flush before its pixels are touched directly, and mark_dirty afterwards so
    // that it does not use stale cached contents.
    cairo_surface_flush(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_A8 && format != CAIRO_FORMAT_ARGB32) return;
    unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data) return;
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // A threshold of 0.5 gives 127, so alpha 128 is inside and 127 is not. From 1.0 up the limit
    // is 0, and the slightest coverage counts as inside.
    const int limit = threshold >= 1.0f ? 0 : int(threshold * 255.0f);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = data + std::ptrdiff_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            if (format == CAIRO_FORMAT_A8) {
                // Comparing with the flag flips the answer when inverted: alpha 0 is not above the
                // limit, which differs from true, so the pixel is inside.
                const bool inside = (row[x] > limit) != inverted;
                row[x] = inside ? 255 : 0;
            } else {
                auto* pixel = reinterpret_cast<uint32_t*>(row) + x;
                // ARGB32 pixels are native 32-bit words with alpha in the top byte, so the shift
                // finds it on either byte order.
                const bool inside = (int(*pixel >> 24) > limit) != inverted;
                *pixel = inside ? 0xffffffffu : 0u;
            }
        }
    }
    cairo_surface_mark_dirty(surface);
}

// The pixel box the subtree draws into (forcing the root visible); false
// when a node of it does not tell its extent.
bool subtreePixelBounds(Node* node, const AffineTransform& parentToTarget, const RenderContext& ctx, bool root,
                        Rect& bounds, bool& empty) {
    // Hidden children draw nothing and add nothing. The root is counted even when hidden, because
    // the stencil is drawn whatever its own flag says.
    if (!root && !node->isVisible()) return true;
    const AffineTransform self = parentToTarget.concat(node->getNodeToParentTransform());
    Rect own;
    if (!node->getDrawExtent(own)) return false;
    const Rect box = ctx.pixelBounds(self, own);
    // The first box is taken as it is; joining it to the initial empty Rect would stretch the
    // result to the origin. After that, (0, 0, 10, 10) and (20, 5, 10, 10) join to (0, 0, 30, 15).
    if (empty) {
        bounds = box;
        empty = false;
    } else {
        const float x0 = std::min(bounds.getMinX(), box.getMinX()), y0 = std::min(bounds.getMinY(), box.getMinY());
        const float x1 = std::max(bounds.getMaxX(), box.getMaxX()), y1 = std::max(bounds.getMaxY(), box.getMaxY());
        bounds = Rect(x0, y0, x1 - x0, y1 - y0);
    }
    for (Node* child : node->getChildren())
        if (!subtreePixelBounds(child, self, ctx, false, bounds, empty)) return false;
    return true;
}

// Whole pixels of a ∩ b; empty (zero size) when they do not meet.
Rect wholePixelsOfBoth(const Rect& a, const Rect& b) {
    // Low edges round down and high edges up, so partly covered pixels are kept: x from 1.2 to 7.5
    // and from 3.6 to 20 meet in 3 to 8. Boxes that only touch at a whole pixel edge give an empty
    // Rect.
    const float x0 = std::floor(std::max(a.getMinX(), b.getMinX()));
    const float y0 = std::floor(std::max(a.getMinY(), b.getMinY()));
    const float x1 = std::ceil(std::min(a.getMaxX(), b.getMaxX()));
    const float y1 = std::ceil(std::min(a.getMaxY(), b.getMaxY()));
    return x1 > x0 && y1 > y0 ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

} // namespace

bool ClippingNode::appendDrawSignature(DrawSignature& sig, RenderContext& ctx, const AffineTransform& parentTransform) {
    if (!isVisible()) return true;
    if (!stencil_) return Node::appendDrawSignature(sig, ctx, parentTransform);
    // The mask (threshold, stencil) opens and closes the children's drawings,
    // covering all their pixels: the masked group shows nothing beyond them.
    const AffineTransform self = parentTransform.concat(getNodeToParentTransform());
    const Rect none;
    sig.beginGroup();
    // Opened with an empty box, since the real one depends on the children's entries, which come
    // later; setEntryBounds fills it in below.
    sig.beginEntry(&none);
    sig.add(mask_);
    sig.add(ctx.getVisibleArea());
    const bool stencilVisible = stencil_->isVisible();
    stencil_->setVisible(true);
    bool described = stencil_->appendDrawSignature(sig, ctx, self);
    // Put back before the return below, so that a failed description does not leave the stencil
    // shown.
    stencil_->setVisible(stencilVisible);
    sig.endGroup(&none);
    // The position of the mask's entry; the children's entries start right after it.
    const std::size_t mask = sig.size() - 1;
    if (!described || !Node::appendDrawSignature(sig, ctx, parentTransform)) return false;
    Rect children;
    const bool bounded = sig.bounds(mask + 1, children);
    // Without known bounds for the children, null is passed in place of a box.
    sig.setEntryBounds(mask, bounded ? &children : nullptr);
    sig.repeatEntry(mask);
    return true;
}

void ClippingNode::visit(RenderContext& ctx, const AffineTransform& parentTransform) {
    if (!isVisible()) return;
    if (!stencil_) {
        Node::visit(ctx, parentTransform);
        return;
    }
    // Only pixels the stencil covers can show (all visible ones when
    // inverted): the children draw into a group of that box alone, and those
    // outside it are skipped.
    const Rect visible = ctx.getVisibleArea();
    Rect area = visible;
    const AffineTransform self = parentTransform.concat(getNodeToParentTransform());
    // An inverted mask shows what lies outside the stencil, so the stencil's box sets no limit
    // then. If some extent is unknown, the area stays the whole visible one.
    if (!mask_.inverted) {
        Rect bounds;
        bool empty = true;
        if (subtreePixelBounds(stencil_, self, ctx, true, bounds, empty)) area = empty ? Rect() : bounds;
    }
    // Nothing shows where no child draws either: a small child of a large
    // stencil (a needle behind its dial's window) needs a group of its own box.
    Rect drawn;
    // The first child subtree of unknown extent ends the loop, and the children's box is then not
    // used to shrink the area. With no visible children nothingDrawn stays true, the area becomes
    // empty and visit returns before touching cairo.
    bool nothingDrawn = true, allTell = true;
    for (Node* child : getChildren())
        if (!(allTell = subtreePixelBounds(child, self, ctx, false, drawn, nothingDrawn))) break;
    if (allTell) area = nothingDrawn ? Rect() : wholePixelsOfBoth(area, drawn);
    area = wholePixelsOfBoth(area, visible);
    if (area.size.width <= 0 || area.size.height <= 0) return;

    cairo_t* cr = ctx.getCairo();
    cairo_save(cr);
    // The area is in target pixels, so the current transform must not apply to the rectangle.
    // Whole-pixel edges also keep the clip from softening the border.
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, area.origin.x, area.origin.y, area.size.width, area.size.height);
    cairo_clip(cr);
    ctx.setVisibleArea(area);
    // Comes after the clip because cairo sizes a group by the current clip: a small area means
    // small surfaces.
    cairo_push_group(cr);
    Node::visit(ctx, parentTransform); // the children, and this node's draw transform
    cairo_identity_matrix(cr);
    cairo_pattern_t* content = cairo_pop_group(cr);

    // Only the stencil's alpha matters, so this group stores no colours.
    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    const bool stencilVisible = stencil_->isVisible();
    stencil_->setVisible(true);
    // Placed with the draw transform left by the children's visit above, so the two groups cannot
    // swap order.
    stencil_->visit(ctx, getDrawTransform());
    stencil_->setVisible(stencilVisible);
    cairo_identity_matrix(cr);
    cairo_pattern_t* mask = cairo_pop_group(cr);
    hardenMask(mask, mask_.alphaThreshold, mask_.inverted);
    // The narrowed area applied to the stencil too; callers get back the one they passed in.
    ctx.setVisibleArea(visible);

    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source(cr, content);
    // Each pixel of the children's group is now painted in full or not at all; their own soft
    // edges inside the mask remain.
    cairo_mask(cr, mask);
    // cairo_pop_group gives its pattern to the caller, so both are released here; the context
    // keeps its own reference to the source.
    cairo_pattern_destroy(mask);
    cairo_pattern_destroy(content);
    cairo_restore(cr);
}

} // namespace engine
