#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <vector>

#include "DrawingFixture.h"
#include "EngineFixture.h"
#include "engine/GLView.h"
#include "engine/LayerColor.h"
#include "engine/LayerGradient.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/TransitionFade.h"
#include "engine/TransitionSlideInB.h"
#include "engine/TransitionSlideInL.h"
#include "engine/TransitionSlideInR.h"
#include "engine/TransitionSlideInT.h"
#include "engine/TransitionZoomFlipAngular.h"
#include "engine/TransitionZoomFlipX.h"
#include "engine/render/KeptSubtree.h"
#include "engine/render/PictureBudget.h"
#include "engine/render/RenderContext.h"

namespace {

using engine::Scene;
using enginetest::EngineFixture;

using TransitionTest = EngineFixture;

TEST_F(TransitionTest, OutgoingSceneKeepsRunningUntilTheTransitionEnds) {
    int oldTicks = 0, newTicks = 0;
    scene->schedule([&](float) { ++oldTicks; }, 0.1f, "poll");
    Scene* next = Scene::create();
    next->schedule([&](float) { ++newTicks; }, 0.1f, "poll");
    scene->retain();
    director()->replaceScene(engine::TransitionFade::create(0.5f, next, engine::Color3B::white()));

    director()->mainLoop(0.1f); // the transition starts and runs its first 0.1 s
    EXPECT_TRUE(director()->isInTransition());
    EXPECT_EQ(director()->getRunningScene(), next);
    frames(3, 0.1f);
    EXPECT_EQ(oldTicks, 4);
    EXPECT_EQ(newTicks, 4);
    EXPECT_TRUE(scene->isRunning());

    director()->mainLoop(0.1f); // 0.5 s: the transition ends in this frame, before the scenes' timers
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_FALSE(scene->isRunning());
    EXPECT_EQ(director()->getRunningSceneOrTransition(), next);
    EXPECT_EQ(director()->getSceneStackSize(), 1u);
    frames(2, 0.1f);
    EXPECT_EQ(oldTicks, 4);
    EXPECT_EQ(newTicks, 7);
    EXPECT_FALSE(scene->isScheduled("poll"));
    scene->release();
}

TEST_F(TransitionTest, EveryKindEndsWithBothScenesLookingAsBefore) {
    using Make = std::function<Scene*(Scene*)>;
    const Make kinds[] = {
        [](Scene* s) { return engine::TransitionFade::create(0.5f, s); },
        [](Scene* s) { return engine::TransitionSlideInL::create(0.1f, s); },
        [](Scene* s) { return engine::TransitionSlideInR::create(0.1f, s); },
        [](Scene* s) { return engine::TransitionSlideInT::create(0.1f, s); },
        [](Scene* s) { return engine::TransitionSlideInB::create(0.1f, s); },
        [](Scene* s) {
            return engine::TransitionZoomFlipAngular::create(0.2f, s, engine::TransitionScene::Orientation::LEFT_OVER);
        },
        [](Scene* s) { return engine::TransitionZoomFlipX::create(0.2f, s); },
    };
    int kind = 0;
    for (const Make& make : kinds) {
        Scene* out = director()->getRunningScene();
        out->retain();
        Scene* in = Scene::create();
        director()->replaceScene(make(in));
        director()->mainLoop(0.05f);
        const bool moved = in->getPosition() != engine::Vec2() || in->getScaleX() != 1 || !in->isVisible() ||
                           out->getPosition() != engine::Vec2() || out->getScaleX() != 1 || !out->isVisible();
        EXPECT_TRUE(moved) << "kind " << kind;
        frames(10, 0.05f);
        EXPECT_EQ(director()->getRunningSceneOrTransition(), in) << "kind " << kind;
        for (Scene* s : {in, out}) {
            EXPECT_EQ(s->getPosition(), engine::Vec2()) << "kind " << kind;
            EXPECT_EQ(s->getScaleX(), 1.0f) << "kind " << kind;
            EXPECT_EQ(s->getRotation(), 0.0f) << "kind " << kind;
            EXPECT_TRUE(s->isVisible()) << "kind " << kind;
        }
        out->release();
        ++kind;
    }
}

TEST_F(TransitionTest, SceneChangeDuringATransitionFinishesItFirst) {
    Scene* middle = Scene::create();
    scene->retain();
    middle->retain();
    director()->replaceScene(engine::TransitionSlideInB::create(1.0f, middle));
    director()->mainLoop(0.1f);
    Scene* last = Scene::create();
    director()->replaceScene(last);
    director()->mainLoop(0.1f);
    EXPECT_EQ(director()->getRunningSceneOrTransition(), last);
    EXPECT_FALSE(scene->isRunning());
    EXPECT_FALSE(middle->isRunning());
    EXPECT_EQ(director()->getSceneStackSize(), 1u);
    scene->release();
    middle->release();
}

TEST_F(TransitionTest, PushedSceneWithTransitionComesBackOnPop) {
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, "tick");
    director()->pushScene(engine::TransitionSlideInB::create(0.1f, Scene::create()));
    frames(4, 0.1f);
    const int duringPush = ticks;
    EXPECT_FALSE(scene->isRunning());
    director()->popScene();
    frames(2, 0.1f);
    EXPECT_EQ(director()->getRunningScene(), scene);
    EXPECT_GT(ticks, duringPush);
}

