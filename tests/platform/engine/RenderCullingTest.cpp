// Culling: a node whose draw extent lies outside the target, or outside the
// stencil of the clipping node it is in, is not drawn; one that reaches in,
// even partly or turned, is. Nodes that do not tell their extent are always
// drawn.

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ClippingNode.h"
#include "engine/Label.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/render/RenderContext.h"

namespace {

constexpr int W = 20, H = 10;

class CountingSprite : public engine::Sprite {
public:
    static CountingSprite* block(float x, float y, float w, float h) {
        auto* sprite = new CountingSprite();
        sprite->init();
        sprite->autorelease();
        sprite->setTextureRect(engine::Rect(0, 0, w, h));
        sprite->setAnchorPoint(engine::Vec2(0, 0));
        sprite->setPosition(x, y);
        return sprite;
    }
    void draw(engine::RenderContext& ctx) override {
        ++draws;
        Sprite::draw(ctx);
    }
    int draws = 0;
};

class CountingLabel : public engine::Label {
public:
    // "Wide text" at 12 points on one line (about 55 units), its box 20 units
    // wide, lower-left corner at (x, y).
    static CountingLabel* at(float x, float y, engine::TextHAlignment alignment) {
        auto* label = new CountingLabel();
        label->initWithTTF("Wide text", METER_ASSET_DIR "/fonts/mplus-1c-regular.ttf", 12, engine::Size(20, 0),
                           alignment, engine::TextVAlignment::TOP);
        label->autorelease();
        label->enableWrap(false);
        label->setAnchorPoint(engine::Vec2(0, 0));
        label->setPosition(x, y);
        return label;
    }
    void draw(engine::RenderContext& ctx) override {
        ++draws;
        Label::draw(ctx);
    }
    int draws = 0;
};

// A node that draws without telling its extent.
class UnknownExtentNode : public engine::Node {
public:
    void draw(engine::RenderContext&) override { ++draws; }
    int draws = 0;
};

// Draws root into a W x H target at one pixel per unit; returns the alpha
// of pixel (x, y), y counted from the bottom, for each point asked.
std::vector<int> render(engine::Node* root, std::initializer_list<std::pair<int, int>> points = {}) {
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    {
        engine::RenderContext ctx(target);
        ctx.clear(engine::Color4F(0, 0, 0, 0));
        engine::Renderer::render(root, ctx);
    }
    std::vector<int> alphas;
    const unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    for (auto [x, y] : points)
        alphas.push_back(int(reinterpret_cast<const uint32_t*>(data + std::size_t(H - 1 - y) * stride)[x] >> 24));
    cairo_surface_destroy(target);
    return alphas;
}

class RenderCullingTest : public ::testing::Test {
protected:
    void TearDown() override { engine::AutoreleasePool::getInstance().drain(); }
};

} // namespace

TEST_F(RenderCullingTest, NodesOutsideTheTargetAreSkippedAndThoseReachingInAreDrawn) {
    struct Case {
        std::string name;
        engine::Rect rect;
        float rotation;
        bool drawn;
    };
    const std::vector<Case> cases = {
        {"inside", {2, 2, 5, 5}, 0, true},
        {"partly past the right edge", {15, 2, 10, 5}, 0, true},
        {"partly below the bottom", {2, -4, 5, 5}, 0, true},
        {"a pixel past the right edge", {W + 1, 2, 5, 5}, 0, false},
        {"far left", {-30, 2, 5, 5}, 0, false},
        {"above the top", {2, H + 3, 5, 5}, 0, false},
        {"upright beside the left edge", {-3, 5, 1, 8}, 0, false},
        {"turned from beside the edge into the target", {-3, 5, 1, 8}, 90, true},
        {"turned the other way, still outside", {-3, 5, 1, 8}, -90, false},
    };
    for (const auto& c : cases) {
        auto* root = engine::Node::create();
        auto* sprite = CountingSprite::block(c.rect.origin.x, c.rect.origin.y, c.rect.size.width, c.rect.size.height);
        sprite->setRotation(c.rotation);
        root->addChild(sprite);
        render(root);
        EXPECT_EQ(sprite->draws, c.drawn ? 1 : 0) << c.name;
    }
}

TEST_F(RenderCullingTest, ChildrenOutsideTheStencilAreSkippedAndPartlyInsideOnesShowInside) {
    auto* outside = CountingSprite::block(13, 0, 5, 10);
    auto* partly = CountingSprite::block(6, 0, 6, 10);
    auto* clip = engine::ClippingNode::create(CountingSprite::block(0, 0, 10, 10));
    clip->setAlphaThreshold(0);
    clip->addChild(outside);
    clip->addChild(partly);
    EXPECT_EQ(render(clip, {{7, 5}, {9, 5}, {11, 5}, {15, 5}}), (std::vector<int>{255, 255, 0, 0}));
    EXPECT_EQ(outside->draws, 0);
    EXPECT_EQ(partly->draws, 1);

    // Inverted, the children show outside the stencil: nothing is skipped.
    clip->setInverted(true);
    EXPECT_EQ(render(clip, {{7, 5}, {11, 5}, {15, 5}}), (std::vector<int>{0, 255, 255}));
    EXPECT_EQ(outside->draws, 1);
    EXPECT_EQ(partly->draws, 2);
}

TEST_F(RenderCullingTest, AClippingNodeWhoseStencilIsOutsideTheTargetDrawsNothing) {
    auto* child = CountingSprite::block(0, 0, W, H);
    auto* clip = engine::ClippingNode::create(CountingSprite::block(W + 5, 0, 5, 5));
    clip->addChild(child);
    EXPECT_EQ(render(clip, {{5, 5}}), (std::vector<int>{0}));
    EXPECT_EQ(child->draws, 0);
}

TEST_F(RenderCullingTest, NodesThatDoNotTellTheirExtentAreAlwaysDrawn) {
    auto* root = engine::Node::create();
    auto* node = new UnknownExtentNode();
    node->init();
    node->autorelease();
    node->setPosition(100, 100);
    root->addChild(node);
    render(root);
    EXPECT_EQ(node->draws, 1);

    // Nor does a stencil of unknown extent narrow what the children may show.
    auto* child = CountingSprite::block(15, 0, 5, 5);
    auto* clip = engine::ClippingNode::create(node);
    clip->addChild(child);
    render(clip);
    EXPECT_EQ(child->draws, 1);
}

TEST_F(RenderCullingTest, ALabelIsDrawnWhileItsTextCanReachTheTarget) {
    struct Case {
        std::string name;
        float x;
        engine::TextHAlignment alignment;
        bool drawn;
    };
    const std::vector<Case> cases = {
        {"its box inside", 0, engine::TextHAlignment::LEFT, true},
        // The box is left of the target but the text runs on past it.
        {"text running out of its box into the target", -25, engine::TextHAlignment::LEFT, true},
        {"far right", 200, engine::TextHAlignment::LEFT, false},
        {"far left, right-aligned", -200, engine::TextHAlignment::RIGHT, false},
    };
    for (const auto& c : cases) {
        auto* root = engine::Node::create();
        auto* label = CountingLabel::at(c.x, 0, c.alignment);
        root->addChild(label);
        render(root);
        EXPECT_EQ(label->draws, c.drawn ? 1 : 0) << c.name;
    }
}
