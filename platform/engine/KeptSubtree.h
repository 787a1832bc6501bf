#pragma once
// Keeps the picture of a subtree that is built anew every frame (a display
// made of fresh nodes for each reading) while what it draws stays the same.
//
// Every frame the subtree's DrawSignature is taken (no drawing) and compared
// with the last frame's:
//   - nothing changed: the kept picture is copied;
//   - some drawings changed: only the pixels they covered before or cover
//     now are painted anew into the picture (boxes far apart each on its
//     own), which is then copied;
//   - nothing in common (the first frame, a transition moving it, another
//     target), or a change of unknown extent: the picture is painted whole
//     when the last frame had something in common with the one before (or
//     could not be described), and otherwise the subtree is drawn
//     directly (so a tree that differs every frame costs no more than
//     drawing it), to be painted whole on the next frame.
// A subtree that cannot be described (see Node::appendDrawSignature and
// Node::appendDrawState) is drawn directly while it cannot.
// The picture is a KeptLayer (see there for how it lands on the target).

#include <vector>

#include "engine/DrawSignature.h"
#include "engine/KeptLayer.h"
#include "engine/Types.h"

namespace engine {

class Node;
class RenderContext;

class KeptSubtree {
public:
    // Draws node and its subtree into ctx as node.visit() does and returns
    // true, or returns false when the caller is to draw them directly.
    bool visit(Node& node, RenderContext& ctx, const AffineTransform& parentTransform);
    // Whether the last visit copied the picture without painting anything.
    bool wasCopied() const { return copied_; }
    // Whether the last visit drew through the picture.
    bool wasKept() const { return kept_; }

private:
    DrawSignature last_;
    DrawSignature now_;
    std::vector<Rect> changed_; // the pixel box of each changed drawing
    KeptLayer layer_;
    bool painted_ = false;
    bool painting_ = false;
    bool copied_ = false;
    bool kept_ = false;
    bool changedWhole_ = true; // the last frame had nothing in common with the one before
};

} // namespace engine
