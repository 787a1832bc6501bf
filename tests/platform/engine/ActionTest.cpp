/*
 * Checks the engine's timed actions by running them on nodes and stepping the clock by hand
 * through mainLoop or frames. The tests hand a node one action or a nested set, advance a known
 * time, and compare position, scale, rotation, opacity or parent with values worked out from the
 * durations. Several steps run past an action's end on purpose, so that the final value is checked
 * and not one just short of it. A node that a test needs while no parent holds it is retained and
 * released by hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EngineFixture.h"
#include "engine/Animate.h"
#include "engine/Animation.h"
#include "engine/Blink.h"
#include "engine/CallFunc.h"
#include "engine/DelayTime.h"
#include "engine/EaseBackOut.h"
#include "engine/EaseOut.h"
#include "engine/FadeOut.h"
#include "engine/JumpBy.h"
#include "engine/MoveBy.h"
#include "engine/MoveTo.h"
#include "engine/Node.h"
#include "engine/RemoveSelf.h"
#include "engine/Repeat.h"
#include "engine/RepeatForever.h"
#include "engine/RotateTo.h"
#include "engine/ScaleBy.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"

namespace {

using engine::Node;
using engine::Vec2;
using enginetest::EngineFixture;

class ActionTest : public EngineFixture {
protected:
    // The node joins the scene at once because actions stand still off stage. The scene holds it,
    // so callers use the plain pointer and do not release it.
    Node* addNode() {
        Node* n = Node::create();
        scene->addChild(n);
        return n;
    }
};

TEST_F(ActionTest, SequenceRunsItsActionsInTurnAndItsCallOnce) {
    Node* n = addNode();
    int calls = 0;
    Vec2 whenCalled;
    n->runAction(engine::Sequence::create(engine::MoveBy::create(0.2f, Vec2(100, 0)), engine::CallFunc::create([&] {
                                              ++calls;
                                              whenCalled = n->getPosition();
                                          }),
                                          engine::MoveTo::create(0.1f, Vec2(0, 50))));
    director()->mainLoop(0.1f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 50);
    // The time is now 0.25. The first move ended at 0.2, so 0.05 of the last 0.1 has run and the
    // node is halfway from (100, 0) to (0, 50), at (50, 25).
    director()->mainLoop(0.15f); // past the call, into the last move
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(whenCalled, Vec2(100, 0));
    EXPECT_NEAR(n->getPositionX(), 50, 1e-3); // the move to (0, 50) started from (100, 0)
    EXPECT_NEAR(n->getPositionY(), 25, 1e-3);
    // Goes to 0.35, beyond the total of 0.3, so the finished sequence has also left the node's
    // running actions.
    director()->mainLoop(0.1f);
    EXPECT_EQ(n->getPosition(), Vec2(0, 50));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, BackOutEaseOvershootsAndEndsExactlyOnTarget) {
    // A dialog panel sliding up from below the screen to its place.
    Node* panel = addNode();
    panel->setPosition(240, -200);
    panel->runAction(engine::EaseBackOut::create(engine::MoveTo::create(0.2f, Vec2(240, 400))));
    float highest = -1e9f;
    for (int i = 0; i < 20; ++i) {
        director()->mainLoop(0.01f);
        highest = std::max(highest, panel->getPositionY());
    }
    EXPECT_GT(highest, 400.0f);
    // The way is 600 long, from -200 to 400, so this limit allows an overshoot of about 0.117 of
    // it.
    EXPECT_LT(highest, 470.0f); // about a tenth of the way past
    EXPECT_EQ(panel->getPosition(), Vec2(240, 400));
    // The curve is asked directly too. The inner move only serves to build the ease and is not
    // run.
    engine::EaseBackOut* ease = engine::EaseBackOut::create(engine::MoveBy::create(1, Vec2()));
    EXPECT_NEAR(ease->ease(0), 0, 1e-6);
    EXPECT_NEAR(ease->ease(1), 1, 1e-6);
}

TEST_F(ActionTest, ToastSequenceFadesAndRemovesItsNode) {
    Node* toast = addNode();
    // RemoveSelf takes the node from its parent, so without this extra reference the checks after
    // the removal could read a freed node.
    toast->retain();
    toast->runAction(engine::Sequence::create(engine::EaseBackOut::create(engine::MoveTo::create(0.2f, Vec2(0, 100))),
                                              engine::DelayTime::create(3.3f), engine::FadeOut::create(0.5f),
                                              engine::RemoveSelf::create()));
    // At 3.9 the fade that began at 0.2 + 3.3 = 3.5 is four fifths done, and the removal at 4.0 is
    // still ahead.
    frames(39, 0.1f);
    EXPECT_EQ(toast->getParent(), scene);
    EXPECT_LT(toast->getOpacity(), 255);
    // Ends at 4.1 and not at 4.0, which leaves room for rounding in the summed steps.
    frames(2, 0.1f);
    EXPECT_EQ(toast->getOpacity(), 0);
    EXPECT_EQ(toast->getParent(), nullptr);
    EXPECT_EQ(toast->getNumberOfRunningActions(), 0u);
    toast->release();
}

TEST_F(ActionTest, CompositeActionsEndOnTheirFinalValues) {
    Node* a = addNode();
    // Each round scales what the one before left: 1, 2, 4, 8.
    a->runAction(engine::Repeat::create(engine::ScaleBy::create(0.1f, 2), 3));
    Node* b = addNode();
    b->setPosition(10, 10);
    b->runAction(engine::JumpBy::create(1.0f, Vec2(0, 0), 5, 5)); // jump in place
    Node* c = addNode();
    // The turn is over at 0.1 and must hold its 90 degrees while the move goes on to 0.3.
    c->runAction(engine::Spawn::create(engine::MoveBy::create(0.3f, Vec2(30, 0)), engine::RotateTo::create(0.1f, 90)));
    Node* d = addNode();
    d->runAction(engine::Blink::create(0.5f, 5));
    Node* e = addNode();
    e->setRotation(350);
    e->runAction(engine::RotateTo::create(0.2f, 10)); // the short way, through 360

    director()->mainLoop(0.1f);
    // The turn covers 20 degrees upwards, so half its time gives 360. The angle is not brought
    // back below a full circle, hence 370 and not 10 at the end.
    EXPECT_NEAR(e->getRotation(), 360, 1e-3);
    // Brings the time to 1.1, past the longest action here, the jump of 1.0.
    frames(10, 0.1f);
    EXPECT_FLOAT_EQ(a->getScale(), 8);
    EXPECT_EQ(b->getPosition(), Vec2(10, 10));
    EXPECT_EQ(c->getPosition(), Vec2(30, 0));
    EXPECT_FLOAT_EQ(c->getRotation(), 90);
    EXPECT_TRUE(d->isVisible());
    EXPECT_NEAR(e->getRotation(), 370, 1e-3);
}

TEST_F(ActionTest, RepeatedFrameAnimationCyclesThroughItsFrames) {
    struct Spinner : Node {
        std::vector<engine::Ref*> shown;
        void setDisplayFrame(engine::Ref* frame) override { shown.push_back(frame); }
    };
    auto* spinner = engine::createAutoreleased<Spinner>();
    scene->addChild(spinner);
    // Plain nodes can serve as frames, since only the pointers are compared.
    std::vector<engine::Ref*> frames3;
    for (int i = 0; i < 3; ++i) frames3.push_back(Node::create());
    spinner->runAction(
        engine::RepeatForever::create(engine::Animate::create(engine::Animation::create(frames3, 0.1f))));
    frames(7, 0.1f);
    // Seven steps give eight showings, as the frame for time zero counts too. Time 0.7 is step 7,
    // and 7 mod 3 = 1, so the list ends on frames3[1].
    const std::vector<engine::Ref*> expected{frames3[0], frames3[1], frames3[2], frames3[0],
                                             frames3[1], frames3[2], frames3[0], frames3[1]};
    EXPECT_EQ(spinner->shown, expected);
}

TEST_F(ActionTest, ActionsWaitOffStageAndStopByTag) {
    Node* n = Node::create();
    n->retain();
    auto* move = n->runAction(engine::MoveBy::create(0.2f, Vec2(20, 0)));
    move->setTag(7);
    n->runAction(engine::RotateTo::create(0.2f, 90));
    director()->mainLoop(0.1f);
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
    EXPECT_EQ(n->getActionByTag(7), move);
    scene->addChild(n);
    // The step taken off stage did not count, so this is the first 0.1 of the move's 0.2 and gives
    // half of 20.
    director()->mainLoop(0.1f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 10);
    // Ends the tagged move alone; the untagged turn stays and reaches 90 in the next step.
    n->stopActionByTag(7);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    director()->mainLoop(0.1f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 10);
    EXPECT_FLOAT_EQ(n->getRotation(), 90);
    n->release();
}

TEST_F(ActionTest, CallThatStopsAllActionsOfItsNodeEndsTheSequenceSafely) {
    Node* n = addNode();
    // The call stops the very sequence that is running it. The sequence has to outlast its own
    // removal and must not start the move that follows.
    n->runAction(engine::Sequence::create(engine::CallFunc::create([n] { n->stopAllActions(); }),
                                          engine::MoveBy::create(0.1f, Vec2(10, 0))));
    frames(3, 0.1f);
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
    // The cast gives the null an action type. One null member makes the whole sequence null.
    EXPECT_EQ(engine::Sequence::create(engine::DelayTime::create(1), static_cast<engine::DelayTime*>(nullptr)),
              nullptr);
}

} // namespace
