#include "engine/EventDispatcher.h"

#include <algorithm>
#include <cstdint>

#include "engine/Director.h"
#include "engine/EventCustom.h"
#include "engine/EventListenerCustom.h"
#include "engine/EventListenerTouchAllAtOnce.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/EventTouch.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Touch.h"

namespace engine {

// Counts a dispatch under way; the last one to end releases the listeners
// removed meanwhile (they stay alive until then, so that the dispatch's list
// never points at a freed listener).
class EventDispatcher::DispatchScope {
public:
    explicit DispatchScope(EventDispatcher& dispatcher) : dispatcher_(dispatcher) { ++dispatcher_.dispatching_; }
    ~DispatchScope() {
        if (--dispatcher_.dispatching_ > 0) return;
        dispatcher_.narrowingGoneDuringDispatch_.clear();
        std::vector<EventListener*> removed;
        std::swap(removed, dispatcher_.removedDuringDispatch_);
        for (EventListener* l : removed) l->release();
    }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    EventDispatcher& dispatcher_;
};

void EventDispatcher::Registered::add(unsigned long registration, EventListener* listener) {
    // Registration numbers only grow: the array stays in their order.
    entries_.push_back(Entry{registration, listener});
    ++count_;
}

bool EventDispatcher::Registered::remove(unsigned long registration) {
    auto at = std::lower_bound(entries_.begin(), entries_.end(), registration,
                               [](const Entry& e, unsigned long r) { return e.registration < r; });
    if (at == entries_.end() || at->registration != registration || !at->listener) return false;
    at->listener = nullptr;
    --count_;
    if (entries_.size() > 2 * count_ + 16)
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.listener; }),
                       entries_.end());
    return true;
}

EventListener* EventDispatcher::Registered::find(unsigned long registration) const {
    auto at = std::lower_bound(entries_.begin(), entries_.end(), registration,
                               [](const Entry& e, unsigned long r) { return e.registration < r; });
    return at != entries_.end() && at->registration == registration ? at->listener : nullptr;
}

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

void EventDispatcher::addListener(EventListener* listener) {
    listener->retain();
    listener->registered_ = true;
    listener->paused_ = false;
    listener->registration_ = ++registrations_;
    ++listenerVersion_;
    listeners_[listener->getListenerId()].add(listener->registration_, listener);
    noteChange(listener, false);
}

void EventDispatcher::noteChange(const EventListener* listener, bool removed) {
    const std::string& id = listener->getListenerId();
    if (!sorted_.count(id)) return;
    Changes& changes = changes_[id];
    if (changes.overflow) return;
    if (removed) {
        changes.toPlace.erase(listener->registration_);
        changes.removed.insert(listener->registration_);
    } else {
        changes.toPlace.insert(listener->registration_);
    }
    // Past an eighth of the listeners a full sort is as cheap.
    if (changes.toPlace.size() + changes.removed.size() > 64 + getListenerCount(id) / 8) {
        changes = Changes{};
        changes.overflow = true;
    }
}

bool EventDispatcher::placeAnew(const Node* node, bool recursive) {
    if (!node || nodeListeners_.empty()) return false;
    if (sorted_.empty()) {
        const bool any = recursive ? hasSceneGraphListenersIn(node) : nodeListeners_.count(node) > 0;
        if (any) ++placements_;
        return any;
    }
    bool any = false;
    std::vector<const Node*> pending{node};
    while (!pending.empty()) {
        const Node* n = pending.back();
        pending.pop_back();
        if (auto it = nodeListeners_.find(n); it != nodeListeners_.end()) {
            any = true;
            for (EventListener* l : it->second) noteChange(l, false);
        }
        if (recursive)
            for (const Node* child : n->getChildren()) pending.push_back(child);
    }
    if (any) ++placements_;
    return any;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->registered_ || !listener->checkAvailable()) return;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    listener->nodePriority_ = 0;
    nodeListeners_[node].push_back(listener);
    addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener || listener->registered_ || !listener->checkAvailable()) return;
    listener->node_ = nullptr;
    listener->fixedPriority_ = fixedPriority;
    addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    if (!listener || !listener->checkAvailable()) return nullptr;
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::unregister(EventListener* listener) {
    if (!listener->registered_) return;
    listener->registered_ = false;
    ++listenerVersion_;
    auto it = listeners_.find(listener->getListenerId());
    if (it != listeners_.end()) {
        it->second.remove(listener->registration_);
        if (it->second.empty()) listeners_.erase(it);
    }
    noteChange(listener, true);
    if (listener->node_) {
        auto nit = nodeListeners_.find(listener->node_);
        if (nit != nodeListeners_.end()) {
            auto& v = nit->second;
            v.erase(std::remove(v.begin(), v.end(), listener), v.end());
            if (v.empty()) nodeListeners_.erase(nit);
        }
        listener->node_ = nullptr;
    }
    if (listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE) {
        auto* touch = static_cast<EventListenerTouchOneByOne*>(listener);
        for (int id : touch->claimed_) {
            auto cit = claimers_.find(id);
            if (cit == claimers_.end()) continue;
            auto& v = cit->second;
            v.erase(std::remove(v.begin(), v.end(), touch), v.end());
            if (v.empty()) claimers_.erase(cit);
        }
        touch->claimed_.clear();
    }
    if (dispatching_ > 0)
        removedDuringDispatch_.push_back(listener);
    else
        listener->release();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener) unregister(listener);
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    removeEventListenersForListenerId(eventName);
}

