/*
 * Keeps a flat list of running actions and a per-node record of pause state and live action count.
 * Removal has two stages: kill() marks an entry dead and stops its action, and purgeDead() later
 * drops the entry and its references, but not while update() is walking the list. Starting,
 * stepping, stopping and releasing can run code that calls back into the manager, so the
 * bookkeeping is settled before such calls and the loops around them go by index.
 */
#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Node.h"

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    for (const Entry& e : entries_) {
        if (!e.dead && e.action == action) return;
    }
    auto [it, inserted] = targets_.try_emplace(target);
    // A node that already has a record keeps its own pause state; the argument counts only for a
    // new one.
    if (inserted) it->second.paused = paused;
    ++it->second.actions;
    action->retain();
    target->retain();
    // The stamp makes update() pass over an entry added during its own pass: one added at
    // generation 5 waits out pass 5 and is first stepped in pass 6.
    entries_.push_back(Entry{action, target, generation_, false});
    action->startWithTarget(target);
}

void ActionManager::kill(Entry& entry) {
    if (entry.dead) return;
    entry.dead = true;
    hasDead_ = true;
    auto it = targets_.find(entry.target);
    // A paused node keeps its record even with no actions left, so actions added later still wait.
    if (it != targets_.end() && --it->second.actions <= 0 && !it->second.paused) targets_.erase(it);
    // Comes last because stop() may add actions, which can reallocate the list and leave the entry
    // reference dangling.
    entry.action->stop();
}

void ActionManager::purgeDead() {
    // Compacting during update() would shift the indices it walks and could free the action being
    // stepped.
    if (!hasDead_ || updating_) return;
    hasDead_ = false;
    std::vector<Entry> dead;
    auto keep = std::stable_partition(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; });
    dead.assign(keep, entries_.end());
    entries_.erase(keep, entries_.end());
    // Releasing may delete nodes, whose destructors come back here.
    for (Entry& e : dead) {
        e.action->release();
        e.target->release();
    }
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].dead && entries_[i].action == action) kill(entries_[i]);
    }
    purgeDead();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (!e.dead && e.target == target && e.action->getTag() == tag) {
            kill(e);
            break;
        }
    }
    purgeDead();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (!e.dead && e.target == target && e.action->getTag() == tag) kill(e);
    }
    purgeDead();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    if (it->second.actions > 0) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (!entries_[i].dead && entries_[i].target == target) kill(entries_[i]);
        }
    }
    // Erased by key, since kill() may already have removed the record and invalidated the
    // iterator.
    targets_.erase(target);
    purgeDead();
}

void ActionManager::removeAllActions() {
    for (std::size_t i = 0; i < entries_.size(); ++i) kill(entries_[i]);
    targets_.clear();
    purgeDead();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const Entry& e : entries_) {
        if (!e.dead && e.target == target && e.action->getTag() == tag) return e.action;
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    auto it = targets_.find(target);
    return it == targets_.end() ? 0 : static_cast<std::size_t>(std::max(0, it->second.actions));
}

void ActionManager::pauseTarget(Node* target) {
    if (target) targets_[target].paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    it->second.paused = false;
    // An unpaused record without actions says nothing that a missing one doesn't.
    if (it->second.actions <= 0) targets_.erase(it);
}

bool ActionManager::isTargetPaused(const Node* target) const {
    auto it = targets_.find(target);
    return it != targets_.end() && it->second.paused;
}

void ActionManager::update(float dt) {
    if (dt < 0) dt = 0;
    ++generation_;
    // Only the outermost call purges, so a nested update() cannot compact the list under its
    // caller.
    const bool outer = !updating_;
    updating_ = true;
    // Entries may be appended while stepping; indices stay valid, references do not.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (entries_[i].dead || entries_[i].generation >= generation_) continue;
        if (isTargetPaused(entries_[i].target)) continue;
        Action* action = entries_[i].action;
        action->step(dt);
        // step() may have removed this very action, so the entry is looked up again; the action
        // pointer still holds because releases wait for the purge.
        if (!entries_[i].dead && action->isDone()) kill(entries_[i]);
    }
    if (outer) {
        updating_ = false;
        purgeDead();
    }
}

} // namespace engine
