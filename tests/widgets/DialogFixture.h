#pragma once
// The widget fixture (a running scene on a 480 x 800 screen, touches through
// the GL view's injection API, pictures on demand) with the built assets
// (hdpi pictures, fonts, texts) on the search path, English texts, UI scale
// 1, a temporary writable folder for the settings store, and helpers that
// touch nodes, find buttons and run frames.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/AppShell.h"
#include "core/LocalizedString.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "platform/engine/ui/UiFixture.h"
#include "support/AutoreleasePoolDrain.h"

#include "support/PictureCompare.h"

namespace widgetstest {

// Keeps one reference to an engine object for the length of a test, so a
// dialog can be looked at after it has closed itself.
template <typename T>
class Held {
public:
    explicit Held(T* object = nullptr) : object_(object) { engine::safeRetain(object_); }
    ~Held() { engine::safeRelease(object_); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return object_; }
    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_;
};

class DialogFixture : public enginetest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        engine::Application::setCurrentLanguage(engine::LanguageType::ENGLISH);
        btframework::LocalizedString::reset();
        auto* files = engine::FileUtils::getInstance();
        files->setDefaultResourceRootPath(METER_ASSET_DIR "/");
        files->setSearchPaths({"hdpi/"});
        files->setWritablePath(temp.path());
        engine::SettingsStore::getInstance()->reloadFrom(temp.path());
        AppShell::scale = 1.0f;
    }
    void TearDown() override {
        if (auto* box = engine::ui::EditBox::getActive()) box->closeKeyboard();
        UiFixture::TearDown();
        engine::SettingsStore::getInstance()->reloadFrom("");
        engine::FileUtils::getInstance()->setSearchPaths({});
        AppShell::scale = 1.0f;
        btframework::LocalizedString::reset();
        engine::Application::resetPlatformSettings();
    }

    // A fresh running scene on a screen of that size (the design area).
    void useScreen(float width, float height) {
        director()->reset();
        view = engine::GLView::create("test");
        view->setFrameSize(width, height);
        director()->setOpenGLView(view);
        scene = engine::Scene::create();
        director()->runWithScene(scene);
    }
    static void useJapanese() {
        engine::Application::setCurrentLanguage(engine::LanguageType::JAPANESE);
        btframework::LocalizedString::reset();
    }

    // Frames of 1/60 s until `seconds` have passed.
    static void run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) director()->mainLoop(1.0f / 60);
    }
    // Lets a dialog's panel slide into place.
    static void settle() { run(0.4f); }

    void tap(const engine::Vec2& p) {
        down(p);
        up(p);
    }
    void tap(const engine::Node* node) { tap(centreOf(node)); }
    void at(engine::EventTouch::EventCode code, const engine::Vec2& p) {
        const engine::Vec2 s = view->designToScreen(p);
        view->handleTouches(code, {{0, s.x, s.y}});
    }

    // The centre of a node's content rectangle in world points.
    static engine::Vec2 centreOf(const engine::Node* node) {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    }
    // The node's content rectangle in world points (no rotation).
    static engine::Rect worldRect(const engine::Node* node) {
        const engine::Vec2 a = node->convertToWorldSpace(engine::Vec2(0, 0));
        const engine::Size size = node->getContentSize();
        const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
        return engine::Rect(a, engine::Size(b.x - a.x, b.y - a.y));
    }

    // Every button under a node whose tag is given, in drawing order.
    static void collectButtons(engine::Node* node, std::vector<engine::ui::Button*>& out) {
        for (engine::Node* child : node->getChildren()) {
            if (auto* button = dynamic_cast<engine::ui::Button*>(child)) out.push_back(button);
            collectButtons(child, out);
        }
    }
    static std::vector<engine::ui::Button*> buttonsOf(engine::Node* node) {
        std::vector<engine::ui::Button*> out;
        collectButtons(node, out);
        return out;
    }
    // The first button under the node with that tag (null when none).
    static engine::ui::Button* buttonTagged(engine::Node* node, int tag) {
        for (engine::ui::Button* b : buttonsOf(node))
            if (b->getTag() == tag) return b;
        return nullptr;
    }
    static bool isShown(const engine::Node* node) { return node->getParent() != nullptr && node->isRunning(); }

    // The share of a node's place in a screenshot covered by ink (text or
    // drawing standing off the node's face colour); -1 when the picture
    // cannot be read.
    double inkIn(const std::string& screenshot, const engine::Node* node) const {
        engine::Image image;
        if (!image.initWithImageFile(screenshot)) return -1;
        const engine::Rect r = worldRect(node);
        const engine::Vec2 a = view->designToScreen(r.origin);
        const engine::Vec2 b =
            view->designToScreen(engine::Vec2(r.origin.x + r.size.width, r.origin.y + r.size.height));
        const int x0 = static_cast<int>(std::min(a.x, b.x)), y0 = static_cast<int>(std::min(a.y, b.y));
        const int x1 = static_cast<int>(std::max(a.x, b.x)), y1 = static_cast<int>(std::max(a.y, b.y));
        return PictureCompare::inkShare(PictureCompare::crop(image, x0, y0, x1 - x0, y1 - y0));
    }

    // The build folder: pictures written there are kept as test artefacts.
    static std::string artefact(const std::string& name) {
        const std::filesystem::path dir = std::filesystem::path(METER_ASSET_DIR).parent_path() / "artefacts";
        std::filesystem::create_directories(dir);
        return (dir / name).string();
    }

    engine::Application app; // the language comes from the application
};

} // namespace widgetstest