void EventDispatcher::removeEventListenersForListenerId(const std::string& listenerId) {
    auto it = listeners_.find(listenerId);
    if (it == listeners_.end()) return;
    std::vector<EventListener*> copy;
    it->second.forEach([&copy](EventListener* l) { copy.push_back(l); });
    for (EventListener* l : copy) unregister(l);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    // A container that narrows touches going (or cleaned up): the blocks are
    // worked out anew, and a dispatch under way asks all of theirs.
    if (narrowing_.count(node)) {
        if (dispatching_ > 0)
            narrowingGoneDuringDispatch_.insert(narrowingGoneDuringDispatch_.end(), narrowing_.begin(),
                                                narrowing_.end());
        narrowing_.clear();
        narrowed_.reset();
        narrowedList_.reset();
    }
    auto it = nodeListeners_.find(node);
    if (it != nodeListeners_.end()) {
        const std::vector<EventListener*> copy = it->second;
        for (EventListener* l : copy) unregister(l);
    }
    if (recursive) {
        for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
    }
}

EventDispatcher::NarrowedBlocks EventDispatcher::narrowedBlocks(const ListenerList& list) {
    if (!list || narrowingOnStage_ <= 0) return nullptr;
    if (list == narrowedList_) return narrowed_;
    // Only a kept order is worth it (a transition's is worked out for every event).
    const auto kept = sorted_.find(EventListenerTouchOneByOne::LISTENER_ID);
    if (kept == sorted_.end() || kept->second.list != list) return nullptr;
    narrowedList_ = list;
    narrowed_.reset();
    narrowing_.clear();
    // Each listener's innermost narrowing container and the child of it its
    // node lies under: a walk up to it (a row's cells are a step or two
    // below), or to the root.
    struct Owner {
        const Node* container = nullptr;
        const Node* child = nullptr;
    };
    auto ownerOf = [](const Node* n) {
        for (const Node* p = n; p; p = p->getParent())
            if (const Node* parent = p->getParent(); parent && parent->narrowsTouchesOf(p)) return Owner{parent, p};
        return Owner{};
    };
    const std::vector<EventListener*>& order = *list;
    std::vector<Owner> ownerAt(order.size());
    std::unordered_map<const Node*, std::size_t> blockOf;
    std::vector<NarrowedBlock> blocks;
    const Node* lastNode = nullptr;
    Owner last;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Node* node = order[i]->node_;
        if (!node) continue;
        // A node's listeners mostly come one after another.
        if (node != lastNode) last = ownerOf(node), lastNode = node;
        const Owner o = last;
        ownerAt[i] = o;
        if (!o.container) continue;
        auto [b, added] = blockOf.emplace(o.container, blocks.size());
        if (added) blocks.push_back(NarrowedBlock{o.container, i, i + 1, {}, {}});
        NarrowedBlock& block = blocks[b->second];
        block.end = i + 1;
        if (!block.children.empty() && block.children.back().child == o.child && block.children.back().end == i)
            ++block.children.back().end;
        else
            block.children.push_back(ChildRun{o.child, i, i + 1});
    }
    // Each block's runs by child, in order within one child, for the look-up.
    for (NarrowedBlock& block : blocks)
        std::stable_sort(block.children.begin(), block.children.end(),
                         [](const ChildRun& a, const ChildRun& b) { return a.child < b.child; });
    if (blocks.empty()) return nullptr;
    // Blocks in order; one within another's stretch (a list inside a page)
    // is left to that one, which asks its listeners as others.
    std::sort(blocks.begin(), blocks.end(), [](const NarrowedBlock& a, const NarrowedBlock& b) {
        return a.begin != b.begin ? a.begin < b.begin : a.end > b.end;
    });
    std::vector<NarrowedBlock> chosen;
    for (NarrowedBlock& b : blocks) {
        if (!chosen.empty() && b.begin < chosen.back().end) continue;
        for (std::size_t i = b.begin; i < b.end; ++i) {
            if (ownerAt[i].container == b.container) continue;
            if (!b.others.empty() && b.others.back().end == i)
                ++b.others.back().end;
            else
                b.others.push_back(Run{i, i + 1});
        }
        narrowing_.insert(b.container);
        chosen.push_back(std::move(b));
    }
    narrowed_ = std::make_shared<const std::vector<NarrowedBlock>>(std::move(chosen));
    return narrowed_;
}

