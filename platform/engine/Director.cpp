/*
 * Keeps the scene stack and the running scene, and drives one frame at a time. Scene requests
 * change the stack at once but only note the next scene; mainLoop then applies that note between
 * the posted functions and the scheduler. The stack, runningScene_ and nextScene_ hold separate
 * references, so a scene taken off the stack lives on until the switch is made. An ending
 * transition calls back into transitionFinished, which puts its incoming scene in its place both
 * on the stack and as the running scene.
 */
#include "engine/Director.h"

#include "engine/ActionManager.h"
#include "engine/EventDispatcher.h"
#include "engine/GLView.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/TextureCache.h"
#include "engine/TransitionScene.h"

namespace engine {

Director* Director::getInstance() {
    // Never destroyed: nodes may still be released while the program ends.
    static Director* instance = new Director();
    return instance;
}

Director::Director()
    : scheduler_(new Scheduler()), actionManager_(new ActionManager()), eventDispatcher_(new EventDispatcher()) {}

// --- Scenes ---------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    // A second call, or one made while a change is pending, becomes a replacement, so only the
    // first scene is entered directly.
    if (runningScene_ || nextScene_) {
        replaceScene(scene);
        return;
    }
    stack_.pushBack(scene);
    // This reference belongs to runningScene_.
    scene->retain();
    runningScene_ = scene;
    // As the first scene, a transition has no outgoing scene to show.
    if (auto* t = dynamic_cast<TransitionScene*>(scene)) {
        transitionCleanupOut_ = true;
        t->setOutScene(nullptr);
    }
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
    TransitionScene::preparePicture(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (stack_.empty()) {
        runWithScene(scene);
        return;
    }
    stack_.erase(stack_.size() - 1);
    stack_.pushBack(scene);
    setNextScene(scene, true);
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    if (stack_.empty()) {
        runWithScene(scene);
        return;
    }
    stack_.pushBack(scene);
    setNextScene(scene, false);
}

void Director::popScene() {
    if (stack_.size() <= 1) return;
    stack_.erase(stack_.size() - 1);
    // The popped scene is still held by runningScene_, so it can exit and be cleaned up in the
    // next frame.
    setNextScene(stack_.back(), true);
}

Scene* Director::getRunningScene() const {
    if (auto* t = dynamic_cast<TransitionScene*>(runningScene_)) {
        if (!t->isFinished()) return t->getInScene();
    }
    return runningScene_;
}

bool Director::isInTransition() const {
    auto* t = dynamic_cast<TransitionScene*>(runningScene_);
    return t && !t->isFinished();
}

void Director::setNextScene(Scene* scene, bool cleanupOld) {
    // A later request in the same frame overrides the earlier one, cleanup flag included.
    assignRetained(nextScene_, scene);
    cleanupOnNext_ = cleanupOld;
}

void Director::exitScene(Scene* scene, bool cleanup) {
    // A scene already off stage skips the exit callbacks but can still be cleaned up.
    if (scene->isRunning()) {
        scene->onExitTransitionDidStart();
        scene->onExit();
    }
    if (cleanup) scene->cleanup();
}

void Director::applyNextScene() {
    Scene* next = nextScene_; // its reference passes to runningScene_
    // Cleared before any scene callback runs, so a change requested from one of them stays pending
    // for the next frame.
    nextScene_ = nullptr;
    const bool cleanup = cleanupOnNext_;

    // A transition under way ends first, so its incoming scene is the one left.
    if (auto* t = dynamic_cast<TransitionScene*>(runningScene_)) {
        if (!t->isFinished()) t->finish();
    }
    // Read only after finish(), which can change runningScene_ through transitionFinished.
    Scene* old = runningScene_;
    // Pushing a scene and popping it within one frame ends here: the scene neither exits nor
    // enters again, and only the pending reference is dropped.
    if (old == next) {
        next->release();
        return;
    }
    if (auto* t = dynamic_cast<TransitionScene*>(next)) {
        // The outgoing scene stays on stage until the transition ends.
        transitionCleanupOut_ = cleanup;
        t->setOutScene(old);
    } else if (old) {
        exitScene(old, cleanup);
    }
    runningScene_ = next;
    if (old) old->release();
    if (!next->isRunning()) {
        next->onEnter();
        next->onEnterTransitionDidFinish();
    }
    TransitionScene::preparePicture(next);
}

void Director::transitionFinished(TransitionScene* transition, Scene* incoming) {
    if (Scene* out = transition->getOutScene()) exitScene(out, transitionCleanupOut_);
    if (incoming) incoming->onEnterTransitionDidFinish();
    // The index is negative when the transition has already been taken off the stack, for example
    // by a replaceScene that is still pending. With [A, T] and incoming B, the insert gives [A, B,
    // T] and the erase leaves [A, B].
    const long index = stack_.getIndex(transition);
    if (index >= 0 && incoming) {
        stack_.insert(static_cast<std::size_t>(index), incoming);
        stack_.erase(static_cast<std::size_t>(index) + 1);
    }
    if (runningScene_ == transition) {
        runningScene_ = incoming;
        if (incoming) incoming->retain();
        transition->onExit();
        transition->cleanup();
        // The transition may be inside its own callback: let the pool drop it.
        transition->autorelease();
    }
}

// --- View and sizes -------------------------------------------------------------

void Director::setOpenGLView(GLView* view) { assignRetained(view_, view); }

Size Director::getWinSize() const {
    if (!view_) return Size::zero();
    if (view_->getResolutionPolicy() == ResolutionPolicy::UNKNOWN) return view_->getFrameSize();
    return view_->getDesignResolutionSize();
}

Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : Size::zero(); }

Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2(); }

