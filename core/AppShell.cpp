#include "core/AppShell.h"

#include <algorithm>

#include "core/LocalizedString.h"
#include "core/NativeInterface.h"
#include "engine/AtomicFile.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/TextureCache.h"
#include "engine/WriteQueue.h"

// Starting values until launching fills them in. dp and scale are worked out there once and stay
// as they are when the frame is resized later; language is also refreshed on a return to the
// foreground.
float AppShell::dp = 0.0f;
float AppShell::scale = 1.0f;
int AppShell::language = -1;

namespace {

AppShell::SceneFactory& firstSceneFactory() {
    static AppShell::SceneFactory factory;
    return factory;
}

constexpr float UI_REFERENCE_DP = 320.0f;
constexpr float MIN_VISIBLE_UNITS = 640.0f;
constexpr float MIN_SCALE = 0.5f;
constexpr float TABLET_DP = 600.0f;
constexpr const char* SERVER_START_KEY = "AppShell.startServer";

} // namespace

// Each limit belongs to the larger set: a shorter side of 1079 gives xhdpi, 1080 gives xxhdpi.
// Below 720 the smallest set is used, however small the screen.
const AppShell::ResourceSet& AppShell::resourceSetFor(float shorterSide) {
    static const ResourceSet sets[] = {{"hdpi", 480.0f}, {"xhdpi", 720.0f}, {"xxhdpi", 1080.0f}, {"xxxhdpi", 1440.0f}};
    if (shorterSide < 720.0f) return sets[0];
    if (shorterSide < 1080.0f) return sets[1];
    if (shorterSide < 1440.0f) return sets[2];
    return sets[3];
}

void AppShell::setFirstSceneFactory(SceneFactory factory) { firstSceneFactory() = std::move(factory); }

AppShell::AppShell() = default;

// The event goes out first, so that writes its listeners queue while handling it are still waited
// for by joinAll().
AppShell::~AppShell() {
    post("applicationExit");
    engine::WriteQueue::getInstance().joinAll();
    engine::AudioEngine::getInstance()->end();
    stopServer();
}

void AppShell::startServer() {
    serverOwed_ = false;
    if (!server_) server_ = btframework::AppServer::make();
    if (server_) server_->Start();
}

void AppShell::stopServer() {
    serverOwed_ = false;
    if (server_) server_->Stop();
}

btframework::AppServer* AppShell::getServer() {
    if (serverOwed_) startServer();
    return server_.get();
}

void AppShell::startServerAfterFirstFrame() {
    if (!server_) server_ = btframework::AppServer::make();
    serverOwed_ = server_ != nullptr;
    if (!serverOwed_) return;
    // A callback scheduled now runs in the first frame's update, before its
    // drawing; what it hands to the main thread runs as the second begins.
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // Both find the shell anew: it may be gone (a test's reset) by then.
    scheduler->scheduleOnce(
        [](float) {
            engine::Director::getInstance()->getScheduler()->runOnMainThread([] {
                auto* shell = dynamic_cast<AppShell*>(engine::Application::getInstance());
                if (shell && shell->serverOwed_) shell->startServer();
            });
        },
        this, 0.0f, false, SERVER_START_KEY);
}

void AppShell::post(const char* eventName) {
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(eventName);
}

void AppShell::setDesignResolutionFor(float width, float height) {
    auto* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    // A square frame counts as landscape.
    if (width < height) {
        view->setDesignResolutionSize(DESIGN_WIDTH, DESIGN_HEIGHT, engine::ResolutionPolicy::NO_BORDER);
    } else {
        view->setDesignResolutionSize(DESIGN_HEIGHT, DESIGN_WIDTH, engine::ResolutionPolicy::NO_BORDER);
    }
}

void AppShell::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.red = attrs.green = attrs.blue = attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    attrs.multisamplingCount = 0;
    engine::Application::setGLContextAttrs(attrs);
}

