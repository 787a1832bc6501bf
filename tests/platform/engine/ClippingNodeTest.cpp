// Clipping nodes: children show only where the stencil draws, or only where it
// does not when inverted; without a stencil nothing is clipped.

#include <gtest/gtest.h>

#include <functional>

#include "engine/ClippingNode.h"
#include "engine/Image.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"

namespace {

// Makes a plain coloured rectangle: no picture is given, and the texture rect supplies the size.
// With the anchor at (0, 0), x and y name the lower left corner, so block(0, 0, 10, 10) covers
// columns 0 to 9.
engine::Sprite* block(float x, float y, float w, float h, const engine::Color3B& colour) {
    auto* sprite = engine::Sprite::create();
    sprite->setTextureRect(engine::Rect(0, 0, w, h));
    sprite->setAnchorPoint(engine::Vec2(0, 0));
    sprite->setPosition(x, y);
    sprite->setColor(colour);
    return sprite;
}

// Alpha of the pixel at (x, y), y counted from the bottom, after drawing the node.
std::vector<int> alphasAlongRow(engine::Node* node, int y, std::initializer_list<int> xs) {
    // The target is 20 by 10 and starts fully transparent, so alpha 0 means that nothing was drawn
    // there. The columns asked for must lie between 0 and 19.
    auto* target = engine::RenderTexture::create(20, 10);
    target->beginWithClear(0, 0, 0, 0);
    target->draw(node);
    target->end();
    engine::Image* image = target->newImage();
    std::vector<int> out;
    // Image rows run from the top down: with height 10, y = 5 is row 4.
    const int row = image->getHeight() - 1 - y;
    // Four bytes a pixel with alpha last: column 12 of row 4 is byte (4 * 20 + 12) * 4 + 3 = 371.
    for (int x : xs) out.push_back(image->getData()[(std::size_t(row) * image->getWidth() + x) * 4 + 3]);
    // The caller owns what newImage returns, so it is released here and not left to the pool.
    image->release();
    return out;
}

// Frees what the test made auto-released, as the director does after a frame.
class ClippingNodeTest : public ::testing::Test {
protected:
    void TearDown() override { engine::AutoreleasePool::getInstance().drain(); }
};

} // namespace

TEST_F(ClippingNodeTest, ChildShowsOnlyInsideTheStencilOrOutsideWhenInverted) {
    auto* clip = engine::ClippingNode::create(block(0, 0, 10, 10, {255, 255, 255}));
    clip->setAlphaThreshold(0);
    clip->addChild(block(0, 0, 20, 10, {255, 0, 0}));
    EXPECT_EQ(alphasAlongRow(clip, 5, {2, 8, 12, 18}), (std::vector<int>{255, 255, 0, 0}));
    clip->setInverted(true);
    EXPECT_EQ(alphasAlongRow(clip, 5, {2, 8, 12, 18}), (std::vector<int>{0, 0, 255, 255}));
    // Inversion is still on, yet with no stencil the whole child shows.
    clip->setStencil(nullptr);
    EXPECT_EQ(alphasAlongRow(clip, 5, {2, 18}), (std::vector<int>{255, 255}));
}

TEST_F(ClippingNodeTest, StencilFollowsTheClippingNodesPlace) {
    auto* clip = engine::ClippingNode::create(block(0, 0, 5, 10, {255, 255, 255}));
    clip->setPosition(10, 0);
    // The child's -10 cancels the clipping node's 10, so it spans the full row while the stencil
    // covers columns 10 to 14. Only column 12 shows; a stencil left at the origin would show
    // column 2 instead.
    clip->addChild(block(-10, 0, 20, 10, {0, 0, 255}));
    EXPECT_EQ(alphasAlongRow(clip, 5, {2, 8, 12, 17}), (std::vector<int>{0, 0, 255, 0}));
}

TEST_F(ClippingNodeTest, ChildrenNarrowTheDrawingToTheirOwnBoxesWithTheSamePixels) {
    // Small children of a large stencil are drawn within their own boxes; the
    // picture is the same as when a child that tells no extent (an empty
    // node) makes the whole stencil's box drawn.
    struct Case {
        const char* name;
        bool inverted;
        std::function<void(engine::Node*)> children;
    };
    // A thin sprite that turns about the middle of its foot. It is partly see-through, so a pixel
    // blended twice would differ from one blended once.
    auto needle = [](float x, float y, float angle) {
        engine::Sprite* s = block(x, y, 3, 50, {250, 40, 20});
        s->setAnchorPoint(engine::Vec2(0.5f, 0));
        s->setRotation(angle);
        s->setOpacity(200);
        return s;
    };
    const Case cases[] = {
        {"a turned needle inside", false, [&](engine::Node* c) { c->addChild(needle(60.3f, 10.6f, 33)); }},
        {"a needle across the stencil's edge", false, [&](engine::Node* c) { c->addChild(needle(95, 20, -70)); }},
        {"two children far apart", false,
         [&](engine::Node* c) {
             c->addChild(block(6, 6, 9, 7, {0, 200, 90}));
             c->addChild(needle(100.5f, 5, 12));
         }},
        {"a grandchild outside its parent", false,
         [&](engine::Node* c) {
             engine::Sprite* parent = block(20, 20, 10, 10, {30, 30, 220});
             // Placed relative to its parent, it covers 60 to 72 across and 45 to 51 up, far from
             // the parent's 20 to 30. A box taken from the parent alone would lose it.
             parent->addChild(block(40, 25, 12, 6, {220, 220, 0}));
             c->addChild(parent);
         }},
        {"inverted", true, [&](engine::Node* c) { c->addChild(needle(60, 5, 80)); }},
        {"no child shown", false,
         [&](engine::Node* c) {
             engine::Sprite* hidden = block(6, 6, 9, 7, {0, 200, 90});
             hidden->setVisible(false);
             c->addChild(hidden);
         }},
    };
    // Draws onto an opaque background and hands the image over; the loop below releases it.
    auto picture = [](engine::Node* node) {
        auto* target = engine::RenderTexture::create(120, 80);
        target->beginWithClear(0.1f, 0.2f, 0.3f, 1);
        target->draw(node);
        target->end();
        return target->newImage();
    };
    for (const Case& c : cases) {
        engine::Image* pictures[2] = {nullptr, nullptr};
        // The first pass draws within the children's boxes, the second adds the empty node that
        // forces the stencil's whole box. Each pass builds its own nodes, so nothing carries over.
        for (int whole = 0; whole < 2; ++whole) {
            engine::Sprite* stencil = block(4, 3, 100, 60, {255, 255, 255});
            // A slight turn makes the stencil's edges slanted, so its bounding box is larger than
            // the stencil itself.
            stencil->setRotation(2);
            auto* clip = engine::ClippingNode::create(stencil);
            clip->setAlphaThreshold(0);
            clip->setInverted(c.inverted);
            c.children(clip);
            if (whole) clip->addChild(engine::Node::create());
            pictures[whole] = picture(clip);
        }
        ASSERT_TRUE(pictures[0] && pictures[1]) << c.name;
        // Both images come from targets of 120 by 80, so one size serves for both: 38400 bytes,
        // alpha included.
        const std::size_t bytes = std::size_t(pictures[0]->getWidth()) * pictures[0]->getHeight() * 4;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < bytes; ++i) differing += pictures[0]->getData()[i] != pictures[1]->getData()[i];
        EXPECT_EQ(differing, 0u) << c.name;
        pictures[0]->release();
        pictures[1]->release();
    }
}
