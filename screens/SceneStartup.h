#pragma once
// The first scene of the app: the maker's logo, a turning spinner and, once
// the host reports it, "Ver." and the host's version text. Every 1.0 s it
// asks the host whether it is ready; the first time it is, the data
// catalogue is opened and the screen fades through white (0.5 s) to the
// recent-data screen when a data set exists and that screen is available,
// else to the new-data screen. A turn of the device, or a changed surface,
// while it waits puts a fresh start-up screen in place.
//
// There is no create(): the maker allocates it, calls init() and
// auto-releases it (installScreens() does so for the application shell).

#include "engine/Scene.h"
#include "screens/RotationWatch.h"

namespace btframework {

class SceneStartup : public engine::Scene {
public:
    static constexpr float POLL_INTERVAL = 1.0f;

    ~SceneStartup() override;
    void update(float dt) override;
    bool init() override;

    void checkPolling(float dt);
    void handlingRotate();
    void unhandlingRotate();

    // A new, auto-released start-up screen (null when init fails).
    static SceneStartup* make();

private:
    void rebuild();

    RotationWatch rotation_;
    // Set once the fade to the next screen has begun.
    bool left_ = false;
};

} // namespace btframework
