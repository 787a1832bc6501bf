// The draw node's extent holds every pixel its shapes paint: sharp miter
// joins, round ends, dots, bordered polygons and circles.

#include <gtest/gtest.h>

#include <functional>

#include "DrawingFixture.h"
#include "engine/DrawNode.h"

namespace {

using engine::Color4F;
using engine::DrawNode;
using engine::Rect;
using engine::Vec2;

class DrawNodeTest : public enginetest::DrawingFixture {};

// Each shape is painted into a 160 x 160 picture, one pixel per unit, and the painted pixels are
// compared with the extent the node reports for itself.
TEST_F(DrawNodeTest, EveryPaintedPixelLiesInsideTheExtent) {
    constexpr int SIZE = 160;
    const Color4F red(1, 0, 0, 1);
    struct Case {
        const char* name;
        std::function<void(DrawNode&)> draw;
    };
    const Case cases[] = {
        {"sharp miter",
         [&](DrawNode& n) {
             // The two edges meet at about 11 degrees, so a full miter at width 6 would run about
             // 30 units past (80, 64), far beyond the points themselves.
             const Vec2 points[] = {Vec2(40, 60), Vec2(80, 64), Vec2(40, 68)};
             n.setLineWidth(6);
             n.drawPoly(points, 3, false, red);
         }},
        {"thick round segment", [&](DrawNode& n) { n.drawSegment(Vec2(50, 50), Vec2(100, 90), 12, red); }},
        {"dot", [&](DrawNode& n) { n.drawDot(Vec2(80, 80), 15, red); }},
        {"bordered polygon",
         [&](DrawNode& n) {
             const Vec2 points[] = {Vec2(60, 60), Vec2(100, 62), Vec2(62, 100)};
             n.drawPolygon(points, 3, red, 4, Color4F(0, 0, 1, 1));
         }},
        {"circle", [&](DrawNode& n) { n.drawCircle(Vec2(80, 80), 30, 0, 24, true, 1, 1, red); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawNode* node = DrawNode::create();
        c.draw(*node);
        Rect extent;
        ASSERT_TRUE(node->getDrawExtent(extent));
        enginetest::ImagePtr image = render(node, SIZE, SIZE);
        ASSERT_TRUE(image);
        int inked = 0, outside = 0;
        // One unit of slack is left around the extent: with a right edge at 100, pixel 100 still
        // passes and pixel 101 is counted as outside.
        for (int y = 0; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x) {
                // Alpha of 1 is enough to count, so faint edge pixels are held to the extent too.
                if (pixel(*image, x, y).a == 0) continue;
                ++inked;
                // Pixel (x, y) from the top covers units [x, x + 1) x [SIZE - y - 1, SIZE - y).
                if (x + 1 <= extent.getMinX() - 1 || x >= extent.getMaxX() + 1 || SIZE - y <= extent.getMinY() - 1 ||
                    SIZE - y - 1 >= extent.getMaxY() + 1)
                    ++outside;
            }
        // Without this a blank picture would pass, having nothing outside.
        EXPECT_GT(inked, 0);
        EXPECT_EQ(outside, 0);
    }
}

} // namespace