TEST_F(TransitionTest, TouchesThatBeginDuringATransitionAreIgnored) {
    director()->replaceScene(engine::TransitionFade::create(0.5f, Scene::create()));
    director()->mainLoop(0.1f);
    view->touchBegan(0, 10, 10);
    EXPECT_EQ(view->getActiveTouchCount(), 0u);
    frames(5, 0.1f);
    view->touchBegan(0, 10, 10);
    EXPECT_EQ(view->getActiveTouchCount(), 1u);
}

// Frames of a running transition drawn by the renderer, beside the scenes
// drawn directly where the effect has put them. The view shows the 480 x 800
// design on 720 x 1200 pixels, so slid scenes stand at fractions of a pixel.
class TransitionFrameTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        view->setFrameSize(720, 1200);
        view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::NO_BORDER);
    }
    // A scene of one colour with a 40 x 40 marker of another at (x, 380).
    static Scene* markedScene(const engine::Color4B& ground, const engine::Color4B& mark, float x) {
        Scene* s = Scene::create();
        s->addChild(engine::LayerColor::create(ground, 480, 800), 0, 1);
        auto* marker = engine::LayerColor::create(mark, 40, 40);
        marker->setPosition(x, 380);
        s->addChild(marker, 0, 2);
        return s;
    }
    // The frame the renderer draws now, and the pixel at a design point.
    static enginetest::ImagePtr frame() { return enginetest::ImagePtr(engine::Renderer::renderRunningScene()); }
    static engine::Color4B at(const engine::Image& image, float x, float y) {
        engine::Color4B c;
        image.getPixel(int(x * 1.5f), int(1200 - y * 1.5f), c.r, c.g, c.b, c.a);
        return c;
    }
    // The scenes of the running transition drawn directly, back to front.
    enginetest::ImagePtr directly(Scene* back, Scene* front) {
        const engine::Size frameSize = view->getFrameSize();
        cairo_surface_t* target =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(frameSize.width), int(frameSize.height));
        {
            engine::RenderContext ctx(target, engine::Renderer::viewTransform(*view));
            ctx.clear(engine::Color4F(0, 0, 0, 1));
            ctx.push();
            back->visit(ctx, engine::AffineTransform::identity());
            front->visit(ctx, engine::AffineTransform::identity());
            ctx.pop();
        }
        enginetest::ImagePtr image(engine::Renderer::newImageOfSurface(target));
        cairo_surface_destroy(target);
        return image;
    }
    struct FrameSize {
        int width, height;
        float designWidth, designHeight;
    };
    // shownAt: the view's size when the outgoing scene comes up, when the
    // view turns to `size` only after.
    void expectZoomFlipFramesAsDrawnDirectly(const FrameSize& size, engine::TransitionScene::Orientation orientation,
                                             const FrameSize* shownAt = nullptr);
    int farOffInside(const struct FrameDifference& d, std::initializer_list<engine::Node*> nodes) const;
    // Mean difference per channel of two frames of the same size.
    static double meanDifference(const engine::Image& a, const engine::Image& b) {
        const unsigned char* p = a.getData();
        const unsigned char* q = b.getData();
        const long n = long(a.getWidth()) * a.getHeight() * 4;
        double sum = 0;
        for (long i = 0; i < n; ++i) sum += std::abs(int(p[i]) - int(q[i]));
        return sum / double(n);
    }
};

