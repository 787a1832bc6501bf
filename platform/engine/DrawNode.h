#pragma once
// Shapes drawn in the node's own coordinates, in the order they were added,
// until clear(). Colours are straight-alpha floats; the node's displayed
// opacity fades them. With blending off (setBlendEnabled(false)) every shape
// replaces the pixels under it, so a transparent colour erases.
//
// Widths: a segment of radius r is a stroke 2r wide with round ends; lines,
// rectangle outlines, circle outlines and open polygons use the line width
// (default 2); a polygon border of width w is a stroke 2w wide centred on the
// outline.

#include <tuple>
#include <vector>

#include "engine/BlendFunc.h"
#include "engine/Node.h"

namespace engine {

class DrawSignature;

class DrawNode : public Node {
public:
    static DrawNode* create(float defaultLineWidth = 2.0f);
    bool init() override;

    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    void drawDot(const Vec2& pos, float radius, const Color4F& color);
    // A filled circle as a polygon of `segments` sides, `angle` radians turned,
    // stretched by scaleX / scaleY.
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, float scaleX, float scaleY,
                         const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, const Color4F& color) {
        drawSolidCircle(center, radius, angle, segments, 1.0f, 1.0f, color);
    }
    void drawCircle(const Vec2& center, float radius, float angle, unsigned segments, bool drawLineToCenter,
                    float scaleX, float scaleY, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, float angle, unsigned segments, bool drawLineToCenter,
                    const Color4F& color) {
        drawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f, color);
    }
    void drawPolygon(const Vec2* points, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawPolygon(const std::vector<Vec2>& points, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor) {
        drawPolygon(points.data(), int(points.size()), fillColor, borderWidth, borderColor);
    }
    void drawSolidPoly(const Vec2* points, int count, const Color4F& color) {
        drawPolygon(points, count, color, 0, Color4F(0, 0, 0, 0));
    }
    void drawPoly(const Vec2* points, int count, bool closed, const Color4F& color);
    // Rectangles by two opposite corners.
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);

    void clear();
    bool isEmpty() const { return look_.shapes.empty(); }

    void setLineWidth(float width) { lineWidth_ = width; }
    float getLineWidth() const { return lineWidth_; }

    void setBlendEnabled(bool enabled) { look_.blend.enabled = enabled; }
    bool isBlendEnabled() const { return look_.blend.enabled; }
    void setBlendFunc(const BlendFunc& blend) { look_.blend = blend; }
    const BlendFunc& getBlendFunc() const { return look_.blend; }

    void draw(RenderContext& ctx) override;
    DrawState appendDrawState(DrawSignature& sig) const override;
    // The box of every shape's points, grown by what its strokes can reach
    // (half the width with round ends, the miter limit's length otherwise).
    bool getDrawExtent(Rect& ownRect) const override;

private:
    struct Shape {
        enum class Kind { Stroke, Fill, FillAndStroke } kind = Kind::Stroke;
        std::vector<Vec2> points;
        bool closed = false;
        bool roundCaps = false;
        float strokeWidth = 0;
        Color4F fill;
        Color4F stroke;
        auto fields() const { return std::tie(kind, points, closed, roundCaps, strokeWidth, fill, stroke); }
    };
    // Everything that fixes the node's pixels besides the transform and the
    // displayed opacity: draw() paints from it alone and the signature adds
    // every member of it (fields() names them all, or it does not compile),
    // so the two cannot drift apart.
    struct Look {
        std::vector<Shape> shapes;
        BlendFunc blend;
        auto fields() const { return std::tie(shapes, blend); }
    };
    void addStroke(std::vector<Vec2> points, bool closed, float width, bool round, const Color4F& color);

    Look look_;
    float lineWidth_ = 2.0f; // of the shapes drawn from here on
};

} // namespace engine
