#pragma once
// Sheets built from small layout texts, with the built assets (fonts, cursor
// pictures) on the search path and the engine put back afterwards. Pictures
// are drawn at one pixel per unit and sampled with y growing upwards, as the
// sheet places its cells.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AppShell.h"
#include "engine/Image.h"
#include "engine/RenderTexture.h"
#include "rapidjson/document.h"
#include "spreadsheet/Sheet.h"
#include "support/EngineReset.h"

namespace sheettest {

class SheetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance()->setSearchPaths({std::string(METER_ASSET_DIR) + "/hdpi", METER_ASSET_DIR});
        engine::Log::setQuiet(true);
    }
    void TearDown() override {
        for (engine::Ref* ref : kept) ref->release();
        kept.clear();
        testsupport::resetEngineState();
    }

    // A sheet from one layout sheet object; fails the test when not built.
    spreadsheet::Sheet* build(const std::string& json, bool preview = false) {
        rapidjson::Document doc;
        doc.Parse(json.c_str());
        EXPECT_FALSE(doc.HasParseError()) << json;
        spreadsheet::Sheet* sheet = spreadsheet::Sheet::create(doc, preview);
        EXPECT_NE(sheet, nullptr);
        if (sheet) keep(sheet);
        return sheet;
    }
    void keep(engine::Ref* ref) {
        ref->retain();
        kept.push_back(ref);
    }

    // A layout of rows x cols lines of the given size and these styles.
    static std::string layout(int rows, int cols, float height, float width, const std::string& styles,
                              const std::string& merges = "") {
        std::string json = "{\"rows\":[";
        for (int r = 0; r < rows; ++r) json += (r ? ",{\"height\":" : "{\"height\":") + num(height) + "}";
        json += "],\"cols\":[";
        for (int c = 0; c < cols; ++c) json += (c ? ",{\"width\":" : "{\"width\":") + num(width) + "}";
        json += "],\"styles\":[" + styles + "],\"merges\":[" + merges + "]}";
        return json;
    }
    static std::string num(float v) {
        std::string s = std::to_string(v);
        return s;
    }

    // The sheet drawn at scale 1, its lower-left corner at (offset, offset);
    // an offset of 0.5 puts lines centred on cell edges onto whole pixels.
    struct Shot {
        engine::Image* image = nullptr;
        int width = 0, height = 0;
        // RGBA at a sheet point (y up).
        std::vector<int> at(float x, float y) const {
            const int px = static_cast<int>(x), py = height - 1 - static_cast<int>(y);
            const unsigned char* p = image->getData() + (static_cast<std::size_t>(py) * width + px) * 4;
            return {p[0], p[1], p[2], p[3]};
        }
    };
    // `drawn`, when given, is drawn instead of the sheet: a node at the
    // origin that holds it.
    Shot shoot(spreadsheet::Sheet* sheet, float offset = 0, engine::Node* drawn = nullptr) {
        const engine::Size size = sheet->getContentSize();
        auto* rt = engine::RenderTexture::create(static_cast<int>(size.width) + 2, static_cast<int>(size.height) + 2);
        EXPECT_NE(rt, nullptr);
        sheet->setPosition(engine::Vec2(size.width / 2 + offset, size.height / 2 + offset));
        rt->beginWithClear(1, 1, 1, 1);
        rt->draw(drawn ? drawn : sheet);
        rt->end();
        Shot shot;
        shot.image = rt->newImage(true);
        keep(shot.image);
        shot.image->release();
        shot.width = shot.image->getWidth();
        shot.height = shot.image->getHeight();
        return shot;
    }

    static const std::vector<int> BLACK, WHITE, GREY;
    std::vector<engine::Ref*> kept;
};

inline const std::vector<int> SheetFixture::BLACK{0, 0, 0, 255};
inline const std::vector<int> SheetFixture::WHITE{255, 255, 255, 255};
inline const std::vector<int> SheetFixture::GREY{240, 240, 240, 255};

} // namespace sheettest
