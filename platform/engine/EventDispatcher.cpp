#include "engine/EventDispatcher.h"

#include <algorithm>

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
        std::vector<EventListener*> removed;
        std::swap(removed, dispatcher_.removedDuringDispatch_);
        for (EventListener* l : removed) l->release();
    }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    EventDispatcher& dispatcher_;
};

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

void EventDispatcher::addListener(EventListener* listener) {
    listener->retain();
    listener->registered_ = true;
    listener->paused_ = false;
    listener->registration_ = ++registrations_;
    ++listenerVersion_;
    listeners_[listener->getListenerId()].emplace(listener->registration_, listener);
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
        it->second.erase(listener->registration_);
        if (it->second.empty()) listeners_.erase(it);
    }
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
    for (const auto& entry : it->second) copy.push_back(entry.second);
    for (EventListener* l : copy) unregister(l);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    auto it = nodeListeners_.find(node);
    if (it != nodeListeners_.end()) {
        const std::vector<EventListener*> copy = it->second;
        for (EventListener* l : copy) unregister(l);
    }
    if (recursive) {
        for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> all;
    for (auto& entry : listeners_)
        for (const auto& registered : entry.second) all.push_back(registered.second);
    for (EventListener* l : all) unregister(l);
    listeners_.clear();
    nodeListeners_.clear();
    sorted_.clear();
    claimers_.clear();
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
    // Position of each listening node in drawing order (back to front) of the running scene.
    std::unordered_map<const Node*, long> drawIndex;
    const auto graphCount = std::count_if(it->second.begin(), it->second.end(),
                                          [](const auto& entry) { return entry.second->node_ != nullptr; });
    Scene* scene = director->getRunningSceneOrTransition();
    if (graphCount > 1 && scene) {
        std::vector<Node*> nodes;
        scene->appendNodesInDrawOrder(nodes);
        drawIndex.reserve(nodeListeners_.size());
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodeListeners_.count(nodes[i])) drawIndex[nodes[i]] = static_cast<long>(i);
    }
    // What orders a listener, looked up once for each.
    struct Key {
        int group;     // 0: fixed < 0, 1: scene graph, 2: fixed >= 0
        int priority;  // fixed priority, or node priority
        float globalZ; // scene graph: higher first
        long index;    // scene graph: drawn later first (-1 off the scene)
        const Node* node;
        unsigned long registration;
        EventListener* listener;
    };
    std::vector<Key> keys;
    keys.reserve(it->second.size());
    for (const auto& entry : it->second) {
        EventListener* l = entry.second;
        if (l->node_) {
            auto f = drawIndex.find(l->node_);
            keys.push_back(Key{1, l->nodePriority_, l->node_->getGlobalZOrder(), f == drawIndex.end() ? -1L : f->second,
                               l->node_, l->registration_, l});
        } else {
            keys.push_back(Key{l->fixedPriority_ < 0 ? 0 : 2, l->fixedPriority_, 0, 0, nullptr, l->registration_, l});
        }
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.group != b.group) return a.group < b.group;
        if (a.group == 1 && a.node != b.node) {
            if (a.globalZ != b.globalZ) return a.globalZ > b.globalZ;
            return a.index > b.index;
        }
        if (a.priority != b.priority) return a.priority < b.priority;
        return a.registration < b.registration;
    });
    std::vector<EventListener*> list;
    list.reserve(keys.size());
    for (const Key& k : keys) list.push_back(k.listener);
    auto shared = std::make_shared<const std::vector<EventListener*>>(std::move(list));
    if (keep) {
        sorted_[listenerId] = SortedOrder{listenerVersion_, Node::getDrawOrderVersion(), root, shared};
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
            for (EventListener* base : *oneByOne) {
                auto* l = static_cast<EventListenerTouchOneByOne*>(base);
                if (!isActive(l)) continue;
                auto began = l->onTouchBegan;
                if (!began) continue;
                event->setCurrentTarget(l->node_);
                const bool claimed = began(touch, event);
                if (claimed && l->registered_ && !l->hasClaimed(id)) {
                    l->claim(id);
                    claimers_[id].push_back(l);
                }
                if (!handle(l, claimed)) break;
            }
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
