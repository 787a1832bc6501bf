#pragma once
// The ink of the texts a screen shows, read off pictures: each shown label
// of a tree is drawn alone, where and as the screen draws it (its world
// transform, the view's mapping to frame pixels, cut to the scroll views it
// lies in), into a clear picture of the frame's size; the pixels it paints
// (alpha above a quarter) are its ink. For tests of what a person sees:
// texts clear of the screen's edge, drawn at a legible size, clear of each
// other.
//
//   for (const TextInk& t : TextInk::read(scene)) {
//       EXPECT_TRUE(t.legible()) << t.describe();
//       EXPECT_TRUE(t.clearOfEdges(TextInk::EDGE_DP)) << t.describe();
//   }
//   EXPECT_FALSE(a.overlaps(b));
//
// A text's em (its glyphs' height, `emDp`) is measured on its picture: the
// ink's height in pixels over the label's own ink height per point of its
// rendering size, in dp (the screen's dpi / 160 pixels), to a pixel. A text
// cut by a scroll view or the frame is `cut`; its em then comes from its
// transform.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/render/RenderContext.h"
#include "engine/ui/ScrollView.h"

namespace testsupport {

struct TextInk {
    static constexpr float LEGIBLE_DP = 9;
    static constexpr float EDGE_DP = 8;

    const engine::Label* label = nullptr;
    std::string text;
    // The ink's pixel box, top-left origin, ends exclusive; empty without ink.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::vector<std::uint8_t> mask; // (x1 - x0) x (y1 - y0), 1 where inked
    float emDp = 0;
    float emPerPixelDp = 0; // what a pixel more or less of ink height changes the em by
    bool cut = false;
    int frameWidth = 0, frameHeight = 0;
    float pixelsPerDp = 1;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    // Whether the glyphs are drawn at least `dp` high per em, to the
    // picture's pixel (an edge's antialiasing hides up to one).
    bool legible(float dp = LEGIBLE_DP) const { return emDp + emPerPixelDp >= dp; }
    bool inked(int x, int y) const {
        return x >= x0 && x < x1 && y >= y0 && y < y1 && mask[std::size_t(y - y0) * (x1 - x0) + (x - x0)];
    }
    // No ink within `dp` of the frame's edges.
    // The frame's sides where a scroll view the text lies in ends on the
    // frame's edge and the text's item is part scrolled out past it.
    enum Side { LEFT = 1, TOP = 2, RIGHT = 4, BOTTOM = 8 };
    unsigned scrolledSides = 0;
    // The frame's sides the ink comes within dp of.
    unsigned sidesWithin(float dp) const {
        const float m = dp * pixelsPerDp;
        if (empty()) return 0;
        return (x0 < m ? LEFT : 0) | (y0 < m ? TOP : 0) | (x1 > frameWidth - m ? RIGHT : 0) |
               (y1 > frameHeight - m ? BOTTOM : 0);
    }
    bool clearOfEdges(float dp) const {
        const float m = dp * pixelsPerDp;
        return empty() || (x0 >= m && y0 >= m && x1 <= frameWidth - m && y1 <= frameHeight - m);
    }
    // The ink's distance in dp from the nearest edge of the frame.
    float edgeDistanceDp() const {
        const int d = std::min({x0, y0, frameWidth - x1, frameHeight - y1});
        return float(d) / pixelsPerDp;
    }
    // Whether a pixel of this text's ink is also one of the other's.
    bool overlaps(const TextInk& other) const {
        const int ax = std::max(x0, other.x0), bx = std::min(x1, other.x1);
        const int ay = std::max(y0, other.y0), by = std::min(y1, other.y1);
        for (int y = ay; y < by; ++y)
            for (int x = ax; x < bx; ++x)
                if (inked(x, y) && other.inked(x, y)) return true;
        return false;
    }
    // Whether the ink boxes of the two come closer than `dp` (or overlap).
    bool within(const TextInk& other, float dp) const {
        if (empty() || other.empty()) return false;
        const float m = dp * pixelsPerDp;
        return x0 < other.x1 + m && other.x0 < x1 + m && y0 < other.y1 + m && other.y0 < y1 + m;
    }
    std::string describe() const {
        std::ostringstream out;
        out << "\"" << text << "\" ink x " << x0 << ".." << x1 << " y " << y0 << ".." << y1 << " em " << emDp << " dp"
            << (cut ? " (cut)" : "");
        return out.str();
    }

