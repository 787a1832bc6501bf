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

namespace {
// Holds one reference to each listener of a dispatch.
class RetainedListeners {
public:
    explicit RetainedListeners(std::vector<EventListener*> list) : list_(std::move(list)) {
        for (EventListener* l : list_) l->retain();
    }
    ~RetainedListeners() {
        for (EventListener* l : list_) l->release();
    }
    RetainedListeners(const RetainedListeners&) = delete;
    RetainedListeners& operator=(const RetainedListeners&) = delete;
    const std::vector<EventListener*>& list() const { return list_; }
    bool empty() const { return list_.empty(); }

private:
    std::vector<EventListener*> list_;
};
} // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

void EventDispatcher::addListener(EventListener* listener) {
    listener->retain();
    listener->registered_ = true;
    listener->paused_ = false;
    listener->registration_ = ++registrations_;
    ++listenerVersion_;
    listeners_[listener->getListenerId()].push_back(listener);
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
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), listener), v.end());
        if (v.empty()) listeners_.erase(it);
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
    if (listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE)
        static_cast<EventListenerTouchOneByOne*>(listener)->claimed_.clear();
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
    const std::vector<EventListener*> copy = it->second;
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
    for (auto& entry : listeners_) all.insert(all.end(), entry.second.begin(), entry.second.end());
    for (EventListener* l : all) unregister(l);
    listeners_.clear();
    nodeListeners_.clear();
    sorted_.clear();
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

std::vector<EventListener*> EventDispatcher::sortedListeners(const std::string& listenerId) {
    auto it = listeners_.find(listenerId);
    if (it == listeners_.end()) return {};
    Director* director = Director::getInstance();
    const Node* root = director->getRunningSceneOrTransition();
    const bool keep = !director->isInTransition();
    auto kept = sorted_.find(listenerId);
    if (keep && kept != sorted_.end() && kept->second.listenerVersion == listenerVersion_ &&
        kept->second.drawOrderVersion == Node::getDrawOrderVersion() && kept->second.root == root)
        return kept->second.list;
    std::vector<EventListener*> list = it->second;

    // Position of each node in drawing order (back to front) of the running scene.
    std::unordered_map<const Node*, long> drawIndex;
    const auto graphCount = std::count_if(list.begin(), list.end(), [](EventListener* l) { return l->node_; });
    if (graphCount > 1) {
        if (Scene* root = Director::getInstance()->getRunningSceneOrTransition()) {
            std::vector<Node*> nodes;
            root->appendNodesInDrawOrder(nodes);
            for (std::size_t i = 0; i < nodes.size(); ++i) drawIndex[nodes[i]] = static_cast<long>(i);
        }
    }
    auto group = [](const EventListener* l) { return l->node_ ? 1 : (l->fixedPriority_ < 0 ? 0 : 2); };
    auto indexOf = [&drawIndex](const Node* n) {
        auto f = drawIndex.find(n);
        return f == drawIndex.end() ? -1L : f->second;
    };
    std::stable_sort(list.begin(), list.end(), [&](const EventListener* a, const EventListener* b) {
        const int ga = group(a), gb = group(b);
        if (ga != gb) return ga < gb;
        if (ga != 1) {
            if (a->fixedPriority_ != b->fixedPriority_) return a->fixedPriority_ < b->fixedPriority_;
            return a->registration_ < b->registration_;
        }
        if (a->node_ != b->node_) {
            const float za = a->node_->getGlobalZOrder(), zb = b->node_->getGlobalZOrder();
            if (za != zb) return za > zb;
            return indexOf(a->node_) > indexOf(b->node_);
        }
        if (a->nodePriority_ != b->nodePriority_) return a->nodePriority_ < b->nodePriority_;
        return a->registration_ < b->registration_;
    });
    if (keep) {
        sorted_[listenerId] = SortedOrder{listenerVersion_, Node::getDrawOrderVersion(), root, list};
    } else {
        sorted_.erase(listenerId);
    }
    return list;
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!enabled_ || !event) return;
    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        return;
    }
    auto* custom = static_cast<EventCustom*>(event);
    RetainedListeners listeners(sortedListeners(custom->getEventName()));
    for (EventListener* l : listeners.list()) {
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
    RetainedListeners oneByOne(sortedListeners(EventListenerTouchOneByOne::LISTENER_ID));
    RetainedListeners allAtOnce(sortedListeners(EventListenerTouchAllAtOnce::LISTENER_ID));
    if (oneByOne.empty() && allAtOnce.empty()) return;

    const EventTouch::EventCode code = event->getEventCode();
    std::vector<Touch*> remaining = event->getTouches();
    bool stopped = false;

    for (Touch* touch : event->getTouches()) {
        if (oneByOne.empty()) break;
        const int id = touch->getId();
        if (code == EventTouch::EventCode::BEGAN) {
            // A new touch with a reused id: forget claims whose end was never seen.
            for (EventListener* l : oneByOne.list()) static_cast<EventListenerTouchOneByOne*>(l)->unclaim(id);
        }
        bool swallowed = false;
        for (EventListener* base : oneByOne.list()) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(base);
            bool claimed = false;
            if (code == EventTouch::EventCode::BEGAN) {
                if (!isActive(l)) continue;
                auto began = l->onTouchBegan;
                if (!began) continue;
                event->setCurrentTarget(l->node_);
                claimed = began(touch, event);
                if (claimed && l->registered_) l->claim(id);
            } else {
                if (!l->hasClaimed(id)) continue;
                if (code != EventTouch::EventCode::MOVED) l->unclaim(id);
                if (!isActive(l)) continue;
                claimed = true;
                auto handler = code == EventTouch::EventCode::MOVED   ? l->onTouchMoved
                               : code == EventTouch::EventCode::ENDED ? l->onTouchEnded
                                                                      : l->onTouchCancelled;
                event->setCurrentTarget(l->node_);
                if (handler) handler(touch, event);
            }
            if (event->isStopped()) {
                stopped = true;
                break;
            }
            if (claimed && l->isSwallowTouches()) {
                swallowed = true;
                break;
            }
        }
        if (swallowed || stopped)
            remaining.erase(std::remove(remaining.begin(), remaining.end(), touch), remaining.end());
        if (stopped) break;
    }

    if (!stopped && !remaining.empty()) {
        for (EventListener* base : allAtOnce.list()) {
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
