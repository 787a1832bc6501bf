#pragma once
// Delivers custom and touch events to registered listeners, synchronously, on
// the calling thread (the main thread: the dispatcher is not thread-safe).
//
// Order of the listeners of one event:
//   1. fixed-priority listeners with a priority < 0, lower first;
//   2. scene-graph listeners, front to back: the node with the higher global
//      z-order first, then the node drawn later first (children drawn in front
//      of their parent come before it; see Node.h); listeners of one node by
//      their node priority (setPriority, lower first), then as registered;
//   3. fixed-priority listeners with a priority >= 0, lower first.
//   Equal fixed priorities keep the order of registration.
// Scene-graph listeners are called only while their node is running and not
// paused. The nodes' drawing order is taken from the director's running scene.
// The sorted order of an event's listeners is kept; when a few listeners were
// added, removed or re-prioritised, or nodes with listeners moved in the
// drawing order (Node tells placeAnew), only those are taken out and put back
// in their places, so that a new list row costs no sort of every listener.
// A full sort happens when many changed, the drawing order changed unseen
// (Node's draw-order version), or another scene runs; during a transition it
// is sorted afresh for every event.
//
// Containers of many items (a long list's rows) narrow a touch's way: the
// touch listeners in the subtree of a child that the container narrows
// (Node::narrowsTouchesOf) are asked for a new touch only while the
// container counts the child among those that may take it now
// (Node::childrenTakingTouches, asked when the dispatch comes to the
// container's listeners: a list's items about its view), so that a touch
// costs what the items in view cost. The others are asked in the same order
// as without.
//
// Changes during a dispatch: a listener removed during a dispatch is not
// called again, not even by the dispatch under way (removing every listener
// of an event from inside that event's own listener is safe); a listener added
// during a dispatch is not called by it. A listener removed during a
// dispatch is released when the last dispatch under way ends.
//
// Touches (EventTouch, sent by the GL view): each touch goes through the
// one-by-one listeners (claim with onTouchBegan; later phases only to the
// claimers, in the order they claimed it; a swallowing claimer ends the
// touch's way), then the touches that
// nobody swallowed go to the all-at-once listeners.
//
// Modal layers: a full-screen layer that must take every touch while shown
// registers a swallowing one-by-one listener with scene-graph priority for
// itself, whose onTouchBegan returns true. Added last to the running scene, it
// is in front of every node beneath it, so nothing beneath receives a touch;
// its own child widgets are drawn in front of it, so they get each touch
// first. setPriority(listener, -1) on such a scene-graph listener is accepted
// and keeps the listener in drawing order (it only orders listeners of the
// same node), so it never pre-empts the layer's own widgets. Dialogs over
// dialogs and busy layers over screens follow from the drawing order.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class Event;
class EventCustom;
class EventTouch;
class EventListener;
class EventListenerCustom;
class EventListenerTouchOneByOne;
class Node;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // A listener that is null, already registered or not available
    // (checkAvailable() false), or a null node, is ignored.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // A fixed-priority (1) listener of the named event; returns it (owned by the dispatcher).
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    // Every listener of that event name, whoever registered it.
    void removeCustomEventListeners(const std::string& eventName);
    void removeEventListenersForListenerId(const std::string& listenerId);
    // The scene-graph listeners of the node (and its subtree when recursive).
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    // A fixed-priority listener moves to the new priority; a scene-graph one
    // keeps its place in drawing order and uses it among its node's listeners.
    void setPriority(EventListener* listener, int priority);

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // While disabled, nothing is dispatched.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    bool hasEventListener(const std::string& listenerId) const;
    // Whether the node or a node of its subtree has a scene-graph listener.
    bool hasSceneGraphListenersIn(const Node* node) const;
    std::size_t getListenerCount(const std::string& listenerId) const;

    // Told by a node that narrows touches (Node::narrowsTouchesOf) when it
    // enters the stage (true) and leaves it: while none is on stage, no
    // order is searched for them.
    void noteNarrowing(bool entered) { narrowingOnStage_ += entered ? 1 : -1; }

    // Told by Node before its drawing order changes: the scene-graph listeners
    // of the node (and of its subtree when recursive) are to be placed anew.
    // Returns whether there were any.
    bool placeAnew(const Node* node, bool recursive);

