#include "screens/ScreenOpening.h"

#include <chrono>
#include <utility>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/TextureCache.h"
#include "engine/TransitionScene.h"

namespace btframework {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* KEY = "ScreenOpening";

struct Waiting {
    std::vector<std::string> pictures;
    std::function<void()> open;
    engine::Scene* from = nullptr; // retained
    Clock::time_point since;
};

bool withinTap = true;
double maxWait = ScreenOpening::MAX_WAIT;
bool isWaiting = false;
Waiting waitingOpen;
// The scheduler's target for the frames' check.
int checker = 0;

// The screen on stage: a transition's incoming one while it runs.
engine::Scene* shownScene() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (auto* transition = dynamic_cast<engine::TransitionScene*>(running)) return transition->getInScene();
    return running;
}

// Opens the waiting screen (when the screen that asked is still on stage).
void openWaiting() {
    if (!isWaiting) return;
    isWaiting = false;
    engine::Director::getInstance()->getScheduler()->unschedule(KEY, &checker);
    Waiting w = std::move(waitingOpen);
    waitingOpen = Waiting();
    const bool onStage = w.from && w.from->isRunning();
    if (w.from) w.from->release();
    if (onStage && w.open) w.open();
}

void check(float) {
    const bool late = Clock::now() - waitingOpen.since >= std::chrono::duration<double>(maxWait);
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    // Asked before the textures are made: a picture whose decode ends in
    // between is made now, not left behind in the prefetcher.
    const bool more = cache.prefetching(waitingOpen.pictures);
    // Made textures as they come, the prefetcher's room goes to the next.
    cache.adoptPrefetched(waitingOpen.pictures);
    if (!late && more) return;
    openWaiting();
}

} // namespace

void ScreenOpening::afterPictures(const std::vector<std::string>& pictures, std::function<void()> open) {
    openWaiting();
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    cache.prefetch(pictures);
    engine::Scene* from = shownScene();
    if (withinTap || !from || !cache.prefetching(pictures)) {
        if (open) open();
        return;
    }
    from->retain();
    waitingOpen = Waiting{pictures, std::move(open), from, Clock::now()};
    isWaiting = true;
    engine::Director::getInstance()->getScheduler()->schedule(check, &checker, 0.0f, false, KEY);
}

bool ScreenOpening::waiting() { return isWaiting; }

void ScreenOpening::setOpensWithinTap(bool within) {
    withinTap = within;
    if (within) openWaiting();
}

bool ScreenOpening::opensWithinTap() { return withinTap; }

void ScreenOpening::setMaxWait(double seconds) { maxWait = seconds; }

} // namespace btframework
