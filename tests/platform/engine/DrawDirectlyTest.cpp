// The renderer's switches: drawing directly uses nothing kept from an
// earlier drawing and leaves it as it stands; marking repaints notes the
// boxes kept pictures paint anew, and screenshots outline them.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

#include "DrawingFixture.h"
#include "engine/GLView.h"
#include "engine/LayerColor.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Screenshot.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/render/KeptLayer.h"
#include "engine/render/KeptSubtree.h"
#include "engine/render/RenderContext.h"

namespace {

using engine::Color4B;
using engine::Node;
using engine::Rect;
using engine::Renderer;
using engine::Size;
using engine::Vec2;
using enginetest::ImagePtr;

constexpr int W = 200, H = 200;
const Color4B RED(255, 0, 0, 255), BLUE(0, 0, 255, 255);

// A node drawn through a kept layer that its owner alone invalidates (as
// the report sheet and the drawing canvas are).
class LayeredNode : public Node {
public:
    static LayeredNode* create() { return engine::createAutoreleased<LayeredNode>(); }
    void visit(engine::RenderContext& ctx, const engine::AffineTransform& parentTransform) override {
        const engine::AffineTransform world = parentTransform.concat(getNodeToParentTransform());
        layer_.draw(ctx, world, Rect(0, 0, W, H),
                    [&](engine::RenderContext& into) { Node::visit(into, parentTransform); });
    }
    bool appendDrawSignature(engine::DrawSignature&, engine::RenderContext&, const engine::AffineTransform&) override {
        return false;
    }

private:
    engine::KeptLayer layer_;
};

class DrawDirectlyTest : public enginetest::DrawingFixture {
protected:
    void TearDown() override {
        Renderer::setDrawsDirectly(false);
        Renderer::setMarksRepaints(false);
        DrawingFixture::TearDown();
    }
    // Every pixel of the sprite's texture set to the colour in place, as a
    // render target draws into it; without Texture2D::markChanged() nothing
    // kept of it knows.
    static void paintTextureInPlace(engine::Sprite* sprite, const Color4B& c) {
        cairo_surface_t* surface = sprite->getTexture()->getSurface();
        cairo_t* cr = cairo_create(surface);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    Color4B centre(Node* root) {
        ImagePtr image = render(root, W, H);
        return pixel(*image, W / 2, H / 2);
    }
};

TEST_F(DrawDirectlyTest, ADirectDrawingUsesNothingKeptAndLeavesItAsItStands) {
    const std::string red = writePicture("red.png", 64, 64, [](int, int) { return RED; });
    struct Case {
        const char* what;
        std::function<engine::Sprite*(Node* root)> build; // the sprite whose texture changes
    };
    // The sprite placed in the middle of the parent.
    auto centred = [](Node* parent, engine::Sprite* s) {
        s->setPosition(W / 2, H / 2);
        parent->addChild(s);
        return s;
    };
    const Case cases[] = {
        {"a picture drawn reduced",
         [&](Node* root) {
             engine::Sprite* s = centred(root, engine::Sprite::create(red));
             s->setScale(0.3f);
             return s;
         }},
        {"a picture drawn stretched from its kept copy",
         [&](Node* root) {
             engine::Sprite* s = centred(root, engine::Sprite::create(red));
             s->setScale(2.7f);
             return s;
         }},
        {"a tinted picture",
         [&](Node* root) {
             engine::Sprite* s = centred(root, engine::Sprite::create(red));
             s->setColor(engine::Color3B(255, 255, 128));
             return s;
         }},
        {"a nine-slice panel",
         [&](Node* root) {
             auto* s = engine::Scale9Sprite::create(red, Rect(0, 0, 64, 64), Rect(16, 16, 32, 32));
             s->setContentSize(Size(150.3f, 120.6f));
             centred(root, s)->setPosition(W / 2 + 0.3f, H / 2 + 0.7f);
             return s;
         }},
        {"a tiled picture",
         [&](Node* root) {
             engine::Sprite* s = centred(root, engine::Sprite::create(red));
             s->getTexture()->setRepeat(true);
             s->setTextureRect(Rect(0, 0, 256, 256));
             s->setScale(0.75f);
             return s;
         }},
        {"a kept subtree",
         [&](Node* root) {
             Node* kept = Node::create();
             kept->setUsesKeptSubtree(true);
             root->addChild(kept);
             return centred(kept, engine::Sprite::create(red));
         }},
        {"a kept layer",
         [&](Node* root) {
             LayeredNode* layered = LayeredNode::create();
             root->addChild(layered);
             return centred(layered, engine::Sprite::create(red));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearCaches();
        Node* root = Node::create();
        root->retain();
        engine::Sprite* sprite = c.build(root);
        for (int i = 0; i < 3; ++i) centre(root); // what is kept is made
        const Color4B before = centre(root);
        EXPECT_GT(before.r, 200);
        paintTextureInPlace(sprite, BLUE);
        // Kept, the drawing shows what it kept (its owner was not told).
        EXPECT_EQ(centre(root), before);
        Renderer::setDrawsDirectly(true);
        const Color4B direct = centre(root);
        EXPECT_LT(direct.r, 60);
        EXPECT_GT(direct.b, 100);
        Renderer::setDrawsDirectly(false);
        // What was kept stands as it was.
        EXPECT_EQ(centre(root), before);
        root->release();
    }
}

TEST_F(DrawDirectlyTest, AKeptSubtreeDrawnDirectlyIsCopiedAgainAfterwards) {
    Node* root = Node::create();
    root->retain();
    root->setUsesKeptSubtree(true);
    root->addChild(engine::LayerColor::create(RED, W, H));
    for (int i = 0; i < 3; ++i) centre(root);
    ASSERT_TRUE(root->getKeptSubtree()->wasCopied());
    Renderer::setDrawsDirectly(true);
    EXPECT_EQ(centre(root), RED);
    EXPECT_FALSE(root->getKeptSubtree()->wasKept());
    Renderer::setDrawsDirectly(false);
    EXPECT_EQ(centre(root), RED);
    EXPECT_TRUE(root->getKeptSubtree()->wasCopied()) << "its picture and signature stayed";
    root->release();
}

// A 200 x 200 frame, one pixel per design unit, showing a kept subtree of
// two colour layers side by side.
class RepaintMarksTest : public DrawDirectlyTest {
protected:
    void SetUp() override {
        DrawDirectlyTest::SetUp();
        engine::GLView* view = engine::GLView::create("test");
        view->setFrameSize(W, H);
        view->setDesignResolutionSize(W, H, engine::ResolutionPolicy::NO_BORDER);
        engine::Director::getInstance()->setOpenGLView(view);
        engine::Scene* scene = engine::Scene::create();
        Node* kept = Node::create();
        kept->setUsesKeptSubtree(true);
        left = engine::LayerColor::create(RED, 80, 80);
        left->setPosition(10, 60);
        right = engine::LayerColor::create(RED, 80, 80);
        right->setPosition(110, 60);
        kept->addChild(left);
        kept->addChild(right);
        scene->addChild(kept);
        engine::Director::getInstance()->runWithScene(scene);
    }
    ImagePtr shot() {
        const std::string path = temp_.path() + "shot.png";
        EXPECT_TRUE(engine::Screenshot::capture(path));
        auto* image = new engine::Image();
        EXPECT_TRUE(image->initWithImageFile(path));
        return ImagePtr(image);
    }
    engine::LayerColor* left = nullptr;
    engine::LayerColor* right = nullptr;
};

TEST_F(RepaintMarksTest, TheBoxesKeptPicturesPaintAnewAreNotedAndOutlined) {
    Renderer::setMarksRepaints(true);
    shot(); // drawn directly: nothing in common with a last frame yet
    shot(); // painted whole into the picture
    ASSERT_EQ(Renderer::repaints().size(), 1u);
    shot(); // copied
    EXPECT_TRUE(Renderer::repaints().empty());

    right->setColor(engine::Color3B(0, 0, 255));
    ImagePtr image = shot();
    // The right layer's pixels (its box in y-down pixels is x 110..190, y 60..140), grown for antialiasing.
    ASSERT_EQ(Renderer::repaints().size(), 1u);
    const Renderer::Box box = Renderer::repaints().front();
    EXPECT_LE(box.x0, 110);
    EXPECT_GE(box.x1, 190);
    EXPECT_LE(box.y0, 60);
    EXPECT_GE(box.y1, 140);
    EXPECT_GT(box.x0, 90) << "the left layer was copied";
    // Outlined in magenta, tinted inside; what was copied stays as drawn.
    EXPECT_EQ(pixel(*image, box.x0, 100), Color4B(255, 0, 255, 255));
    EXPECT_EQ(pixel(*image, 150, 100), Color4B(85, 0, 255, 255));
    EXPECT_EQ(pixel(*image, 50, 100), RED);

    Renderer::setMarksRepaints(false);
    right->setColor(engine::Color3B(0, 255, 0));
    image = shot();
    EXPECT_TRUE(Renderer::repaints().empty());
    EXPECT_EQ(pixel(*image, 150, 100), Color4B(0, 255, 0, 255));
}

} // namespace