const engine::Color4B RED(255, 0, 0, 255), GREEN(0, 255, 0, 255), BLUE(0, 0, 255, 255), YELLOW(255, 255, 0, 255),
    WHITE(255, 255, 255, 255), MAGENTA(255, 0, 255, 255);

TEST_F(TransitionFrameTest, SlideShowsBothScenesAtTheirPlacesAndWhatChangesInThem) {
    Scene* out = markedScene(RED, BLUE, 220);
    director()->replaceScene(out);
    director()->mainLoop(0.01f);
    Scene* in = markedScene(GREEN, YELLOW, 400);
    director()->replaceScene(engine::TransitionSlideInL::create(1.0f, in));
    director()->mainLoop(0.25f); // a quarter in: the incoming scene 360 units left of its place
    auto first = frame();
    ASSERT_TRUE(first);
    EXPECT_EQ(at(*first, 60, 400), YELLOW); // its marker at 40..80
    EXPECT_EQ(at(*first, 100, 400), GREEN);
    EXPECT_EQ(at(*first, 200, 400), RED); // the outgoing scene 120 to the right
    EXPECT_EQ(at(*first, 360, 400), BLUE);
    EXPECT_EQ(at(*first, 470, 400), RED);

    // What changes in either scene during the slide shows in the next frame.
    static_cast<engine::LayerColor*>(in->getChildByTag(2))->setColor(engine::Color3B(255, 255, 255));
    static_cast<engine::LayerColor*>(out->getChildByTag(1))->setColor(engine::Color3B(255, 0, 255));
    director()->mainLoop(0.25f); // halfway: the incoming scene 240 left, the outgoing 240 right
    auto second = frame();
    ASSERT_TRUE(second);
    EXPECT_EQ(at(*second, 180, 400), WHITE);
    EXPECT_EQ(at(*second, 100, 400), GREEN);
    EXPECT_EQ(at(*second, 300, 400), MAGENTA);
    EXPECT_EQ(at(*second, 470, 400), BLUE);
}

TEST_F(TransitionFrameTest, EveryKindOfFrameLooksAsTheScenesDrawnWhereTheyAre) {
    using Make = std::function<Scene*(Scene*)>;
    const Make kinds[] = {
        [](Scene* s) { return engine::TransitionSlideInL::create(1.0f, s); },
        [](Scene* s) { return engine::TransitionSlideInB::create(1.0f, s); },
        [](Scene* s) { return engine::TransitionFade::create(1.0f, s); },
        [](Scene* s) {
            return engine::TransitionZoomFlipAngular::create(1.0f, s, engine::TransitionScene::Orientation::LEFT_OVER);
        },
        [](Scene* s) { return engine::TransitionZoomFlipX::create(1.0f, s); },
    };
    int kind = 0;
    for (const Make& make : kinds) {
        Scene* out = markedScene(RED, BLUE, 220);
        out->retain();
        director()->replaceScene(out);
        director()->mainLoop(0.01f);
        Scene* in = markedScene(GREEN, YELLOW, 220);
        in->retain();
        director()->replaceScene(make(in));
        for (float step : {0.17f, 0.5f}) { // both halves of a flip or fade
            director()->mainLoop(step);
            ASSERT_TRUE(director()->isInTransition()) << "kind " << kind;
            auto shown = frame();
            auto direct = directly(out, in);
            ASSERT_TRUE(shown && direct);
            // Moved by less than a pixel, or sampled from a picture when turned.
            EXPECT_LT(meanDifference(*shown, *direct), 2.0) << "kind " << kind << " at " << step;
            const bool flip = kind >= 3;
            const engine::Color4B centre = at(*shown, 240, 400);
            if (flip) {
                EXPECT_EQ(centre, step < 0.5f ? BLUE : YELLOW) << "kind " << kind;
                EXPECT_EQ(at(*shown, 2, 798), engine::Color4B(0, 0, 0, 255)) << "kind " << kind;
            }
        }
        frames(3, 0.5f);
        out->release();
        in->release();
        ++kind;
    }
}