Size Director::getFrameSize() const { return view_ ? view_->getFrameSize() : Size::zero(); }

void Director::setContentScaleFactor(float factor) {
    // Zero and negative factors are ignored and the old value stays.
    if (factor > 0) contentScaleFactor_ = factor;
}

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0) animationInterval_ = seconds;
}

// --- Frame ----------------------------------------------------------------------

void Director::mainLoop(float dt) {
    if (!animating_) return;
    if (dt < 0) dt = 0;
    deltaTime_ = dt;
    ++totalFrames_;
    scheduler_->runMainThreadQueue();
    // Comes after the queue, so a change requested by a posted function takes effect in this same
    // frame.
    if (nextScene_) applyNextScene();
    scheduler_->update(dt);
    actionManager_->update(dt);
    if (renderHook_ && runningScene_) renderHook_(runningScene_);
    AutoreleasePool::getInstance().drain();
}

void Director::reset() {
    if (nextScene_) {
        Scene* next = nextScene_;
        nextScene_ = nullptr;
        // A pending scene that is already on stage is left to the steps below.
        if (!next->isRunning()) next->cleanup();
        next->release();
    }
    if (auto* t = dynamic_cast<TransitionScene*>(runningScene_)) {
        // Ending the transition first lets its outgoing scene exit too.
        if (!t->isFinished()) t->finish();
    }
    if (runningScene_) {
        Scene* old = runningScene_;
        runningScene_ = nullptr;
        exitScene(old, true);
        old->release();
    }
    // Scenes that were pushed down have exited without cleanup, so theirs happens here.
    for (Scene* s : stack_) s->cleanup();
    stack_.clear();
    TransitionScene::releaseSparePicture();
    TextureCache::getInstance().cancelPrefetch();

    scheduler_->reset();
    actionManager_->removeAllActions();
    eventDispatcher_->removeAllEventListeners();
    eventDispatcher_->setEnabled(true);

    assignRetained(view_, static_cast<GLView*>(nullptr));
    contentScaleFactor_ = 1;
    animationInterval_ = 1.0 / 60;
    animating_ = true;
    displayStats_ = false;
    screenDpi_ = 160;
    deltaTime_ = 0;
    totalFrames_ = 0;
    renderHook_ = nullptr;
    AutoreleasePool::getInstance().drain();
    // Objects deleted by the drain may have left timers or listeners behind.
    scheduler_->reset();
    actionManager_->removeAllActions();
}

} // namespace engine
