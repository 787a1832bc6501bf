/*
 * Renders the running scene to an image, paints the repaint marks straight into its pixels if
 * marking is on, then writes it out as a PNG.
 */
#include "engine/Screenshot.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/Image.h"
#include "engine/Renderer.h"

namespace engine {

namespace {

// The repaint marks: each box tinted magenta (a third of the way) and
// outlined in it, OUTLINE pixels wide; overlapping boxes are tinted once.
void markRepaints(Image& image, const std::vector<Renderer::Box>& boxes) {
    constexpr int OUTLINE = 2;
    const int w = image.getWidth(), h = image.getHeight();
    enum : unsigned char { NONE, INSIDE, EDGE };
    std::vector<unsigned char> marks(std::size_t(w) * std::size_t(h), NONE);
    for (const Renderer::Box& b : boxes) {
        const int x0 = std::max(b.x0, 0), y0 = std::max(b.y0, 0), x1 = std::min(b.x1, w), y1 = std::min(b.y1, h);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // Distances are taken from the unclipped box, so a side lying well off the image
                // leaves no outline at the border: with b.x0 = -5, column 0 is 5 away and counts
                // as inside.
                const bool edge =
                    x - b.x0 < OUTLINE || b.x1 - 1 - x < OUTLINE || y - b.y0 < OUTLINE || b.y1 - 1 - y < OUTLINE;
                unsigned char& m = marks[std::size_t(y) * w + x];
                // Relies on NONE < INSIDE < EDGE: an outline wins over another box's interior in
                // whichever order the boxes come.
                m = std::max<unsigned char>(m, edge ? EDGE : INSIDE);
            }
    }
    unsigned char* rgba = image.getData();
    for (std::size_t i = 0; i < marks.size(); ++i) {
        unsigned char* p = rgba + 4 * i;
        if (marks[i] == EDGE) {
            p[0] = 255, p[1] = 0, p[2] = 255, p[3] = 255;
        } else if (marks[i] == INSIDE) {
            // Red 90 becomes (180 + 255) / 3 = 145 and green 90 becomes 60; alpha stays.
            p[0] = static_cast<unsigned char>((2 * p[0] + 255) / 3);
            p[1] = static_cast<unsigned char>(2 * p[1] / 3);
            p[2] = static_cast<unsigned char>((2 * p[2] + 255) / 3);
        }
    }
}

} // namespace

bool Screenshot::capture(const std::string& path) {
    Image* image = Renderer::renderRunningScene();
    if (!image) return false;
    // Must follow the rendering, whose repaints it reads.
    if (Renderer::marksRepaints()) markRepaints(*image, Renderer::repaints());
    const bool ok = image->saveToPNG(path, false);
    image->release();
    return ok;
}

} // namespace engine