// A scene with a smooth ground, blocks of strong and faint contrast and a
// see-through block, to compare a flip's frames with the scene drawn
// directly where the flip has put it.
Scene* richScene(const engine::Color4B& from, const engine::Color4B& to) {
    Scene* s = Scene::create();
    const engine::Size size = s->getContentSize();
    s->addChild(engine::LayerGradient::create(from, to, engine::Vec2(0.3f, -1)), 0, 1);
    const struct {
        engine::Color4B color;
        float x, y;
    } blocks[] = {
        {engine::Color4B(250, 250, 250, 255), 0.1f, 0.2f},
        {engine::Color4B(10, 20, 30, 255), 0.5f, 0.6f},
        {engine::Color4B(120, 130, 140, 255), 0.3f, 0.75f},
        {engine::Color4B(0, 0, 200, 128), 0.6f, 0.1f},
    };
    for (const auto& b : blocks) {
        auto* block = engine::LayerColor::create(b.color, size.width * 0.3f, size.height * 0.15f);
        block->setPosition(size.width * b.x, size.height * b.y);
        s->addChild(block);
    }
    return s;
}

// Where two frames differ: the share of pixels with a channel off by more
// than 2 levels, and the pixels off by more than a quarter of the range.
struct FrameDifference {
    double share2 = 0;
    std::vector<engine::Vec2> farOff;
};

FrameDifference frameDifference(const engine::Image& a, const engine::Image& b) {
    FrameDifference d;
    const unsigned char* p = a.getData();
    const unsigned char* q = b.getData();
    long off = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x) {
            int most = 0;
            for (int c = 0; c < 4; ++c, ++p, ++q) most = std::max(most, std::abs(int(*p) - int(*q)));
            if (most > 2) ++off;
            if (most > 64) d.farOff.push_back(engine::Vec2(x + 0.5f, y + 0.5f));
        }
    d.share2 = double(off) / (double(a.getWidth()) * a.getHeight());
    return d;
}

// Distance of a point from the nearest edge of the quadrilateral `corners`.
double distanceFromEdges(const engine::Vec2& p, const engine::Vec2 corners[4]) {
    double nearest = 1e9;
    for (int i = 0; i < 4; ++i) {
        const engine::Vec2 a = corners[i], b = corners[(i + 1) % 4];
        const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
        const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
        nearest = std::min(nearest, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
    }
    return nearest;
}

// Pixels far off in d more than 2 pixels from the edges of each node given
// (the scene shown, and nodes in it with edges of high contrast).
int TransitionFrameTest::farOffInside(const FrameDifference& d, std::initializer_list<engine::Node*> nodes) const {
    std::vector<std::array<engine::Vec2, 4>> outlines;
    for (engine::Node* node : nodes) {
        const engine::AffineTransform toPixels =
            engine::Renderer::viewTransform(*view).concat(node->getNodeToWorldTransform());
        const engine::Size s = node->getContentSize();
        outlines.push_back({toPixels.apply(engine::Vec2(0, 0)), toPixels.apply(engine::Vec2(s.width, 0)),
                            toPixels.apply(engine::Vec2(s.width, s.height)),
                            toPixels.apply(engine::Vec2(0, s.height))});
    }
    int inside = 0;
    for (const engine::Vec2& p : d.farOff) {
        bool nearEdge = false;
        for (const auto& corners : outlines) nearEdge = nearEdge || distanceFromEdges(p, corners.data()) <= 2;
        inside += !nearEdge;
    }
    return inside;
}

// Frames of a zoom flip turning the given way, at the view size and design
// size given (cut to fill the screen, as the app shows its screens).
void TransitionFrameTest::expectZoomFlipFramesAsDrawnDirectly(const FrameSize& size,
                                                              engine::TransitionScene::Orientation orientation,
                                                              const FrameSize* shownAt) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    auto setSize = [this](const FrameSize& s) {
        view->setFrameSize(float(s.width), float(s.height));
        view->setDesignResolutionSize(s.designWidth, s.designHeight, engine::ResolutionPolicy::NO_BORDER);
    };
    setSize(shownAt ? *shownAt : size);
    Scene* out = richScene(engine::Color4B(200, 40, 40, 255), engine::Color4B(40, 40, 200, 255));
    out->retain();
    director()->replaceScene(out);
    director()->mainLoop(0.01f);
    setSize(size);
    Scene* in = richScene(engine::Color4B(30, 160, 60, 255), engine::Color4B(220, 200, 40, 255));
    in->retain();
    auto* flip = engine::TransitionZoomFlipAngular::create(1.0f, in, orientation);
    director()->replaceScene(flip);
    for (float step : {0.1f, 0.2f, 0.4f, 0.2f}) { // at 0.1, 0.3, 0.7 and 0.9
        director()->mainLoop(step);
        ASSERT_TRUE(director()->isInTransition());
        auto shown = frame();
        auto direct = directly(out, in);
        ASSERT_TRUE(shown && direct);
        const FrameDifference d = frameDifference(*shown, *direct);
        EXPECT_LE(d.share2, 0.01) << "at " << flip->getProgress();
        EXPECT_EQ(farOffInside(d, {out->isVisible() ? out : in}), 0)
            << d.farOff.size() << " pixels far off at " << flip->getProgress();
    }
    frames(3, 0.5f);
    out->release();
    in->release();
}

