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
// While the renderer draws directly (Renderer::setDrawsDirectly) the subtree
// is drawn directly, and the picture and last signature stay as they were;
// such a render does not count as a visit (one that came in at rest is
// still painted where it stands at its first kept visit).
// The picture is a KeptLayer (see there for how it lands on the target).
//
// A subtree that follows moves (a page that slides) keeps its picture while
// its mapping to the target only moves: painted at the nearest whole-pixel
// place, it is laid at its new place rounded to whole pixels (lagging by
// under half a pixel while it moves), and only what comes into view is
// painted. Standing still at a place its picture misses by a fraction of a
// pixel, it is painted there anew, so at rest it draws exactly as directly.

#include <memory>
#include <vector>

#include "engine/Types.h"
#include "engine/render/DrawSignature.h"
#include "engine/render/KeptLayer.h"

namespace engine {

class Node;
class RenderContext;

class KeptSubtree {
public:
    // Draws node and its subtree into ctx as node.visit() does and returns
    // true, or returns false when the caller is to draw them directly.
    bool visit(Node& node, RenderContext& ctx, const AffineTransform& parentTransform);
    // Brings the picture up to date for node drawn into ctx as visit() would
    // draw it, without laying it, and returns it (its surface null when there
    // is none: the subtree cannot be described, follows moves, or the
    // renderer draws directly): for a transition that lays the picture of a
    // scene it moves itself, so that the frames after it lay the same
    // picture. A picture painted anew is painted `rows` target rows at a
    // time (0: all), one band a call: a scene still hidden is painted ahead
    // over frames.
    KeptLayer::Picture paintPicture(Node& node, RenderContext& ctx, const AffineTransform& parentTransform, int rows);
    // While one is held, visits draw the subtree directly and leave the
    // picture and the last signature as they are (a transition painting the
    // scene's surroundings into a picture of its own).
    class Bypass {
    public:
        explicit Bypass(KeptSubtree* kept) : kept_(kept), was_(kept && kept->painting_) {
            if (kept_) kept_->painting_ = true;
        }
        ~Bypass() {
            if (kept_) kept_->painting_ = was_;
        }
        Bypass(const Bypass&) = delete;
        Bypass& operator=(const Bypass&) = delete;

    private:
        KeptSubtree* kept_;
        bool was_;
    };
    // Keeps the picture while the subtree moves by whole pixels (see above).
    void setFollowsMoves(bool follows);
    // The next visit at the mapping of the last counts as at rest (its owner
    // knows the move ended): a picture laid at a fraction of a pixel off is
    // painted where it stands.
    void settle() { stillFrames_ = STILL_FRAMES; }
    // The first visit, when it comes in this render or the next, counts as
    // at rest (its owner knows it comes in at rest: a list's new row while
    // the list rests), so it is painted where it stands: inside a kept
    // picture nothing may visit it again.
    void comeInAtRest();
    // Subtrees that move together (the rows of one list, children of one
    // parent) share the parent transform their pictures are painted
    // through: one painted while moving is painted where the others are
    // (within MAX_GROUP_SHIFT pixels), so that all are laid at one phase.
    struct MoveGroup {
        bool set = false;
        AffineTransform units;
        AffineTransform parent;
    };
    void setMoveGroup(std::shared_ptr<MoveGroup> group) { group_ = std::move(group); }
    static constexpr float MAX_GROUP_SHIFT = 8192;
    // Called by the node once its subtree's entries, from `first` on, are in
    // the signature of a picture that holds it (a screen kept whole): while
    // this subtree's picture was last laid a fraction of a pixel off where
    // it stands (it moved, and nothing told it the move ended), adds an
    // entry over those drawings that differs every render, so the holding
    // picture keeps painting it until it is painted where it stands.
    void appendUnsettled(DrawSignature& sig, std::size_t first) const;
    // Whether the last visit copied the picture without painting anything.
    bool wasCopied() const { return copied_; }
    // Whether the last visit drew through the picture.
    bool wasKept() const { return kept_; }

private:
    // Whether a picture painted now is painted through the group's parent transform.
    bool joinsGroup(const AffineTransform& units, const AffineTransform& parentTransform) const;
    bool visitMoving(Node& node, RenderContext& ctx, const AffineTransform& parentTransform);

    DrawSignature last_;
    DrawSignature now_;
    std::vector<Rect> changed_; // the pixel box of each changed drawing
    KeptLayer layer_;
    bool painted_ = false;
    bool painting_ = false;
    bool copied_ = false;
    bool kept_ = false;
    bool changedWhole_ = true; // the last frame had nothing in common with the one before
    bool followsMoves_ = false;
    bool anchored_ = false;
    bool unsettled_ = false;       // the last visit laid the picture a fraction of a pixel off
    AffineTransform anchorParent_; // the parent transform the picture is painted through
    AffineTransform anchorUnits_;  // the target's units to pixels then
    AffineTransform anchorLocal_;  // the node's own transform then
    AffineTransform anchorPixels_; // the node's space to target pixels then
    AffineTransform lastPixels_;   // the node's space to target pixels at the last visit
    int stillFrames_ = 0;          // visits in a row at that mapping
    bool visited_ = false;         // visitMoving() ran before
    bool cameInAtRest_ = false;    // comeInAtRest() was called
    unsigned long restRender_ = 0; // in that render (Renderer::renderCount)
    unsigned long lastRender_ = 0; // the render of the last visit
    std::shared_ptr<MoveGroup> group_;
    // Standing still this many visits in a row counts as at rest (a finger
    // that lifts leaves a page still for a frame before it slides home).
    static constexpr int STILL_FRAMES = 2;
};

} // namespace engine
