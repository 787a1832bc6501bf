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

#include "FaceItems.h"
#include "MeterTestSupport.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/RenderTexture.h"
#include "engine/ui/Layout.h"
#include "models/MeterViews.h"
#include "support/PictureCompare.h"

namespace windowtest {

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

// A text a window must show: a plate ("...Button") or a label of a row.
struct Shown {
    const char* row;
    const char* name;
    const char* text;
};

// A picture of a window: centres of plates that must be drawn, a point
// with nothing on it.
struct Shot {
    const char* file;
    std::string record;
    bool withUnit;
    std::vector<engine::Vec2> plates;
    engine::Vec2 empty;
};

// A shot's test name: its file's name after "window-", without ".png".
inline std::string shotName(const std::string& file) {
    std::string name = file.substr(0, file.size() >= 4 ? file.size() - 4 : file.size());
    const std::size_t at = name.find("window-");
    if (at != std::string::npos) name = name.substr(at + 7);
    return facetest::asTestName(name);
}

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

    // The texts the window draws outside their places: a centred label whose
    // text starts left of the window's edge, a plate whose value is wider
    // than the plate (less 4 on each side).
    std::vector<std::string> overruns() {
        std::vector<std::string> out;
        auto drawnWidth = [](const engine::Label* label) {
            engine::Label* probe =
                engine::Label::createWithTTF(label->getString(), MeterViews::LIST_FONT, label->getRenderingFontSize());
            return probe ? probe->getContentSize().width : 0.0f;
        };
        for (engine::Node* row : window->getChildren()) {
            if (!row->isVisible()) continue;
            for (engine::Node* child : row->getChildren()) {
                if (auto* label = dynamic_cast<engine::Label*>(child)) {
                    if (label->getHorizontalAlignment() != engine::TextHAlignment::CENTER) continue;
                    if (label->getBoundingBox().getMidX() - drawnWidth(label) / 2 < -0.5f)
                        out.push_back(row->getName() + ": " + label->getString());
                } else if (auto* value = child->getChildByNameAs<engine::Label>("value")) {
                    if (drawnWidth(value) > child->getContentSize().width - 8 + 0.5f)
                        out.push_back(row->getName() + "/" + child->getName() + ": " + value->getString());
                }
            }
        }
        return out;
    }

    // A window's record shows its rows and texts and gives its report text;
    // the with-unit flag only swaps the rows; a record one field short of
    // what the window reads changes nothing.
    void checkWindow(const std::string& record, const std::string& shortRecord, const char* stem,
                     const std::vector<Shown>& shown, const char* reportWithUnit, const char* reportWithout) {
        const std::string joined = std::string(stem) + "0", split = std::string(stem) + "1";
        show(record, true, 0, true);
        EXPECT_EQ(window->getChildrenCount(), 2u) << "the rows of any other Function are gone";
        EXPECT_TRUE(visible(joined.c_str()));
        EXPECT_FALSE(visible(split.c_str()));
        for (const Shown& s : shown) EXPECT_EQ(text(s.row, s.name), s.text) << s.row << " " << s.name;
        EXPECT_EQ(overruns(), std::vector<std::string>{}) << "texts stay in their places";
        EXPECT_EQ(model->getReportText(record, true, 0), reportWithUnit);
        EXPECT_EQ(model->getReportText(record, false, 2), reportWithout);

        show(record, false);
        EXPECT_FALSE(visible(joined.c_str()));
        EXPECT_TRUE(visible(split.c_str())) << "the flag only swaps the rows";
        for (const Shown& s : shown) EXPECT_EQ(text(s.row, s.name), s.text) << s.row << " " << s.name;
        EXPECT_EQ(overruns(), std::vector<std::string>{}) << "texts stay in their places";

        show(shortRecord, true);
        EXPECT_FALSE(visible(joined.c_str()));
        for (const Shown& s : shown) EXPECT_EQ(text(s.row, s.name), s.text) << "short: " << s.row << " " << s.name;
        EXPECT_EQ(model->getReportText(record, false, 0), reportWithout);
        EXPECT_GE(window->getContentSize().width, 864);
        EXPECT_GE(window->getContentSize().height, 48);
    }

    // Each shot in a fresh window, at the phone's scale into the artefacts:
    // its plates drawn, its empty point not; the tablet's picture alike.
    void checkPictures(const std::vector<Shot>& shots) {
        for (const Shot& s : shots) {
            SCOPED_TRACE(s.file);
            engine::ui::Layout* fresh = newWindow();
            std::swap(window, fresh);
            show(s.record, s.withUnit, 0, true);
            engine::Image* image = renderWindow(window, s.file);
            ASSERT_NE(image, nullptr);
            for (const engine::Vec2& p : s.plates) {
                const std::uint8_t* c = pixelAt(image, p.x, p.y - 18); // inside the plate, below its text
                EXPECT_FALSE(isBackground(c)) << "a plate at " << p.x << "," << p.y;
            }
            EXPECT_TRUE(isBackground(pixelAt(image, s.empty.x, s.empty.y))) << "nothing drawn there";
            const std::string tabletFile = std::string(s.file).insert(std::string(s.file).size() - 4, "-tablet");
            if (engine::Image* tablet = renderWindow(window, tabletFile, TABLET_SCALE)) {
                const Picture small = PictureCompare::crop(*tablet, 0, 0, tablet->getWidth(), tablet->getHeight());
                const Picture big = PictureCompare::crop(*image, 0, 0, image->getWidth(), image->getHeight());
                EXPECT_GT(PictureCompare::similarity(PictureCompare::resized(big, small.width, small.height), small),
                          0.8);
                tablet->release();
            }
            image->release();
            window->release();
            window = fresh;
        }
    }

    Model* model = nullptr;
    engine::ui::Layout* window = nullptr;
};

} // namespace windowtest