using Orientation = engine::TransitionScene::Orientation;

TEST_F(TransitionFrameTest, ZoomFlipFramesLookAsTheSceneDrawnDirectlyOnThePhoneTurningLeft) {
    expectZoomFlipFramesAsDrawnDirectly({1080, 1920, 480, 800}, Orientation::LEFT_OVER);
}

TEST_F(TransitionFrameTest, ZoomFlipFramesLookAsTheSceneDrawnDirectlyOnThePhoneTurningRight) {
    expectZoomFlipFramesAsDrawnDirectly({1080, 1920, 480, 800}, Orientation::RIGHT_OVER);
}

TEST_F(TransitionFrameTest, ZoomFlipFramesLookAsTheSceneDrawnDirectlyOnTheTabletTurningLeft) {
    expectZoomFlipFramesAsDrawnDirectly({2048, 1536, 800, 480}, Orientation::LEFT_OVER);
}

TEST_F(TransitionFrameTest, ZoomFlipFramesLookAsTheSceneDrawnDirectlyOnTheTabletTurningRight) {
    expectZoomFlipFramesAsDrawnDirectly({2048, 1536, 800, 480}, Orientation::RIGHT_OVER);
}

TEST_F(TransitionFrameTest, FirstZoomFlipAfterTheViewTurnedLooksAsDrawnDirectly) {
    // The picture made ready for the scene as first shown no longer fits.
    const FrameSize phone{1080, 1920, 480, 800}, tablet{2048, 1536, 800, 480};
    expectZoomFlipFramesAsDrawnDirectly(tablet, Orientation::RIGHT_OVER, &phone);
}

TEST_F(TransitionFrameTest, ZoomFlipsOneAfterAnotherLookAsDrawnDirectlyAtEachSize) {
    // Each flip takes up the picture the one before kept, when it has the
    // size, and must show nothing of what that flip drew into it.
    const FrameSize phone{1080, 1920, 480, 800}, tablet{2048, 1536, 800, 480};
    expectZoomFlipFramesAsDrawnDirectly(phone, Orientation::RIGHT_OVER);
    expectZoomFlipFramesAsDrawnDirectly(tablet, Orientation::LEFT_OVER);

    // Scenes that leave most of the picture clear, after a flip that filled it.
    Scene* out = Scene::create();
    out->addChild(engine::LayerColor::create(BLUE, 40, 40));
    out->retain();
    director()->replaceScene(out);
    director()->mainLoop(0.01f);
    Scene* in = Scene::create();
    in->addChild(engine::LayerColor::create(YELLOW, 40, 40));
    in->retain();
    director()->replaceScene(engine::TransitionZoomFlipAngular::create(1.0f, in));
    for (float step : {0.1f, 0.6f}) {
        director()->mainLoop(step);
        ASSERT_TRUE(director()->isInTransition());
        auto shown = frame();
        auto direct = directly(out, in);
        ASSERT_TRUE(shown && direct);
        EXPECT_LE(frameDifference(*shown, *direct).share2, 0.001);
    }
    frames(3, 0.5f);
    out->release();
    in->release();
}

