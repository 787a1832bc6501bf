#pragma once
// Shared set-up of the model tests: a simulated host with a known position,
// a private writable folder and settings store, the built assets (the scale-1
// pictures, fonts, localised texts) on the search path, and a fixed clock, so
// records have a known date-time prefix. Helpers split records, find pictures in a
// display by name and write screenshots into the build folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/LocalizedString.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/SettingsStore.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "host/SimulatedHost.h"

namespace modeltest {

// 2024-03-05 07:08:09 local time.
inline std::int64_t fixedClockUs() {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    t.tm_isdst = -1;
    return std::int64_t(std::mktime(&t)) * 1000000;
}

class ModelTest : public ::testing::Test {
protected:
    static constexpr const char* PREFIX = "2024/03/05,07:08:09,";
    inline static const std::string LOCATION = "35.500000,139.250000";

    void SetUp() override {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "models-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        tmp = pattern;
        fs::create_directories(tmp + "/Documents");
        simhost::HostConfig config;
        config.documentsDir = tmp + "/Documents";
        config.galleryDir = tmp + "/Gallery";
        config.latitude = 35.5;
        config.longitude = 139.25;
        host = std::make_unique<simhost::SimulatedHost>(config);
        host->install();
        engine::Director::getInstance()->reset();
        auto* files = engine::FileUtils::getInstance();
        files->setDefaultResourceRootPath(METER_ASSET_DIR "/");
        files->setSearchPaths({"hdpi/"});  // the pictures at scale 1
        files->setWritablePath(tmp + "/");
        engine::SettingsStore::getInstance()->reloadFrom(tmp + "/");
        engine::Clock::setFakeUs(fixedClockUs());
        btframework::LocalizedString::reset();
    }

    void TearDown() override {
        engine::AutoreleasePool::getInstance().drain();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::Clock::clearFake();
        engine::Director::getInstance()->reset();
        engine::FileUtils::getInstance()->setSearchPaths({});
        engine::SettingsStore::getInstance()->reloadFrom("");
        host.reset();
        std::error_code ec;
        std::filesystem::remove_all(tmp, ec);
    }

    void setLocation(std::optional<double> latitude, std::optional<double> longitude) {
        host->setLocation(latitude, longitude);
    }

    static std::vector<std::string> fields(const std::string& record);
    // Names of the descendants (depth first, drawing order) that are visible
    // with all their ancestors and whose name ends with ".png".
    static std::vector<std::string> shownPictures(engine::Node* root);
    static engine::Node* findByName(engine::Node* root, const std::string& name);
    // Whether the list holds the name, and how many of its names hold the part.
    static bool has(const std::vector<std::string>& names, const std::string& name);
    static long countHolding(const std::vector<std::string>& names, const std::string& part);
    // Renders the node on a canvas of its size, over the background colour
    // (0..1 each), into ${build}/artifacts/<file>.
    static bool writeScreenshot(engine::Node* node, const std::string& file, float r = 0.08f, float g = 0.08f,
                                float b = 0.08f);

    std::string tmp;
    std::unique_ptr<simhost::SimulatedHost> host;
};

} // namespace modeltest
