#pragma once
// A cairo ARGB32 image surface with its drawing context.

#include <cstdint>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace assetgen {

class Canvas {
public:
    struct Pixel {
        std::uint8_t r, g, b, a; // straight alpha
    };

    // Throws std::runtime_error when cairo cannot make the surface.
    Canvas(int width, int height);
    ~Canvas();
    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(Canvas&&) = delete;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    cairo_t* context() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }

    // Reads one pixel with its alpha taken out; (0, 0) is the top-left corner.
    Pixel pixel(int x, int y) const;
    // One of cairo's premultiplied ARGB32 words as a straight-alpha pixel.
    static Pixel straight(std::uint32_t argb);

private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

} // namespace assetgen