bool AppShell::applicationDidFinishLaunching() {
    auto* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    if (!view) {
        view = engine::GLView::create("OVK-BT");
        director->setOpenGLView(view);
    }
    // Temp files of writes a killed process left in the writable folder (the
    // data files' ones are the catalogue's); nothing writes there yet.
    const std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    if (!writable.empty()) {
        if (std::size_t stale = engine::AtomicFile::removeStale(writable, true))
            engine::log("AppShell: removed %zu temp files of unfinished writes", stale);
    }
    startServerAfterFirstFrame();
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);

    const engine::Size frame = view->getFrameSize();
    setDesignResolutionFor(frame.width, frame.height);

    const float shorter = std::min(frame.width, frame.height);
    const ResourceSet& set = resourceSetFor(shorter);
    director->setContentScaleFactor(set.size / DESIGN_WIDTH);
    engine::FileUtils::getInstance()->setSearchPaths({set.folder});

    dp = shorter / pixelsPerDp();

    float s = dp > 0 ? UI_REFERENCE_DP / dp : 1.0f;
    const engine::Size visible = director->getVisibleSize();
    const float v = std::min(visible.width, visible.height);
    if (v / s < MIN_VISIBLE_UNITS) s = v / MIN_VISIBLE_UNITS;
    if (s < MIN_SCALE) s = MIN_SCALE;
    scale = s;

    language = static_cast<int>(getCurrentLanguage());
    btframework::LocalizedString::init();

    engine::Scene* first = firstSceneFactory() ? firstSceneFactory()() : nullptr;
    if (!first) first = engine::Scene::create();
    director->runWithScene(first);

    active = true;
    return true;
}

void AppShell::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    active = false;
    stopServer();
    // Pictures decoded ahead are not kept while in the background.
    engine::TextureCache::getInstance().cancelPrefetch();
    auto* audio = engine::AudioEngine::getInstance();
    audio->pauseBackgroundMusic();
    audio->pauseAllEffects();
    post("applicationDidEnterBackground");
    // A phone may end a background app at any time: every save lands first.
    // No frame runs in the background, so what was handed to the main thread
    // for the next one (a written picture's callback, which writes the file
    // that holds it) runs now.
    engine::Director::getInstance()->getScheduler()->runMainThreadQueue();
    engine::WriteQueue::getInstance().joinAll();
}

void AppShell::applicationWillEnterForeground() {
    startServer();
    engine::Director::getInstance()->startAnimation();
    // Must be set before the next call, which otherwise returns early and leaves a size reported
    // in the background unapplied.
    active = true;
    applicationScreenSizeChanged(lastWidth_, lastHeight_);
    post("applicationWillEnterForeground");
    const int now = static_cast<int>(getCurrentLanguage());
    // A language switched while away is announced with the same event as a resize. The stored
    // language changes only after the event is posted.
    if (now != language) {
        post("applicationOnSurfaceChanged");
        language = now;
    }
    auto* audio = engine::AudioEngine::getInstance();
    audio->resumeBackgroundMusic();
    audio->resumeAllEffects();
}

void AppShell::applicationScreenSizeChanged(int width, int height) {
    if (width < 1 || height < 1) return;
    lastWidth_ = width;
    lastHeight_ = height;
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!active || !view) return;
    const engine::Size frame = view->getFrameSize();
    // An unchanged size posts no event, so ordinary returns to the foreground do not announce a
    // surface change.
    if (frame.width == static_cast<float>(width) && frame.height == static_cast<float>(height)) return;
    view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    setDesignResolutionFor(static_cast<float>(width), static_cast<float>(height));
    post("applicationOnSurfaceChanged");
}

float AppShell::getDeviceTypeScale() { return scale; }

float AppShell::pixelsPerDp() {
    engine::Application* app = engine::Application::getInstance();
    const engine::Platform platform = app ? app->getTargetPlatform() : engine::Platform::ANDROID;
    float base = 160.0f;
    if (platform == engine::Platform::IPHONE) base = 163.0f;
    if (platform == engine::Platform::IPAD) base = 132.0f;
    const int dpi = engine::Director::getInstance()->getScreenDpi();
    return dpi > 0 ? static_cast<float>(dpi) / base : 1.0f;
}

// Judged by the shorter side, so turning the device makes no difference; false before launching,
// while dp is 0.
bool AppShell::isTablet() { return dp >= TABLET_DP; }

void AppShell::lockRotation(btframework::LockRotation rotation) {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    btframework::NativeInterface::lockRotation(rotation);
    const engine::Size frame = view->getFrameSize();
    // The frame is swapped here at once when its shape contradicts the lock: 1920 x 1080 locked to
    // portrait becomes 1080 x 1920. A square frame is left alone. No event is posted, and a later
    // report of the swapped size counts as unchanged.
    const bool turn = (rotation == btframework::LOCK_PORTRAIT && frame.height < frame.width) ||
                      (rotation == btframework::LOCK_LANDSCAPE && frame.width < frame.height);
    if (!turn) return;
    view->setFrameSize(frame.height, frame.width);
    setDesignResolutionFor(frame.height, frame.width);
}

void AppShell::unlockRotation() { btframework::NativeInterface::unlockRotation(); }