template <typename Ask>
void EventDispatcher::forEachAsked(const std::vector<EventListener*>& list, const NarrowedBlocks& blocks,
                                   const Ask& ask) {
    std::size_t i = 0;
    if (blocks) {
        std::vector<const Node*> taking;
        std::vector<Run> runs;
        for (const NarrowedBlock& b : *blocks) {
            for (; i < b.begin; ++i)
                if (!ask(list[i])) return;
            i = b.end;
            // Asked when the dispatch comes here: a listener before may have moved the items.
            taking.clear();
            const bool gone = std::find(narrowingGoneDuringDispatch_.begin(), narrowingGoneDuringDispatch_.end(),
                                        b.container) != narrowingGoneDuringDispatch_.end();
            if (gone || !b.container->childrenTakingTouches(taking)) {
                for (std::size_t j = b.begin; j < b.end; ++j)
                    if (!ask(list[j])) return;
                continue;
            }
            runs = b.others;
            auto byChild = [](const ChildRun& r, const Node* c) { return r.child < c; };
            for (const Node* child : taking)
                for (auto f = std::lower_bound(b.children.begin(), b.children.end(), child, byChild);
                     f != b.children.end() && f->child == child; ++f)
                    runs.push_back(Run{f->begin, f->end});
            std::sort(runs.begin(), runs.end(), [](const Run& x, const Run& y) { return x.begin < y.begin; });
            for (const Run& r : runs)
                for (std::size_t j = r.begin; j < r.end; ++j)
                    if (!ask(list[j])) return;
        }
    }
    for (; i < list.size(); ++i)
        if (!ask(list[i])) return;
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> all;
    for (auto& entry : listeners_) entry.second.forEach([&all](EventListener* l) { all.push_back(l); });
    for (EventListener* l : all) unregister(l);
    listeners_.clear();
    nodeListeners_.clear();
    sorted_.clear();
    changes_.clear();
    claimers_.clear();
    narrowing_.clear();
    narrowed_.reset();
    narrowedList_.reset();
}

void EventDispatcher::setPausedForTarget(Node* node, bool paused, bool recursive) {
    if (!node) return;
    auto it = nodeListeners_.find(node);
    if (it != nodeListeners_.end()) {
        for (EventListener* l : it->second) l->paused_ = paused;
    }
    if (recursive) {
        for (Node* child : node->getChildren()) setPausedForTarget(child, paused, true);
    }
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    setPausedForTarget(node, true, recursive);
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    setPausedForTarget(node, false, recursive);
}

void EventDispatcher::setPriority(EventListener* listener, int priority) {
    if (!listener || !listener->registered_) return;
    ++listenerVersion_;
    if (listener->node_)
        listener->nodePriority_ = priority;
    else
        listener->fixedPriority_ = priority;
    noteChange(listener, false);
}

bool EventDispatcher::hasSceneGraphListenersIn(const Node* node) const {
    if (!node || nodeListeners_.empty()) return false;
    if (nodeListeners_.count(node)) return true;
    for (const Node* child : node->getChildren())
        if (hasSceneGraphListenersIn(child)) return true;
    return false;
}

bool EventDispatcher::hasEventListener(const std::string& listenerId) const { return getListenerCount(listenerId) > 0; }

std::size_t EventDispatcher::getListenerCount(const std::string& listenerId) const {
    auto it = listeners_.find(listenerId);
    return it == listeners_.end() ? 0 : it->second.size();
}

bool EventDispatcher::isActive(const EventListener* l) {
    if (!l->registered_ || !l->enabled_ || l->paused_) return false;
    return !l->node_ || l->node_->isRunning();
}