TEST_F(TransitionFrameTest, TheSparePictureIsHeldInTheBudgetAndTheNextFlipLooksAsDrawnDirectlyOnceItWent) {
    using engine::PictureBudget;
    PictureBudget& budget = PictureBudget::shared();
    const FrameSize tablet{2048, 1536, 800, 480};
    expectZoomFlipFramesAsDrawnDirectly(tablet, Orientation::LEFT_OVER);
    EXPECT_GT(budget.bytes(PictureBudget::Kind::SPARE), 0u) << "the flip's picture held spare";
    // Pictures over the budget: the spare goes first (a copy drawn since).
    const PictureBudget::Id copy = budget.add(1, [] {});
    const std::size_t limit = budget.limit();
    budget.setLimit(budget.bytes() - budget.bytes(PictureBudget::Kind::SPARE));
    budget.setLimit(limit);
    budget.remove(copy);
    EXPECT_EQ(budget.bytes(PictureBudget::Kind::SPARE), 0u);
    expectZoomFlipFramesAsDrawnDirectly(tablet, Orientation::RIGHT_OVER);
}

TEST_F(TransitionFrameTest, ZoomFlipShowsWhatChangesInTheShownScene) {
    Scene* out = markedScene(RED, BLUE, 220);
    director()->replaceScene(out);
    director()->mainLoop(0.01f);
    Scene* in = markedScene(GREEN, YELLOW, 220);
    director()->replaceScene(engine::TransitionZoomFlipAngular::create(1.0f, in));
    director()->mainLoop(0.2f);
    auto before = frame();
    ASSERT_TRUE(before);
    EXPECT_EQ(at(*before, 240, 400), BLUE);
    static_cast<engine::LayerColor*>(out->getChildByTag(2))->setColor(engine::Color3B(255, 255, 255));
    director()->mainLoop(0.05f);
    auto changed = frame();
    ASSERT_TRUE(changed);
    EXPECT_EQ(at(*changed, 240, 400), WHITE);

    director()->mainLoop(0.45f); // the incoming scene shown
    auto second = frame();
    ASSERT_TRUE(second);
    EXPECT_EQ(at(*second, 240, 400), YELLOW);
    static_cast<engine::LayerColor*>(in->getChildByTag(2))->setColor(engine::Color3B(255, 0, 255));
    director()->mainLoop(0.05f);
    auto third = frame();
    ASSERT_TRUE(third);
    EXPECT_EQ(at(*third, 240, 400), MAGENTA);
}

TEST_F(TransitionFrameTest, ZoomFlipRepaintsWhatMovesOrChangesInTheShownSceneAsDrawnDirectly) {
    // The shown scene's picture is kept from frame to frame; what changes
    // in it is painted anew there, and nothing of its old place stays.
    Scene* out = markedScene(RED, BLUE, 220);
    director()->replaceScene(out);
    director()->mainLoop(0.01f);
    Scene* in = markedScene(GREEN, YELLOW, 220);
    director()->replaceScene(engine::TransitionZoomFlipAngular::create(1.0f, in, Orientation::LEFT_OVER));
    struct Step {
        float seconds;
        Scene* scene;
        float markerX;
        engine::Color3B colour;
    };
    const Step steps[] = {
        {0.1f, out, 220, engine::Color3B(0, 0, 255)},      // the picture painted whole
        {0.05f, out, 220, engine::Color3B(0, 0, 255)},     // laid as it is
        {0.05f, out, 100, engine::Color3B(255, 255, 255)}, // moved and recoloured
        {0.45f, in, 220, engine::Color3B(255, 255, 0)},    // the incoming scene taking the picture up
        {0.05f, in, 300, engine::Color3B(255, 0, 255)},    // moved and recoloured
    };
    for (const Step& step : steps) {
        auto* marker = static_cast<engine::LayerColor*>(step.scene->getChildByTag(2));
        marker->setPositionX(step.markerX);
        marker->setColor(step.colour);
        director()->mainLoop(step.seconds);
        ASSERT_TRUE(director()->isInTransition());
        auto shown = frame();
        auto direct = directly(out, in);
        ASSERT_TRUE(shown && direct);
        const FrameDifference d = frameDifference(*shown, *direct);
        EXPECT_LE(d.share2, 0.01) << "at " << step.seconds << " marker " << step.markerX;
        // Nothing far off stays where the marker stood or misses where it is.
        EXPECT_EQ(farOffInside(d, {step.scene, marker}), 0) << "at " << step.seconds << " marker " << step.markerX;
    }
    frames(3, 0.5f);
}

