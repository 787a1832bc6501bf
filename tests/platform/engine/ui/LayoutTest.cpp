/*
 * Renders scenes holding Layout widgets and checks their backgrounds by the pixels that come out.
 * The first test reads single pixels inside and outside solid, gradient and absent backgrounds.
 * The second puts a gradient layout under a node that keeps its subtree as a picture, changes one
 * property at a time, and compares that frame byte for byte with the same scene drawn directly.
 * Both build on the fixture's scene, and each rendered image is released by the test that asked
 * for it.
 */
#include "engine/ui/Layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/Image.h"
#include "engine/LayerColor.h"
#include "engine/Renderer.h"
#include "engine/render/KeptSubtree.h"
#include "platform/engine/ui/UiFixture.h"

using engine::Color3B;
using engine::Size;
using engine::Vec2;
using engine::ui::Layout;

namespace enginetest {
namespace {

class LayoutTest : public UiFixture {
protected:
    // The colour at a world point of the rendered scene (frame y runs down).
    static Color3B pixelAt(engine::Image* image, float x, float y) {
        uint8_t r, g, b, a;
        // The flip takes the frame as 800 pixels high at one pixel per unit: world y 40 reads row
        // 760. A fixture of another height would need another constant here.
        image->getPixel(int(x), int(800 - y), r, g, b, a);
        return Color3B(r, g, b);
    }
};

TEST_F(LayoutTest, BackgroundFillsTheContentRectangleUnderTheChildren) {
    Layout* solid = Layout::create();
    solid->setContentSize(Size(100, 50));
    solid->setPosition(Vec2(10, 10));
    solid->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    solid->setBackGroundColor(Color3B(255, 0, 0));
    scene->addChild(solid);
    Layout* child = Layout::create(); // a child drawn over the background
    child->setContentSize(Size(20, 20));
    child->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    child->setBackGroundColor(Color3B(0, 255, 0));
    solid->addChild(child);

    Layout* gradient = Layout::create();
    gradient->setContentSize(Size(100, 100));
    gradient->setPosition(Vec2(200, 200));
    gradient->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    gradient->setBackGroundColor(Color3B(255, 0, 0), Color3B(0, 0, 255));
    scene->addChild(gradient);

    Layout* none = Layout::create();
    none->setContentSize(Size(100, 100));
    none->setPosition(Vec2(300, 400));
    scene->addChild(none);

    engine::Image* image = engine::Renderer::renderRunningScene();
    ASSERT_NE(image, nullptr);
    // The solid covers x 10..110 and y 10..60, its child x and y 10..30. So (80, 40) is past the
    // child, (15, 15) on it, and (5, 5) and (120, 40) just outside both.
    EXPECT_EQ(pixelAt(image, 80, 40), Color3B(255, 0, 0));
    EXPECT_EQ(pixelAt(image, 15, 15), Color3B(0, 255, 0));
    EXPECT_EQ(pixelAt(image, 5, 5), Color3B(0, 0, 0));
    EXPECT_EQ(pixelAt(image, 120, 40), Color3B(0, 0, 0));
    // The gradient spans y 200..300, so these samples lie 3 units inside its ends, where the
    // colours are nearly pure; the limit of 200 leaves room for the blend.
    const Color3B top = pixelAt(image, 250, 297), bottom = pixelAt(image, 250, 203);
    EXPECT_GT(top.r, 200);
    EXPECT_GT(bottom.b, 200);
    // A layout given no background type leaves the black behind it showing.
    EXPECT_EQ(pixelAt(image, 350, 450), Color3B(0, 0, 0));
    image->release();
}

TEST_F(LayoutTest, ABackgroundInAKeptSubtreeShowsEachChangeAsDrawnDirectly) {
    auto* holder = engine::Node::create();
    holder->setUsesKeptSubtree(true);
    scene->addChild(holder);
    // A drawing that stays, so that each change is one of a few.
    holder->addChild(engine::LayerColor::create(engine::Color4B(40, 40, 40, 255), 200, 150));
    Layout* layout = Layout::create();
    layout->setContentSize(Size(100, 60));
    layout->setPosition(Vec2(20, 30));
    layout->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    layout->setBackGroundColor(Color3B(255, 0, 0), Color3B(0, 0, 255));
    holder->addChild(layout);
    // Drawn directly, then painted into the picture, then copied.
    for (int i = 0; i < 3; ++i) engine::Renderer::renderRunningScene()->release();

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // The changes add up, so their order matters: the gradient cases run while the type is still
    // GRADIENT, the single colour follows the switch to SOLID, and the background opacity of 100
    // stays set for all later cases.
    const Case cases[] = {
        {"gradient colours", [&] { layout->setBackGroundColor(Color3B(0, 255, 0), Color3B(255, 255, 0)); }},
        {"gradient vector", [&] { layout->setBackGroundColorVector(Vec2(1, 0)); }},
        {"background opacity", [&] { layout->setBackGroundColorOpacity(100); }},
        {"size", [&] { layout->setContentSize(Size(80, 70)); }},
        {"solid", [&] { layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID); }},
        {"solid colour", [&] { layout->setBackGroundColor(Color3B(0, 128, 255)); }},
        {"node opacity", [&] { layout->setOpacity(60); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        engine::Image* kept = engine::Renderer::renderRunningScene();
        EXPECT_TRUE(holder->getKeptSubtree()->wasKept());
        engine::Renderer::setDrawsDirectly(true);
        engine::Image* direct = engine::Renderer::renderRunningScene();
        // Direct drawing is switched for the whole renderer, so it goes off again before the
        // ASSERTs, which leave the test on failure and would carry it into later tests.
        engine::Renderer::setDrawsDirectly(false);
        ASSERT_NE(kept, nullptr);
        ASSERT_NE(direct, nullptr);
        // Equal lengths first: memcmp reads the kept image's length from both buffers.
        ASSERT_EQ(kept->getDataLen(), direct->getDataLen());
        EXPECT_EQ(std::memcmp(kept->getData(), direct->getData(), kept->getDataLen()), 0);
        kept->release();
        direct->release();
        // A frame with no change copies the picture (a tree that changes
        // every frame is drawn directly instead).
        engine::Renderer::renderRunningScene()->release();
        EXPECT_TRUE(holder->getKeptSubtree()->wasCopied());
    }
}

} // namespace
} // namespace enginetest
