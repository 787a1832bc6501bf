#pragma once
// Drawing tests: a running 480 x 800 scene with touches (UiFixture), a
// simulated phone (host for Base64 pictures, logs and syncs; writable
// folder), the built hdpi assets, UI scale 1, and helpers that write
// coloured pictures, make canvases and run frames.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AppShell.h"
#include "drawing/Drawing.h"
#include "drawing/DrawingView.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/SettingsStore.h"
#include "platform/engine/ui/UiFixture.h"
#include "support/CoreReset.h"
#include "support/SimulatedPhone.h"

namespace drawingtest {

class DrawingFixture : public enginetest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        phone = std::make_unique<testsupport::SimulatedPhone>();
        auto* files = engine::FileUtils::getInstance();
        files->setDefaultResourceRootPath(METER_ASSET_DIR "/");
        files->setSearchPaths({"hdpi/"});
        AppShell::scale = 1.0f;
        engine::Clock::setFakeUs(1'000'000'000);
    }
    void TearDown() override {
        drawing::Drawing::getInstance()->reset();
        UiFixture::TearDown();
        testsupport::resetCoreState();
        phone.reset();
        AppShell::scale = 1.0f;
    }

    std::string writable() const { return phone->writable(); }

    // A picture of one colour, w x h, in the writable folder; its full path.
    std::string colourPicture(const std::string& name, int w, int h, engine::Color4B c) {
        std::vector<unsigned char> rgba(std::size_t(w) * std::size_t(h) * 4);
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = c.r, rgba[i + 1] = c.g, rgba[i + 2] = c.b, rgba[i + 3] = c.a;
        }
        engine::Image image;
        image.initWithRawData(rgba.data(), w, h);
        const std::string path = writable() + name;
        if (name.size() > 4 && name.substr(name.size() - 4) == ".jpg")
            image.saveToFile(path);
        else
            image.saveToPNG(path, true);
        return path;
    }

    // A canvas on the whole screen, shown (active) and on the scene.
    drawing::DrawingView* canvas(const std::string& picture, int viewNumber = 0) {
        const engine::Size screen = director()->getVisibleSize();
        drawing::DrawingView* view =
            drawing::DrawingView::create(engine::Rect(0, 0, screen.width, screen.height), picture);
        if (!view) return nullptr;
        view->setViewsNum(viewNumber);
        view->setActive(true);
        scene->addChild(view);
        return view;
    }

    // World point of a container point of the canvas.
    static engine::Vec2 world(drawing::DrawingView* view, float x, float y) {
        return view->getContainer()->convertToWorldSpace(engine::Vec2(x, y));
    }

    // Frames of 1/60 s with the fake clock advancing with them.
    static void run(float seconds) {
        const int frames = static_cast<int>(seconds * 60 + 0.5f);
        for (int i = 0; i < frames; ++i) {
            engine::Clock::advanceFakeUs(16'667);
            director()->mainLoop(1.0f / 60);
        }
    }

    std::unique_ptr<testsupport::SimulatedPhone> phone;
};

} // namespace drawingtest
