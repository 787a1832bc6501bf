#pragma once
// What the window tests of the installation testers (Q112, Q113) share: a
// fixture that feeds records to a model's measurement window and reads the
// rows back by name, and the pictures of a window at the phone's scale.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "MeterTestSupport.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/RenderTexture.h"
#include "engine/ui/Layout.h"

namespace windowtest {

template <class Model>
class InstallationWindowTest : public modeltest::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        model = Model::create();
        model->retain();
        window = newWindow();
    }
    void TearDown() override {
        window->release();
        model->release();
        ModelTest::TearDown();
    }
    static engine::ui::Layout* newWindow() {
        auto* w = engine::ui::Layout::create();
        w->setContentSize({120, 24}); // the title row the sheet sets before each call
        w->retain();
        return w;
    }
    void show(const std::string& record, bool withUnit = true, int hold = 0, bool autoMark = false) {
        model->updateMeasWindow(record, window, nullptr, withUnit, hold, autoMark);
    }
    engine::Node* node(const char* row, const char* name = nullptr) {
        engine::Node* r = window->getChildByName(row);
        return r && name ? r->getChildByName(name) : r;
    }
    bool visible(const char* row, const char* name = nullptr) {
        engine::Node* n = node(row, name);
        return n && n->isVisible();
    }
    // A plate's "value" text, or a label's text.
    std::string text(const char* row, const std::string& name) {
        engine::Node* n = node(row, name.c_str());
        if (!n) return "<none>";
        if (name.ends_with("Button")) n = n->getChildByName("value");
        auto* label = dynamic_cast<engine::Label*>(n);
        return label ? label->getString() : "<none>";
    }
    bool mark(const char* row, const char* plate, const char* name) {
        engine::Node* p = node(row, plate);
        engine::Node* m = p ? p->getChildByName(name) : nullptr;
        return m && m->isVisible();
    }
    // The texts of the unnamed labels of a row (captions, point labels).
    std::vector<std::string> captions(const char* row) {
        std::vector<std::string> out;
        if (engine::Node* r = node(row))
            for (engine::Node* child : r->getChildren())
                if (auto* label = dynamic_cast<engine::Label*>(child); label && child->getName().empty())
                    out.push_back(label->getString());
        return out;
    }

    Model* model = nullptr;
    engine::ui::Layout* window = nullptr;
};

// Pixels per design unit: the phone at 420 dpi, and a tablet.
constexpr float PHONE_SCALE = 2.625f;
constexpr float TABLET_SCALE = 2.0f;

// Renders the window layout at the scale into the build's artefacts and
// returns the picture.
inline engine::Image* renderWindow(engine::ui::Layout* window, const std::string& file, float scale = PHONE_SCALE) {
    const engine::Size size = window->getContentSize();
    auto* target = engine::RenderTexture::create(int(size.width * scale + 0.5f), int(size.height * scale + 0.5f));
    if (!target) return nullptr;
    const float oldScale = window->getScale();
    window->setScale(scale);
    window->setAnchorPoint({0, 0});
    window->setPosition(0, 0);
    target->beginWithClear(0.08f, 0.08f, 0.08f, 1);
    target->draw(window);
    target->end();
    window->setScale(oldScale);
    engine::Image* image = target->newImage();
    if (!image) return nullptr;
    const std::string dir = METER_ASSET_DIR "/../artifacts";
    std::filesystem::create_directories(dir);
    image->saveToFile(dir + "/" + file);
    return image;
}

// The colour at a point of the window in design units (y up).
inline const std::uint8_t* pixelAt(engine::Image* image, float x, float y) {
    const int px = std::clamp(int(x * PHONE_SCALE), 0, image->getWidth() - 1);
    const int py = std::clamp(image->getHeight() - 1 - int(y * PHONE_SCALE), 0, image->getHeight() - 1);
    return image->getData() + (std::size_t(py) * image->getWidth() + px) * 4;
}

inline bool isBackground(const std::uint8_t* p) { return p[0] < 30 && p[1] < 30 && p[2] < 30; }

} // namespace windowtest
