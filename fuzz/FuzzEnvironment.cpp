#include "FuzzEnvironment.h"

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/SettingsStore.h"
#include "engine/WriteQueue.h"

namespace fuzzing {

namespace {

// 2024-03-05 07:08:09 UTC: records get a known date-time prefix.
constexpr std::int64_t FIXED_CLOCK_US = 1709622489LL * 1000000;

// In memory when the machine has /dev/shm: the host syncs every file it
// writes, which on a disk would bound the data-file harness to a few dozen
// inputs a second.
std::filesystem::path temporaryRoot() {
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

std::string makeTemporaryFolder() {
    std::string pattern = (temporaryRoot() / "meterfuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern + "/";
}

std::string& folderToRemove() {
    static std::string folder;
    return folder;
}

void removeTemporaryFolder() {
    std::error_code ec;
    if (!folderToRemove().empty()) std::filesystem::remove_all(folderToRemove(), ec);
}

} // namespace

FuzzEnvironment& FuzzEnvironment::get() {
    static FuzzEnvironment* environment = new FuzzEnvironment(); // lives to the end of the process
    return *environment;
}

FuzzEnvironment::FuzzEnvironment() : folder_(makeTemporaryFolder()) {
    folderToRemove() = folder_;
    std::atexit(removeTemporaryFolder);
    std::filesystem::create_directories(documents());
    std::filesystem::create_directories(writable());
    engine::Log::setQuiet(true);
    engine::Clock::setFakeUs(FIXED_CLOCK_US);
    auto* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(METER_ASSET_DIR "/");
    files->setSearchPaths({METER_ASSET_DIR});
    files->setWritablePath(writable());
    engine::SettingsStore::getInstance()->reloadFrom(writable());
    host_ = std::make_unique<simhost::SimulatedHost>(config());
    host_->install();
}

simhost::HostConfig FuzzEnvironment::config() const {
    simhost::HostConfig config;
    config.documentsDir = documents();
    config.galleryDir = folder_ + "Gallery";
    config.latitude = 35.5;
    config.longitude = 139.25;
    config.readyDelay = 0;
    config.scanDelay = 0;
    config.connectDelay = 0;
    return config;
}

simhost::SimulatedHost& FuzzEnvironment::freshHost() {
    host_.reset(); // uninstalls the old one first
    host_ = std::make_unique<simhost::SimulatedHost>(config());
    host_->install();
    return *host_;
}

void FuzzEnvironment::reset() {
    // The host queues its writes as the app's does: they land before the
    // next input touches the folders.
    engine::WriteQueue::getInstance().joinAll();
    engine::AutoreleasePool::getInstance().drain();
    engine::Log::clear();
    engine::SettingsStore::getInstance()->reloadFrom(writable());
    engine::Clock::setFakeUs(FIXED_CLOCK_US);
}

} // namespace fuzzing

// libFuzzer calls this once before the first input; a harness that links the
// set-up gets it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::FuzzEnvironment::get();
    return 0;
}