namespace {

// Listeners by what their order starts with.
enum ListenerGroup : int { FIXED_FIRST = 0, SCENE_GRAPH = 1, FIXED_LAST = 2 };

// Where a node is drawn among its siblings: by z-order, then in order of
// arrival, each with its whole subtree. The parent itself is drawn where a
// child with OWN_PLACE would be: after its children with a negative z-order,
// before the others (orders of arrival start at 1).
struct DrawKey {
    int z;
    unsigned long arrival;
    bool operator<(const DrawKey& o) const { return z != o.z ? z < o.z : arrival < o.arrival; }
};
constexpr DrawKey OWN_PLACE{0, 0};

DrawKey drawKey(const Node* n) { return DrawKey{n->getLocalZOrder(), n->getOrderOfArrival()}; }

// Of two nodes of the running scene, > 0 when a is drawn after b, < 0 when
// before; 0 when neither is on it, and a node off it counts as drawn first.
int compareDrawOrder(const Node* a, const Node* b, const Node* root) {
    // Reused: a placement compares thousands of pairs, and allocating the
    // paths afresh would cost more than walking them.
    thread_local std::vector<const Node*> pathA;
    thread_local std::vector<const Node*> pathB;
    pathA.clear();
    pathB.clear();
    for (const Node* n = a; n; n = n->getParent()) pathA.push_back(n);
    for (const Node* n = b; n; n = n->getParent()) pathB.push_back(n);
    const bool onA = root && pathA.back() == root;
    const bool onB = root && pathB.back() == root;
    if (!onA || !onB) return onA == onB ? 0 : (onA ? 1 : -1);
    std::size_t i = pathA.size();
    std::size_t j = pathB.size();
    while (i > 0 && j > 0 && pathA[i - 1] == pathB[j - 1]) {
        --i;
        --j;
    }
    if (i == 0 && j == 0) return 0;
    // Below the last common node: two siblings, or (a being an ancestor of b, or b of a) a node and its own place.
    const DrawKey x = i == 0 ? OWN_PLACE : drawKey(pathA[i - 1]);
    const DrawKey y = j == 0 ? OWN_PLACE : drawKey(pathB[j - 1]);
    return y < x ? 1 : -1;
}

// Whether a listener goes before another in dispatch order. drawnLater() is
// asked only of two scene-graph listeners of the same global z-order: > 0
// when the first one's node is drawn after the other's, < 0 when before, 0
// for one node (or neither on the scene).
template <typename Key, typename DrawnLater>
bool orderedBefore(const Key& a, const Key& b, const DrawnLater& drawnLater) {
    if (a.group != b.group) return a.group < b.group;
    if (a.group == SCENE_GRAPH) {
        if (a.globalZ != b.globalZ) return a.globalZ > b.globalZ;
        const int order = drawnLater();
        if (order != 0) return order > 0;
    }
    if (a.priority != b.priority) return a.priority < b.priority;
    return a.registration < b.registration;
}

// Numbers of nodes found by address, kept in one table (open addressing), so
// that a large tree costs no allocation per node.
class NodeIndex {
public:
    explicit NodeIndex(std::size_t expected) { rehash(expected); }
    // The number of n, and whether it was not there and got fresh.
    std::pair<long, bool> insert(const Node* n, long fresh) {
        if (2 * (count_ + 1) > slots_.size()) rehash(slots_.size());
        Slot& s = slots_[find(n)];
        if (s.node) return {s.number, false};
        s = Slot{n, fresh};
        ++count_;
        return {fresh, true};
    }
    // Starts loading n's slot, for an insert or look-up soon after.
    void prefetch(const Node* n) const { __builtin_prefetch(&slots_[home(n)]); }
    // The number of n, or -1.
    long at(const Node* n) const {
        const Slot& s = slots_[find(n)];
        return s.node ? s.number : -1;
    }

private:
    struct Slot {
        const Node* node = nullptr;
        long number = -1;
    };
    // n's slot, or the free one where it would go.
    std::size_t home(const Node* n) const {
        const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(n));
        return static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ULL) >> shift_);
    }
    std::size_t find(const Node* n) const {
        std::size_t i = home(n);
        while (slots_[i].node && slots_[i].node != n) i = (i + 1) & (slots_.size() - 1);
        return i;
    }
    // Room for at least `count` nodes at half load.
    void rehash(std::size_t count) {
        std::size_t size = 16;
        shift_ = 60;
        while (size < 2 * count) {
            size *= 2;
            --shift_;
        }
        std::vector<Slot> old(size);
        std::swap(old, slots_);
        for (const Slot& s : old)
            if (s.node) slots_[find(s.node)] = s;
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    int shift_ = 60;
};

// The drawing order of some nodes of a tree, worked out from them and their
// ancestors only, so that it costs no walk of a large scene.
class DrawnTree {
public:
    explicit DrawnTree(std::size_t expected) : index_(expected + 64) { tree_.reserve(expected + 64); }

