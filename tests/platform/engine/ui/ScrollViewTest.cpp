/*
 * Drives a zoomable scroll view with simulated fingers and frames, and checks its offset and zoom
 * against positions worked out by hand. makeView puts a 200 x 200 view over a 400 x 400 container
 * with bounce off, so offsets must stay between the two bounds that CanvasView overrides. Touches
 * go in as world points through the fixture, and animation and inertia move on only when frames()
 * runs. Most zoom checks compare centrePoint before and after, since a zoom about the centre must
 * leave that container point where it was.
 */
#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>

#include "engine/EventDispatcher.h"
#include "engine/EventListenerTouchAllAtOnce.h"
#include "platform/engine/ui/UiFixture.h"

using engine::Size;
using engine::Vec2;
using engine::ui::ScrollView;

namespace enginetest {
namespace {

// The bounds a drawing canvas uses: largest (0, 0), smallest
// (min(viewW - zoomedW, 0), viewH - zoomedH).
class CanvasView : public ScrollView {
public:
    // autorelease returns a base pointer, hence the cast. A view whose init fails has not been
    // handed to the pool, so it is deleted here.
    static CanvasView* create(const Size& size) {
        auto* v = new CanvasView();
        if (v->initWithViewSize(size)) return static_cast<CanvasView*>(v->autorelease());
        delete v;
        return nullptr;
    }
    engine::Vec2 maxContainerOffset() override { return Vec2(0, 0); }
    engine::Vec2 minContainerOffset() override {
        const Size zoomed = getContainer()->getContentSize() * getZoomScale();
        // At zoom 1 both axes give 200 - 400 = -200. At zoom 0.25 the content is 100 wide and
        // high: x is min(100, 0) = 0, while y is 200 - 100 = 100, which lies above the maximum of
        // 0.
        return Vec2(std::min(getViewSize().width - zoomed.width, 0.0f), getViewSize().height - zoomed.height);
    }
    // Own all-at-once handler, bound to a listener of its own.
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) override {
        // Counts fingers, not calls, so the sum is the same whether two touches arrive together or
        // one after the other.
        held += int(touches.size());
    }
    int held = 0;
};

class Recorder : public engine::ui::ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }
    int scrolls = 0, zooms = 0;
};

class ScrollViewTest : public UiFixture {
protected:
    // A 200 x 200 view at (100, 100) of the scene over a 400 x 400 container.
    CanvasView* makeView() {
        CanvasView* v = CanvasView::create(Size(200, 200));
        v->setPosition(Vec2(100, 100));
        v->setDirection(ScrollView::Direction::BOTH);
        v->setBounceEnabled(false);
        v->getContainer()->setContentSize(Size(400, 400));
        v->setMinScale(0.5f);
        v->setMaxScale(3.0f);
        scene->addChild(v);
        return v;
    }
    // The container point shown at the view's centre.
    static Vec2 centrePoint(ScrollView* v) {
        // Undoes the offset first and the zoom second: with offset (-150, -50) at zoom 1, the
        // centre (100, 100) shows container point (250, 150).
        return (Vec2(v->getViewSize().width / 2, v->getViewSize().height / 2) - v->getContentOffset()) /
               v->getZoomScale();
    }
};

TEST_F(ScrollViewTest, WithBounceOffOffsetsAreClampedToTheOverriddenBounds) {
    CanvasView* v = makeView();
    struct Case {
        Vec2 asked, expected;
    };
    // At zoom 1 the range is -200 to 0 on each axis. The third case leaves it on y only, so x must
    // pass unchanged; the last lies inside on both.
    const std::vector<Case> cases = {
        {{50, 50}, {0, 0}},
        {{-500, -500}, {-200, -200}},
        {{-100, 30}, {-100, 0}},
        {{-50, -120}, {-50, -120}},
    };
    for (const Case& c : cases) {
        v->setContentOffset(c.asked);
        EXPECT_EQ(v->getContentOffset(), c.expected);
    }
    // A drag past the edge stops there too.
    v->setContentOffset(Vec2(-100, -100));
    // 140 to the right from x -100 would end at 40, so the drag stops at 0; y keeps its -100.
    drag(Vec2(150, 150), Vec2(290, 150));
    EXPECT_EQ(v->getContentOffset(), Vec2(0, -100));

    // Content smaller than the view (zoom 0.25 of 400 = 100): x pinned left, y to the top.
    v->setMinScale(0.25f);
    // The minimum was lowered first because makeView sets it to 0.5, above the zoom asked for
    // here.
    v->setZoomScale(0.25f);
    EXPECT_EQ(v->getContentOffset(), Vec2(0, 100));
}

