#pragma once
// Reading an installation tester's face back from its node tree: every
// child of the frame's "face" as the text or picture it shows, with its
// place in grid units (2 pixels, from the top left).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/AppShell.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/RenderTexture.h"
#include "engine/TextureCache.h"
#include "support/PictureCompare.h"

namespace facetest {

// One drawn item in display units: a text by its left edge and middle, any
// other node by its top-left corner.
struct Item {
    std::string what; // the text, the picture's path, "box", "line", "fkeyN", "funcname"
    float x = 0, y = 0;
    bool label = false;
    engine::Color3B colour;
};

inline std::vector<Item> itemsOf(engine::Node* frame) {
    std::vector<Item> items;
    engine::Node* face = frame ? frame->getChildByName("face") : nullptr;
    if (!face) return items;
    for (auto* child : face->getChildren()) {
        Item item;
        const auto size = child->getContentSize();
        const float scale = child->getScale();
        if (auto* label = dynamic_cast<engine::Label*>(child)) {
            item.what = label->getString();
            item.label = true;
            item.x = (label->getPositionX() - size.width * scale / 2) / 2;
            item.y = (480 - label->getPositionY()) / 2;
            item.colour = engine::Color3B(label->getTextColor().r, label->getTextColor().g, label->getTextColor().b);
        } else {
            item.what = child->getName();
            item.x = (child->getPositionX() - size.width * scale / 2) / 2;
            item.y = (480 - child->getPositionY() - size.height * scale / 2) / 2;
            item.colour = child->getColor();
        }
        items.push_back(item);
    }
    return items;
}

inline std::vector<std::string> namesOf(const std::vector<Item>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.what);
    return out;
}

inline const Item* find(const std::vector<Item>& items, const std::string& what) {
    for (const auto& i : items)
        if (i.what == what) return &i;
    return nullptr;
}

inline bool holds(const std::vector<Item>& items, const std::string& what) { return find(items, what) != nullptr; }

// A face frame: 648 x 488 with the 640 x 480 face at (4, 4); the number of
// items on the face.
inline std::size_t checkFrame(engine::Node* frame) {
    EXPECT_NE(frame, nullptr);
    if (!frame) return 0;
    EXPECT_EQ(frame->getContentSize(), engine::Size(648, 488));
    engine::Node* face = frame->getChildByName("face");
    EXPECT_NE(face, nullptr);
    if (!face) return 0;
    EXPECT_EQ(face->getContentSize(), engine::Size(640, 480));
    EXPECT_EQ(face->getPosition(), engine::Vec2(4, 4));
    return face->getChildrenCount();
}

// Every `shown` item is on the face and no `hidden` one.
inline void expectShows(const std::vector<Item>& items, const std::vector<std::string>& shown,
                        const std::vector<std::string>& hidden) {
    for (const auto& s : shown) EXPECT_TRUE(holds(items, s)) << s;
    for (const auto& s : hidden) EXPECT_FALSE(holds(items, s)) << s;
}

// The screens a face is shown on: phones and tablets, both ways up.
struct Screen {
    const char* name;
    float w, h;
};
inline constexpr Screen SCREENS[] = {
    {"1080x1920", 1080, 1920}, {"1920x1080", 1920, 1080}, {"2048x1536", 2048, 1536}, {"1536x2048", 1536, 2048}};

// The resource set and content scale of a screen (the shorter side picks
// them, so a screen turned shows the same face); returns the scale.
inline float useScreen(const Screen& screen) {
    const auto& set = AppShell::resourceSetFor(std::min(screen.w, screen.h));
    engine::Director::getInstance()->setContentScaleFactor(set.size / 480.0f);
    engine::TextureCache::getInstance().removeAllTextures();
    engine::FileUtils::getInstance()->setSearchPaths({std::string(set.folder) + "/"});
    return engine::Director::getInstance()->getContentScaleFactor();
}
// The test name of one face on one screen ("rcd_ramp_on_1080x1920").
// A text as a test name: every character but letters and digits an underscore.
inline std::string asTestName(std::string name) {
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}
inline std::string faceOnScreenName(const std::string& face, const Screen& screen) {
    return asTestName(face + "_on_" + screen.name);
}
inline void useScaleOne() {
    engine::Director::getInstance()->setContentScaleFactor(1.0f);
    engine::TextureCache::getInstance().removeAllTextures();
}

// A face frame over a light background, saved as the artefact
// ${build}/artifacts/<artefact> (none for an empty name); the render texture
// holds content-scale pixels per point.
inline Picture renderFrame(engine::Node* frame, const std::string& artefact) {
    auto* target = engine::RenderTexture::create(648, 488);
    if (!target) return {};
    target->beginWithClear(0.94f, 0.94f, 0.9f, 1.0f);
    target->draw(frame);
    target->end();
    engine::Image* image = target->newImage();
    if (!image) return {};
    if (!artefact.empty()) {
        const std::string dir = METER_ASSET_DIR "/../artifacts";
        std::filesystem::create_directories(dir);
        image->saveToFile(dir + "/" + artefact);
    }
    Picture p = PictureCompare::crop(*image, 0, 0, image->getWidth(), image->getHeight());
    image->release();
    return p;
}

// A text's place in display units (grid units from the top left).
struct TextBox {
    std::string text;
    float left, right, top, bottom;
};

