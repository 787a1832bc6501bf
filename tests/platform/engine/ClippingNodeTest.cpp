// Clipping nodes: children show only where the stencil draws, or only where it
// does not when inverted; without a stencil nothing is clipped.

#include <gtest/gtest.h>

#include "engine/ClippingNode.h"
#include "engine/Image.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"

namespace {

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
    auto* target = engine::RenderTexture::create(20, 10);
    target->beginWithClear(0, 0, 0, 0);
    target->draw(node);
    target->end();
    engine::Image* image = target->newImage();
    std::vector<int> out;
    const int row = image->getHeight() - 1 - y;
    for (int x : xs) out.push_back(image->getData()[(std::size_t(row) * image->getWidth() + x) * 4 + 3]);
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
    clip->setStencil(nullptr);
    EXPECT_EQ(alphasAlongRow(clip, 5, {2, 18}), (std::vector<int>{255, 255}));
}

TEST_F(ClippingNodeTest, StencilFollowsTheClippingNodesPlace) {
    auto* clip = engine::ClippingNode::create(block(0, 0, 5, 10, {255, 255, 255}));
    clip->setPosition(10, 0);
    clip->addChild(block(-10, 0, 20, 10, {0, 0, 255}));
    EXPECT_EQ(alphasAlongRow(clip, 5, {2, 8, 12, 17}), (std::vector<int>{0, 0, 255, 0}));
}