TEST_F(TransitionFrameTest, ZoomFlipAfterAFrameDrawnDirectlyLooksAsDrawnDirectly) {
    // A frame drawn directly paints the shown scene's picture whole with what
    // it shows then; the next kept frame must not take that picture for the
    // one it painted last (the marker is white only in the direct frame).
    Scene* out = markedScene(RED, BLUE, 220);
    director()->replaceScene(out);
    director()->mainLoop(0.01f);
    Scene* in = markedScene(GREEN, YELLOW, 220);
    director()->replaceScene(engine::TransitionZoomFlipAngular::create(1.0f, in, Orientation::LEFT_OVER));
    auto* marker = static_cast<engine::LayerColor*>(out->getChildByTag(2));
    struct Step {
        bool direct;
        engine::Color3B colour;
    };
    const Step steps[] = {
        {false, engine::Color3B(0, 0, 255)},    // the picture painted whole
        {false, engine::Color3B(0, 0, 255)},    // laid as it is
        {true, engine::Color3B(255, 255, 255)}, // drawn directly, white
        {false, engine::Color3B(0, 0, 255)},    // kept: blue again, as two frames before
        {false, engine::Color3B(0, 0, 255)},
    };
    int i = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("frame " + std::to_string(i++));
        marker->setColor(step.colour);
        director()->mainLoop(0.05f);
        ASSERT_TRUE(director()->isInTransition());
        engine::Renderer::setDrawsDirectly(step.direct);
        auto shown = frame();
        engine::Renderer::setDrawsDirectly(false);
        auto direct = directly(out, in);
        ASSERT_TRUE(shown && direct);
        const FrameDifference d = frameDifference(*shown, *direct);
        EXPECT_LE(d.share2, 0.01);
        EXPECT_EQ(farOffInside(d, {out, marker}), 0);
    }
    frames(3, 0.5f);
}

// A scene of a class no frame has drawn yet, and a layer that counts its drawings.
class UnseenScene : public Scene {
public:
    static UnseenScene* create() { return engine::createAutoreleased<UnseenScene>(); }
};
class CountedLayer : public engine::LayerColor {
public:
    static CountedLayer* create(const engine::Color4B& colour, float width, float height) {
        auto* layer = new CountedLayer();
        if (!layer->initWithColor(colour, width, height)) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }
    void draw(engine::RenderContext& ctx) override {
        ++draws;
        LayerColor::draw(ctx);
    }
    int draws = 0;
};

TEST_F(TransitionFrameTest, ZoomFlipPaintsAnUnchangedSceneOfANewClassOnce) {
    // Whether a class draws anything is learnt from its first drawing; the
    // incoming scene's first picture is described once painted, and laid
    // as it is while nothing in it changes.
    Scene* out = markedScene(RED, BLUE, 220);
    director()->replaceScene(out);
    director()->mainLoop(0.01f);
    UnseenScene* in = UnseenScene::create();
    ASSERT_NE(in, nullptr);
    auto* ground = CountedLayer::create(GREEN, 480, 800);
    ASSERT_NE(ground, nullptr);
    in->addChild(ground);
    auto* marker = engine::LayerColor::create(YELLOW, 40, 40);
    marker->setPosition(220, 380);
    in->addChild(marker);
    director()->replaceScene(engine::TransitionZoomFlipAngular::create(1.0f, in, Orientation::LEFT_OVER));
    director()->mainLoop(0.55f); // the incoming scene shown
    int paints = 0;
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(director()->isInTransition());
        const int before = ground->draws;
        auto shown = frame();
        paints += ground->draws - before;
        auto direct = directly(out, in);
        ASSERT_TRUE(shown && direct);
        EXPECT_LE(frameDifference(*shown, *direct).share2, 0.01) << "step " << step;
        director()->mainLoop(0.05f);
    }
    EXPECT_EQ(paints, 1);
}

