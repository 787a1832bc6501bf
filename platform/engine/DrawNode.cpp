/*
 * Records shapes as lists of points and replays them through cairo at each draw. The public
 * drawing calls end in addStroke or drawPolygon, which append to look_.shapes and refuse empty
 * point lists; draw() relies on that when it reads the first point. Widths are fixed when a shape
 * is added, so a later setLineWidth leaves recorded shapes alone. The extent and the signature are
 * worked out from the same recorded shapes.
 */
#include "engine/DrawNode.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "engine/render/DrawSignature.h"
#include "engine/render/RenderContext.h"

namespace engine {

namespace {

// Points start at `angle` and advance by a full turn divided by the segments; the first is not
// repeated at the end. Radius 10 around (0, 0) with 4 segments and angle 0 gives (10, 0), (0, 10),
// (-10, 0), (0, -10). The scale is applied after the turn, so it stretches along the node's axes.
std::vector<Vec2> circlePoints(const Vec2& center, float radius, float angle, unsigned segments, float scaleX,
                               float scaleY) {
    std::vector<Vec2> points;
    // Fewer than three sides would enclose no area. It also means the result is never empty.
    if (segments < 3) segments = 3;
    points.reserve(segments);
    const float step = 2.0f * float(M_PI) / float(segments);
    for (unsigned i = 0; i < segments; ++i) {
        float a = angle + step * float(i);
        points.emplace_back(center.x + radius * std::cos(a) * scaleX, center.y + radius * std::sin(a) * scaleY);
    }
    return points;
}

void useColor(cairo_t* cr, const Color4F& c, float opacity) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * opacity); }

} // namespace

DrawNode* DrawNode::create(float defaultLineWidth) {
    DrawNode* node = createAutoreleased<DrawNode>();
    if (node) node->lineWidth_ = defaultLineWidth;
    return node;
}

bool DrawNode::init() { return Node::init(); }

void DrawNode::addStroke(std::vector<Vec2> points, bool closed, float width, bool round, const Color4F& color) {
    // Shapes without width are dropped here, so a dot or segment of radius 0 records nothing.
    if (points.empty() || width <= 0) return;
    Shape s;
    s.kind = Shape::Kind::Stroke;
    s.points = std::move(points);
    s.closed = closed;
    s.roundCaps = round;
    s.strokeWidth = width;
    s.stroke = color;
    look_.shapes.push_back(std::move(s));
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    addStroke({from, to}, false, radius * 2, true, color);
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    addStroke({from, to}, false, lineWidth_, false, color);
}

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color) {
    // A zero-length stroke with round ends is a disc of the stroke's half width.
    addStroke({pos, pos}, false, radius * 2, true, color);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, float scaleX,
                               float scaleY, const Color4F& color) {
    auto points = circlePoints(center, radius, angle, segments, scaleX, scaleY);
    // A border width of 0 makes this a plain fill, so the border colour is never used.
    drawPolygon(points.data(), int(points.size()), color, 0, Color4F(0, 0, 0, 0));
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned segments, bool drawLineToCenter,
                          float scaleX, float scaleY, const Color4F& color) {
    auto points = circlePoints(center, radius, angle, segments, scaleX, scaleY);
    // The outline is closed by hand and then led to the centre. Four segments p0 to p3 become p0,
    // p1, p2, p3, p0, centre, stroked as an open path.
    if (drawLineToCenter) {
        points.push_back(points.front());
        points.push_back(center);
    }
    addStroke(std::move(points), !drawLineToCenter, lineWidth_, false, color);
}

void DrawNode::drawPolygon(const Vec2* points, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    if (!points || count < 1) return;
    Shape s;
    s.kind = borderWidth > 0 ? Shape::Kind::FillAndStroke : Shape::Kind::Fill;
    s.points.assign(points, points + count);
    s.closed = true;
    s.fill = fillColor;
    // The stroke is centred on the outline: a border of 3 is stroked 6 wide, with 3 outside the
    // polygon and 3 over its fill.
    s.strokeWidth = borderWidth * 2;
    s.stroke = borderColor;
    look_.shapes.push_back(std::move(s));
}

void DrawNode::drawPoly(const Vec2* points, int count, bool closed, const Color4F& color) {
    if (!points || count < 1) return;
    addStroke(std::vector<Vec2>(points, points + count), closed, lineWidth_, false, color);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    // The corners go round the perimeter; taking them in another order could make the outline
    // cross itself.
    const Vec2 corners[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawPolygon(corners, 4, color, 0, Color4F(0, 0, 0, 0));
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    addStroke({origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)}, true, lineWidth_,
              false, color);
}

void DrawNode::clear() { look_.shapes.clear(); }

bool DrawNode::getDrawExtent(Rect& ownRect) const {
    // Cairo's default miter limit: a join reaches at most that many half widths.
    constexpr float MITER_LIMIT = 10;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The first point seeds the box. Without this flag, the starting zeros would stretch the box
    // to the node's origin even when no shape is near it.
    bool any = false;
    for (const Shape& s : look_.shapes) {
        // A stroke 4 wide reaches 2 with round ends and 20 with mitred joins. The mitred figure is
        // an upper bound, applied to every point whatever its angle.
        const float reach =
            s.kind == Shape::Kind::Fill ? 0 : std::fabs(s.strokeWidth) / 2 * (s.roundCaps ? 1 : MITER_LIMIT);
        for (const Vec2& p : s.points) {
            if (!any) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
            }
            x0 = std::min(x0, p.x - reach);
            x1 = std::max(x1, p.x + reach);
            y0 = std::min(y0, p.y - reach);
            y1 = std::max(y1, p.y + reach);
        }
    }
    ownRect = Rect(x0, y0, x1 - x0, y1 - y0);
    return true;
}

// The line width for future shapes is left out, as it does not affect what is already recorded.
Node::DrawState DrawNode::appendDrawState(DrawSignature& sig) const {
    if (look_.shapes.empty()) return DrawState::NOTHING;
    sig.add(getDisplayedOpacity());
    sig.addFields(look_);
    return DrawState::DESCRIBED;
}

void DrawNode::draw(RenderContext& ctx) {
    if (look_.shapes.empty()) return;
    // Maps 0..255 to 0..1, so 51 becomes 0.2 and a colour with alpha 0.5 is painted at 0.1.
    const float opacity = getDisplayedOpacity() / 255.0f;
    ctx.useTransform(getDrawTransform());
    ctx.setBlending(look_.blend.enabled);
    cairo_t* cr = ctx.getCairo();
    for (const Shape& s : look_.shapes) {
        // Cairo keeps the current path between calls, so anything left over would otherwise join
        // this shape.
        cairo_new_path(cr);
        cairo_move_to(cr, s.points[0].x, s.points[0].y);
        for (std::size_t i = 1; i < s.points.size(); ++i) cairo_line_to(cr, s.points[i].x, s.points[i].y);
        if (s.closed) cairo_close_path(cr);
        if (s.kind != Shape::Kind::Stroke) {
            useColor(cr, s.fill, opacity);
            // A plain cairo_fill clears the path, which would leave nothing for the border stroke
            // below. The border comes second and so lies over the fill.
            if (s.kind == Shape::Kind::FillAndStroke)
                cairo_fill_preserve(cr);
            else
                cairo_fill(cr);
        }
        if (s.kind != Shape::Kind::Fill) {
            useColor(cr, s.stroke, opacity);
            cairo_set_line_width(cr, s.strokeWidth);
            cairo_set_line_cap(cr, s.roundCaps ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
            cairo_set_line_join(cr, s.roundCaps ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
            cairo_stroke(cr);
        }
    }
}

} // namespace engine
