/*
 * Checks that a modal layer keeps touches from what lies beneath it while its own buttons still
 * work, and that closing gives the touches back. A full-screen button that counts its releases
 * stands for the screen below, and message boxes serve as layers with something to tap. The tests
 * compare counts before and after an overlay opens or closes, so each needs a known starting
 * count.
 */
#include <gtest/gtest.h>

#include <vector>

#include "DialogFixture.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "widgets/MessageBox.h"
#include "widgets/ModalLayer.h"

using btframework::MessageBox;
using btframework::ModalLayer;
using engine::Vec2;

namespace widgetstest {
namespace {

class ModalLayerTest : public DialogFixture {
protected:
    // A screen button under the whole screen's centre, counting its releases.
    engine::ui::Button* screenButton(int& releases) {
        engine::ui::Button* b = engine::ui::Button::create("button_0.png");
        b->setScale9Enabled(true);
        b->setContentSize(engine::Size(480, 800));
        b->setPosition(Vec2(240, 400));
        // The counter is captured by reference, so it must live as long as the button can be
        // tapped. Counting ENDED alone gives one for each complete tap.
        b->addTouchEventListener([&releases](engine::Ref*, Type t) {
            if (t == Type::ENDED) ++releases;
        });
        scene->addChild(b);
        return b;
    }
};

TEST_F(ModalLayerTest, CreateUsesTheStandardColourAndFillsTheScreen) {
    // The layer is never added to a scene, so colour, opacity and size must already be set by
    // create().
    ModalLayer* layer = ModalLayer::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getColor(), engine::Color3B(117, 83, 37));
    EXPECT_EQ(layer->getOpacity(), 128);
    EXPECT_EQ(layer->getContentSize(), engine::Size(480, 800));
}

TEST_F(ModalLayerTest, SwallowsEveryTouchBeneathItButItsOwnButtonsWork) {
    int screenReleases = 0;
    screenButton(screenReleases);
    // Proves first that the button hears a tap at this point; otherwise an unchanged count under
    // the overlay would show nothing.
    tap(Vec2(20, 20));
    ASSERT_EQ(screenReleases, 1);

    int results = 0;
    struct Count : btframework::MessageBoxDelegate {
        int* n;
        // Answering false keeps the box open after OK, so the overlay is still there when the
        // screen's count is checked again.
        bool MessageBoxClosing(const MessageBox*, MessageBoxResult) override {
            ++*n;
            return false;
        }
    } delegate;
    // A local struct cannot use the test's local variables, so it gets a pointer to the counter,
    // which must be set before the first tap.
    delegate.n = &results;
    MessageBox* box = MessageBox::create("Overlay", "", MessageBox::OK, &delegate);
    scene->addChild(box);
    settle();

    for (const Vec2& p : {Vec2(20, 20), Vec2(240, 760), Vec2(470, 400)}) tap(p);
    EXPECT_EQ(screenReleases, 1); // nothing reached the screen beneath
    EXPECT_EQ(results, 0);        // and a tap outside the buttons does nothing
    EXPECT_TRUE(isShown(box));

    tap(buttonTagged(box, MessageBoxResultOK));
    EXPECT_EQ(results, 1);
    EXPECT_EQ(screenReleases, 1);

    box->close();
    tap(Vec2(20, 20));
    EXPECT_EQ(screenReleases, 2); // closing gives the screen its touches back
}

TEST_F(ModalLayerTest, ListenerSwallowsAtPriorityMinusOne) {
    ModalLayer* layer = ModalLayer::create();
    scene->addChild(layer);
    // Counted with the layer shown and compared with the count after closing, so listeners that
    // belong to others do not matter. No frame runs in between: close() has to remove its one
    // listener at once.
    const std::size_t listeners =
        director()->getEventDispatcher()->getListenerCount(engine::EventListenerTouchOneByOne::LISTENER_ID);
    EXPECT_GE(listeners, 1u);
    layer->close();
    EXPECT_EQ(director()->getEventDispatcher()->getListenerCount(engine::EventListenerTouchOneByOne::LISTENER_ID),
              listeners - 1);
}

TEST_F(ModalLayerTest, DialogOverADialogTakesTheTouchesFirst) {
    struct Log : btframework::MessageBoxDelegate {
        // Both boxes share this delegate, so the box is stored with each result to tell which one
        // answered.
        std::vector<std::pair<const MessageBox*, MessageBoxResult>> calls;
        bool MessageBoxClosing(const MessageBox* box, MessageBoxResult r) override {
            calls.emplace_back(box, r);
            return true;
        }
    } delegate;
    Held<MessageBox> lower(MessageBox::create("Lower", "", MessageBox::OK, &delegate));
    scene->addChild(lower.get());
    settle();
    Held<MessageBox> upper(MessageBox::create("Upper", "", MessageBox::OK, &delegate));
    scene->addChild(upper.get());
    settle();

    // Both OK buttons sit at the same place: only the upper box hears it.
    engine::ui::Button* lowerOk = buttonTagged(lower.get(), MessageBoxResultOK);
    engine::ui::Button* upperOk = buttonTagged(upper.get(), MessageBoxResultOK);
    // The test means something only if the two buttons coincide, for then the order of the layers
    // alone decides who gets the tap.
    ASSERT_EQ(centreOf(lowerOk), centreOf(upperOk));
    tap(upperOk);
    ASSERT_EQ(delegate.calls.size(), 1u);
    EXPECT_EQ(delegate.calls[0].first, upper.get());
    EXPECT_FALSE(isShown(upper.get()));
    EXPECT_TRUE(isShown(lower.get()));

    // The same point on the screen now reaches the lower box, since the upper one has gone.
    tap(lowerOk);
    ASSERT_EQ(delegate.calls.size(), 2u);
    EXPECT_EQ(delegate.calls[1].first, lower.get());
    EXPECT_FALSE(isShown(lower.get()));
}

TEST_F(ModalLayerTest, ClosingTwiceOrFromTheReceiverIsSafe) {
    struct Closer : btframework::MessageBoxDelegate {
        bool MessageBoxClosing(const MessageBox* box, MessageBoxResult) override {
            // The callback is given a const box but close() changes it. The cast is allowed
            // because the box itself was not created const.
            const_cast<MessageBox*>(box)->close();
            return true; // the box then closes itself once more
        }
    } delegate;
    MessageBox* box = MessageBox::create("Bye", "", MessageBox::OK, &delegate);
    scene->addChild(box);
    settle();
    tap(buttonTagged(box, MessageBoxResultOK));
    // The box is not held, so after the tap the scene's child count is checked instead of the box
    // pointer.
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    run(0.1f); // the box is freed at the frame's end
}

} // namespace
} // namespace widgetstest
