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
    // The last frame drawn by the hook (null before the first); owned by the renderer.
    static cairo_surface_t* getLastFrame();

    // How many outermost renders have started: a node visited more than once
    // in one (a picture repainted box by box visits its tree once a box)
    // tells the visits of one drawing apart from those of the next.
    static unsigned long renderCount();
};

} // namespace engine