private:
    void addListener(EventListener* listener);
    void unregister(EventListener* listener);
    void setPausedForTarget(Node* node, bool paused, bool recursive);
    using ListenerList = std::shared_ptr<const std::vector<EventListener*>>;
    // Null when the event has no listener.
    ListenerList sortedListeners(const std::string& listenerId);
    static bool isActive(const EventListener* listener);
    void dispatchTouchEvent(EventTouch* event);

    // The listeners of a kept order in the subtrees of one container's
    // narrowed children (see the top), as runs of that order.
    struct Run {
        std::size_t begin, end;
    };
    struct ChildRun {
        const Node* child;
        std::size_t begin, end;
    };
    struct NarrowedBlock {
        const Node* container;
        std::size_t begin, end;         // the stretch of the order its children's listeners span
        std::vector<ChildRun> children; // each narrowed child's runs, by child
        std::vector<Run> others;        // the other listeners of the stretch: always asked
    };
    using NarrowedBlocks = std::shared_ptr<const std::vector<NarrowedBlock>>;
    // The blocks of the kept order `list` (worked out once per order); null: none.
    NarrowedBlocks narrowedBlocks(const ListenerList& list);
    // Calls ask(listener) for the listeners of list a new touch goes to, in
    // order, until it returns false.
    template <typename Ask>
    void forEachAsked(const std::vector<EventListener*>& list, const NarrowedBlocks& blocks, const Ask& ask);

    // An event's listeners in dispatch order, with what that order was worked out from.
    struct SortedOrder {
        unsigned long listenerVersion = 0;
        unsigned long drawOrderVersion = 0;
        unsigned long placements = 0; // placeAnew calls that found listeners, by then
        const Node* root = nullptr;
        ListenerList list;
        std::vector<unsigned long> registrations; // of list's listeners, in the same order
    };
    // What changed in an event's listeners since its order was last worked out
    // (registration numbers: a removed listener may be gone).
    struct Changes {
        std::unordered_set<unsigned long> toPlace; // added, re-prioritised or moved
        std::unordered_set<unsigned long> removed;
        bool overflow = false; // too many: sort them all
    };
    // What orders a listener, but for where its node is drawn.
    struct OrderKey;
    static OrderKey orderKey(const EventListener* listener);
    // Whether a goes before b in dispatch order.
    static bool goesBefore(const EventListener* a, const EventListener* b, const Node* root);
    // Notes a listener to be placed anew in its event's kept order, or removed from it.
    void noteChange(const EventListener* listener, bool removed);
    // The kept order with the listeners marked since taken out and put back; false when it is not worth it.
    bool placeMarked(const std::string& listenerId, SortedOrder& kept, const Node* root);
    class DispatchScope;

    // One event's listeners in order of registration, in one array (a full
    // sort reads them all in one pass over memory); a removed one leaves a
    // gap, found by its registration number in logarithmic time, until the
    // gaps outnumber the listeners.
    class Registered {
    public:
        void add(unsigned long registration, EventListener* listener);
        // Whether it was there.
        bool remove(unsigned long registration);
        // Null when not registered.
        EventListener* find(unsigned long registration) const;
        std::size_t size() const { return count_; }
        bool empty() const { return count_ == 0; }
        template <typename F>
        void forEach(const F& f) const {
            for (const Entry& e : entries_)
                if (e.listener) f(e.listener);
        }

    private:
        struct Entry {
            unsigned long registration;
            EventListener* listener; // null once removed
        };
        std::vector<Entry> entries_; // by registration number
        std::size_t count_ = 0;
    };
    // Each event's listeners (retained).
    std::unordered_map<std::string, Registered> listeners_;
    std::unordered_map<std::string, SortedOrder> sorted_;
    std::unordered_map<std::string, Changes> changes_;
    unsigned long placements_ = 0;
    unsigned long listenerVersion_ = 0; // changes with every registration, removal and priority change
    std::unordered_map<const Node*, std::vector<EventListener*>> nodeListeners_;
    unsigned long registrations_ = 0;
    // Each touch's claimers, in the order they claimed it.
    std::unordered_map<int, std::vector<EventListenerTouchOneByOne*>> claimers_;
    int dispatching_ = 0;                               // dispatches under way
    std::vector<EventListener*> removedDuringDispatch_; // released when the last one ends
    int narrowingOnStage_ = 0;
    ListenerList narrowedList_; // the order narrowed_ was worked out for
    NarrowedBlocks narrowed_;
    std::unordered_set<const Node*> narrowing_;            // the containers of narrowed_
    std::vector<const Node*> narrowingGoneDuringDispatch_; // its blocks' containers, when one went meanwhile: all asked
    bool enabled_ = true;
};

} // namespace engine
