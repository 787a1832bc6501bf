#pragma once
// The container of an editing canvas (the picture and every item), drawn so
// that a frame in which nothing changed costs a copy: the children that are
// not being edited are painted once into a kept picture (engine::KeptLayer)
// and copied from then on; the rest are drawn live on top.
//
// Children are drawn in their usual order (local z-order, then order of
// arrival). The kept part is the leading run of that order up to the first
// child being edited: a selected item, or one with a running action (the
// long-tap pulse). Everything from there on is drawn live, so the stacking
// stays exactly as a direct draw would give it; with nothing selected the
// whole canvas is kept.
//
// The kept picture is painted anew when
//   - the run changes (an item added, removed, selected, deselected or
//     restacked),
//   - a child of the run moves, turns, scales, resizes, shows, hides, fades
//     or is recoloured, or gains or loses children,
//   - the mapping to the target or its visible area changes (scroll, zoom),
//   - or someone calls invalidate(): whoever changes what an unedited item
//     draws without one of the above (a box renumbered, a loaded value) calls it.
//
// Keeping can be switched off (setKeeping(false)): every frame is then drawn
// directly, as a reference. The picture is as large as the part of the
// target the canvas shows; a canvas put away (another view shown) frees it.

#include <memory>
#include <vector>

#include "engine/render/KeptLayer.h"
#include "engine/ui/Layout.h"

namespace drawing {

class DrawingCanvasContainer : public engine::ui::Layout {
public:
    static DrawingCanvasContainer* create();

    // Draws what Layout::visit() draws (the children in their order, the
    // background when it has one), only partly from the kept picture: so
    // its signature is Layout's, and a screen kept whole around it repaints
    // it where its items change.
    void visit(engine::RenderContext& ctx, const engine::AffineTransform& parentTransform) override;

    // The next frame paints the kept part anew.
    void invalidate() { layer_->invalidate(); }
    // Frees the kept picture (a canvas put away); the next frame paints anew.
    void dropKept();
    void setKeeping(bool on);
    bool isKeeping() const { return keeping_; }
    // Whether the last frame copied the kept part instead of painting it.
    bool wasCopied() const { return layer_->wasCopied(); }
    // How many children the last frame took from the kept part.
    size_t getKeptCount() const { return keptCount_; }

private:
    // What a kept child looks like to its parent, compared frame to frame.
    struct Look {
        const engine::Node* node;
        int z;
        float x, y, scaleX, scaleY, rotation, width, height, anchorX, anchorY;
        bool visible;
        uint8_t opacity, r, g, b;
        size_t children;
        bool operator==(const Look& o) const;
    };
    static Look lookOf(const engine::Node* node);
    static bool beingEdited(const engine::Node* node);

    std::unique_ptr<engine::KeptLayer> layer_ = std::make_unique<engine::KeptLayer>();
    std::vector<Look> kept_;
    uint8_t opacity_ = 255;
    size_t keptCount_ = 0;
    bool keeping_ = true;
};

} // namespace drawing
