#pragma once
// Runs the actions of all nodes; the director steps it once per frame after
// the scheduler. Actions of paused targets (nodes off stage) wait. An action
// added during the manager's own update first runs at the next frame; actions
// removed during it (even the one running, e.g. by RemoveSelf) are stopped and
// never stepped again. The manager retains each action and its target while
// the action runs.

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target; null arguments, or an action that is
    // already running, are ignored. `paused` applies to a target without actions.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

private:
    struct Entry {
        Action* action;
        Node* target;
        unsigned long generation;
        bool dead;
    };
    struct TargetState {
        bool paused = false;
        int actions = 0;
    };
    void kill(Entry& entry);
    void purgeDead();

    std::vector<Entry> entries_;
    std::unordered_map<const Node*, TargetState> targets_;
    unsigned long generation_ = 0;
    bool updating_ = false;
    bool hasDead_ = false;
};

} // namespace engine