    // The entry of node n (added with its ancestors when new).
    long add(const Node* n) {
        // A node's listeners mostly come one after another.
        if (!tree_.empty() && tree_[static_cast<std::size_t>(last_)].node == n) return last_;
        const auto [found, added] = index_.insert(n, static_cast<long>(tree_.size()));
        last_ = found;
        if (!added) return found;
        tree_.push_back(Entry{n, -1, drawKey(n)});
        long child = found;
        for (const Node* p = n->getParent(); p; p = p->getParent()) {
            const auto [up, fresh] = index_.insert(p, static_cast<long>(tree_.size()));
            tree_[static_cast<std::size_t>(child)].parent = up;
            if (!fresh) break;
            tree_.push_back(Entry{p, -1, drawKey(p)});
            child = up;
        }
        return found;
    }

    // Starts loading what add(n) reads first.
    void prefetch(const Node* n) const { index_.prefetch(n); }

    // Each entry's place in the drawing order of root's tree (a larger
    // number is drawn later), or -1 off that tree.
    std::vector<long> number(const Node* root) const {
        std::vector<long> position(tree_.size(), -1);
        const long top = root ? index_.at(root) : -1;
        if (top < 0) return position;
        // Each entry's children, in drawing order, as a range of one list:
        // grouped by parent in one counting pass, then each group sorted
        // (entries come mostly in order of arrival already).
        std::vector<std::pair<long, long>> range(tree_.size(), {0, 0});
        for (const Entry& e : tree_)
            if (e.parent >= 0) ++range[static_cast<std::size_t>(e.parent)].second;
        long start = 0;
        for (auto& r : range) {
            r.first = start;
            start += r.second;
            r.second = r.first;
        }
        std::vector<long> children(static_cast<std::size_t>(start));
        for (std::size_t e = 0; e < tree_.size(); ++e)
            if (tree_[e].parent >= 0)
                children[static_cast<std::size_t>(range[static_cast<std::size_t>(tree_[e].parent)].second++)] =
                    static_cast<long>(e);
        auto drawnBefore = [this](long a, long b) {
            return tree_[static_cast<std::size_t>(a)].key < tree_[static_cast<std::size_t>(b)].key;
        };
        for (const auto& r : range) {
            const auto first = children.begin() + r.first, last = children.begin() + r.second;
            if (r.second - r.first > 1 && !std::is_sorted(first, last, drawnBefore))
                std::sort(first, last, drawnBefore);
        }
        long next = 0;
        numberFrom(top, children, range, next, position);
        return position;
    }

private:
    struct Entry {
        const Node* node;
        long parent; // entry, -1 for the top
        DrawKey key;
    };

    // Numbers entry e and its subtree in drawing order (back to front).
    void numberFrom(long e, const std::vector<long>& children, const std::vector<std::pair<long, long>>& range,
                    long& next, std::vector<long>& position) const {
        long i = range[static_cast<std::size_t>(e)].first;
        const long end = range[static_cast<std::size_t>(e)].second;
        for (; i < end && tree_[static_cast<std::size_t>(children[static_cast<std::size_t>(i)])].key < OWN_PLACE; ++i)
            numberFrom(children[static_cast<std::size_t>(i)], children, range, next, position);
        position[static_cast<std::size_t>(e)] = next++;
        for (; i < end; ++i) numberFrom(children[static_cast<std::size_t>(i)], children, range, next, position);
    }

    std::vector<Entry> tree_;
    NodeIndex index_;
    long last_ = -1;
};

} // namespace

struct EventDispatcher::OrderKey {
    int group;     // fixed priority < 0, scene graph, fixed priority >= 0
    float globalZ; // of the node: higher first
    int priority;  // node priority, or the fixed one
    unsigned long registration;
};

EventDispatcher::OrderKey EventDispatcher::orderKey(const EventListener* l) {
    if (l->node_) return OrderKey{SCENE_GRAPH, l->node_->getGlobalZOrder(), l->nodePriority_, l->registration_};
    return OrderKey{l->fixedPriority_ < 0 ? FIXED_FIRST : FIXED_LAST, 0, l->fixedPriority_, l->registration_};
}

bool EventDispatcher::goesBefore(const EventListener* a, const EventListener* b, const Node* root) {
    return orderedBefore(orderKey(a), orderKey(b), [a, b, root] {
        return a->node_ == b->node_ ? 0 : compareDrawOrder(a->node_, b->node_, root);
    });
}

