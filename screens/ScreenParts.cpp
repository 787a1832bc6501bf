/*
 * Spreads the making of a screen over several frames, with one pending build held in file-level
 * state. build() collects the closures that add() receives while make() runs, then schedules
 * nextPart(), which runs one per tick and hands over to end(). A second build() first drains the
 * pending one through finishWaiting(), since there is a single slot.
 */
#include "screens/ScreenParts.h"

#include <deque>
#include <utility>
#include <vector>

#include "engine/Director.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "screens/ScreenOpening.h"

namespace btframework {

namespace {

constexpr const char* KEY = "ScreenParts";

struct Build {
    std::deque<std::function<void()>> parts;
    std::function<void(engine::Scene*)> show;
    engine::Scene* screen = nullptr; // retained
    engine::Scene* from = nullptr;   // retained
    std::vector<engine::Ref*> held;  // retained
};

// The screen whose init runs within build(): its parts are collected.
bool collecting = false;
std::deque<std::function<void()>> collected;
bool isBuilding = false;
Build waiting;
// The scheduler's target for the frames' parts.
int builder = 0;

// Ends the build: shows the screen when `show` and the screen that asked is
// still on stage, else drops it.
void end(bool show) {
    isBuilding = false;
    engine::Director::getInstance()->getScheduler()->unschedule(KEY, &builder);
    // The slot is emptied before show runs, so a show that itself calls build() finds no build in
    // progress and can fill the slot anew.
    Build b = std::move(waiting);
    waiting = Build();
    const bool onStage = b.from && b.from->isRunning();
    if (show && onStage && b.show) b.show(b.screen);
    if (b.from) b.from->release();
    if (b.screen) b.screen->release();
    for (engine::Ref* ref : b.held) ref->release();
}

// Builds the waiting screen's remaining parts at once and shows it.
void finishWaiting() {
    if (!isBuilding) return;
    while (!waiting.parts.empty()) {
        std::function<void()> part = std::move(waiting.parts.front());
        // Taken off the queue before it runs, so a part that re-enters build() is not run twice.
        waiting.parts.pop_front();
        part();
    }
    end(true);
}

void nextPart(float) {
    if (!waiting.from || !waiting.from->isRunning()) {
        end(false);
        return;
    }
    // Checked before a part is run, so showing gets a tick of its own: three parts take ticks one
    // to three and the screen shows on the fourth.
    if (waiting.parts.empty()) {
        end(true);
        return;
    }
    std::function<void()> part = std::move(waiting.parts.front());
    waiting.parts.pop_front();
    part();
}

} // namespace

void ScreenParts::build(engine::Scene* from, const std::function<engine::Scene*()>& make,
                        std::function<void(engine::Scene*)> show) {
    finishWaiting();
    const bool inParts = from && from->isRunning() && !ScreenOpening::opensWithinTap();
    collecting = inParts;
    collected.clear();
    engine::Scene* screen = make ? make() : nullptr;
    collecting = false;
    std::deque<std::function<void()>> parts = std::move(collected);
    collected.clear();
    if (!screen) return;
    if (parts.empty()) {
        if (show) show(screen);
        return;
    }
    screen->retain();
    // Parts are collected only when from is set and running, so it is not null here. Both
    // references are given back in end().
    from->retain();
    waiting = Build{std::move(parts), std::move(show), screen, from, {}};
    isBuilding = true;
    engine::Director::getInstance()->getScheduler()->schedule(nextPart, &builder, 0.0f, false, KEY);
}

void ScreenParts::add(std::function<void()> part) {
    if (!part) return;
    if (collecting)
        collected.push_back(std::move(part));
    else
        part();
}

bool ScreenParts::building() { return isBuilding; }

void ScreenParts::holdUntilBuilt(engine::Ref* ref) {
    if (!ref) return;
    if (isBuilding)
        waiting.held.push_back(ref);
    else
        ref->release();
}

} // namespace btframework
