#pragma once
// The application's life-cycle handler. The app-init entry (AppEntry.h)
// creates the one AppShell; the engine then calls it when launching has
// finished, on going to the background and back, when the surface changes
// size, for the GL context attributes, and at process end.
//
// Launch: a view "OVK-BT" (unless the engine has one), the HTTP server
// made (by AppServer's installed factory), statistics off, 1/60 s
// frames, design resolution 480 x 800 (frame taller than wide) or 800 x 480,
// fill-and-crop; resource set by the shorter frame side S ("hdpi" below 720, "xhdpi" below 1080, "xxhdpi" below 1440,
// else "xxxhdpi"), content scale = the set's reference size (480, 720, 1080,
// 1440) / 480 and the set's folder as the only search path; dp = S / (DPI /
// 160) (163 on an iPhone, 132 on an iPad); UI scale = 320 / dp, reduced to
// V / 640 when the shorter visible side V over the scale is under 640, never
// below 0.5. Then the OS language is remembered, the texts loaded and the
// first scene run. The first frame does not need the server, and starting
// its workers would hold it up: the server starts at the start of the second
// frame, or as soon as getServer() asks for it.
//
// The first scene is the start-up screen, which sits above core: the screens
// library installs its factory with setFirstSceneFactory. Without one an
// empty scene runs.
//
// Custom events posted (no data): "applicationDidEnterBackground",
// "applicationWillEnterForeground", "applicationOnSurfaceChanged",
// "applicationExit".
//
// Background: animation stops, then "applicationDidEnterBackground" is
// posted (screens make the writes waiting on their timers), what was handed
// to the main thread for the next frame runs, and every pending write lands,
// so that a kill in the background loses nothing saved before it.

#include <functional>

#include "core/LockRotation.h"
#include <memory>

#include "core/AppServer.h"
#include "engine/Application.h"

namespace engine {
class Scene;
} // namespace engine

class AppShell : public engine::Application {
public:
    static constexpr float DESIGN_WIDTH = 480.0f;
    static constexpr float DESIGN_HEIGHT = 800.0f;

    struct ResourceSet {
        const char* folder;
        float size;
    };
    // "hdpi" 480, "xhdpi" 720, "xxhdpi" 1080, "xxxhdpi" 1440.
    static const ResourceSet& resourceSetFor(float shorterSide);

    using SceneFactory = std::function<engine::Scene*()>;
    static void setFirstSceneFactory(SceneFactory factory);

    AppShell();
    ~AppShell() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;
    void applicationScreenSizeChanged(int width, int height) override;

    // The UI scale that every screen and widget multiplies its sizes by.
    static float getDeviceTypeScale();
    static bool isTablet();
    // 1 portrait, 2 landscape; without a view nothing happens.
    static void lockRotation(btframework::LockRotation rotation);
    static void unlockRotation();

    bool isActive() const { return active; }
    // The embedded HTTP server, its start begun (at once when launching left
    // it to the second frame); null before launching or without a factory.
    btframework::AppServer* getServer();

    // Screen pixels per density-independent pixel: DPI / 160 (163 on an
    // iPhone, 132 on an iPad); 1 without a known DPI.
    static float pixelsPerDp();
    // The shorter frame side in density-independent pixels, and the UI scale.
    static float dp;
    static float scale;
    // The OS language at launch or at the last return to the foreground.
    static int language;

private:
    static void post(const char* eventName);
    static void setDesignResolutionFor(float width, float height);

    void startServer();
    void stopServer();
    void startServerAfterFirstFrame();

    std::unique_ptr<btframework::AppServer> server_;
    // Launched, and the server's start left to the second frame.
    bool serverOwed_ = false;
    bool active = false;
    int lastWidth_ = -1;
    int lastHeight_ = -1;
};