bool EventDispatcher::placeMarked(const std::string& listenerId, SortedOrder& kept, const Node* root) {
    // Every change of drawing order since must have been told to this dispatcher.
    if (Node::getDrawOrderVersion() - kept.drawOrderVersion != placements_ - kept.placements) return false;
    auto cit = changes_.find(listenerId);
    if (cit == changes_.end()) return true;
    const Changes& changes = cit->second;
    if (changes.overflow) return false;
    const auto& registered = listeners_.at(listenerId);
    std::vector<EventListener*> placing;
    placing.reserve(changes.toPlace.size());
    for (unsigned long r : changes.toPlace)
        if (EventListener* l = registered.find(r)) placing.push_back(l);
    auto before = [root](const EventListener* a, const EventListener* b) { return goesBefore(a, b, root); };
    std::sort(placing.begin(), placing.end(), before);
    // The kept ones left in place: a registration outside the changed ones'
    // range needs no look-up (new rows are all later than the kept ones).
    unsigned long low = ~0UL, high = 0;
    for (const auto* set : {&changes.toPlace, &changes.removed})
        for (unsigned long r : *set) low = std::min(low, r), high = std::max(high, r);
    std::vector<EventListener*> stay;
    std::vector<unsigned long> stayRegistrations;
    stay.reserve(kept.registrations.size());
    stayRegistrations.reserve(kept.registrations.size());
    for (std::size_t i = 0; i < kept.registrations.size(); ++i) {
        const unsigned long r = kept.registrations[i];
        if (r >= low && r <= high && (changes.toPlace.count(r) || changes.removed.count(r))) continue;
        stay.push_back((*kept.list)[i]);
        stayRegistrations.push_back(r);
    }
    // Where each goes, each after the last placed (they are in order
    // themselves); then one pass puts them there, so that placing costs a
    // search each and not a shift of the whole list.
    std::vector<std::size_t> places;
    places.reserve(placing.size());
    auto from = stay.begin();
    for (const EventListener* l : placing) {
        from = std::upper_bound(from, stay.end(), l, before);
        places.push_back(static_cast<std::size_t>(from - stay.begin()));
    }
    std::vector<EventListener*> list;
    std::vector<unsigned long> registrations;
    list.reserve(stay.size() + placing.size());
    registrations.reserve(stay.size() + placing.size());
    for (std::size_t i = 0, p = 0; i <= stay.size(); ++i) {
        for (; p < placing.size() && places[p] == i; ++p) {
            list.push_back(placing[p]);
            registrations.push_back(placing[p]->registration_);
        }
        if (i == stay.size()) break;
        list.push_back(stay[i]);
        registrations.push_back(stayRegistrations[i]);
    }
    kept.list = std::make_shared<const std::vector<EventListener*>>(std::move(list));
    kept.registrations = std::move(registrations);
    return true;
}

