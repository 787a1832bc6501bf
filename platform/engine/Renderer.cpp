/*
 * Draws node trees into cairo surfaces, either a fresh one for a single picture or one frame
 * surface that the director's hook reuses from frame to frame. Both ways go through render, which
 * makes the context current, visits the root and pops the context again. The outermost render also
 * starts the records of a drawing: the render count, the repaint list and the budget's frame. The
 * switches and queries at the end share one process-wide state with it.
 */
#include "engine/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/render/DerivedSurfaceCache.h"
#include "engine/render/PictureBudget.h"
#include "engine/render/RenderContext.h"

namespace engine {

namespace {

struct FrameState {
    bool eachFrame = false;
    cairo_surface_t* frame = nullptr;
    // Atomic so that the switch can be set and read from different threads without a data race.
    std::atomic<bool> direct{false};
    bool marks = false;
    RenderContext::Laid held{};               // what the frame holds from the last (see RenderContext::setHeld)
    const RenderContext* outermost = nullptr; // the context of the render under way
    unsigned long renders = 0;
    std::vector<Renderer::Box> repaints;
};

FrameState& state() {
    static FrameState s;
    return s;
}

void renderFrame(Scene* scene) {
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (!scene || !view) return;
    const int w = int(view->getFrameSize().width), h = int(view->getFrameSize().height);
    if (w < 1 || h < 1) return;
    FrameState& s = state();
    // A frame surface left in cairo's error state by a failed draw stays so
    // for good: make a new one rather than show blank frames from then on.
    if (!s.frame || cairo_surface_status(s.frame) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_width(s.frame) != w || cairo_image_surface_get_height(s.frame) != h) {
        if (s.frame) cairo_surface_destroy(s.frame);
        s.frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        // The record describes pixels of the surface just replaced; carried over, it would claim
        // content the new one does not hold.
        s.held = RenderContext::Laid{};
    }
    RenderContext ctx(s.frame, Renderer::viewTransform(*view));
    ctx.setHeld(s.held);
    ctx.clear(Color4F(0, 0, 0, 1));
    Renderer::render(scene, ctx);
    s.held = ctx.laid();
}

} // namespace

Image* Renderer::newImageOfSurface(cairo_surface_t* surface, bool bottomUp) {
    if (!surface) return nullptr;
    cairo_surface_flush(surface);
    auto* image = new (std::nothrow) Image();
    if (image && !image->initWithPremultipliedARGB(
                     cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                     cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface), bottomUp)) {
        image->release();
        return nullptr;
    }
    return image;
}

void Renderer::render(Node* root, RenderContext& ctx) {
    if (!root) return;
    FrameState& s = state();
    // Asked before the push, since afterwards there is always a current context. A render started
    // during another one, or between a render texture's begin() and end(), leaves the outer
    // records alone.
    const bool outermost = RenderContext::current() == nullptr;
    if (outermost) {
        s.outermost = &ctx;
        s.repaints.clear();
        ++s.renders;
        // The last frame's kept pictures may go now.
        PictureBudget::shared().beginFrame();
    }
    ctx.push();
    root->visit(ctx, AffineTransform::identity());
    ctx.pop();
    if (!outermost) return;
    // The context may be a local of the caller, so its address must not linger for noteRepaint to
    // compare with.
    s.outermost = nullptr;
    // What a direct drawing derived goes with it.
    if (s.direct) DerivedSurfaceCache::dropScratch();
}

Image* Renderer::renderToImage(Node* root, int width, int height, const AffineTransform& unitToPixel,
                               const Color4F& background) {
    if (width < 1 || height < 1 || width > Image::MAX_SIDE || height > Image::MAX_SIDE) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    {
        // The inner block ends the context, whose destructor still flushes the surface, before the
        // surface is read and destroyed.
        RenderContext ctx(surface, unitToPixel);
        ctx.clear(background);
        render(root, ctx);
    }
    Image* image = newImageOfSurface(surface);
    cairo_surface_destroy(surface);
    return image;
}

AffineTransform Renderer::viewTransform(const GLView& view) {
    // The view's design -> screen mapping is affine; read it off three points.
    const Vec2 o = view.designToScreen(Vec2(0, 0));
    const Vec2 x = view.designToScreen(Vec2(1, 0)) - o;
    const Vec2 y = view.designToScreen(Vec2(0, 1)) - o;
    // For a view that maps (0, 0) to (0, 640), (1, 0) to (2, 640) and (0, 1) to (0, 638), this
    // gives x scale 2, y scale -2 and the offset (0, 640).
    return AffineTransform{x.x, x.y, y.x, y.y, o.x, o.y};
}

Image* Renderer::renderRunningScene() {
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    Scene* scene = director->getRunningSceneOrTransition();
    if (!view || !scene) return nullptr;
    return renderToImage(scene, int(view->getFrameSize().width), int(view->getFrameSize().height), viewTransform(*view),
                         Color4F(0, 0, 0, 1));
}

void Renderer::setRenderEachFrame(bool enabled) {
    FrameState& s = state();
    s.eachFrame = enabled;
    Director::getInstance()->setRenderHook(enabled ? std::function<void(Scene*)>(renderFrame) : nullptr);
}

bool Renderer::isRenderEachFrame() { return state().eachFrame; }

cairo_surface_t* Renderer::getLastFrame() { return state().frame; }

unsigned long Renderer::renderCount() { return state().renders; }

void Renderer::setDrawsDirectly(bool direct) {
    // exchange returns the old value, so only a change from on to off goes on to drop what direct
    // drawing derived.
    if (!state().direct.exchange(direct) || direct) return;
    DerivedSurfaceCache::dropScratch();
}

bool Renderer::drawsDirectly() { return state().direct.load(std::memory_order_relaxed); }

void Renderer::setMarksRepaints(bool marks) {
    FrameState& s = state();
    s.marks = marks;
    s.repaints.clear();
}

bool Renderer::marksRepaints() { return state().marks; }

void Renderer::noteRepaint(const RenderContext& ctx, int x0, int y0, int x1, int y1) {
    FrameState& s = state();
    if (!s.marks || &ctx != s.outermost) return;
    // On a 100 by 200 target the box (-5, 10) to (20, 300) becomes (0, 10) to (20, 200); one
    // wholly outside ends up empty and is not noted.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, ctx.getPixelWidth());
    y1 = std::min(y1, ctx.getPixelHeight());
    if (x1 > x0 && y1 > y0) s.repaints.push_back({x0, y0, x1, y1});
}

// This refers to the live list, which the next outermost render or a call to setMarksRepaints
// empties, so copy it to keep it.
const std::vector<Renderer::Box>& Renderer::repaints() { return state().repaints; }

} // namespace engine
