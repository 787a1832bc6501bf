#pragma once
// The app on the simulated host, as the runner starts it: a phone-sized view,
// the application shell launched with the screens installed and every model
// registered, the built assets on the search path, a private documents folder
// and settings store. Frames advance the host and the director together, and
// taps go through the view's touch injection at a node's place on screen.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/AppShell.h"
#include "core/BTContext.h"
#include "core/BTDataManager.h"
#include "core/BTDevice.h"
#include "core/LocalizedString.h"
#include "engine/Application.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Screenshot.h"
#include "engine/SettingsStore.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/TransitionScene.h"
#include "host/SimulatedHost.h"
#include "models/ModelRegistration.h"
#include "screens/PendingScreens.h"
#include "screens/SceneMeasuring.h"
#include "screens/ScreenInstall.h"
#include "support/AppReset.h"
#include "support/AutoreleasePoolDrain.h"
#include "support/SimulatedPhone.h"

namespace screentest {

constexpr float FRAME = 1.0f / 60;

// The phone (1080 x 1920 at 420 dpi) and the tablet (2048 x 1536 at 320
// dpi), each both ways up: the sizes a screen's layout is checked at.
struct ScreenSize {
    const char* name;
    engine::Rect frame;
    int dpi;
};
inline const ScreenSize SCREEN_SIZES[] = {{"1080x1920", {0, 0, 1080, 1920}, 420},
                                          {"1920x1080", {0, 0, 1920, 1080}, 420},
                                          {"2048x1536", {0, 0, 2048, 1536}, 320},
                                          {"1536x2048", {0, 0, 1536, 2048}, 320}};

class ScreenFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setQuiet(true);
        testsupport::resetAppState();
        simhost::HostConfig config;
        config.readyDelay = 0.5;
        config.scanDelay = 0.3;
        config.connectDelay = 0.2;
        config.versionText = "2.4.1";
        phone = std::make_unique<testsupport::SimulatedPhone>(config, "screens");
        tmp = phone->root();
        host = phone->host.get();
        engine::Application::setCurrentLanguage(engine::LanguageType::ENGLISH);
        registerAllModels();
    }

    void TearDown() override {
        AppShell::setFirstSceneFactory(nullptr);
        shell.reset();
        testsupport::resetAppState();
        host = nullptr;
        phone.reset();
    }

    static engine::Director* director() { return engine::Director::getInstance(); }
    engine::GLView* view() const { return director()->getOpenGLView(); }

    // Launches the shell on a 1080 x 1920 (or turned) frame at 420 dpi.
    void launch(bool portrait = true) {
        launch(portrait ? engine::Rect(0, 0, 1080, 1920) : engine::Rect(0, 0, 1920, 1080), 420);
    }
    // Launches the shell on the given frame and screen density.
    void launch(const engine::Rect& frame, int dpi) {
        director()->setOpenGLView(engine::GLView::createWithRect("test", frame));
        director()->setScreenDpi(dpi);
        btframework::installScreens();
        shell = std::make_unique<AppShell>();
        ASSERT_TRUE(shell->applicationDidFinishLaunching());
    }

    // Launches and waits for the new-data screen (its device list scanning).
    template <typename NewData>
    NewData* launchToNewData() {
        launch();
        EXPECT_TRUE(runUntil([] { return running<NewData>() != nullptr && !director()->isInTransition(); }, 3));
        return running<NewData>();
    }

    void frame(float dt = FRAME) {
        host->tick(dt);
        director()->mainLoop(dt);
    }
    void run(double seconds) {
        for (double t = 0; t + 1e-9 < seconds; t += FRAME) frame();
    }
    bool runUntil(const std::function<bool()>& done, double seconds) {
        for (double t = 0; t < seconds; t += FRAME) {
            if (done()) return true;
            frame();
        }
        return done();
    }

    // Frames until done, for work on threads of its own (the sheet's loader,
    // the workbook builder) that runs in real time: bounded, not measured.
    bool waitFor(const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    template <typename T>
    static T* running() {
        return dynamic_cast<T*>(director()->getRunningScene());
    }
    // The running scene once no transition runs and no change is pending.
    template <typename T>
    T* settled(double seconds = 2) {
        runUntil(
            [] {
                return !director()->isInTransition() && !director()->isSceneChangePending() && running<T>() != nullptr;
            },
            seconds);
        return running<T>();
    }

    // Touch down and up at the centre of the node, as a finger would.
    void tap(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        const engine::Size size = node->getContentSize();
        tapWorld(node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
    }
    void tapWorld(const engine::Vec2& world) {
        const engine::Vec2 screen = view()->designToScreen(world);
        view()->tap(screen.x, screen.y);
        frame();
    }

    static engine::Node* findByName(engine::Node* root, const std::string& name) {
        if (!root) return nullptr;
        if (root->getName() == name) return root;
        for (engine::Node* child : root->getChildren())
            if (engine::Node* found = findByName(child, name)) return found;
        return nullptr;
    }
    static engine::Node* findByTag(engine::Node* root, int tag) {
        if (!root) return nullptr;
        if (root->getTag() == tag) return root;
        for (engine::Node* child : root->getChildren())
            if (engine::Node* found = findByTag(child, tag)) return found;
        return nullptr;
    }
    template <typename T>
    static std::vector<T*> findAll(engine::Node* root) {
        std::vector<T*> out;
        collect(root, out);
        return out;
    }

    // Writes a picture of the screen into ${build}/artifacts/.
    static bool screenshot(const std::string& file) {
        const std::string dir = METER_ASSET_DIR "/../artifacts";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        return engine::Screenshot::capture(dir + "/" + file);
    }

    std::string root() const { return tmp + "/Documents/OVK-BT/"; }

    std::unique_ptr<testsupport::SimulatedPhone> phone;
    std::string tmp; // the phone's folder
    simhost::SimulatedHost* host = nullptr;
    std::unique_ptr<AppShell> shell;

private:
    template <typename T>
    static void collect(engine::Node* node, std::vector<T*>& out) {
        if (!node) return;
        if (auto* t = dynamic_cast<T*>(node)) out.push_back(t);
        for (engine::Node* child : node->getChildren()) collect(child, out);
    }
};

} // namespace screentest
