/*
 * Keeps a screen matched to the device's orientation by running callbacks the screen supplies. A
 * scheduled check compares the present orientation with the remembered one, while event listeners
 * report a changed surface and a return to the foreground. The start variants all pass through
 * start(), which takes the orientation afresh, and then through watch().
 */
#include "screens/RotationWatch.h"

#include <utility>

#include "core/BTContext.h"
#include "core/BTDevice.h"
#include "engine/Node.h"
#include "screens/SceneCommons.h"

namespace btframework {

RotationWatch::RotationWatch() : builtPortrait_(SceneCommons::isPortrait()) {}

void RotationWatch::watch(engine::Node* screen, std::function<void()> onTurn, std::function<void()> onSurfaceChanged) {
    screen->schedule(
        [this, onTurn](float) {
            if (SceneCommons::isPortrait() != builtPortrait_) onTurn();
        },
        CHECK_INTERVAL, CHECK_KEY);
    SceneCommons::listen(
        screen, SceneCommons::EVENT_SURFACE_CHANGED,
        [react = onSurfaceChanged ? std::move(onSurfaceChanged) : onTurn](engine::EventCustom*) { react(); });
}

void RotationWatch::start(engine::Node* screen, std::function<void()> onTurn, std::function<void()> onSurfaceChanged) {
    builtPortrait_ = SceneCommons::isPortrait();
    watch(screen, std::move(onTurn), std::move(onSurfaceChanged));
}

void RotationWatch::startWithForeground(engine::Node* screen, std::function<void()> onTurn,
                                        std::function<void()> onSurfaceChanged, std::function<void()> onForeground) {
    // The fallback is copied out before start() takes both callbacks by move; read afterwards,
    // they could be empty.
    std::function<void()> back = onForeground ? std::move(onForeground) : onSurfaceChanged ? onSurfaceChanged : onTurn;
    start(screen, std::move(onTurn), std::move(onSurfaceChanged));
    SceneCommons::listen(screen, SceneCommons::EVENT_FOREGROUND, [back](engine::EventCustom*) { back(); });
}

void RotationWatch::restartWithForeground(engine::Node* screen, std::function<void()> onTurn,
                                          std::function<void()> onSurfaceChanged) {
    // start() overwrites the remembered orientation with the present one, so it is put back. A
    // screen laid out in portrait and turned while the watch was stopped then still differs at the
    // next check, and onTurn runs.
    const bool laidOut = builtPortrait_;
    startWithForeground(screen, std::move(onTurn), std::move(onSurfaceChanged));
    builtPortrait_ = laidOut;
}

void RotationWatch::stop() { SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED); }

void RotationWatch::stopWithForeground() {
    SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED);
    SceneCommons::removeListeners(SceneCommons::EVENT_FOREGROUND);
}

void RotationWatch::startOnLink(engine::Node* screen, BTContext* context, std::function<void()> onTurn,
                                std::function<void()> onSurfaceChanged, std::function<void()> fresh) {
    startWithForeground(screen, std::move(onTurn), std::move(onSurfaceChanged), [screen, context, fresh] {
        linkToForeground(screen, context);
        fresh();
    });
}

void RotationWatch::linkToForeground(engine::Node* screen, BTContext* context) {
    // Without a context or a device just this notice is left out; the callbacks and listeners
    // still stop.
    if (context && context->device) context->device->doFourgraund();
    screen->unscheduleAllCallbacks();
    SceneCommons::removeListeners(SceneCommons::EVENT_FOREGROUND);
}

} // namespace btframework