TEST_F(ScrollViewTest, ZoomKeepsTheViewCentreWithOrWithoutAnimation) {
    CanvasView* v = makeView();
    Recorder recorder;
    v->setDelegate(&recorder);
    // Chosen off centre, yet far enough from the edges that no clamp disturbs the later zooms:
    // keeping (250, 150) centred needs offset (-400, -200) at zoom 2 and (-650, -350) at zoom 3,
    // within minimums of -600 and -1000.
    v->setContentOffset(Vec2(-150, -50));
    const Vec2 before = centrePoint(v); // (250, 150)

    v->setZoomScale(2.0f);
    EXPECT_FLOAT_EQ(v->getZoomScale(), 2.0f);
    EXPECT_NEAR(centrePoint(v).x, before.x, 1e-3);
    EXPECT_NEAR(centrePoint(v).y, before.y, 1e-3);
    EXPECT_EQ(recorder.zooms, 1);
    // The delegate was set before the first setContentOffset, so that move counts as one scroll
    // and the zoom must report at least one more.
    EXPECT_GE(recorder.scrolls, 2);

    v->setZoomScale(10.0f, true); // clamped to the maximum, animated
    // One frame of 0.05 s has to land in the middle of the animation; the five after it, 0.3 s in
    // all, have to see its end.
    frames(1, 0.05f);
    EXPECT_GT(v->getZoomScale(), 2.0f);
    EXPECT_LT(v->getZoomScale(), 3.0f);
    frames(5, 0.05f);
    EXPECT_FLOAT_EQ(v->getZoomScale(), 3.0f);
    EXPECT_NEAR(centrePoint(v).x, before.x, 1e-3);
    EXPECT_NEAR(centrePoint(v).y, before.y, 1e-3);

    v->setContentOffset(Vec2(-10, -20), true);
    frames(10, 0.05f);
    EXPECT_EQ(v->getContentOffset(), Vec2(-10, -20));
}

TEST_F(ScrollViewTest, TwoFingerPinchZoomsAboutTheMidpointWithOrWithoutSwallowing) {
    for (bool swallow : {true, false}) {
        SCOPED_TRACE(swallow ? "swallowing" : "not swallowing");
        // Each round gets its own view, removed at the end, so the first one cannot take part in
        // the second pinch.
        CanvasView* v = makeView();
        v->setSwallowTouches(swallow);
        v->setContentOffset(Vec2(-100, -100));
        const Vec2 before = centrePoint(v); // (200, 200), under world (200, 200)
        // Fingers 40 apart around the view's centre move to 80 apart: zoom 2.
        view->pinch(view->designToScreen(Vec2(200, 200)), 40, 80, 4);
        EXPECT_NEAR(v->getZoomScale(), 2.0f, 1e-4);
        EXPECT_NEAR(centrePoint(v).x, before.x, 1e-3);
        EXPECT_NEAR(centrePoint(v).y, before.y, 1e-3);
        EXPECT_FALSE(v->isPinching());
        v->removeFromParent();
    }
}

