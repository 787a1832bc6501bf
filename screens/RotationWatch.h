#pragma once
// How a screen follows a turn and a return from the background. A screen is
// laid out for one orientation and never laid out again while it lives: once
// the device stands otherwise, or the surface changed, or (where watched) the
// app came back to the foreground, it puts a fresh screen of the same state
// in place (its rebuild).
//
// start() remembers the orientation the screen is laid out for, schedules on
// the screen a check every 0.5 s ("checkRotate") that runs onTurn once the
// orientation differs, and listens to "applicationOnSurfaceChanged" with
// onSurfaceChanged (onTurn when not given). startWithForeground() also
// listens to "applicationWillEnterForeground" with onForeground (else the
// surface-change reaction). The listeners are bound to the screen; stop()
// and stopWithForeground() remove every listener of those events, whoever
// registered it (the scheduled check stays with its screen).
//
// Everything here runs on the engine's main thread.

#include <functional>

namespace engine {
class Node;
} // namespace engine

namespace btframework {

class BTContext;

class RotationWatch {
public:
    static constexpr float CHECK_INTERVAL = 0.5f;
    static constexpr const char* CHECK_KEY = "checkRotate";

    // The orientation now, until start() takes it again.
    RotationWatch();

    void start(engine::Node* screen, std::function<void()> onTurn, std::function<void()> onSurfaceChanged = {});
    void startWithForeground(engine::Node* screen, std::function<void()> onTurn,
                             std::function<void()> onSurfaceChanged = {}, std::function<void()> onForeground = {});
    // Starts the watch again after it was stopped (a dialog), still against
    // the orientation the screen was laid out for.
    void restartWithForeground(engine::Node* screen, std::function<void()> onTurn,
                               std::function<void()> onSurfaceChanged = {});

    // The orientation the screen was laid out for.
    bool builtPortrait() const { return builtPortrait_; }

    static void stop();
    static void stopWithForeground();
    // What a screen on a link does first on coming back to the foreground:
    // the device is told, the screen's callbacks stop and so do the
    // foreground listeners, before it is rebuilt.
    static void linkToForeground(engine::Node* screen, BTContext* context);
    // startWithForeground for a screen on context's link: back in the
    // foreground, linkToForeground, then fresh (a new screen that keeps
    // nothing of this one).
    void startOnLink(engine::Node* screen, BTContext* context, std::function<void()> onTurn,
                     std::function<void()> onSurfaceChanged, std::function<void()> fresh);

private:
    void watch(engine::Node* screen, std::function<void()> onTurn, std::function<void()> onSurfaceChanged);

    bool builtPortrait_ = true;
};

} // namespace btframework