    // Every shown label under root with ink on the frame, in drawing order.
    static std::vector<TextInk> read(engine::Node* root) {
        std::vector<TextInk> out;
        std::vector<engine::Node*> nodes;
        if (root) root->appendNodesInDrawOrder(nodes);
        for (engine::Node* node : nodes) {
            auto* label = dynamic_cast<engine::Label*>(node);
            if (!label || !shown(label, root) || label->getString().find_first_not_of(" \n") == std::string::npos)
                continue;
            TextInk ink = of(label);
            if (!ink.empty()) out.push_back(std::move(ink));
        }
        return out;
    }
    // The ink of one node and its subtree (a text drawn as a picture, say),
    // drawn alone where the screen draws it; its em only for a label.
    static TextInk of(engine::Node* node) {
        auto* director = engine::Director::getInstance();
        const engine::GLView* view = director->getOpenGLView();
        if (!node || !view) return {};
        const int w = int(view->getFrameSize().width), h = int(view->getFrameSize().height);
        const float perDp = float(director->getScreenDpi()) / 160.0f;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        TextInk ink = drawAlone(node, surface, engine::Renderer::viewTransform(*view), w, h);
        cairo_surface_destroy(surface);
        ink.pixelsPerDp = perDp;
        ink.emDp /= perDp;
        ink.emPerPixelDp /= perDp;
        return ink;
    }

    // Whether the node and every parent up to root are visible.
    static bool shown(const engine::Node* node, const engine::Node* root) {
        for (const engine::Node* n = node; n; n = n->getParent()) {
            if (!n->isVisible()) return false;
            if (n == root) break;
        }
        return true;
    }

private:
    // The pixel box of a node's own rectangle.
    static void pixelBox(const engine::Node* node, const engine::AffineTransform& toPixel, float& bx0, float& by0,
                         float& bx1, float& by1) {
        const engine::Size size = node->getContentSize();
        bx0 = by0 = 1e9f;
        bx1 = by1 = -1e9f;
        for (const engine::Vec2 corner : {engine::Vec2(0, 0), engine::Vec2(size.width, 0), engine::Vec2(0, size.height),
                                          engine::Vec2(size.width, size.height)}) {
            const engine::Vec2 world = node->convertToWorldSpace(corner);
            const float px = toPixel.a * world.x + toPixel.c * world.y + toPixel.tx;
            const float py = toPixel.b * world.x + toPixel.d * world.y + toPixel.ty;
            bx0 = std::min(bx0, px), bx1 = std::max(bx1, px);
            by0 = std::min(by0, py), by1 = std::max(by1, py);
        }
    }

