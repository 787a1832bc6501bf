#include "screens/ScreenOpening.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/TransitionScene.h"
#include "screens/ScreenParts.h"

namespace btframework {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* KEY = "ScreenOpening";

struct Waiting {
    std::vector<std::string> pictures;
    // The textures made for it so far (retained): the screen's build may
    // drop unused textures before it takes them.
    std::vector<engine::Texture2D*> made;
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
    // A screen built a part a frame takes them in its parts.
    for (engine::Texture2D* texture : w.made) ScreenParts::holdUntilBuilt(texture);
}

void check(float) {
    const bool late = Clock::now() - waitingOpen.since >= std::chrono::duration<double>(maxWait);
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    // Asked before the textures are made: a picture whose decode ends in
    // between is made now, not left behind in the prefetcher.
    const bool more = cache.prefetching(waitingOpen.pictures);
    // Made textures as they come, the prefetcher's room goes to the next.
    cache.adoptPrefetched(waitingOpen.pictures);
    for (const std::string& picture : waitingOpen.pictures) {
        engine::Texture2D* texture = cache.getTextureForKey(picture);
        std::vector<engine::Texture2D*>& made = waitingOpen.made;
        if (!texture || std::find(made.begin(), made.end(), texture) != made.end()) continue;
        texture->retain();
        made.push_back(texture);
    }
    if (!late && more) return;
    // Past the limit a picture still being decoded is waited for (the screen
    // that asked goes on drawing): opening now would decode it again, on the
    // main thread. One still queued is decoded as it is drawn.
    if (more && cache.decodingAhead(waitingOpen.pictures)) return;
    openWaiting();
}

} // namespace

void ScreenOpening::afterPictures(const std::vector<std::string>& pictures, std::function<void()> open, Bound bound) {
    openWaiting();
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    // Within the tap a large picture is decoded as the screen is built: none
    // is decoded ahead for nothing.
    if (bound == Bound::WITHIN)
        cache.prefetch(pictures);
    else if (!withinTap)
        cache.prefetchOpening(pictures);
    engine::Scene* from = shownScene();
    if (withinTap || !from || !cache.prefetching(pictures)) {
        if (open) open();
        return;
    }
    from->retain();
    waitingOpen = Waiting{pictures, {}, std::move(open), from, Clock::now()};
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