TEST_F(TransitionFrameTest, ZoomFlipShowsScenesKeptWholeThroughTheirOwnPictures) {
    // A scene kept whole is shown through its own kept picture: the hidden
    // half of a flip paints the incoming one ahead, a band a frame, so the
    // frames that show it paint only what changes in it, and the frame after
    // the flip lays that picture as it is. The phone's screens are cut to fill the
    // screen (what lies past its sides is painted around the picture); the
    // tablet's fit it.
    const FrameSize sizes[] = {{1080, 1920, 480, 800}, {2048, 1536, 1024, 768}};
    for (const FrameSize& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        view->setFrameSize(float(size.width), float(size.height));
        view->setDesignResolutionSize(size.designWidth, size.designHeight, engine::ResolutionPolicy::NO_BORDER);
        Scene* out = richScene(engine::Color4B(200, 40, 40, 255), engine::Color4B(40, 40, 200, 255));
        out->setUsesKeptSubtree(true);
        out->retain();
        director()->replaceScene(out);
        director()->mainLoop(0.01f);
        frame();
        Scene* in = richScene(engine::Color4B(30, 160, 60, 255), engine::Color4B(220, 200, 40, 255));
        in->setUsesKeptSubtree(true);
        in->retain();
        auto* marker = CountedLayer::create(YELLOW, 80, 40);
        ASSERT_NE(marker, nullptr);
        marker->setPosition(size.designWidth * 0.4f, size.designHeight * 0.45f);
        in->addChild(marker);
        // Moves while the scene is shown: its kept picture changes under the flip.
        auto* mover = engine::LayerColor::create(MAGENTA, 30, 30);
        mover->setPosition(size.designWidth * 0.1f, size.designHeight * 0.1f);
        in->addChild(mover);
        director()->replaceScene(engine::TransitionZoomFlipAngular::create(1.0f, in, Orientation::LEFT_OVER));
        int paintsShown = 0, framesShown = 0;
        for (int step = 1; step < 13; ++step) { // at 0.08 ... 0.96
            if (step == 9) mover->setPosition(size.designWidth * 0.2f, size.designHeight * 0.1f);
            director()->mainLoop(0.08f);
            ASSERT_TRUE(director()->isInTransition());
            const int before = marker->draws;
            auto shown = frame();
            if (in->isVisible()) {
                paintsShown += marker->draws - before;
                ++framesShown;
            }
            // Near edge-on the turned picture's edges are all there is.
            if (std::fabs(step * 0.08f - 0.5f) < 0.15f) continue;
            // Drawn directly, the kept subtrees are left as they stand.
            engine::Renderer::setDrawsDirectly(true);
            auto direct = directly(out, in);
            engine::Renderer::setDrawsDirectly(false);
            ASSERT_TRUE(shown && direct);
            const FrameDifference d = frameDifference(*shown, *direct);
            EXPECT_LE(d.share2, 0.01) << "step " << step;
            EXPECT_EQ(out->isVisible() ? farOffInside(d, {out}) : farOffInside(d, {in, mover}), 0)
                << d.farOff.size() << " far off, step " << step;
        }
        EXPECT_GT(framesShown, 0);
        EXPECT_EQ(paintsShown, 0) << "the incoming scene painted while shown";
        director()->mainLoop(0.1f);
        ASSERT_FALSE(director()->isInTransition());
        const int before = marker->draws;
        auto after = frame();
        EXPECT_EQ(marker->draws, before) << "the frame after the flip painted the scene anew";
        EXPECT_TRUE(in->getKeptSubtree()->wasCopied());
        engine::Renderer::setDrawsDirectly(true);
        auto direct = frame();
        engine::Renderer::setDrawsDirectly(false);
        ASSERT_TRUE(after && direct);
        const FrameDifference d = frameDifference(*after, *direct);
        EXPECT_LE(d.share2, 0.001);
        EXPECT_TRUE(d.farOff.empty());
        frames(3, 0.5f);
        out->release();
        in->release();
    }
}

} // namespace
