/*
 * Checks the order in which the event dispatcher calls its listeners and which of them a touch
 * reaches. Listeners mostly append a name to a list when called, and the test compares that list
 * with the expected sequence. Custom events are dispatched directly, while touches enter through
 * the test view as taps, drags and pinches. Listeners are tied either to a fixed priority or to a
 * node, so many tests build a small tree under the running scene first. One test makes random
 * changes to the tree and the listeners and compares the dispatcher's order with an independent
 * full sort after each step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "EngineFixture.h"
#include "engine/EventCustom.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerCustom.h"
#include "engine/EventListenerTouchAllAtOnce.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/Layer.h"
#include "engine/Node.h"
#include "engine/Touch.h"

namespace {

using engine::EventCustom;
using engine::EventListenerCustom;
using engine::EventListenerTouchOneByOne;
using engine::Node;
using engine::Rect;
using engine::Touch;
using engine::Vec2;
using enginetest::EngineFixture;

// The callbacks made by `touchable` share one log, so a test with several gestures clears it
// between them.
class EventDispatcherTest : public EngineFixture {
protected:
    engine::EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }

    // A node covering `box` (in its parent) whose touch listener records into `log`
    // and claims a touch that begins inside the box (or every touch when claimAll).
    EventListenerTouchOneByOne* touchable(Node* node, const std::string& name, bool swallow, bool claimAll = false) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The callback keeps a plain pointer to the node, so the node has to live as long as the
        // listener can be called. The touch is converted into the node's own space, which is why
        // the box starts at (0, 0) wherever the node and its parents stand.
        l->onTouchBegan = [this, node, name, claimAll](Touch* t, engine::Event*) {
            const Vec2 p = node->convertTouchToNodeSpace(t);
            const bool hit = claimAll || Rect(Vec2(), node->getContentSize()).containsPoint(p);
            // A refusal is logged too, so the log shows who was asked as well as who claimed.
            log.push_back(name + (hit ? " began" : " declined"));
            // Returning true claims the touch; a listener that declines gets neither the moves nor
            // the end.
            return hit;
        };
        l->onTouchMoved = [this, name](Touch*, engine::Event*) { log.push_back(name + " moved"); };
        l->onTouchEnded = [this, name](Touch*, engine::Event*) { log.push_back(name + " ended"); };
        // The listener is registered before it is returned, so callers that replace a callback or
        // change the priority do so on a live registration.
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    // The position is relative to the parent, and among siblings of equal z the one added later is
    // drawn in front. A parent on the running scene puts the new node on stage at once.
    Node* box(Node* parent, float x, float y, float w, float h, int z = 0) {
        Node* n = Node::create();
        n->setPosition(x, y);
        n->setContentSize(engine::Size(w, h));
        parent->addChild(n, z);
        return n;
    }
    // Screen y grows downwards: design (x, y) is screen (x, 800 - y) in the 480 x 800 test view.
    void tapAt(float x, float y) { view->tap(x, 800 - y); }

    std::vector<std::string> log;
};

TEST_F(EventDispatcherTest, CustomEventCarriesItsDataToEveryListenerSynchronously) {
    std::string path = "/pictures/a.jpg";
    std::string seen;
    dispatcher()->addCustomEventListener("EVENT_SELECTED_PICTURE",
                                         [&](EventCustom* e) { seen = *static_cast<std::string*>(e->getUserData()); });
    // Only the address of `path` is handed over, so the string must outlive the call and the
    // listener must cast back to the same type. `seen` is checked with no frame run in between, so
    // the listener has to run inside this call.
    dispatcher()->dispatchCustomEvent("EVENT_SELECTED_PICTURE", &path);
    EXPECT_EQ(seen, path);
}

TEST_F(EventDispatcherTest, RemovingAllListenersOfAnEventInsideItIsSafeAndNewOnesWaitForTheNextDispatch) {
    // A screen rebuild: the listener removes every listener of its event and
    // registers the new screen's listener, which must not run in this dispatch.
    std::vector<std::string> calls;
    // Numbers the runs, so that a second run within one dispatch would show up as an extra entry.
    int generation = 0;
    // Declared before it is assigned because the lambda registers itself again through this
    // variable.
    std::function<void(EventCustom*)> rebuild;
    rebuild = [&](EventCustom*) {
        calls.push_back("rebuild " + std::to_string(generation++));
        // This removes the listener that is running right now and also "other", whose turn has not
        // come yet.
        dispatcher()->removeCustomEventListeners("EVENT_INIT_SETTINGVIEW");
        dispatcher()->addCustomEventListener("EVENT_INIT_SETTINGVIEW", rebuild);
    };
    dispatcher()->addCustomEventListener("EVENT_INIT_SETTINGVIEW", rebuild);
    dispatcher()->addCustomEventListener("EVENT_INIT_SETTINGVIEW", [&](EventCustom*) { calls.push_back("other"); });

    dispatcher()->dispatchCustomEvent("EVENT_INIT_SETTINGVIEW");
    // "other" is missing because it was removed before its turn, and there is no "rebuild 1"
    // because the new listener waits.
    EXPECT_EQ(calls, (std::vector<std::string>{"rebuild 0"}));
    // Two listeners were removed and one was added during the dispatch, which leaves one.
    EXPECT_EQ(dispatcher()->getListenerCount("EVENT_INIT_SETTINGVIEW"), 1u);
    dispatcher()->dispatchCustomEvent("EVENT_INIT_SETTINGVIEW");
    EXPECT_EQ(calls, (std::vector<std::string>{"rebuild 0", "rebuild 1"}));
}

TEST_F(EventDispatcherTest, ListenersLeftAfterMostAreRemovedKeepTheirOrderAndNewOnesComeLast) {
    // Removals leave gaps among the registered listeners that are closed
    // once they outnumber them; neither must lose, repeat or reorder one.
    std::vector<int> calls;
    std::vector<EventListenerCustom*> added;
    auto add = [&](int name) {
        added.push_back(dispatcher()->addCustomEventListener("EVENT_ROWS",
                                                             [&calls, name](EventCustom*) { calls.push_back(name); }));
    };
    for (int i = 0; i < 200; ++i) add(i);
    dispatcher()->dispatchCustomEvent("EVENT_ROWS"); // the order is kept from here on
    std::vector<int> expected;
    // Ten of the 200 listeners stay: 7, 27, 47 and so on up to 187. `expected` collects them in
    // registration order as the loop passes them.
    for (int i = 0; i < 200; ++i) {
        if (i % 20 == 7) {
            expected.push_back(i);
            continue;
        }
        // The pointer is used again in the second loop, so the test holds its own reference before
        // the dispatcher gives up its one.
        added[std::size_t(i)]->retain();
        dispatcher()->removeEventListener(added[std::size_t(i)]);
        // Checks midway after removing 0, 50, 100 and 150; none of these is among the listeners
        // that stay.
        if (i % 50 == 0) {
            calls.clear();
            dispatcher()->dispatchCustomEvent("EVENT_ROWS");
            // What is left is the kept ones so far plus those not reached yet. After removing 50
            // that is 7, 27 and 47, then 51 to 199, or 152 listeners.
            std::vector<int> left = expected;
            for (int j = i + 1; j < 200; ++j) left.push_back(j);
            ASSERT_EQ(calls, left) << "after removing " << i;
        }
    }
    for (int i = 0; i < 200; ++i) {
        if (i % 20 == 7) continue;
        dispatcher()->removeEventListener(added[std::size_t(i)]); // again: nothing happens
        added[std::size_t(i)]->release();
    }
    add(200);
    // The new listener belongs behind the ten survivors even though removals left gaps before
    // them, so eleven calls are expected.
    expected.push_back(200);
    calls.clear();
    dispatcher()->dispatchCustomEvent("EVENT_ROWS");
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(dispatcher()->getListenerCount("EVENT_ROWS"), expected.size());
}

TEST_F(EventDispatcherTest, ListenerOrderIsNegativeFixedThenFrontToBackThenOtherFixed) {
    std::vector<std::string> calls;
    auto add = [&](const std::string& name) {
        return EventListenerCustom::create("E", [&calls, name](EventCustom*) { calls.push_back(name); });
    };
    Node* back = Node::create();
    Node* front = Node::create();
    Node* child = Node::create();
    scene->addChild(back, 0);
    scene->addChild(front, 1);
    // A child with negative z is drawn before its parent, so it has to be called after it.
    back->addChild(child, -1); // drawn behind `back`
    // Registration is deliberately out of step with the expected order: "fixed 2" comes first here
    // and last in the result, and "fixed -1" is registered before "fixed -5".
    dispatcher()->addEventListenerWithFixedPriority(add("fixed 2"), 2);
    dispatcher()->addEventListenerWithSceneGraphPriority(add("back"), back);
    dispatcher()->addEventListenerWithSceneGraphPriority(add("child behind back"), child);
    dispatcher()->addEventListenerWithSceneGraphPriority(add("front"), front);
    dispatcher()->addEventListenerWithFixedPriority(add("fixed -1"), -1);
    dispatcher()->addEventListenerWithFixedPriority(add("fixed -5"), -5);
    dispatcher()->dispatchCustomEvent("E");
    EXPECT_EQ(calls,
              (std::vector<std::string>{"fixed -5", "fixed -1", "front", "back", "child behind back", "fixed 2"}));
}

TEST_F(EventDispatcherTest, FirstOrderPutsGlobalZThenDrawingThenNodePriorityThenRegistration) {
    // The first dispatch works the order out whole.
    std::vector<std::string> calls;
    auto add = [&](const std::string& name, Node* node, int priority = 0) {
        auto* l = EventListenerCustom::create("E", [&calls, name](EventCustom*) { calls.push_back(name); });
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        // On a listener tied to a node the priority only ranks it among the listeners of that
        // node. "front 2" therefore still comes before "back", which has priority 0.
        if (priority != 0) dispatcher()->setPriority(l, priority);
    };
    Node* raised = Node::create(); // drawn first, but raised above the rest
    Node* back = Node::create();
    Node* front = Node::create();
    Node* lowered = Node::create(); // drawn last, but lowered beneath the rest
    for (Node* n : {raised, back, front, lowered}) scene->addChild(n);
    // By drawing order alone `raised`, the first child, would be called last and `lowered`, the
    // last child, first. The global z values turn both around.
    raised->setGlobalZOrder(2);
    lowered->setGlobalZOrder(-1);
    add("front 0 first", front);
    add("back", back);
    add("front 2", front, 2);
    add("lowered", lowered);
    add("front -1", front, -1);
    add("raised", raised);
    add("front 0 second", front);
    dispatcher()->dispatchCustomEvent("E");
    // Global z 2 comes first. At global z 0, `front` precedes `back`, and its own listeners run by
    // priority -1, 0, 0, 2, with the two zeros as registered. Global z -1 comes last.
    EXPECT_EQ(calls, (std::vector<std::string>{"raised", "front -1", "front 0 first", "front 0 second", "front 2",
                                               "back", "lowered"}));
}

TEST_F(EventDispatcherTest, KeptOrderFollowsEveryChangeOfDrawingOrderAndPriority) {
    // The order worked out for one dispatch is kept for the next; each change
    // below must be seen by the dispatch after it.
    std::vector<std::string> calls;
    auto add = [&](const std::string& name, Node* node) {
        dispatcher()->addEventListenerWithSceneGraphPriority(
            EventListenerCustom::create("E", [&calls, name](EventCustom*) { calls.push_back(name); }), node);
    };
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a, 0);
    scene->addChild(b, 1);
    add("a", a);
    add("b", b);
    auto* second = EventListenerCustom::create("E", [&calls](EventCustom*) { calls.push_back("b2"); });
    dispatcher()->addEventListenerWithSceneGraphPriority(second, b);
    // Filled in by the step that adds a child to `a`; later steps use it through the reference
    // they capture.
    Node* c = nullptr;
    // The steps build on each other: each starts from the tree and the listeners the previous one
    // left, so they can't be reordered or dropped on their own.
    const struct {
        const char* change;
        std::function<void()> apply;
        std::vector<std::string> order;
    } steps[] = {
        {"none", [] {}, {"b", "b2", "a"}},
        {"a re-ordered in front", [&] { a->setLocalZOrder(2); }, {"a", "b", "b2"}},
        {"b's second listener first", [&] { dispatcher()->setPriority(second, -1); }, {"a", "b2", "b"}},
        {"b raised by global z", [&] { b->setGlobalZOrder(1); }, {"b2", "b", "a"}},
        {"a child in front of a",
         [&] {
             // With its global z back at 0, `b` (local z 1) falls behind `a` (local z 2) again.
             // `c` is drawn over its parent `a` and so comes first.
             b->setGlobalZOrder(0);
             c = Node::create();
             a->addChild(c);
             add("c", c);
         },
         {"c", "a", "b2", "b"}},
        {"c moved under b",
         [&] {
             // Removal drops the old parent's reference, so this one keeps `c` alive until `b`
             // holds it. Removing without cleanup keeps its listener registered.
             c->retain();
             c->removeFromParentAndCleanup(false);
             b->addChild(c);
             c->release();
         },
         {"a", "c", "b2", "b"}},
        {"a's listener removed", [&] { dispatcher()->removeEventListenersForTarget(a); }, {"c", "b2", "b"}},
        {"a subtree whose listener was registered off stage added in front",
         [&] {
             // `d` gets its listener while its branch is not on the scene. Adding `holder` later
             // has to bring that listener into the kept order, in front of the others because of z
             // 5.
             Node* holder = Node::create();
             Node* d = Node::create();
             holder->addChild(d);
             add("d", d);
             holder->addChild(Node::create()); // a node without listeners changes nothing
             scene->addChild(holder, 5);
         },
         {"d", "c", "b2", "b"}},
    };
    for (const auto& step : steps) {
        step.apply();
        // Cleared after the change, so only the calls of the dispatch below are compared.
        calls.clear();
        dispatcher()->dispatchCustomEvent("E");
        EXPECT_EQ(calls, step.order) << step.change;
    }
}

// The order kept through small changes (listeners placed anew one by one)
// must be the order a full sort of the whole tree gives.
class KeptTouchOrderTest : public EventDispatcherTest {
protected:
    // The test's own record of what the dispatcher was told. Its vector stays in registration
    // order, which settles ties, and `priority` has to be updated together with each setPriority
    // call.
    struct Registered {
        EventListenerTouchOneByOne* listener;
        Node* node; // null: fixed priority
        int priority;
        int name;
    };

    void addListener(Node* node, int priority) {
        auto* l = EventListenerTouchOneByOne::create();
        const int name = nextName++;
        // Declining leaves the touch unclaimed, so nothing swallows it and one tap asks each
        // active listener in turn. That makes `seen` the complete order.
        l->onTouchBegan = [this, name](Touch*, engine::Event*) {
            seen.push_back(name);
            return false;
        };
        if (node) {
            dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
            if (priority != 0) dispatcher()->setPriority(l, priority);
        } else {
            dispatcher()->addEventListenerWithFixedPriority(l, priority);
        }
        registered.push_back({l, node, priority, name});
    }

    // The documented order, worked out from the tree as it stands.
    std::vector<int> fullSortOrder() {
        // A node's place in this list is its drawing position: a higher index is drawn later and
        // so lies further in front.
        std::vector<Node*> drawn;
        scene->appendNodesInDrawOrder(drawn);
        std::unordered_map<const Node*, long> index;
        for (std::size_t i = 0; i < drawn.size(); ++i) index[drawn[i]] = static_cast<long>(i);
        std::vector<Registered> active;
        // Listeners of detached nodes stay registered but are not called, so they are left out.
        // This also ensures that the index lookup below finds each node it is asked for.
        for (const Registered& r : registered)
            if (!r.node || r.node->isRunning()) active.push_back(r);
        // Negative fixed priorities form group 0, node listeners group 1 and the remaining fixed
        // ones, zero included, group 2.
        auto group = [](const Registered& r) { return r.node ? 1 : (r.priority < 0 ? 0 : 2); };
        // The sort has to be stable: listeners that compare equal must stay as registered, and the
        // comparison has no other way to tell them apart.
        std::stable_sort(active.begin(), active.end(), [&](const Registered& a, const Registered& b) {
            if (group(a) != group(b)) return group(a) < group(b);
            // Both are in the same group by now, so if `a` has a node, `b` has one too. Listeners
            // of one node, and fixed ones, go straight on to the priority.
            if (a.node && a.node != b.node) {
                if (a.node->getGlobalZOrder() != b.node->getGlobalZOrder())
                    return a.node->getGlobalZOrder() > b.node->getGlobalZOrder();
                return index.at(a.node) > index.at(b.node);
            }
            return a.priority < b.priority; // then as registered (stable)
        });
        std::vector<int> order;
        for (const Registered& r : active) order.push_back(r.name);
        return order;
    }

    // The walk starts at the node itself, so a node counts as inside its own subtree. Callers use
    // this to avoid hanging a node under itself or a descendant, which would close a loop in the
    // tree.
    bool inSubtree(const Node* node, const Node* top) {
        for (; node; node = node->getParent())
            if (node == top) return true;
        return false;
    }

    std::vector<Node*> nodes; // retained, on the scene or detached
    std::vector<Registered> registered;
    std::vector<int> seen;
    int nextName = 0;
};

TEST_F(KeptTouchOrderTest, OrderAfterEveryKindOfChangeEqualsAFullSort) {
    // Fixed seeds make a failing run repeat exactly; the failure message gives the seed and the
    // step.
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        // Gives an index from 0 to n - 1, so n must not be 0.
        auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
        // A node on the scene (or the scene) to add to.
        auto onScene = [&] {
            Node* n = nodes.empty() ? scene : nodes[pick(nodes.size())];
            // A picked node may be detached at the moment; the scene stands in for it, so the
            // result is on stage either way.
            return n->isRunning() ? n : scene;
        };
        auto addNode = [&] {
            Node* n = Node::create();
            // This reference keeps the node alive while it is detached and is given back at the
            // end of the seed.
            n->retain();
            // Only five z values, -2 to 2, are used, so siblings often tie and the order of adding
            // matters.
            onScene()->addChild(n, static_cast<int>(pick(5)) - 2);
            nodes.push_back(n);
        };
        // The changes never take a node out of `nodes`, so these six keep the later picks from an
        // empty list.
        for (int i = 0; i < 6; ++i) addNode();
        // The bulk change has to stay last in this array, because the loop below leaves it out by
        // shortening the range it picks from.
        const std::function<void()> changes[] = {
            addNode,
            [&] { addListener(nodes[pick(nodes.size())], static_cast<int>(pick(3)) - 1); },
            [&] { addListener(nullptr, static_cast<int>(pick(5)) - 2); },
            [&] {
                if (registered.empty()) return;
                const std::size_t i = pick(registered.size());
                // The dispatcher and the record have to lose the listener together, or the
                // comparison would expect calls that no longer come.
                dispatcher()->removeEventListener(registered[i].listener);
                registered.erase(registered.begin() + static_cast<long>(i));
            },
            [&] {
                if (registered.empty()) return;
                Registered& r = registered[pick(registered.size())];
                r.priority = static_cast<int>(pick(5)) - 2;
                dispatcher()->setPriority(r.listener, r.priority);
            },
            [&] { nodes[pick(nodes.size())]->setLocalZOrder(static_cast<int>(pick(5)) - 2); },
            [&] { nodes[pick(nodes.size())]->setGlobalZOrder(static_cast<float>(pick(3)) - 1); },
            [&] { // detached with its listeners kept, or re-parented
                Node* n = nodes[pick(nodes.size())];
                // No cleanup here: the listeners of the whole subtree must stay registered, since
                // `registered` still points to them.
                n->removeFromParentAndCleanup(false);
                if (pick(3) == 0) return;
                // One time in four the parent may be any node, even a detached one or one below
                // `n`, hence the subtree check. If that refuses, `n` stays detached.
                Node* parent = pick(4) == 0 ? nodes[pick(nodes.size())] : onScene();
                if (!inSubtree(parent, n)) parent->addChild(n, static_cast<int>(pick(5)) - 2);
            },
            [&] { // a detached one back on the scene
                Node* n = nodes[pick(nodes.size())];
                Node* parent = onScene();
                if (!n->getParent() && !inSubtree(parent, n)) parent->addChild(n, static_cast<int>(pick(5)) - 2);
            },
            [&] { // many at once
                for (int i = 0; i < 80; ++i) addListener(nodes[pick(nodes.size())], 0);
            },
        };
        for (int step = 0; step < 150; ++step) {
            const std::size_t count = 1 + pick(3);
            // Each step makes one to three changes. The bulk change can be picked only in steps 0,
            // 20, 40 and so on, so the steps between are limited to small changes.
            for (std::size_t c = 0; c < count; ++c) changes[pick(std::size(changes) - (step % 20 ? 1 : 0))]();
            seen.clear();
            // The place of the tap doesn't matter, because these listeners decline without looking
            // at it.
            tapAt(10, 10);
            ASSERT_EQ(seen, fullSortOrder()) << "seed " << seed << ", step " << step;
        }
        // Also takes away the fixed-priority listeners, which no node's cleanup would remove, so
        // the next seed starts with none.
        dispatcher()->removeAllEventListeners();
        registered.clear();
        for (Node* n : nodes) {
            n->removeFromParentAndCleanup(true);
            n->release();
        }
        nodes.clear();
    }
}

TEST_F(EventDispatcherTest, FullOrderHoldsThroughATreeDeeperThanItsListenersAreMany) {
    // Far more ancestors than listening nodes: the order is worked out from all of them.
    Node* deep = scene;
    // Every second box has z -1 and so is drawn behind its own parent. The 300 nested boxes have
    // no listeners except the innermost, which gets one below.
    for (int i = 0; i < 300; ++i) deep = box(deep, 0, 0, 0, 0, i % 2 ? -1 : 0);
    // Boxes of size 0 don't contain the tap at (10, 10), so each listener declines and the touch
    // goes on to the next until all five have answered.
    touchable(box(deep, 0, 0, 0, 0, -1), "back", false);
    touchable(deep, "deep", false);
    touchable(box(deep, 0, 0, 0, 0, 1), "front", false);
    touchable(box(scene, 0, 0, 0, 0, -1), "under", false);
    touchable(box(scene, 0, 0, 0, 0), "top", false);
    tapAt(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"top declined", "front declined", "deep declined", "back declined",
                                             "under declined"}));
}

TEST_F(EventDispatcherTest, NodeListenersPauseOffStageAndDieWithCleanup) {
    int calls = 0;
    Node* n = Node::create();
    // Keeps the node alive through both removals, when no parent holds it.
    n->retain();
    dispatcher()->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("E", [&](EventCustom*) { ++calls; }), n);
    dispatcher()->dispatchCustomEvent("E");
    EXPECT_EQ(calls, 0); // not on stage yet
    scene->addChild(n);
    dispatcher()->dispatchCustomEvent("E");
    EXPECT_EQ(calls, 1);
    n->removeFromParentAndCleanup(false);
    dispatcher()->dispatchCustomEvent("E");
    EXPECT_EQ(calls, 1); // off stage
    scene->addChild(n);
    dispatcher()->dispatchCustomEvent("E");
    EXPECT_EQ(calls, 2); // kept without cleanup
    // Unlike the removal above, this one cleans up, so the listener is gone for good and not
    // merely paused.
    n->removeFromParent();
    EXPECT_FALSE(dispatcher()->hasEventListener("E"));
    n->release();
}

TEST_F(EventDispatcherTest, StopPropagationEndsTheDispatch) {
    int later = 0;
    // Priority 1 runs before 2, so the stop comes before the counting listener has its turn.
    dispatcher()->addEventListenerWithFixedPriority(
        EventListenerCustom::create("E", [](EventCustom* e) { e->stopPropagation(); }), 1);
    dispatcher()->addEventListenerWithFixedPriority(EventListenerCustom::create("E", [&](EventCustom*) { ++later; }),
                                                    2);
    dispatcher()->dispatchCustomEvent("E");
    EXPECT_EQ(later, 0);
}

TEST_F(EventDispatcherTest, ClaimedTouchPhasesGoOnlyToClaimersAndSwallowingHidesItFromThoseBehind) {
    // The boxes overlap from (100, 100) to (200, 200), and `front` lies over `back` because it was
    // added later.
    Node* back = box(scene, 0, 0, 200, 200);
    Node* front = box(scene, 100, 100, 200, 200);
    touchable(back, "back", true);
    touchable(front, "front", true);

    tapAt(150, 150); // inside both: the front one takes it
    EXPECT_EQ(log, (std::vector<std::string>{"front began", "front ended"}));
    log.clear();
    tapAt(50, 50); // only inside the back one
    EXPECT_EQ(log, (std::vector<std::string>{"front declined", "back began", "back ended"}));
    log.clear();
    // The view takes screen points: this goes from design (50, 50) to (250, 250) in one move. The
    // end lies in `front` alone, but the claim made at the start decides who gets the later
    // phases.
    view->drag(Vec2(50, 750), Vec2(250, 550), 1); // starts in `back` only, moves over `front`
    EXPECT_EQ(log, (std::vector<std::string>{"front declined", "back began", "back moved", "back ended"}));
}

TEST_F(EventDispatcherTest, AClaimerRemovedByAnotherDuringAPhaseMissesItAndIsReleasedAfterwards) {
    Node* back = box(scene, 0, 0, 480, 800);
    Node* front = box(scene, 0, 0, 480, 800);
    EventListenerTouchOneByOne* behind = touchable(back, "back", false);
    // Neither listener swallows, so both claim the same touch and both would normally get its end.
    EventListenerTouchOneByOne* ahead = touchable(front, "front", false);
    // The test's own reference, so the listener can still be examined after the dispatcher has let
    // go of it.
    behind->retain();
    const unsigned registered = behind->getReferenceCount();
    // Replaces the callback set by `touchable`, so it has to write the log entry itself.
    ahead->onTouchEnded = [this, behind, registered](Touch*, engine::Event*) {
        log.push_back("front ended");
        if (!behind->isRegistered()) return;
        dispatcher()->removeEventListener(behind);
        EXPECT_EQ(behind->getReferenceCount(), registered) << "kept until the dispatch ends";
    };
    tapAt(100, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"front began", "back began", "front ended"}));
    // One less than before: the dispatcher gave up its reference once the dispatch was over.
    EXPECT_EQ(behind->getReferenceCount(), registered - 1);
    EXPECT_TRUE(behind->getClaimedTouchIds().empty());
    behind->release();

    // The next touch reaches only the claimer that is left.
    log.clear();
    tapAt(100, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"front began", "front ended"}));
}

TEST_F(EventDispatcherTest, NonSwallowingClaimLetsTheTouchThroughUntilSwallowingIsSwitchedOn) {
    Node* back = box(scene, 0, 0, 480, 800);
    Node* front = box(scene, 0, 0, 480, 800);
    touchable(back, "back", true);
    auto* handle = touchable(front, "front", false);
    // A drawing handle: lets touches through until it is grabbed.
    handle->onTouchMoved = [this, handle](Touch*, engine::Event*) {
        log.push_back("front moved");
        // Swallowing takes effect for the very move being handled. `back` claimed the touch at its
        // start, yet the expected log has no "back moved" for either move.
        handle->setSwallowTouches(true);
    };
    view->touchBegan(0, 10, 10);
    view->touchMoved(0, 20, 20);
    view->touchMoved(0, 30, 30);
    EXPECT_EQ(log, (std::vector<std::string>{"front began", "back began", "front moved", "front moved"}));
}

TEST_F(EventDispatcherTest, ModalLayerTakesEveryTouchWhileItsOwnWidgetsComeFirst) {
    // The screen beneath: a button that would claim touches on it.
    Node* screenButton = box(scene, 0, 0, 480, 400);
    touchable(screenButton, "screen", true);

    // The dialog: a full-screen layer claiming everything, registered at
    // scene-graph priority and then given priority -1, with a button on a panel.
    auto* modal = engine::Layer::create();
    scene->addChild(modal);
    // Claims touches wherever they fall, so those outside the panel are held back from the screen
    // as well.
    auto* modalListener = touchable(modal, "modal", true, true);
    // The priority ranks the listener only within the layer's own node. The button is drawn in
    // front of the layer, so it is still asked first.
    dispatcher()->setPriority(modalListener, -1);
    Node* panel = box(modal, 100, 300, 280, 200);
    Node* ok = box(panel, 10, 10, 100, 48, 1);
    touchable(ok, "ok", true);

    // The button covers (110, 310) to (210, 358) in the scene. The screen's button lies under this
    // point too, but is never asked.
    tapAt(150, 330); // on the dialog's button
    EXPECT_EQ(log, (std::vector<std::string>{"ok began", "ok ended"}));
    log.clear();
    tapAt(50, 50); // on the screen's button, outside the dialog
    EXPECT_EQ(log, (std::vector<std::string>{"ok declined", "modal began", "modal ended"}));
    log.clear();

    // A second dialog over the first one shuts the first one's button off too.
    auto* busy = engine::Layer::create();
    // With z 10 this layer is in front of the whole first dialog, so "ok" isn't even asked and
    // logs no refusal.
    scene->addChild(busy, 10);
    touchable(busy, "busy", true, true);
    tapAt(150, 330);
    EXPECT_EQ(log, (std::vector<std::string>{"busy began", "busy ended"}));
    log.clear();

    // Removing the layers takes their listeners along, the "ok" button's included, so the screen's
    // button is reached again.
    busy->removeFromParent();
    modal->removeFromParent();
    tapAt(50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"screen began", "screen ended"}));
}

TEST_F(EventDispatcherTest, AllAtOnceListenerGetsBothFingersOfAPinchUnlessSwallowed) {
    std::vector<float> distances;
    auto* pinch = engine::EventListenerTouchAllAtOnce::create();
    pinch->onTouchesMoved = [&](const std::vector<Touch*>& touches, engine::Event*) {
        // Only calls that carry both fingers are recorded; moves delivered one finger at a time
        // would leave the list empty.
        if (touches.size() == 2) distances.push_back(touches[0]->getLocation().distance(touches[1]->getLocation()));
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(pinch, scene);
    // The distance grows from 100 to 200 in two steps, so the moves report 150 and then 200.
    view->pinch(Vec2(240, 400), 100, 200, 2);
    EXPECT_EQ(distances, (std::vector<float>{150, 200}));

    // A swallowing one-by-one claimer in front keeps the touches from it.
    distances.clear();
    touchable(box(scene, 0, 0, 480, 800), "front", true);
    view->pinch(Vec2(240, 400), 100, 200, 2);
    EXPECT_TRUE(distances.empty());
}

TEST_F(EventDispatcherTest, TouchLocationsAreInDesignPointsWithStartAndPrevious) {
    view->setFrameSize(1080, 1920);
    // NO_BORDER scales by the larger of 1080 / 480 = 2.25 and 1920 / 800 = 2.4. The width then
    // shows 1080 / 2.4 = 450 of the 480 design points, cutting 15 off on each side.
    view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::NO_BORDER);
    std::vector<Vec2> seen;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](Touch*, engine::Event*) { return true; };
    l->onTouchMoved = [&](Touch* t, engine::Event*) {
        // Overwritten by each move, so the last one is what gets checked.
        seen = {t->getLocation(), t->getPreviousLocation(), t->getStartLocation()};
    };
    dispatcher()->addEventListenerWithFixedPriority(l, -1);
    // From the bottom left to the top right of the screen in two moves, with screen y growing
    // downwards. The middle stop (540, 960) becomes the previous location (240, 400), and the
    // start maps to (15, 0).
    view->drag(Vec2(0, 1920), Vec2(1080, 0), 2);
    // Stops here if no move arrived, as the loop below would read past the end of an empty list.
    ASSERT_EQ(seen.size(), 3u);
    const Vec2 expected[] = {Vec2(465, 800), Vec2(240, 400), Vec2(15, 0)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(seen[i].x, expected[i].x, 1e-3) << i;
        EXPECT_NEAR(seen[i].y, expected[i].y, 1e-3) << i;
    }
}

} // namespace