    static TextInk drawAlone(engine::Node* node, cairo_surface_t* surface, const engine::AffineTransform& toPixel,
                             int w, int h) {
        TextInk ink;
        auto* label = dynamic_cast<engine::Label*>(node);
        ink.label = label;
        ink.text = label ? label->getString() : node->getName();
        ink.frameWidth = w;
        ink.frameHeight = h;
        // The scroll views above cut what the label shows; one whose edge
        // lies on the frame's edge (within a pixel) cuts there, not the frame.
        float cx0 = 0, cy0 = 0, cx1 = float(w), cy1 = float(h);
        float sx0 = -1e9f, sy0 = -1e9f, sx1 = 1e9f, sy1 = 1e9f;
        const engine::Node* below[2] = {node, nullptr}; // the path's last two nodes under n
        for (const engine::Node* n = node->getParent(); n; below[1] = below[0], below[0] = n, n = n->getParent()) {
            if (!dynamic_cast<const engine::ui::ScrollView*>(n)) continue;
            float bx0, by0, bx1, by1;
            pixelBox(n, toPixel, bx0, by0, bx1, by1);
            sx0 = std::max(sx0, bx0), sy0 = std::max(sy0, by0);
            sx1 = std::min(sx1, bx1), sy1 = std::min(sy1, by1);
            // The item the text lies on (a child of the scroll view's
            // content), part scrolled out past an edge that is the frame's.
            if (!below[1]) continue;
            float ix0, iy0, ix1, iy1;
            pixelBox(below[1], toPixel, ix0, iy0, ix1, iy1);
            ink.scrolledSides |= (std::abs(bx0) <= 1 && ix0 < bx0 - 1 ? LEFT : 0) |
                                 (std::abs(by0) <= 1 && iy0 < by0 - 1 ? TOP : 0) |
                                 (std::abs(bx1 - w) <= 1 && ix1 > bx1 + 1 ? RIGHT : 0) |
                                 (std::abs(by1 - h) <= 1 && iy1 > by1 + 1 ? BOTTOM : 0);
        }
        cx0 = std::max(cx0, sx0), cy0 = std::max(cy0, sy0), cx1 = std::min(cx1, sx1), cy1 = std::min(cy1, sy1);
        {
            engine::RenderContext ctx(surface, toPixel);
            ctx.clear(engine::Color4F(0, 0, 0, 0));
            ctx.push();
            const engine::AffineTransform parent =
                node->getParent() ? node->getParent()->getNodeToWorldTransform() : engine::AffineTransform::identity();
            node->visit(ctx, parent);
            ctx.pop();
        }
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        auto alpha = [&](int x, int y) { return data[std::size_t(y) * stride + std::size_t(x) * 4 + 3]; };
        // Where the label alone paints, inside the frame and cut or not.
        int fx0 = w, fy0 = h, fx1 = 0, fy1 = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (alpha(x, y) > 64)
                    fx0 = std::min(fx0, x), fx1 = std::max(fx1, x + 1), fy0 = std::min(fy0, y),
                    fy1 = std::max(fy1, y + 1);
        if (fx1 <= fx0) return ink;
        const int ix0 = std::max(fx0, int(std::ceil(cx0))), iy0 = std::max(fy0, int(std::ceil(cy0)));
        const int ix1 = std::min(fx1, int(std::floor(cx1))), iy1 = std::min(fy1, int(std::floor(cy1)));
        if (ix1 <= ix0 || iy1 <= iy0) return ink;
        ink.cut = ix0 != fx0 || iy0 != fy0 || ix1 != fx1 || iy1 != fy1;
        ink.x0 = ix0, ink.y0 = iy0, ink.x1 = ix1, ink.y1 = iy1;
        // Ink the frame cuts off (no scroll view cuts it there) runs past the
        // screen's edge: the box reaches out to where the glyphs would be.
        engine::Rect own;
        const bool extent = node->getDrawExtent(own) && own.size.height > 0;
        if (extent) {
            float ex0 = 1e9f, ey0 = 1e9f, ex1 = -1e9f, ey1 = -1e9f;
            for (const engine::Vec2 c :
                 {own.origin, engine::Vec2(own.getMaxX(), own.getMinY()), engine::Vec2(own.getMinX(), own.getMaxY()),
                  engine::Vec2(own.getMaxX(), own.getMaxY())}) {
                const engine::Vec2 wp = node->convertToWorldSpace(c);
                const float px = toPixel.a * wp.x + toPixel.c * wp.y + toPixel.tx;
                const float py = toPixel.b * wp.x + toPixel.d * wp.y + toPixel.ty;
                ex0 = std::min(ex0, px), ex1 = std::max(ex1, px), ey0 = std::min(ey0, py), ey1 = std::max(ey1, py);
            }
            // At the frame's edge: past it, or cut there by a scroll view.
            auto reach = [&](int& edge, float to, bool atFrame, bool scrolled, bool lower) {
                if (!atFrame) return;
                const int e = lower ? int(std::floor(to)) : int(std::ceil(to));
                if (lower ? e >= edge - 1 : e <= edge + 1) return;
                ink.cut = true;
                if (!scrolled) edge = e;
            };
            reach(ink.x0, ex0, ix0 == 0, sx0 >= -1, true);
            reach(ink.y0, ey0, iy0 == 0, sy0 >= -1, true);
            reach(ink.x1, ex1, ix1 == w, sx1 <= w + 1, false);
            reach(ink.y1, ey1, iy1 == h, sy1 <= h + 1, false);
        }
        ink.mask.assign(std::size_t(ink.x1 - ink.x0) * (ink.y1 - ink.y0), 0);
        for (int y = iy0; y < iy1; ++y)
            for (int x = ix0; x < ix1; ++x)
                if (alpha(x, y) > 64) ink.mask[std::size_t(y - ink.y0) * (ink.x1 - ink.x0) + (x - ink.x0)] = 1;
        // The em: the picture's ink height over the label's own ink height per
        // point, or, for a cut text, the transform's vertical scale.
        if (!label) return ink;
        const float size = label->getRenderingFontSize();
        const engine::AffineTransform& t = label->getDrawTransform();
        const float unitToPixelY = std::hypot(t.c * toPixel.a + t.d * toPixel.c, t.c * toPixel.b + t.d * toPixel.d);
        ink.emPerPixelDp = !ink.cut && extent ? size / own.size.height : 0;
        if (!ink.cut && extent)
            ink.emDp = float(fy1 - fy0) * ink.emPerPixelDp;
        else
            ink.emDp = size * unitToPixelY;
        return ink;
    }
};

} // namespace testsupport
