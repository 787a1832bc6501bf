#pragma once
// A temporary documents folder behind the simulated host, a fresh data
// catalogue, and a few stand-in models in the registry, for the data-set tests.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/BTDataManager.h"
#include "core/BTDeviceDelegate.h"
#include "core/DrawingViews.h"
#include "core/ModelManager.h"
#include "core/ReportStore.h"
#include "engine/FileUtils.h"
#include "engine/Ref.h"
#include "engine/SettingsStore.h"
#include "host/SimulatedHost.h"
#include "support/AutoreleasePoolDrain.h"

#include "support/CoreReset.h"
#include "support/LandedFiles.h"
#include "support/SimulatedPhone.h"

namespace coretest {

// A model that only has an identity; with a body writer when asked for.
class StandInModel : public btframework::ModelDelegate, public btframework::BTDeviceDelegate {
public:
    bool init(const char* id, const char* name, const char* columns, bool writesBody) {
        modelID = id;
        modelName = name;
        header = columns;
        ownBody_ = writesBody;
        return true;
    }
    // Writes the records in blocks under header rows, as the installation
    // testers do: a blank line and a "No.,..." row before each block.
    bool flashData(std::ostringstream* out, btframework::BTDataRipository* records) override {
        if (!ownBody_) return false;
        int n = 0;
        for (const std::string& r : *records) {
            if (n % 2 == 0)
                *out << "\r\nNo.,Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Status\r\n";
            *out << ++n << "," << r << "\r\n";
        }
        return true;
    }

private:
    bool ownBody_ = false;
};

// Registers Q106, Q103 and Q112 stand-ins once per test program (in an order
// other than the lookup order, which the registry restores).
inline void registerStandInModels() {
    static const bool done = [] {
        auto add = [](const char* id, const char* name, const char* columns, bool body) {
            auto* m = engine::createAutoreleased<StandInModel>(id, name, columns, body);
            btframework::ModelManager::registerModel(m);
        };
        add("Q106", "OVKQ106BT", "Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,AC/DC",
            false);
        add("Q112", "OVKQ112BT", "Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Status", true);
        add("Q103", "RIRO103VU", "Date,Time,Range,Value,Unit,Latitude,Longitude,memo1,memo2,SerialNo", false);
        return true;
    }();
    (void)done;
}

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::resetCoreState();
        phone = std::make_unique<testsupport::SimulatedPhone>(hostConfig(), "coredata");
        tmp = phone->root();
        documents = phone->documents();
        host = phone->host.get();
        registerStandInModels();
    }

    void TearDown() override {
        testsupport::resetCoreState();
        host = nullptr;
        phone.reset();
    }

    // The host's settings (the folders are the phone's).
    virtual simhost::HostConfig hostConfig() const { return {}; }

    std::string root() const { return documents + "/OVK-BT/"; }

    // What another program reads and writes once the app's writes have landed.
    static std::string readFile(const std::string& path) { return testsupport::readLanded(path); }
    static void writeFile(const std::string& path, const std::string& content) {
        testsupport::writeOver(path, content);
    }

    // Sets a file's modification time to a whole second after a fixed base.
    static void setFileTime(const std::string& path, int seconds) {
        const time_t base = 1709640000; // 2024-03-05 12:00:00 UTC
        struct timespec times[2];
        times[0].tv_sec = times[1].tv_sec = base + seconds;
        times[0].tv_nsec = times[1].tv_nsec = 0;
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    }

    std::unique_ptr<testsupport::SimulatedPhone> phone;
    std::string tmp; // the phone's folder
    std::string documents;
    simhost::SimulatedHost* host = nullptr;
};

} // namespace coretest
