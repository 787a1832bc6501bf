// Nine-slice panels show no seam where their slices meet, at any scale and
// place: drawn at its own size a panel shows the picture drawn whole, and
// stretched it keeps every pixel of its plain inside. The pictures are a
// switch's (a pill on a clear margin with a knob, as the setup views show
// them) and a plain one: a slice whose ink reaches its edge is filled to its
// pixel edge, and one drawn at its neighbour's scale samples on into it.

#include <cmath>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "engine/Renderer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"

namespace {

using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using enginetest::ImagePtr;
using enginetest::premultipliedDifference;

constexpr int W = 64, H = 32; // the switch picture, pixels and units
const Color4B GREEN(0, 166, 106, 255), WHITE(255, 255, 255, 255), GREY(91, 102, 120, 255);

class Scale9SeamTest : public enginetest::DrawingFixture {
protected:
    // A pill (1..63 x 2..30, radius 14) on a clear margin, with a knob of
    // radius 11 at x = knobX (none when 0), antialiased.
    std::string writeSwitch(const std::string& name, const Color4B& pill, float knobX) {
        return writePicture(name, W, H, [&](int x, int y) {
            int inPill = 0, inKnob = 0;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) {
                    const float px = float(x) + (float(i) + 0.5f) / 4, py = float(y) + (float(j) + 0.5f) / 4;
                    const float cx = std::clamp(px, 15.0f, 49.0f), dx = px - cx, dy = py - 16;
                    inPill += px > 1 && px < 63 && dx * dx + dy * dy < 14 * 14;
                    inKnob += knobX > 0 && (px - knobX) * (px - knobX) + dy * dy < 11 * 11;
                }
            if (inPill == 0) return Color4B(0, 0, 0, 0);
            const float k = float(inKnob) / 16;
            auto mix = [&](uint8_t a, uint8_t b) { return uint8_t(std::lround(a + (b - a) * k)); };
            return Color4B(mix(pill.r, WHITE.r), mix(pill.g, WHITE.g), mix(pill.b, WHITE.b),
                           uint8_t(inPill * 255 / 16));
        });
    }

    // The sprite with its lower-left corner at `at` under a root scaled by `scale`.
    static ImagePtr drawn(engine::Sprite* sprite, float scale, Vec2 at, const Size& size, uint8_t opacity) {
        auto* root = engine::Node::create();
        root->setScale(scale);
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(at);
        sprite->setContentSize(size);
        sprite->setOpacity(opacity);
        root->addChild(sprite);
        const int w = int(std::ceil((at.x + size.width) * scale)) + 4,
                  h = int(std::ceil((at.y + size.height) * scale)) + 4;
        return render(root, w, h);
    }
};

