#pragma once
// Base of the events the dispatcher delivers. Events are plain objects made by
// whoever dispatches them and live for the dispatch only.
//
// stopPropagation() ends the dispatch after the current listener.
// getCurrentTarget() is the node of the scene-graph listener being called
// (null for fixed-priority listeners).

namespace engine {

class Node;

class Event {
public:
    enum class Type { TOUCH, CUSTOM };

    explicit Event(Type type) : type_(type) {}
    virtual ~Event() = default;

    Type getType() const { return type_; }
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* target) { currentTarget_ = target; }

private:
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
};

} // namespace engine
