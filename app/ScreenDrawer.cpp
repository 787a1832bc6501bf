/*
 * Renders the running scene into a caller's pixel buffer through a short-lived cairo surface, and
 * keeps a record per buffer id of what was laid there. A call takes the buffer's record out of the
 * list first and puts a new one back only once the drawing has succeeded, so a call that fails
 * leaves no record behind.
 */
#include "app/ScreenDrawer.h"

#include <cairo.h>

#include <algorithm>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

bool ScreenDrawer::draw(std::uint8_t* pixels, int width, int height, std::uint64_t id) {
    // Whatever happens now, the buffer no longer holds what its record says.
    engine::RenderContext::Laid held{};
    const auto known = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.id == id; });
    if (known != held_.end()) {
        if (id != 0) held = known->laid;
        held_.erase(known);
    }
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* glView = director->getOpenGLView();
    engine::Scene* scene = director->getRunningSceneOrTransition();
    if (!pixels || !glView || !scene || width < 1 || height < 1) return false;
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, width * 4);
    engine::RenderContext::Laid laid{};
    bool drawn = false;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        {
            // The inner block ends the context's life before the surface is flushed, checked and
            // destroyed.
            engine::RenderContext ctx(surface, engine::Renderer::viewTransform(*glView));
            ctx.setHeld(held);
            ctx.clear(engine::Color4F(0, 0, 0, 1));
            engine::Renderer::render(scene, ctx);
            laid = ctx.laid();
        }
        cairo_surface_flush(surface);
        drawn = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    }
    cairo_surface_destroy(surface);
    if (!drawn || id == 0) return drawn;
    held_.push_back({id, laid});
    // Records are put back at the back, so the front one is the buffer drawn longest ago.
    if (held_.size() > BUFFERS_REMEMBERED) held_.erase(held_.begin());
    return true;
}
