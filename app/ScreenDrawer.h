#pragma once
// Draws the running scene into recycled frame buffers (the phone view's,
// view::FrameEncoder::buffer), each laying only what changed since that
// buffer's last drawing.
//
//   ScreenDrawer drawer;
//   std::uint64_t id = 0;
//   auto pixels = frames.buffer(w, h, &id);
//   drawer.draw(pixels.data(), w, h, id);
//   frames.submit(std::move(pixels), w, h, now, id);
//
// Each buffer keeps its own record of what it holds (engine::RenderContext::
// setHeld): a kept picture laid whole and nothing more, from the drawing that
// last went into that buffer. A buffer that comes back after others were
// drawn holds an older frame; the kept layer answers what it painted since
// any version it remembers. The record is trusted only under the id the
// buffer's owner hands out for the contents as left (a new or resized buffer
// has a new id); an id not known, one forgotten (more than BUFFERS_REMEMBERED
// buffers ago) or 0 lays the whole frame, and so does a drawing that failed.

#include <cstdint>
#include <vector>

#include "engine/render/RenderContext.h"

class ScreenDrawer {
public:
    static constexpr std::size_t BUFFERS_REMEMBERED = 8;

    // Draws the running scene into `pixels` (cairo ARGB32, width x height,
    // rows of width * 4 bytes), which hold what this drawer last drew under
    // `id` (0: nothing known); false when there is nothing to draw or the
    // drawing failed (the buffer's contents are then unknown).
    bool draw(std::uint8_t* pixels, int width, int height, std::uint64_t id);

private:
    struct Held {
        std::uint64_t id;
        engine::RenderContext::Laid laid;
    };
    // What each buffer holds, the last drawn at the back.
    std::vector<Held> held_;
};
