/*
 * Sends simulated touches to a button and checks the touch events and clicks it reports, the
 * picture it shows, its size, and whether a widget behind it gets the touch instead. Tests that
 * touch a widget put it in the fixture's scene, let record() collect its events in a local vector,
 * then call down, move and up with scene positions. The recorded list is compared whole, so a
 * missing, extra or reordered event fails the test.
 */
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/ui/Layout.h"
#include "platform/engine/ui/UiFixture.h"

using engine::Size;
using engine::Vec2;
using engine::ui::Button;
using engine::ui::Layout;

namespace enginetest {
namespace {

class ButtonTest : public UiFixture {
protected:
    // A 100 x 40 button centred at (200, 300): x 150..250, y 280..320.
    Button* makeButton() {
        // Normal, pressed and disabled picture, in that order, and of one size so that the bounds
        // above hold in each state.
        Button* b = Button::create(picture("n.png", 100, 40), picture("p.png", 100, 40), picture("d.png", 100, 40));
        scene->addChild(b);
        b->setPosition(Vec2(200, 300));
        return b;
    }
};

TEST_F(ButtonTest, EndedOnlyWhenLiftedInsideOtherwiseCanceled) {
    struct Case {
        const char* name;
        std::vector<Vec2> path; // down, moves..., up
        std::vector<Type> expected;
        int clicks;
    };
    // With the button spanning x 150..250, x = 300 is 50 past the right edge and x = 100 is 50
    // before the left. Leaving does not end the touch: only the place of the lift decides between
    // ENDED and CANCELED. A touch that began outside stays unreported even when it moves in.
    const std::vector<Case> cases = {
        {"tap", {{200, 300}, {200, 300}}, {Type::BEGAN, Type::ENDED}, 1},
        {"small move inside", {{200, 300}, {210, 305}, {210, 305}}, {Type::BEGAN, Type::MOVED, Type::ENDED}, 1},
        {"dragged off", {{200, 300}, {300, 300}, {300, 300}}, {Type::BEGAN, Type::MOVED, Type::CANCELED}, 0},
        {"off and back",
         {{200, 300}, {300, 300}, {200, 300}, {200, 300}},
         {Type::BEGAN, Type::MOVED, Type::MOVED, Type::ENDED},
         1},
        {"began outside", {{100, 300}, {200, 300}, {200, 300}}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Button* b = makeButton();
        std::vector<Type> events;
        int clicks = 0;
        record(b, events);
        b->addClickEventListener([&clicks](engine::Ref*) { ++clicks; });
        down(c.path.front());
        // Skips the first and last points, which are the down and the up: a path of four gives two
        // moves, a tap's path of two gives none.
        for (std::size_t i = 1; i + 1 < c.path.size(); ++i) move(c.path[i]);
        up(c.path.back());
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_FALSE(b->isHighlighted());
        // The scene outlives this pass, so a button left in it would cover the next one and keep a
        // click listener that refers to a dead counter.
        b->removeFromParent();
    }
}

TEST_F(ButtonTest, PressedAndDisabledPicturesFollowTheState) {
    Button* b = makeButton();
    EXPECT_TRUE(b->getRendererNormal()->isVisible());
    EXPECT_FALSE(b->getRendererClicked()->isVisible());
    // The pressed picture is checked before the lift, as it shows only while the touch is held.
    down(Vec2(200, 300));
    EXPECT_TRUE(b->getRendererClicked()->isVisible());
    EXPECT_FALSE(b->getRendererNormal()->isVisible());
    up(Vec2(200, 300));
    b->setEnabled(false);
    EXPECT_TRUE(b->getRendererDisabled()->isVisible());
    EXPECT_FALSE(b->getRendererNormal()->isVisible());
}

TEST_F(ButtonTest, DisabledOrHiddenButtonTakesNoTouchSoTheWidgetBehindGetsIt) {
    // Added to the scene before the button, so it lies behind it and gets just the touches the
    // button does not take.
    Layout* behind = Layout::create();
    behind->setContentSize(Size(480, 800));
    behind->setTouchEnabled(true);
    scene->addChild(behind);
    std::vector<Type> behindEvents;
    record(behind, behindEvents);
    Button* b = makeButton();
    std::vector<Type> events;
    record(b, events);

    b->setEnabled(false);
    down(Vec2(200, 300));
    up(Vec2(200, 300));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(behindEvents, (std::vector<Type>{Type::BEGAN, Type::ENDED}));

    // A button without a disabled picture shows its normal one greyed.
    Button* plain = Button::create(picture("only.png", 20, 20));
    scene->addChild(plain);
    plain->setEnabled(false);
    EXPECT_TRUE(plain->getRendererNormal()->isVisible());
    EXPECT_EQ(plain->getRendererNormal()->getColor(), engine::Color3B(128, 128, 128));
    // Enabling must undo the grey tint, not just accept touches again.
    plain->setEnabled(true);
    EXPECT_EQ(plain->getRendererNormal()->getColor(), engine::Color3B::white());

    // Enabled again, so that only the hidden parent can keep the button from the next touch.
    b->setEnabled(true);
    Layout* hiddenParent = Layout::create();
    scene->addChild(hiddenParent);
    // Keeps the button alive between leaving the scene and joining its new parent, which then
    // holds it; release() gives back this extra reference.
    b->retain();
    b->removeFromParent();
    hiddenParent->addChild(b);
    b->release();
    hiddenParent->setVisible(false);
    // Drops the first touch's two events, so the count of 2 below covers the second touch alone.
    behindEvents.clear();
    down(Vec2(200, 300));
    up(Vec2(200, 300));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(behindEvents.size(), 2u);
}

TEST_F(ButtonTest, SizeFollowsPictureOrTitleUntilSetAndScalingMovesTheHitArea) {
    Button* pictured = Button::create(picture("small.png", 30, 20));
    EXPECT_EQ(pictured->getContentSize(), Size(30, 20));

    Button* titled = Button::create();
    titled->setTitleFontName("fonts/mplus-1c-medium.ttf");
    titled->setTitleFontSize(22);
    titled->setTitleText("Save");
    EXPECT_EQ(titled->getTitleText(), "Save");
    // A copy taken before the title changes, as the baseline for the longer title's width.
    const Size titleSize = titled->getTitleRenderer()->getContentSize();
    EXPECT_GT(titleSize.width, 0);
    EXPECT_EQ(titled->getContentSize(), titleSize);
    titled->setTitleText("Save the file");
    EXPECT_GT(titled->getContentSize().width, titleSize.width);

    // An explicit size sticks and stretches the nine-sliced picture.
    Button* b = makeButton();
    b->setScale9Enabled(true);
    b->setContentSize(Size(160, 48));
    // Set after the size, since a longer title would resize a button whose size was still
    // automatic.
    b->setTitleText("A much longer title than before");
    EXPECT_EQ(b->getContentSize(), Size(160, 48));
    EXPECT_EQ(b->getRendererNormal()->getContentSize(), Size(160, 48));
    EXPECT_TRUE(b->getRendererNormal()->isScale9Enabled());

    // Scaled by 2 about its centre it spans x 40..360.
    b->setScale(2);
    std::vector<Type> events;
    record(b, events);
    // x = 350 is inside only because of the scale: unscaled, the 160 wide button ends at 200 + 80
    // = 280.
    down(Vec2(350, 300));
    up(Vec2(350, 300));
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
}

TEST_F(ButtonTest, ChildrenAddedByTheOwnerAreFoundByName) {
    Button* b = makeButton();
    b->setTitleText("x");
    auto* badge = engine::Node::create();
    b->addChild(badge, 1, "badge");
    EXPECT_EQ(b->getChildByName("badge"), badge);
}

} // namespace
} // namespace enginetest
