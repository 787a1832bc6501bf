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

#include "support/CoreReset.h"
#include "support/SimulatedPhone.h"

namespace modeltest {

// The number of nodes in a tree, its root included.
inline std::size_t treeSize(const engine::Node* node) {
    std::size_t n = 1;
    for (const engine::Node* child : node->getChildren()) n += treeSize(child);
    return n;
}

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
        testsupport::resetCoreState();
        simhost::HostConfig config;
        config.latitude = 35.5;
        config.longitude = 139.25;
        phone = std::make_unique<testsupport::SimulatedPhone>(config, "models");
        tmp = phone->root();
        host = phone->host.get();
        engine::FileUtils::getInstance()->setSearchPaths({"hdpi/"}); // the pictures at scale 1
        engine::Clock::setFakeUs(fixedClockUs());
    }

    void TearDown() override {
        testsupport::resetCoreState();
        host = nullptr;
        phone.reset();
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
    // (0..1 each), into ${build}/artifacts/<file>; false when it cannot be
    // written or shows nothing but one colour.
    static bool writeScreenshot(engine::Node* node, const std::string& file, float r = 0.08f, float g = 0.08f,
                                float b = 0.08f);

    std::unique_ptr<testsupport::SimulatedPhone> phone;
    std::string tmp; // the phone's folder
    simhost::SimulatedHost* host = nullptr;
};

} // namespace modeltest
