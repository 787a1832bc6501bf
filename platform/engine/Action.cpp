/*
 * Supplies the defaults an action inherits: it counts as done at once, and stepping it changes
 * nothing.
 */
#include "engine/Action.h"

namespace engine {

Action::~Action() = default;

bool Action::isDone() const { return true; }

void Action::startWithTarget(Node* target) { originalTarget_ = target_ = target; }

void Action::stop() { target_ = nullptr; }

void Action::step(float) {}

void Action::update(float) {}

} // namespace engine