TEST_F(Scale9SeamTest, APanelAtItsOwnSizeDrawsAsThePictureDrawnWhole) {
    const std::string on = writeSwitch("on.png", GREEN, 47), off = writeSwitch("off.png", GREY, 17);
    const struct {
        const char* name;
        float scale; // target pixels per unit
        Vec2 pixels; // the lower-left corner, in target pixels
        uint8_t opacity;
        int tolerance; // levels of premultiplied rounding; a place off the
                       // sixteenths a panel snaps to moves its edges by less
                       // than a sixteenth of a pixel
    } cases[] = {
        {"the phone's list scale, whole pixels", 1.640625f, {5, 6}, 255, 3},
        {"the phone's list scale, sixteenths", 1.640625f, {5 + 3 / 16.0f, 6 + 11 / 16.0f}, 255, 3},
        {"the phone's list scale, off the sixteenths", 1.640625f, {5.3f, 6.77f}, 255, 18},
        {"the tablet's list scale", 1.5f, {4 + 9 / 16.0f, 3 + 5 / 16.0f}, 255, 3},
        {"the phone's full scale", 2.625f, {7 + 1 / 16.0f, 2 + 15 / 16.0f}, 255, 3},
        {"the tablet's full scale, off the sixteenths", 2.0f, {3.71f, 8.13f}, 255, 18},
        {"half opacity (drawn directly, no copy)", 1.640625f, {5 + 7 / 16.0f, 6 + 2 / 16.0f}, 128, 3},
        {"enlarged", 3.5f, {2 + 5 / 16.0f, 4 + 8 / 16.0f}, 255, 3},
        {"reduced", 0.45f, {5 + 13 / 16.0f, 6 + 6 / 16.0f}, 255, 3},
        {"reduced further", 0.2f, {5 + 4 / 16.0f, 6 + 9 / 16.0f}, 255, 3},
    };
    for (const auto& c : cases) {
        for (const std::string& file : {on, off}) {
            SCOPED_TRACE(std::string(c.name) + ", " + file);
            const Vec2 at(c.pixels.x / c.scale, c.pixels.y / c.scale);
            ImagePtr panel = drawn(engine::Scale9Sprite::create(file), c.scale, at, Size(W, H), c.opacity);
            ImagePtr whole = drawn(engine::Sprite::create(file), c.scale, at, Size(W, H), c.opacity);
            ASSERT_TRUE(panel && whole);
            int worst = 0, wx = 0, wy = 0;
            for (int y = 0; y < panel->getHeight(); ++y)
                for (int x = 0; x < panel->getWidth(); ++x) {
                    const int d = premultipliedDifference(pixel(*panel, x, y), pixel(*whole, x, y));
                    if (d > worst) worst = d, wx = x, wy = y;
                }
            const Color4B a = pixel(*panel, wx, wy), b = pixel(*whole, wx, wy);
            EXPECT_LE(worst, c.tolerance)
                << "pixel " << wx << "," << wy << ": " << int(a.r) << " " << int(a.g) << " " << int(a.b) << " "
                << int(a.a) << " against " << int(b.r) << " " << int(b.g) << " " << int(b.b) << " " << int(b.a);
        }
    }
}

TEST_F(Scale9SeamTest, AStretchedPanelKeepsEveryPixelOfItsPlainInside) {
    // A plain pill: its middle is one colour (left as a hole in the kept copy
    // and filled directly), its edges run into the clear margin.
    const std::string file = writeSwitch("plain.png", GREEN, 0);
    const struct {
        const char* name;
        float scale;
        Vec2 pixels;
        Size size;
        uint8_t opacity;
    } cases[] = {
        {"the phone's list scale, wider", 1.640625f, {5.3f, 6.77f}, {150, 32}, 255},
        {"the phone's full scale, taller too", 2.625f, {3 + 5 / 16.0f, 2.4f}, {120, 50}, 255},
        {"the tablet's scale, a fraction wider", 2.0f, {1.9f, 3.05f}, {90.3f, 40.7f}, 255},
        {"faded (drawn directly)", 1.640625f, {5.55f, 6.2f}, {150, 36}, 200},
        {"reduced", 0.45f, {2.2f, 3.9f}, {300, 100}, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec2 at(c.pixels.x / c.scale, c.pixels.y / c.scale);
        ImagePtr panel = drawn(engine::Scale9Sprite::create(file), c.scale, at, c.size, c.opacity);
        ASSERT_TRUE(panel);
        // Inside the pill's straight part, clear of its margin and rounded
        // ends by two pixels: one colour throughout.
        const float s = c.scale, top = float(panel->getHeight()) - c.pixels.y - c.size.height * s;
        const int x0 = int(std::ceil(c.pixels.x + 15 * s)) + 2, x1 = int(c.pixels.x + (c.size.width - 15) * s) - 2;
        const int y0 = int(std::ceil(top + 2 * s)) + 2, y1 = int(top + (c.size.height - 2) * s) - 2;
        ASSERT_LT(x0, x1);
        ASSERT_LT(y0, y1);
        const Color4B want = pixel(*panel, (x0 + x1) / 2, (y0 + y1) / 2);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Color4B got = pixel(*panel, x, y);
                ASSERT_LE(premultipliedDifference(got, want), 1)
                    << "pixel " << x << "," << y << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b) << " "
                    << int(got.a) << " inside " << int(want.r) << " " << int(want.g) << " " << int(want.b) << " "
                    << int(want.a);
            }
    }
}

} // namespace