// The pairs of texts side by side (their lines share a third of the lower
// one) that come closer to each other than `gap`: "a | b".
inline std::vector<std::string> crowdedPairs(const std::vector<TextBox>& boxes, float gap) {
    std::vector<std::string> crowded;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const TextBox &a = boxes[i], &b = boxes[j];
            const float shared = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
            if (shared < std::min(a.bottom - a.top, b.bottom - b.top) / 3) continue;
            const TextBox& l = a.left <= b.left ? a : b;
            const TextBox& r = a.left <= b.left ? b : a;
            if (r.left - l.right < gap) crowded.push_back(l.text + " | " + r.text);
        }
    return crowded;
}

// The labels of the frame's face that show more than blanks.
inline std::vector<engine::Label*> textsOf(engine::Node* frame) {
    std::vector<engine::Label*> texts;
    engine::Node* face = frame ? frame->getChildByName("face") : nullptr;
    if (!face) return texts;
    for (auto* child : face->getChildren()) {
        auto* label = dynamic_cast<engine::Label*>(child);
        if (label && label->getString().find_first_not_of(' ') != std::string::npos) texts.push_back(label);
    }
    return texts;
}

// The texts of the face lying between the lines y0 and y1 (display units)
// that come closer to another one beside it than `gap`: "a | b".
inline std::vector<std::string> crowdedTexts(engine::Node* frame, float y0, float y1, float gap) {
    std::vector<TextBox> boxes;
    for (engine::Label* label : textsOf(frame)) {
        // Ink, not the blanks a text starts with, counts.
        const std::string& text = label->getString();
        const float w = label->getContentSize().width * label->getScale() / 2;
        const float h = label->getContentSize().height * label->getScale() / 2;
        const float x = (label->getPositionX()) / 2 - w / 2, y = (480 - label->getPositionY()) / 2;
        const float blanks = float(text.find_first_not_of(' ')) / float(text.size()) * w;
        if (y < y0 || y > y1) continue;
        boxes.push_back({text, x + blanks, x + w, y - h / 2, y + h / 2});
    }
    return crowdedPairs(boxes, gap);
}

// The ink of a node of the face in the frame's picture at `scale` pixels
// per point (renderFrame): the picture columns of the dark pixels in the
// middle rows of its box; left > right without any.
struct InkSpan {
    int left = INT_MAX, right = -1;
    bool empty() const { return right < left; }
};
inline bool isTextInk(const std::uint8_t* p) { return std::max({p[0], p[1], p[2]}) < 128; }
inline InkSpan inkOf(const engine::Node* node, const Picture& picture, float scale) {
    InkSpan ink;
    const engine::Rect box = node->getBoundingBox(); // face pixels, y up; the face stands at (4, 4)
    const int x0 = std::max(0, static_cast<int>((4 + box.getMinX()) * scale));
    const int x1 = std::min(picture.width, static_cast<int>((4 + box.getMaxX()) * scale + 1));
    const int y0 = std::max(0, static_cast<int>((484 - box.getMaxY() + 0.2f * box.size.height) * scale));
    const int y1 = std::min(picture.height, static_cast<int>((484 - box.getMinY() - 0.2f * box.size.height) * scale));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (isTextInk(picture.at(x, y))) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
    return ink;
}

// The texts of the face whose middles lie between the lines y0 and y1
// (display units) and whose ink (inkOf) comes closer than `gap` display
// units to the ink of a text beside it: "a | b".
inline std::vector<std::string> crowdedInk(engine::Node* frame, const Picture& picture, float scale, float y0, float y1,
                                           float gap) {
    std::vector<TextBox> boxes;
    // Picture columns to display units: the face stands 4 pixels in.
    auto unit = [scale](float column) { return column / scale / 2 - 2; };
    for (engine::Label* label : textsOf(frame)) {
        const engine::Rect box = label->getBoundingBox();
        const float middle = (480 - box.getMidY()) / 2;
        if (middle < y0 || middle > y1) continue;
        const InkSpan ink = inkOf(label, picture, scale);
        if (!ink.empty())
            boxes.push_back({label->getString(), unit(float(ink.left)), unit(float(ink.right + 1)),
                             (480 - box.getMaxY()) / 2, (480 - box.getMinY()) / 2});
    }
    return crowdedPairs(boxes, gap);
}

// The pairs of texts of one size on the face, one above the other over
// shared ink columns (inkOf), with no picture row free of ink between their
// middles: their lines touch or cross, "a / b".
inline std::vector<std::string> touchingLines(engine::Node* frame, const Picture& picture, float scale) {
    struct Line {
        engine::Label* label;
        InkSpan ink;
        float middle; // picture row
    };
    std::vector<Line> lines;
    for (engine::Label* label : textsOf(frame)) {
        const InkSpan ink = inkOf(label, picture, scale);
        if (!ink.empty()) lines.push_back({label, ink, (484 - label->getBoundingBox().getMidY()) * scale});
    }
    auto inkInRow = [&picture](int y, int left, int right) {
        for (int x = left; x <= right; ++x)
            if (isTextInk(picture.at(x, y))) return true;
        return false;
    };
    std::vector<std::string> touching;
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            const Line &a = lines[i], &b = lines[j];
            const int left = std::max(a.ink.left, b.ink.left), right = std::min(a.ink.right, b.ink.right);
            if (left > right || std::fabs(a.middle - b.middle) < scale ||
                a.label->getRenderingFontSize() != b.label->getRenderingFontSize())
                continue;
            const Line& upper = a.middle < b.middle ? a : b;
            const Line& lower = a.middle < b.middle ? b : a;
            bool clear = false;
            for (int y = static_cast<int>(upper.middle); y < static_cast<int>(lower.middle) && !clear; ++y)
                clear = !inkInRow(y, left, right);
            if (!clear) touching.push_back(upper.label->getString() + " / " + lower.label->getString());
        }
    return touching;
}

} // namespace facetest
