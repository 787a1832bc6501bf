#pragma once
// A phone for one test: a private temporary folder holding the documents
// folder ("Documents"), the gallery ("Gallery") and the app's writable folder
// ("writable/"), the simulated host installed on the process-wide bridge, the
// engine's files and settings store on the writable folder, and the built
// assets as the resource root. The host goes, and the folder with everything
// in it, when the phone goes; resetting the process-wide objects is the
// test's (support/EngineReset.h, CoreReset.h, AppReset.h), before that.
//
//   testsupport::SimulatedPhone phone(config);   // the config's folders replaced
//   phone.host->tick(0.1);  phone.documents();   phone.writable();

#include <filesystem>
#include <memory>
#include <string>

#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"
#include "host/SimulatedHost.h"
#include "support/TempFolder.h"

namespace testsupport {

class SimulatedPhone {
public:
    // The config's documents folder and gallery are set to the phone's own.
    explicit SimulatedPhone(simhost::HostConfig config = {}, const std::string& prefix = "phone") : folder(prefix) {
        std::error_code ec;
        std::filesystem::create_directories(documents(), ec);
        std::filesystem::create_directories(writable(), ec);
        config.documentsDir = documents();
        config.galleryDir = folder.file("Gallery");
        host = std::make_unique<simhost::SimulatedHost>(config);
        host->install();
        auto* files = engine::FileUtils::getInstance();
        files->setDefaultResourceRootPath(METER_ASSET_DIR "/");
        files->setWritablePath(writable());
        engine::SettingsStore::getInstance()->reloadFrom(writable());
    }
    ~SimulatedPhone() { host.reset(); }
    SimulatedPhone(const SimulatedPhone&) = delete;
    SimulatedPhone& operator=(const SimulatedPhone&) = delete;

    // The phone's folder, without a trailing "/".
    std::string root() const { return folder.path().empty() ? "" : folder.path().substr(0, folder.path().size() - 1); }
    std::string documents() const { return folder.file("Documents"); }
    // Ends in "/".
    std::string writable() const { return folder.file("writable/"); }

    std::unique_ptr<simhost::SimulatedHost> host;

private:
    TempFolder folder;
};

} // namespace testsupport
