/*
 * Drives the waiting veil and the picture viewer in a running scene, through simulated touches and
 * stepped frames, and checks what the user would see and what the owner is told. The veil tests
 * follow it from swallowing touches, through the delay, to the button that gives the screen back;
 * a counting button underneath shows whether a touch got through. The viewer tests derive the
 * expected scale and corner positions from the 480 x 800 screen. A layer that takes itself off the
 * scene is wrapped in Held when the test still has to look at it afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "DialogFixture.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "widgets/ModalBusy.h"
#include "widgets/ModalImageView.h"

using btframework::ModalBusy;
using btframework::ModalImageView;
using engine::Vec2;

namespace widgetstest {
namespace {

class ModalBusyTest : public DialogFixture {
protected:
    // A screen button over the whole screen, counting its releases.
    void screenButton() {
        // Must be added before the veil, so that the veil lies over it and gets the touches first.
        engine::ui::Button* b = engine::ui::Button::create("button_0.png");
        b->setScale9Enabled(true);
        b->setContentSize(engine::Size(480, 800));
        b->setPosition(Vec2(240, 400));
        b->addTouchEventListener([this](engine::Ref*, Type t) {
            if (t == Type::ENDED) ++screenReleases;
        });
        scene->addChild(b);
    }
    // Looked up anew each time, because a negative progress removes the bar and a pointer kept
    // from before could be stale.
    static engine::Node* bar(ModalBusy* busy) { return busy->getChildByName("progress"); }
    int screenReleases = 0;
};

// The width is the percentage of the 480 wide screen: 50 gives 240, 10 gives 48 and 150 gives 720.
TEST_F(ModalBusyTest, ProgressBarGrowsFromTheLeftAndGoesAwayBelowZero) {
    AppShell::scale = 1.5f;
    ModalBusy* busy = ModalBusy::create();
    scene->addChild(busy, 0, "waiting");
    busy->setProgress(0);
    engine::Node* first = bar(busy);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->getContentSize().width, 0);
    busy->setProgress(50);
    // A further step resizes the bar that is there and does not stack a second one on it.
    EXPECT_EQ(bar(busy), first);
    EXPECT_EQ(first->getContentSize(), engine::Size(240, 16 * 1.5f));
    // The position is the bar's centre. Half the width, 120, keeps its left edge at 0, and half
    // the height, 12 of 24, keeps it on the bottom edge.
    EXPECT_EQ(first->getPosition(), Vec2(120, 8 * 1.5f));
    EXPECT_TRUE(engine::Log::contains("progress 50%:240.000000"));
    busy->setProgress(-1);
    EXPECT_EQ(bar(busy), nullptr);
    busy->setProgress(10);
    ASSERT_NE(bar(busy), nullptr);
    EXPECT_FLOAT_EQ(bar(busy)->getContentSize().width, 48);
    busy->setProgress(150); // not clamped
    EXPECT_FLOAT_EQ(bar(busy)->getContentSize().width, 720);
}

TEST_F(ModalBusyTest, SpinnerTurnsInTheMiddleOfTheScreenOverADarkVeil) {
    AppShell::scale = 2.0f;
    ModalBusy* busy = ModalBusy::create();
    scene->addChild(busy);
    EXPECT_EQ(busy->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(busy->getOpacity(), 128);
    // Relies on the spinner being the veil's first child; the cast gives null if another kind of
    // node takes that place.
    auto* spinner = dynamic_cast<engine::Sprite*>(busy->getChildren().at(0));
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->getPosition(), Vec2(240, 400));
    EXPECT_FLOAT_EQ(spinner->getScale(), 2.0f);
    run(0.05f);
    // The spinner turns by moving its texture rectangle down the strip, so the rectangle's y tells
    // which cell is shown.
    const float firstY = spinner->getTextureRect().origin.y;
    run(0.3f);
    EXPECT_NE(spinner->getTextureRect().origin.y, firstY);
    // The rectangle stays one unscaled cell wide; the UI scale is applied to the sprite and not to
    // the cell.
    EXPECT_FLOAT_EQ(spinner->getTextureRect().size.width, 32);
}

TEST_F(ModalBusyTest, HangingWaitOffersAWayOutThatGivesTheScreenBack) {
    screenButton();
    // Giving up takes the veil off the scene, and the checks after that tap still read it.
    Held<ModalBusy> busy(ModalBusy::create());
    bool toldOwner = false;
    busy->setWayOut(ModalBusy::WAY_OUT_DELAY, [&] { toldOwner = true; });
    scene->addChild(busy.get(), 0, "waiting");

    // Stops a second short of the delay; the run of 2 further down ends a second past it.
    run(ModalBusy::WAY_OUT_DELAY - 1);
    EXPECT_EQ(busy->getChildByName(ModalBusy::WAY_OUT_NAME), nullptr);
    tap(Vec2(240, 100));
    EXPECT_EQ(screenReleases, 0); // the veil swallows while the wait goes on

    run(2);
    engine::Node* wayOut = busy->getChildByName(ModalBusy::WAY_OUT_NAME);
    ASSERT_NE(wayOut, nullptr);
    EXPECT_EQ(dynamic_cast<engine::ui::Button*>(wayOut)->getTitleText(), "Cancel");
    tap(wayOut);
    EXPECT_TRUE(toldOwner);
    EXPECT_TRUE(busy->isGivenUp());
    EXPECT_FALSE(busy->isVisible());
    EXPECT_EQ(scene->getChildByName("waiting"), nullptr); // owners looking it up find nothing
    // The tap on the way out must not also reach the screen button below it.
    EXPECT_EQ(screenReleases, 0);

    tap(Vec2(240, 100));
    EXPECT_EQ(screenReleases, 1); // the screen is usable again
    // An owner that kept a pointer can still remove it.
    busy->removeFromParent();
}

TEST_F(ModalBusyTest, ProgressRestartsTheWayOutDelay) {
    ModalBusy* busy = ModalBusy::create();
    scene->addChild(busy);
    // Four waits of three quarters add up to three whole delays, yet no single wait reaches one.
    // The button stays away only if each setProgress starts the count again.
    for (int step = 0; step < 4; ++step) {
        run(ModalBusy::WAY_OUT_DELAY * 0.75f);
        busy->setProgress(step * 25);
    }
    EXPECT_EQ(busy->getChildByName(ModalBusy::WAY_OUT_NAME), nullptr);
    // With no more progress the delay runs out as usual.
    run(ModalBusy::WAY_OUT_DELAY + 1);
    EXPECT_NE(busy->getChildByName(ModalBusy::WAY_OUT_NAME), nullptr);
    // A way out given up without an owner's callback just lifts the veil.
    tap(busy->getChildByName(ModalBusy::WAY_OUT_NAME));
    EXPECT_TRUE(busy->isGivenUp());
}

TEST_F(ModalBusyTest, OwnerMayRemoveTheLayerFromItsGiveUpCallback) {
    ModalBusy* busy = ModalBusy::create();
    // The owner removes the layer while the layer's own button is still handling the touch. No
    // Held is used here, so the test itself does not keep the layer alive.
    busy->setWayOut(0.5f, [this] { scene->removeChildByName("waiting"); });
    scene->addChild(busy, 0, "waiting");
    run(0.6f);
    tap(busy->getChildByName(ModalBusy::WAY_OUT_NAME));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    run(0.1f); // freed at the frame's end, after its button's handler returned
}

class ModalImageViewTest : public DialogFixture {
protected:
    // Four bytes per pixel, each 180. The size is part of the cache key, so pictures of different
    // sizes do not share one.
    engine::Texture2D* picture(int w, int h) {
        std::vector<unsigned char> rgba(std::size_t(w) * std::size_t(h) * 4, 180);
        engine::Image image;
        image.initWithRawData(rgba.data(), w, h);
        return engine::TextureCache::getInstance().addImage(&image,
                                                            "picture" + std::to_string(w) + "x" + std::to_string(h));
    }
    // Finds the picture by its z-order of 1 among the viewer's children; null when there is none
    // or it is not a sprite.
    static engine::Sprite* shown(ModalImageView* viewer) {
        for (engine::Node* child : viewer->getChildren())
            if (child->getLocalZOrder() == 1) return dynamic_cast<engine::Sprite*>(child);
        return nullptr;
    }
};

// The scale is the smaller of 464 / width and 784 / height. For 100 x 2000 these are 4.64 and
// 0.392, so the height decides.
TEST_F(ModalImageViewTest, PictureFitsTheVisibleAreaLessSixteenWithItsAspectKept) {
    struct Case {
        int w, h;
        float scale;
    };
    // Visible area 480 x 800: 464 x 784 to fill.
    const std::vector<Case> cases = {
        {100, 100, 4.64f},   // small: enlarged, limited by the width
        {2000, 100, 0.232f}, // very wide: the width decides
        {100, 2000, 0.392f}, // very tall: the height decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        ModalImageView* viewer = ModalImageView::create(picture(c.w, c.h));
        ASSERT_NE(viewer, nullptr);
        scene->addChild(viewer);
        engine::Sprite* sprite = shown(viewer);
        ASSERT_NE(sprite, nullptr);
        EXPECT_NEAR(sprite->getScale(), c.scale, 1e-4);
        EXPECT_EQ(sprite->getPosition(), Vec2(240, 400));
        // Each viewer is closed before the next case opens its own.
        viewer->close();
    }
}

TEST_F(ModalImageViewTest, OnlyTheCloseButtonClosesTheViewer) {
    Held<ModalImageView> viewer(ModalImageView::create(picture(300, 200)));
    scene->addChild(viewer.get());
    std::vector<engine::ui::Button*> buttons = buttonsOf(viewer.get());
    ASSERT_EQ(buttons.size(), 1u);
    engine::ui::Button* close = buttons[0];
    // Its top-right corner lies on the shadow's (the picture's frame of 8).
    const engine::Rect r = worldRect(close);
    // The scale is 464 / 300, so the picture is shown 464 x 309.33. The right edge is 240 + 232 +
    // 8 = 480 and the top is 400 + 154.67 + 8 = 562.67.
    const float frameRight = 240 + (300 * (464.0f / 300)) / 2 + 8;
    const float frameTop = 400 + (200 * (464.0f / 300)) / 2 + 8;
    EXPECT_NEAR(r.getMaxX(), frameRight, 1e-3);
    EXPECT_NEAR(r.getMaxY(), frameTop, 1e-3);

    // One tap on the picture and one beside it: neither may close the viewer.
    tap(Vec2(240, 400));
    tap(Vec2(5, 5));
    EXPECT_TRUE(isShown(viewer.get()));
    tap(close);
    EXPECT_FALSE(isShown(viewer.get()));
}

TEST_F(ModalImageViewTest, NoPictureNoViewer) { EXPECT_EQ(ModalImageView::create(nullptr), nullptr); }

} // namespace
} // namespace widgetstest
