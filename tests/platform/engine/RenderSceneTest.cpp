/*
 * Builds small scenes and checks single pixels of the picture that comes out. A scene is handed to
 * the Director and then drawn by a screenshot, by a direct render of the running scene or by the
 * main loop with its kept last frame; some tests pass a node straight to the fixture's render
 * instead. Positions are given in design units with y up, while images are read from the top row
 * down, so sampling has to flip y. The last test uses no fixture and works on bare cairo surfaces,
 * comparing them byte for byte.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <limits>

#include "DrawingFixture.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/LayerGradient.h"
#include "engine/Scene.h"
#include "engine/Screenshot.h"
#include "engine/Sprite.h"
#include "engine/render/RenderContext.h"

using namespace engine;
using enginetest::near;

namespace {

const Color4B RED(255, 0, 0, 255), GREEN(0, 255, 0, 255), BLUE(0, 0, 255, 255), WHITE(255, 255, 255, 255);

// A 120 x 200 frame showing a 60 x 100 design area (two pixels per unit):
// pixel (x, y) = (2 * ex, 200 - 2 * ey).
class RenderSceneTest : public enginetest::DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        GLView* view = GLView::create("test");
        view->setFrameSize(120, 200);
        // NO_BORDER takes the larger of the two ratios. Here 120 / 60 and 200 / 100 are both 2, so
        // nothing is cropped unless a test changes the frame size.
        view->setDesignResolutionSize(60, 100, ResolutionPolicy::NO_BORDER);
        Director::getInstance()->setOpenGLView(view);
    }
    // For example (22, 70) reads pixel (44, 60). A y of 0 would give row 200, one past the last,
    // so samples need a y above 0.
    static Color4B at(const Image& image, float ex, float ey) { return pixel(image, int(2 * ex), int(200 - 2 * ey)); }
};

TEST_F(RenderSceneTest, ScreenshotOfSceneMatchesAtSampledPoints) {
    Scene* scene = Scene::create();
    // The layer fills the design area, so a sample that hits nothing else reads blue.
    scene->addChild(LayerColor::create(BLUE, 60, 100));

    // A 10 x 20 red sprite at (30, 70) turned 90 degrees clockwise covers
    // x 20..40, y 65..75.
    std::string red = writePicture("red.png", 10, 20, [](int, int) { return RED; });
    Sprite* sprite = Sprite::create(red);
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(30, 70);
    sprite->setRotation(90);
    scene->addChild(sprite);

    // Z-order: the green square added first but at z 1 lies over the white one.
    Sprite* green = Sprite::create();
    // With no picture the sprite shows as a plain square in its own colour. Green covers x 5..15
    // and white x 9..19, so x 12 lies in both and x 17 in white alone.
    green->setTextureRect(Rect(0, 0, 10, 10));
    green->setColor(Color3B(0, 255, 0));
    green->setPosition(10, 10);
    scene->addChild(green, 1);
    Sprite* white = Sprite::create();
    white->setTextureRect(Rect(0, 0, 10, 10));
    white->setPosition(14, 10);
    scene->addChild(white, 0);

    // Half-transparent white over the blue background.
    Sprite* veil = Sprite::create();
    veil->setTextureRect(Rect(0, 0, 10, 10));
    // Over blue this gives 255 * 128 / 255 = 128 in red and green, while blue stays 255.
    veil->setOpacity(128);
    veil->setPosition(50, 10);
    scene->addChild(veil);

    // Full blocks leave no gaps in the ink, so the sample at the label's centre gets the pure text
    // colour.
    Label* label = Label::createWithTTF("██", "fonts/mplus-1c-regular.ttf", 12);
    ASSERT_NE(label, nullptr);
    label->setTextColor(Color4B(255, 255, 0, 255));
    label->setPosition(30, 40);
    scene->addChild(label);

    // It would cover x 45..55, y 30..50, so drawing it by mistake would turn the sample at (50,
    // 40) red.
    Sprite* hidden = Sprite::create(red);
    hidden->setPosition(50, 40);
    hidden->setVisible(false);
    scene->addChild(hidden);

    Director::getInstance()->runWithScene(scene);
    const std::string path = temp_.path() + "shot.png";
    ASSERT_TRUE(Screenshot::capture(path));
    Image shot;
    ASSERT_TRUE(shot.initWithImageFile(path));
    // The size has to be right before any pixel is read, as the samples below assume two pixels
    // per unit.
    ASSERT_EQ(shot.getWidth(), 120);
    ASSERT_EQ(shot.getHeight(), 200);

    // Unturned, the sprite would cover x 25..35, y 60..80: x 22 lies outside that, and y 78 lies
    // outside the turned one.
    EXPECT_EQ(at(shot, 22, 70), RED);   // inside only when turned
    EXPECT_EQ(at(shot, 30, 78), BLUE);  // inside only when not turned
    EXPECT_EQ(at(shot, 12, 10), GREEN); // overlap: z 1 over z 0
    EXPECT_EQ(at(shot, 17, 10), WHITE);
    EXPECT_TRUE(near(at(shot, 50, 10), Color4B(128, 128, 255, 255), 2));
    EXPECT_EQ(at(shot, 30, 40), Color4B(255, 255, 0, 255));
    EXPECT_EQ(at(shot, 50, 40), BLUE); // invisible
    EXPECT_EQ(at(shot, 5, 95), BLUE);
}

TEST_F(RenderSceneTest, FillAndCropShowsCentreOfDesignArea) {
    // A square frame on the 60 x 100 design: scale 2, rows cropped, visible
    // y 20..80.
    Director::getInstance()->getOpenGLView()->setFrameSize(120, 120);
    Scene* scene = Scene::create();
    LayerColor* lower = LayerColor::create(RED, 60, 50);
    LayerColor* upper = LayerColor::create(GREEN, 60, 50);
    upper->setPosition(0, 50);
    scene->addChild(lower);
    scene->addChild(upper);
    Director::getInstance()->runWithScene(scene);
    enginetest::ImagePtr shot(Renderer::renderRunningScene());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->getWidth(), 120);
    EXPECT_EQ(shot->getHeight(), 120);
    // Row r shows design y = 80 - r / 2, so the layers meet at row 60. The samples at 58 and 62
    // sit close on both sides of it and catch a crop that is a few rows off.
    EXPECT_EQ(pixel(*shot, 60, 2), GREEN);  // y = 79
    EXPECT_EQ(pixel(*shot, 60, 58), GREEN); // y = 51
    EXPECT_EQ(pixel(*shot, 60, 62), RED);   // y = 49
    EXPECT_EQ(pixel(*shot, 60, 118), RED);  // y = 21
}

TEST_F(RenderSceneTest, GradientRunsFromStartColourAlongVector) {
    LayerGradient* vertical = LayerGradient::create(RED, BLUE);
    vertical->setContentSize(Size(10, 10));
    auto v = render(vertical, 10, 10);
    // The middle of the first row is a twentieth of the way along, about 13 levels from the pure
    // colour. The tolerance of 30 covers that but not a reversed gradient.
    EXPECT_TRUE(near(pixel(*v, 5, 0), RED, 30)); // start at the top
    EXPECT_TRUE(near(pixel(*v, 5, 9), BLUE, 30));

    LayerGradient* horizontal = LayerGradient::create(RED, BLUE, Vec2(1, 0));
    horizontal->setContentSize(Size(10, 10));
    auto h = render(horizontal, 10, 10);
    EXPECT_TRUE(near(pixel(*h, 0, 5), RED, 30));
    EXPECT_TRUE(near(pixel(*h, 9, 5), BLUE, 30));
}

TEST_F(RenderSceneTest, EachFrameRenderingKeepsLastFrame) {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(GREEN, 60, 100));
    Director::getInstance()->runWithScene(scene);
    Renderer::setRenderEachFrame(true);
    Director::getInstance()->mainLoop(1.0f / 60);
    // Switched off before the assertions, because a failing ASSERT leaves the test at once and the
    // static setting would stay on for later tests. The last frame can still be fetched
    // afterwards.
    Renderer::setRenderEachFrame(false);
    cairo_surface_t* frame = Renderer::getLastFrame();
    ASSERT_NE(frame, nullptr);
    enginetest::ImagePtr image(Renderer::newImageOfSurface(frame));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getWidth(), 120);
    EXPECT_EQ(pixel(*image, 60, 100), GREEN);
}

// A sprite squeezed to almost nothing (as a flip animation passes through
// zero) is skipped; it must not leave the kept frame surface unusable.
TEST_F(RenderSceneTest, AlmostSingularSpriteLeavesLaterFramesDrawn) {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(GREEN, 60, 100));
    std::string red = writePicture("check32.png", 32, 32, [](int x, int y) { return (x + y) % 2 ? RED : BLUE; });
    Sprite* flat = Sprite::create(red);
    ASSERT_NE(flat, nullptr);
    flat->setPosition(30, 50);
    scene->addChild(flat);
    Director::getInstance()->runWithScene(scene);
    Renderer::setRenderEachFrame(true);
    // A tiny negative, an exact zero, a positive far below it and a NaN: a comparison with zero
    // alone would let three of them through.
    const float scales[] = {-7.7e-9f, 0.0f, 1e-30f, std::numeric_limits<float>::quiet_NaN()};
    for (float scale : scales) {
        SCOPED_TRACE(scale);
        // Each round draws one frame with the flattened sprite and one without it, so the second
        // frame shows whether the first did lasting harm.
        flat->setVisible(true);
        flat->setScaleX(scale);
        Director::getInstance()->mainLoop(1.0f / 60);
        flat->setVisible(false);
        Director::getInstance()->mainLoop(1.0f / 60);
        cairo_surface_t* frame = Renderer::getLastFrame();
        ASSERT_NE(frame, nullptr);
        // Errors on a cairo surface are sticky: once set, later drawing has no effect, so the
        // status is checked as well as the pixel.
        EXPECT_EQ(cairo_surface_status(frame), CAIRO_STATUS_SUCCESS);
        enginetest::ImagePtr image(Renderer::newImageOfSurface(frame));
        ASSERT_TRUE(image);
        EXPECT_EQ(pixel(*image, 60, 100), GREEN);
    }
    Renderer::setRenderEachFrame(false);
}

TEST_F(RenderSceneTest, NodeSqueezedToNothingIsNotDrawn) {
    // Counts calls and paints nothing, so the result depends on whether the visit reaches draw,
    // not on what a thin shape leaves in the pixels.
    struct Counting : Node {
        int draws = 0;
        void draw(RenderContext&) override { ++draws; }
    };
    // The product of the scales is 0.01 in the thinnest drawn case, but 1e-8 when both are 1e-4,
    // which is as flat as the flip case although neither axis is that small alone.
    struct Case {
        const char* name;
        float scaleX, scaleY;
        bool drawn;
    } cases[] = {
        {"plain", 1, 1, true},
        {"thin but visible", 0.01f, 1, true},
        {"flip edge-on", -7.7e-9f, 1, false},
        {"zero", 0, 1, false},
        {"both tiny", 1e-4f, 1e-4f, false},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 1, false},
        {"infinite", std::numeric_limits<float>::infinity(), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* scene = Scene::create();
        auto* node = new Counting();
        node->autorelease();
        node->setPosition(30, 50);
        node->setScale(c.scaleX, c.scaleY);
        scene->addChild(node);
        auto image = render(scene, 120, 200);
        ASSERT_TRUE(image);
        // Only whether draw was reached matters, not how often.
        EXPECT_EQ(node->draws > 0, c.drawn);
    }
}

// Nothing here calls runWithScene, so there is no running scene to capture.
TEST_F(RenderSceneTest, CaptureWithoutSceneFails) { EXPECT_FALSE(Screenshot::capture(temp_.path() + "none.png")); }

} // namespace

// A background over all but slivers of the frame saves most of the frame's
// clear: what was there before never shows, the slivers are cleared as before.
TEST(RenderClearTest, AnOpaqueBackgroundLeavesTheClearOnlyAroundIt) {
    constexpr int W = 40, H = 30;
    struct Case {
        const char* name;
        engine::Rect rect; // the layer, in pixels with y up
        uint8_t alpha;
    };
    // The second and third cases leave border pixels partly covered, where the clear colour must
    // show through. The translucent layer covers the whole frame, yet black has to show through
    // all of it.
    const Case cases[] = {
        {"all of the frame", engine::Rect(0, 0, W, H), 255},
        {"all but a fraction at the top", engine::Rect(0, 0, W, H - 0.3f), 255},
        {"inside, fractional edges", engine::Rect(3.6f, 2.25f, 30.5f, 20.1f), 255},
        {"translucent", engine::Rect(0, 0, W, H), 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayerColor* layer = LayerColor::create(Color4B(39, 49, 66, c.alpha), c.rect.size.width, c.rect.size.height);
        layer->setPosition(c.rect.origin);
        // Frame 0 leaves the clear pending when the layer draws; frame 1 has it applied in full
        // first and serves as the reference.
        cairo_surface_t* frames[2];
        for (int i = 0; i < 2; ++i) {
            frames[i] = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
            cairo_t* cr = cairo_create(frames[i]);
            // This colour is neither the clear's nor the layer's, so a pixel that was wrongly left
            // uncleared differs between the two frames.
            cairo_set_source_rgb(cr, 1, 0.5, 0.25); // what the frame showed before
            cairo_paint(cr);
            cairo_destroy(cr);
            // Flips y, so a pixel row is 30 - y: the layer at y 2.25 with height 20.1 covers rows
            // 7.65 to 27.75.
            RenderContext ctx(frames[i], AffineTransform{1, 0, 0, -1, 0, float(H)});
            ctx.clear(Color4F(0, 0, 0, 1));
            if (i == 1) ctx.flushClear(); // the clear applied before the layer draws
            layer->visit(ctx, AffineTransform::identity());
        }
        // Cairo requires a flush before the pixel data is read directly.
        cairo_surface_flush(frames[0]);
        cairo_surface_flush(frames[1]);
        EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(frames[0]), cairo_image_surface_get_data(frames[1]),
                              std::size_t(cairo_image_surface_get_stride(frames[0])) * H),
                  0);
        cairo_surface_destroy(frames[0]);
        cairo_surface_destroy(frames[1]);
        // There is no fixture here, so the test drains the pool itself, once the round is done
        // with its layer.
        AutoreleasePool::getInstance().drain();
    }
}