TEST_F(ScrollViewTest, MovingBothFingersPansAndTheZoomStaysWithinItsRange) {
    CanvasView* v = makeView();
    v->setContentOffset(Vec2(-100, -100));
    down(Vec2(180, 200), 0);
    down(Vec2(220, 200), 1);
    EXPECT_TRUE(v->isPinching());
    // Far apart: zoom capped at 3; then both move left by 30 keeping their distance.
    at(engine::EventTouch::EventCode::MOVED, 0, Vec2(100, 200));
    // The fingers are now 200 apart instead of 40, which would be a zoom of 5 without the cap.
    at(engine::EventTouch::EventCode::MOVED, 1, Vec2(300, 200));
    EXPECT_FLOAT_EQ(v->getZoomScale(), 3.0f);
    const Vec2 offset = v->getContentOffset();
    // Only one finger moves per event, so the distance goes from 200 to 230 and back to 200. The
    // zoom must follow the distance at the start of the pinch: scaling the capped 3 by 200 / 230
    // in the last step would leave about 2.6.
    at(engine::EventTouch::EventCode::MOVED, 0, Vec2(70, 200));
    at(engine::EventTouch::EventCode::MOVED, 1, Vec2(270, 200));
    EXPECT_FLOAT_EQ(v->getZoomScale(), 3.0f);
    // The midpoint went from x 200 to 170, and the content follows it one to one whatever the
    // zoom.
    EXPECT_FLOAT_EQ(v->getContentOffset().x, offset.x - 30);
    up(Vec2(70, 200), 0);
    up(Vec2(270, 200), 1);
    EXPECT_FALSE(v->isDragging());
}

TEST_F(ScrollViewTest, SubclassHandlersOnItsOwnListenerRunOnceAndPinchingStillWorks) {
    CanvasView* v = makeView();
    // Swallowing is off so that the touches can also reach the listener added below.
    v->setSwallowTouches(false);
    auto* own = engine::EventListenerTouchAllAtOnce::create();
    own->onTouchesBegan = [v](const std::vector<engine::Touch*>& t, engine::Event* e) { v->onTouchesBegan(t, e); };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(own, v);
    view->pinch(view->designToScreen(Vec2(200, 200)), 40, 60, 2);
    // Two fingers, each counted once; if the view called the handler as well as the added
    // listener, this would be 4.
    EXPECT_EQ(v->held, 2);
    EXPECT_NEAR(v->getZoomScale(), 1.5f, 1e-4);
}

TEST_F(ScrollViewTest, WithInertiaAFlickRunsOnAndComesToRest) {
    CanvasView* v = makeView();
    v->setInertiaScrollEnabled(true);
    // x starts at its minimum, leaving the flick the full 200 units of room before the edge at 0.
    v->setContentOffset(Vec2(-200, -100));
    // 20 units to the right over five frames of 1/60 s.
    view->drag(view->designToScreen(Vec2(150, 150)), view->designToScreen(Vec2(170, 150)), 5, 1.0f / 60);
    const float released = v->getContentOffset().x;
    // Three seconds for the motion to die down; the further second below must not change the
    // offset at all.
    frames(180, 1.0f / 60);
    const float rest = v->getContentOffset().x;
    EXPECT_GT(rest, released + 10);
    EXPECT_LE(rest, 0);
    frames(60, 1.0f / 60);
    EXPECT_FLOAT_EQ(v->getContentOffset().x, rest);
    EXPECT_FLOAT_EQ(v->getContentOffset().y, -100);
}

TEST_F(ScrollViewTest, TouchesOffDoesNotScroll) {
    CanvasView* v = makeView();
    v->setContentOffset(Vec2(-100, -100));
    v->setTouchEnabled(false);
    // With touches on, this drag would carry both axes from -100 to 0.
    drag(Vec2(150, 150), Vec2(250, 250));
    view->pinch(view->designToScreen(Vec2(200, 200)), 40, 80, 2);
    EXPECT_EQ(v->getContentOffset(), Vec2(-100, -100));
    EXPECT_FLOAT_EQ(v->getZoomScale(), 1.0f);
}

} // namespace
} // namespace enginetest
