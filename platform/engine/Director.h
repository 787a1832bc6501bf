#pragma once
// The director: the one object that runs scenes and the frame.
//
// Scenes: runWithScene starts the first scene at once (it is entered before
// the call returns). replaceScene / pushScene / popScene take effect at the
// START of the next frame: until then getRunningScene() still returns the old
// scene and that scene keeps receiving events. Replacing cleans the old scene
// up (its schedules, actions and listeners end); pushing only takes it off
// stage (it resumes when popped back). A null scene is ignored.
//
// Transitions (TransitionScene and subclasses) are scenes wrapping the
// incoming scene: while one runs, the outgoing scene stays on stage (its
// schedules, actions and listeners keep running) and the incoming scene is
// already entered; when it ends, the outgoing scene exits (and is cleaned up
// unless it was pushed down) and the incoming scene becomes the running scene.
// getRunningScene() returns the incoming scene while a transition runs (what
// is added to it stays); getRunningSceneOrTransition() returns the transition.
// New touches are ignored while a transition runs.
//
// The frame, mainLoop(dt), with dt in seconds given by the caller (tests pass
// fixed steps, the runner real time):
//   (a) runs the functions posted with Scheduler::runOnMainThread,
//   (b) applies a pending scene change,
//   (c) runs the scheduler (per-frame updates, interval callbacks),
//   (d) runs the actions,
//   (e) calls the render hook with the scene to draw (if set),
//   (f) drains the auto-release pool.
// While the animation is stopped (stopAnimation), mainLoop does nothing.
//
// Views: there is no GL view until one is set (setOpenGLView); the sizes below
// are zero without one. getWinSize() is the design size.
//
// reset() returns everything to the start state for tests: the scenes end,
// timers, actions, listeners and the main-thread queue are dropped, the view
// and render hook are removed, settings go back to their defaults and the
// auto-release pool is drained.

#include <functional>

#include "engine/RefVector.h"
#include "engine/Types.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Scene;
class Scheduler;
class TransitionScene;

class Director {
public:
    static Director* getInstance();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // --- Scenes ---------------------------------------------------------------
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    // Goes back to the scene below; with one scene on the stack nothing happens.
    void popScene();
    Scene* getRunningScene() const;
    Scene* getRunningSceneOrTransition() const { return runningScene_; }
    bool isSceneChangePending() const { return nextScene_ != nullptr; }
    bool isInTransition() const;
    std::size_t getSceneStackSize() const { return stack_.size(); }

    // --- View and sizes -------------------------------------------------------
    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return view_; }
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Size getFrameSize() const;
    void setContentScaleFactor(float factor);
    float getContentScaleFactor() const { return contentScaleFactor_; }

    // --- Frame ----------------------------------------------------------------
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }
    void startAnimation() { animating_ = true; }
    void stopAnimation() { animating_ = false; }
    bool isAnimating() const { return animating_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    void setScreenDpi(int dpi) { screenDpi_ = dpi; }
    int getScreenDpi() const { return screenDpi_; }

    void mainLoop(float dt);
    // The time passed to the frame under way (or the last one).
    float getDeltaTime() const { return deltaTime_; }
    unsigned long getTotalFrames() const { return totalFrames_; }
    // Called at step (e) with the scene to draw (a transition while one runs).
    void setRenderHook(std::function<void(Scene*)> hook) { renderHook_ = std::move(hook); }

    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_; }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }

    void reset();

private:
    friend class TransitionScene;
    Director();
    ~Director() = delete;

    void setNextScene(Scene* scene, bool cleanupOld);
    void applyNextScene();
    void exitScene(Scene* scene, bool cleanup);
    // Called by a transition when it has ended.
    void transitionFinished(TransitionScene* transition, Scene* incoming);

    Scheduler* scheduler_;
    ActionManager* actionManager_;
    EventDispatcher* eventDispatcher_;

    Scene* runningScene_ = nullptr; // retained; may be a transition
    Scene* nextScene_ = nullptr;    // retained
    bool cleanupOnNext_ = true;
    bool transitionCleanupOut_ = true; // clean the outgoing scene up when the transition ends
    RefVector<Scene> stack_;

    GLView* view_ = nullptr; // retained
    float contentScaleFactor_ = 1;
    double animationInterval_ = 1.0 / 60;
    bool animating_ = true;
    bool displayStats_ = false;
    int screenDpi_ = 160;
    float deltaTime_ = 0;
    unsigned long totalFrames_ = 0;
    std::function<void(Scene*)> renderHook_;
};

} // namespace engine
