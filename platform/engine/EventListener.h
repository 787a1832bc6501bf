#pragma once
// Base of event listeners. A listener is registered with the event dispatcher
// either for a node (scene-graph priority: called in the node's front-to-back
// drawing order, only while the node is running and not paused, and dropped
// when the node is cleaned up) or with a fixed priority (always called; lower
// first; negative ones before all scene-graph listeners, others after).
// The dispatcher holds one reference while the listener is registered.
// A listener can be registered once; clone() makes a fresh, unregistered copy.

#include <string>

#include "engine/Ref.h"

namespace engine {

class Node;
class EventDispatcher;

class EventListener : public Ref {
public:
    enum class Type { CUSTOM, TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE };

    ~EventListener() override;

    Type getType() const { return type_; }
    // Events with this id reach the listener: the event name for custom
    // listeners, a fixed id per touch listener kind.
    const std::string& getListenerId() const { return listenerId_; }

    // True when the listener has what it needs to be registered.
    virtual bool checkAvailable() = 0;
    virtual EventListener* clone() = 0;

    // A disabled listener stays registered but is not called.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isRegistered() const { return registered_; }
    bool isPaused() const { return paused_; }
    // The node of a scene-graph listener, or null.
    Node* getAssociatedNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }

protected:
    EventListener() = default;
    // Sets the kind and id; returns true.
    bool init(Type type, const std::string& listenerId);

private:
    friend class EventDispatcher;

    Type type_ = Type::CUSTOM;
    std::string listenerId_;
    bool enabled_ = true;
    bool registered_ = false;
    bool paused_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    // Orders listeners of the same node (set through EventDispatcher::setPriority).
    int nodePriority_ = 0;
    unsigned long registration_ = 0;
};

} // namespace engine