EventDispatcher::ListenerList EventDispatcher::sortedListeners(const std::string& listenerId) {
    auto it = listeners_.find(listenerId);
    if (it == listeners_.end()) return nullptr;
    Director* director = Director::getInstance();
    const Node* root = director->getRunningSceneOrTransition();
    const bool keep = !director->isInTransition();
    auto kept = sorted_.find(listenerId);
    if (keep && kept != sorted_.end() && kept->second.listenerVersion == listenerVersion_ &&
        kept->second.drawOrderVersion == Node::getDrawOrderVersion() && kept->second.root == root)
        return kept->second.list;
    if (keep && kept != sorted_.end() && kept->second.root == root && placeMarked(listenerId, kept->second, root)) {
        kept->second.listenerVersion = listenerVersion_;
        kept->second.drawOrderVersion = Node::getDrawOrderVersion();
        kept->second.placements = placements_;
        changes_.erase(listenerId);
        return kept->second.list;
    }
    struct Key {
        OrderKey order;
        long position; // of the node in drawing order (-1 off the scene or no node); first its drawn entry
        EventListener* listener;
    };
    // Where each listener's node is drawn.
    const bool transition = director->isInTransition();
    std::vector<Key> keys;
    keys.reserve(it->second.size());
    DrawnTree drawn(transition ? 0 : it->second.size());
    std::vector<EventListener*> all;
    all.reserve(it->second.size());
    it->second.forEach([&all](EventListener* l) { all.push_back(l); });
    // Bound by memory latency: what the next listeners read is loaded ahead.
    constexpr std::size_t AHEAD = 8;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i + 2 * AHEAD < all.size()) __builtin_prefetch(all[i + 2 * AHEAD]);
        if (i + AHEAD < all.size())
            if (const Node* next = all[i + AHEAD]->node_) {
                __builtin_prefetch(next);
                if (!transition) drawn.prefetch(next);
            }
        EventListener* l = all[i];
        keys.push_back(Key{orderKey(l), -1, l});
        if (l->node_ && !transition) keys.back().position = drawn.add(l->node_);
    }
    if (transition) {
        // The transition draws scenes that are not its children: take its own drawing order.
        std::vector<Node*> nodes;
        director->getRunningSceneOrTransition()->appendNodesInDrawOrder(nodes);
        std::unordered_map<const Node*, long> drawIndex;
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodeListeners_.count(nodes[i])) drawIndex[nodes[i]] = static_cast<long>(i);
        for (Key& k : keys) {
            if (k.order.group != SCENE_GRAPH) continue;
            const auto f = drawIndex.find(k.listener->node_);
            k.position = f == drawIndex.end() ? -1L : f->second;
        }
    } else {
        const std::vector<long> place = drawn.number(root);
        for (Key& k : keys)
            if (k.order.group == SCENE_GRAPH) k.position = place[static_cast<std::size_t>(k.position)];
    }
    // The order of orderedBefore() in linear time for the scene-graph
    // listeners, which are most: bucketed by drawing position front to back
    // (off the scene, -1, last), each bucket kept in order of registration
    // (the keys' order) and then put by priority; a stable pass by global z
    // when those differ. The fixed-priority ones are sorted.
    auto before = [](const Key& a, const Key& b) {
        return orderedBefore(a.order, b.order,
                             [&a, &b] { return (a.position > b.position) - (a.position < b.position); });
    };
    auto byPriority = [](const Key& a, const Key& b) { return a.order.priority < b.order.priority; };
    long top = -1;
    for (const Key& k : keys)
        if (k.order.group == SCENE_GRAPH) top = std::max(top, k.position);
    // Bucket b (top - position) starts at bucket[b] once counted and summed,
    // and ends there once filled.
    std::vector<long> bucket(static_cast<std::size_t>(top + 3), 0);
    auto bucketOf = [top](const Key& k) { return static_cast<std::size_t>(top - k.position); };
    std::vector<Key> ordered;
    ordered.reserve(keys.size());
    for (const Key& k : keys)
        if (k.order.group == FIXED_FIRST) ordered.push_back(k);
    std::sort(ordered.begin(), ordered.end(), before);
    const std::size_t sceneStart = ordered.size();
    const auto firstScene =
        std::find_if(keys.begin(), keys.end(), [](const Key& k) { return k.order.group == SCENE_GRAPH; });
    std::size_t sceneCount = 0;
    bool oneZ = true;
    for (const Key& k : keys) {
        if (k.order.group != SCENE_GRAPH) continue;
        ++bucket[bucketOf(k) + 1];
        ++sceneCount;
        oneZ = oneZ && k.order.globalZ == firstScene->order.globalZ;
    }
    for (std::size_t b = 1; b < bucket.size(); ++b) bucket[b] += bucket[b - 1];
    ordered.resize(sceneStart + sceneCount, keys.front());
    for (const Key& k : keys)
        if (k.order.group == SCENE_GRAPH) ordered[sceneStart + static_cast<std::size_t>(bucket[bucketOf(k)]++)] = k;
    // bucket[b] now ends bucket b.
    for (std::size_t b = 0, from = 0; b + 1 < bucket.size(); from = static_cast<std::size_t>(bucket[b++])) {
        const auto first = ordered.begin() + static_cast<long>(sceneStart + from);
        const auto last = ordered.begin() + static_cast<long>(sceneStart) + bucket[b];
        if (last - first > 1 && !std::is_sorted(first, last, byPriority)) std::stable_sort(first, last, byPriority);
    }
    if (!oneZ)
        std::stable_sort(ordered.begin() + static_cast<long>(sceneStart), ordered.end(),
                         [](const Key& a, const Key& b) { return a.order.globalZ > b.order.globalZ; });
    const std::size_t lastStart = ordered.size();
    for (const Key& k : keys)
        if (k.order.group == FIXED_LAST) ordered.push_back(k);
    std::sort(ordered.begin() + static_cast<long>(lastStart), ordered.end(), before);
    keys.swap(ordered);
    std::vector<EventListener*> list;
    std::vector<unsigned long> registrations;
    list.reserve(keys.size());
    registrations.reserve(keys.size());
    for (const Key& k : keys) {
        list.push_back(k.listener);
        registrations.push_back(k.order.registration);
    }
    auto shared = std::make_shared<const std::vector<EventListener*>>(std::move(list));
    changes_.erase(listenerId);
    if (keep) {
        sorted_[listenerId] = SortedOrder{listenerVersion_, Node::getDrawOrderVersion(), placements_, root,
                                          shared,           std::move(registrations)};
    } else {
        sorted_.erase(listenerId);
    }
    return shared;
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!enabled_ || !event) return;
    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        return;
    }
    auto* custom = static_cast<EventCustom*>(event);
    const DispatchScope scope(*this);
    const ListenerList listeners = sortedListeners(custom->getEventName());
    if (!listeners) return;
    for (EventListener* l : *listeners) {
        if (!isActive(l) || l->getType() != EventListener::Type::CUSTOM) continue;
        auto callback = static_cast<EventListenerCustom*>(l)->onEvent;
        if (!callback) continue;
        event->setCurrentTarget(l->node_);
        callback(custom);
        if (event->isStopped()) break;
    }
    event->setCurrentTarget(nullptr);
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    EventCustom event(eventName, userData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    const DispatchScope scope(*this);
    const std::vector<EventListener*> none;
    const ListenerList oneByOneList = sortedListeners(EventListenerTouchOneByOne::LISTENER_ID);
    const ListenerList allAtOnceList = sortedListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    const std::vector<EventListener*>* oneByOne = oneByOneList ? oneByOneList.get() : &none;
    const std::vector<EventListener*>* allAtOnce = allAtOnceList ? allAtOnceList.get() : &none;
    if (oneByOne->empty() && allAtOnce->empty()) return;

    const EventTouch::EventCode code = event->getEventCode();
    const NarrowedBlocks blocks =
        code == EventTouch::EventCode::BEGAN ? narrowedBlocks(oneByOneList) : NarrowedBlocks();
    std::vector<Touch*> remaining = event->getTouches();
    bool stopped = false;

    for (Touch* touch : event->getTouches()) {
        if (oneByOne->empty()) break;
        const int id = touch->getId();
        bool swallowed = false;
        // A touch's later phases go only to its claimers, in the order they claimed it.
        auto handle = [&](EventListenerTouchOneByOne* l, bool claimed) {
            if (event->isStopped()) {
                stopped = true;
                return false;
            }
            if (claimed && l->isSwallowTouches()) {
                swallowed = true;
                return false;
            }
            return true;
        };
        if (code == EventTouch::EventCode::BEGAN) {
            // A new touch with a reused id: forget claims whose end was never seen.
            if (auto stale = claimers_.find(id); stale != claimers_.end()) {
                for (EventListenerTouchOneByOne* l : stale->second) l->unclaim(id);
                claimers_.erase(stale);
            }
            forEachAsked(*oneByOne, blocks, [&](EventListener* base) {
                auto* l = static_cast<EventListenerTouchOneByOne*>(base);
                if (!isActive(l)) return true;
                auto began = l->onTouchBegan;
                if (!began) return true;
                event->setCurrentTarget(l->node_);
                const bool claimed = began(touch, event);
                if (claimed && l->registered_ && !l->hasClaimed(id)) {
                    l->claim(id);
                    claimers_[id].push_back(l);
                }
                return handle(l, claimed);
            });
        } else if (auto found = claimers_.find(id); found != claimers_.end()) {
            const std::vector<EventListenerTouchOneByOne*> claimers = found->second;
            if (code != EventTouch::EventCode::MOVED) {
                for (EventListenerTouchOneByOne* l : claimers) l->unclaim(id);
                claimers_.erase(found);
            }
            for (EventListenerTouchOneByOne* l : claimers) {
                // Removed, or released by an earlier claimer's handler, meanwhile.
                if (code == EventTouch::EventCode::MOVED && !l->hasClaimed(id)) continue;
                if (!l->registered_) continue;
                if (!isActive(l)) continue;
                auto handler = code == EventTouch::EventCode::MOVED   ? l->onTouchMoved
                               : code == EventTouch::EventCode::ENDED ? l->onTouchEnded
                                                                      : l->onTouchCancelled;
                event->setCurrentTarget(l->node_);
                if (handler) handler(touch, event);
                if (!handle(l, true)) break;
            }
        }
        if (swallowed || stopped)
            remaining.erase(std::remove(remaining.begin(), remaining.end(), touch), remaining.end());
        if (stopped) break;
    }

    if (!stopped && !remaining.empty()) {
        for (EventListener* base : *allAtOnce) {
            auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
            if (!isActive(l)) continue;
            auto handler = code == EventTouch::EventCode::BEGAN   ? l->onTouchesBegan
                           : code == EventTouch::EventCode::MOVED ? l->onTouchesMoved
                           : code == EventTouch::EventCode::ENDED ? l->onTouchesEnded
                                                                  : l->onTouchesCancelled;
            if (!handler) continue;
            event->setCurrentTarget(l->node_);
            handler(remaining, event);
            if (event->isStopped()) break;
        }
    }
    event->setCurrentTarget(nullptr);
}

} // namespace engine
