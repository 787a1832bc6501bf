#pragma once
// The software renderer: draws a node tree with cairo into an RGBA picture.
//
// Nodes are drawn by their own visit/draw (back to front, invisible subtrees
// skipped, displayed colour and opacity, blending as each node sets it). The
// root is placed by its own transform in the target's engine units.
//
// Headless runs draw on demand (screenshots, render textures). With
// setRenderEachFrame(true) the renderer installs the director's render hook
// and draws every frame into a frame-size picture (getLastFrame()).
//
// Two switches serve checking and seeing what the kept pictures do:
//   - setDrawsDirectly(true): every drawing is made from the nodes and their
//     pictures alone, nothing kept from an earlier drawing is used: no kept
//     subtree or layer (each draws its subtree directly), no drawn copy (of
//     a stretched picture, a nine-slice panel or a tiling's period), no
//     partial repaint of a transition's picture, and what the renderer
//     derives from a picture (reduced copies, single colours, ink boxes,
//     tints) is derived afresh for the drawing and dropped after it. What is
//     kept stays as it stands, so a direct drawing between two kept ones
//     changes nothing of theirs: the same frame drawn both ways can be
//     compared pixel for pixel. (A transition's picture, painted whole by
//     the direct drawing, is painted whole again by the next kept one.)
//   - setMarksRepaints(true): each render notes the boxes of the target's
//     pixels that kept pictures painted anew (the rest of a kept picture was
//     copied as it stood); repaints() lists them until the next render
//     starts, and Screenshot outlines them.

#include <vector>

#include "engine/Types.h"

typedef struct _cairo_surface cairo_surface_t;

namespace engine {

class GLView;
class Image;
class Node;
class RenderContext;

class Renderer {
public:
    // Draws root into ctx.
    static void render(Node* root, RenderContext& ctx);
    // A new picture (the caller releases it) of width x height pixels over
    // `background`; unitToPixel maps engine units to pixels (pixel y down).
    static Image* renderToImage(Node* root, int width, int height, const AffineTransform& unitToPixel,
                                const Color4F& background = Color4F(0, 0, 0, 0));
    // A new picture (straight alpha) of an ARGB32 surface, top row first
    // unless bottomUp; the caller releases it.
    static Image* newImageOfSurface(cairo_surface_t* surface, bool bottomUp = false);
    // Design units -> frame pixels as the view's resolution policy maps them.
    static AffineTransform viewTransform(const GLView& view);
    // The running scene (or transition) at the view's frame size over black;
    // null without a view or a scene.
    static Image* renderRunningScene();

    // Draws the running scene every frame (through the director's render hook).
    static void setRenderEachFrame(bool enabled);
    static bool isRenderEachFrame();
    // The last frame drawn by the hook (null before the first); owned by the
    // renderer, and only read by others: the next frame may lay only what
    // changed over what it holds.
    static cairo_surface_t* getLastFrame();

    // How many outermost renders have started: a node visited more than once
    // in one (a picture repainted box by box visits its tree once a box)
    // tells the visits of one drawing apart from those of the next.
    static unsigned long renderCount();

    // Every drawing made directly (see above); off by default.
    static void setDrawsDirectly(bool direct);
    static bool drawsDirectly();
    // Notes the boxes kept pictures repaint (see above); off by default.
    static void setMarksRepaints(bool marks);
    static bool marksRepaints();
    // A box of whole pixels [x0, x1) x [y0, y1) of ctx's target painted anew
    // into a kept picture; noted only while marking, and only for the
    // context of the outermost render (boxes of pictures drawn into another
    // picture lie within a box of that one).
    static void noteRepaint(const RenderContext& ctx, int x0, int y0, int x1, int y1);
    struct Box {
        int x0, y0, x1, y1;
    };
    // The boxes noted since the last outermost render started, in its target's pixels.
    static const std::vector<Box>& repaints();
};

} // namespace engine
