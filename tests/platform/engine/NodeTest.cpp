/*
 * Builds small trees of nodes and checks the geometry, drawing order, inherited colour and
 * lifetime that follow from them. The geometry tests compare boxes and converted points with
 * values worked out by hand, within a small tolerance. The tests of ordering and cascading change
 * a tree after it is built and expect the results to follow at once. The cleanup test needs the
 * scene and the director's main loop from the fixture, because scheduled callbacks, actions and
 * listeners show their state only when frames run and events are sent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerCustom.h"
#include "engine/Layer.h"
#include "engine/MoveBy.h"
#include "engine/Node.h"

namespace {

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using enginetest::EngineFixture;

using NodeTest = EngineFixture;

// The label is added to each failure message, since one loop runs many cases through the same four
// checks.
void expectRect(const Rect& r, float x, float y, float w, float h, const std::string& what) {
    EXPECT_NEAR(r.origin.x, x, 1e-3) << what;
    EXPECT_NEAR(r.origin.y, y, 1e-3) << what;
    EXPECT_NEAR(r.size.width, w, 1e-3) << what;
    EXPECT_NEAR(r.size.height, h, 1e-3) << what;
}

// The anchor is the point that sits at the position and about which scale and rotation act. A
// quarter turn about the centre makes 100 x 50 into 50 x 100, so the corner is at 200 - 25 = 175
// and 300 - 50 = 250. When the anchor is ignored for positioning, the unscaled corner sits at
// (200, 300) and the centre at (250, 325); doubling about that centre gives a corner at (150,
// 275).
TEST_F(NodeTest, BoundingBoxFollowsAnchorScaleAndRotation) {
    struct Case {
        const char* what;
        Vec2 anchor;
        float scaleX, scaleY, rotation;
        bool ignoreAnchor;
        Rect expected;
    };
    // A 100 x 50 node at (200, 300).
    const Case cases[] = {
        {"lower-left anchor", {0, 0}, 1, 1, 0, false, {200, 300, 100, 50}},
        {"centre anchor", {0.5f, 0.5f}, 1, 1, 0, false, {150, 275, 100, 50}},
        {"top-left anchor (sheet cell)", {0, 1}, 1, 1, 0, false, {200, 250, 100, 50}},
        {"centre, scaled 2 x 0.5", {0.5f, 0.5f}, 2, 0.5f, 0, false, {100, 287.5f, 200, 25}},
        {"centre, quarter turn", {0.5f, 0.5f}, 1, 1, 90, false, {175, 250, 50, 100}},
        {"ignored centre anchor, scaled 2", {0.5f, 0.5f}, 2, 2, 0, true, {150, 275, 200, 100}},
    };
    for (const Case& c : cases) {
        Node* n = Node::create();
        n->setContentSize(Size(100, 50));
        n->setPosition(200, 300);
        n->setAnchorPoint(c.anchor);
        n->setScale(c.scaleX, c.scaleY);
        n->setRotation(c.rotation);
        n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        expectRect(n->getBoundingBox(), c.expected.origin.x, c.expected.origin.y, c.expected.size.width,
                   c.expected.size.height, c.what);
    }
}

TEST_F(NodeTest, RotationIsClockwise) {
    Node* hand = Node::create();
    hand->setContentSize(Size(0, 10));
    hand->setRotation(90);
    // The node has no parent, so world space here is just its own transform. A clockwise quarter
    // turn takes up to right, hence (10, 0); a counter-clockwise one would give (-10, 0).
    const Vec2 tip = hand->convertToWorldSpace(Vec2(0, 10)); // pointing up before the turn
    EXPECT_NEAR(tip.x, 10, 1e-4);
    EXPECT_NEAR(tip.y, 0, 1e-4);
}

TEST_F(NodeTest, LayerIsPlacedByItsCornerUntilItsAnchorCountsForPositioning) {
    auto* panel = engine::Layer::create();
    panel->setContentSize(Size(300, 200));
    panel->setPosition(240, 400);
    expectRect(panel->getBoundingBox(), 240, 400, 300, 200, "corner");
    // The layer's anchor is its centre without being set here, so the corner moves back by half
    // the size: 240 - 150 = 90 and 400 - 100 = 300.
    panel->setIgnoreAnchorPointForPosition(false);
    expectRect(panel->getBoundingBox(), 90, 300, 300, 200, "centre");
}

TEST_F(NodeTest, ConversionsGoThroughEveryAncestorAndBack) {
    Node* outer = Node::create();
    outer->setPosition(100, 100);
    outer->setScale(2);
    scene->addChild(outer);
    Node* inner = Node::create();
    inner->setContentSize(Size(40, 20));
    inner->setAnchorPoint(Vec2(0.5f, 0.5f));
    inner->setPosition(10, 10);
    inner->setRotation(180);
    outer->addChild(inner);

    // The inner node's centre is at outer (10, 10), i.e. world (120, 120).
    const Vec2 centre = inner->convertToWorldSpaceAR(Vec2());
    EXPECT_NEAR(centre.x, 120, 1e-3);
    EXPECT_NEAR(centre.y, 120, 1e-3);
    // Its lower-left corner, turned half round, lands up and to the right.
    const Vec2 corner = inner->convertToWorldSpace(Vec2());
    // From the centre the corner is at (-20, -10), which the half turn makes (20, 10). In outer
    // that is (30, 20), and outer's scale and position give 100 + 2 * 30 = 160 and 100 + 2 * 20 =
    // 140.
    EXPECT_NEAR(corner.x, 160, 1e-3);
    EXPECT_NEAR(corner.y, 140, 1e-3);
    const Vec2 back = inner->convertToNodeSpace(corner);
    EXPECT_NEAR(back.x, 0, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);
    // The AR conversions measure from the anchor instead of the lower-left corner, so the world
    // point of the centre comes back as zero.
    const Vec2 backAR = inner->convertToNodeSpaceAR(Vec2(120, 120));
    EXPECT_NEAR(backAR.x, 0, 1e-3);
    EXPECT_NEAR(backAR.y, 0, 1e-3);
}

TEST_F(NodeTest, ChildrenAreOrderedByZThenArrivalAndFoundByNameOrTag) {
    Node* parent = Node::create();
    auto add = [parent](const std::string& name, int z) {
        Node* n = Node::create();
        parent->addChild(n, z, name);
        return n;
    };
    Node* a = add("a", 1);
    add("b", -1);
    Node* c = add("c", 0);
    add("d", 1);
    std::vector<Node*> order;
    // Children with a negative z-order come before their parent and the others after it. Equal
    // z-orders keep arrival order, so a precedes d, giving b, P, c, a, d.
    parent->appendNodesInDrawOrder(order);
    auto names = [&order, parent] {
        std::string s;
        for (Node* n : order) s += n == parent ? std::string("P") : n->getName();
        return s;
    };
    EXPECT_EQ(names(), "bPcad");
    parent->reorderChild(a, 1); // goes last among the z-order 1 children
    c->setLocalZOrder(2);
    // Nodes are appended to the vector, so the earlier order has to go first. The names lambda
    // refers to this same vector and reads the new content.
    order.clear();
    parent->appendNodesInDrawOrder(order);
    EXPECT_EQ(names(), "bPdac");

    c->setTag(42);
    EXPECT_EQ(parent->getChildByTag(42), c);
    EXPECT_EQ(parent->getChildByName("a"), a);
    EXPECT_EQ(parent->getChildByName("missing"), nullptr);
    parent->removeChildByName("missing"); // absent names are fine
    parent->removeChildByTag(42);
    EXPECT_EQ(parent->getChildrenCount(), 3u);
}

TEST_F(NodeTest, DisplayedOpacityAndColourCascadeOnlyWhenSwitchedOn) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    parent->setColor(engine::Color3B(255, 0, 128));
    child->setOpacity(128);
    // With cascading off the parent's values leave the child alone: it shows its own 128 and plain
    // white.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), engine::Color3B::white());
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    // Switching the cascade on must reach existing children without another setOpacity. The two
    // opacities multiply as fractions of 255: 128 * 128 / 255 is about 64. White times the
    // parent's colour is the parent's colour.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getDisplayedColor(), engine::Color3B(255, 0, 128));
}

TEST_F(NodeTest, CleanupStopsTheWholeSubtreeWhileRemovalWithoutItKeepsItForLater) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    // This reference keeps the parent, and through it the child, alive while it is out of the
    // scene; the release at the end balances it.
    parent->retain();
    int ticks = 0, events = 0;
    // The timer, the action and the listener all belong to the child, while only its parent is
    // removed, so each check shows that the removal reaches down the tree.
    child->schedule([&](float) { ++ticks; }, "tick");
    child->runAction(engine::MoveBy::create(10, Vec2(100, 0)));
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        engine::EventListenerCustom::create("E", [&](engine::EventCustom*) { ++events; }), child);

    parent->removeFromParentAndCleanup(false);
    EXPECT_FALSE(child->isRunning());
    director()->mainLoop(0.1f);
    director()->getEventDispatcher()->dispatchCustomEvent("E");
    // Neither counter can fall, so a zero sum means that both are zero.
    EXPECT_EQ(ticks + events, 0);
    scene->addChild(parent);
    director()->mainLoop(0.1f);
    director()->getEventDispatcher()->dispatchCustomEvent("E");
    // Adding the parent back resumes what was paused, without scheduling or registering anything
    // again.
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(child->getNumberOfRunningActions(), 1u);

    parent->removeFromParent(); // with cleanup
    scene->addChild(parent);
    director()->mainLoop(0.1f);
    director()->getEventDispatcher()->dispatchCustomEvent("E");
    // Both counts stay at 1 although the child is in the scene again: cleanup dropped the work for
    // good, so coming back cannot revive it.
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    parent->release();
}

TEST_F(NodeTest, UserObjectIsHeldWhileSet) {
    Node* holder = Node::create();
    // Holder needs its own reference to outlive the drain below.
    holder->retain();
    Node* label = Node::create();
    holder->setUserObject(label);
    engine::AutoreleasePool::getInstance().drain();
    // The drain has dropped the reference that create() left to the pool, so the one remaining is
    // the holder's. Once that is cleared, label must not be touched.
    EXPECT_EQ(label->getReferenceCount(), 1u);
    holder->setUserObject(nullptr); // releases (and here deletes) it
    EXPECT_EQ(holder->getUserObject(), nullptr);
    holder->release();
}

} // namespace
