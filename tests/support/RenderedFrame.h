#pragma once
// A w x h target picture that a node tree is rendered into, cleared to black
// first, for tests that compare two trees' pixels exactly.
//
//   RenderedFrame kept(W, H), direct(W, H);
//   kept.render(keptTree);
//   direct.render(directTree);
//   EXPECT_TRUE(kept.sameAs(direct));

#include <cairo.h>

#include <cstddef>
#include <cstring>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/render/RenderContext.h"

namespace testsupport {

class RenderedFrame {
public:
    RenderedFrame(int width, int height)
        : height_(height), surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {}
    ~RenderedFrame() { cairo_surface_destroy(surface_); }
    RenderedFrame(const RenderedFrame&) = delete;
    RenderedFrame& operator=(const RenderedFrame&) = delete;

    void render(engine::Node* root) {
        engine::RenderContext ctx(surface_);
        ctx.clear(engine::Color4F(0, 0, 0, 1));
        engine::Renderer::render(root, ctx);
        cairo_surface_flush(surface_);
    }
    // Whether both pictures are of one size and hold the same bytes.
    bool sameAs(const RenderedFrame& other) const {
        if (cairo_image_surface_get_width(surface_) != cairo_image_surface_get_width(other.surface_) ||
            height_ != other.height_)
            return false;
        const std::size_t bytes = std::size_t(cairo_image_surface_get_stride(surface_)) * std::size_t(height_);
        return std::memcmp(cairo_image_surface_get_data(surface_), cairo_image_surface_get_data(other.surface_),
                           bytes) == 0;
    }

private:
    int height_;
    cairo_surface_t* surface_;
};

} // namespace testsupport
