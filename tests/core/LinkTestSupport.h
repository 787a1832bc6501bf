#pragma once
// The simulated host with an instrument in range, a recording model face and
// a clock of polls, for the device-link and context tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/BLE.h"
#include "core/BTDevice.h"
#include "core/BTDeviceDelegate.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "host/SimulatedHost.h"
#include "sim/Instrument.h"

#include "support/CoreReset.h"
#include "support/SimulatedPhone.h"

namespace linktest {

// The model face of the device tests: a record is "rec:" + the line.
class RecordingDelegate : public btframework::BTDeviceDelegate {
public:
    std::string convertToRecordData(const std::string& line, btframework::BTDevice*) override {
        lines.push_back(line);
        return "rec:" + line;
    }
    std::string convertToDrawingRecordData(const std::string& line, btframework::BTDevice*) override {
        return "drawing:" + line;
    }
    void onReceived(const std::string& code, const std::string& data) override { replies.emplace_back(code, data); }
    void onStatusChaged(btframework::BTStatus from, btframework::BTStatus to) override {
        changes.emplace_back(from, to);
    }

    std::vector<std::string> lines;
    std::vector<std::pair<std::string, std::string>> replies;
    std::vector<std::pair<int, int>> changes;
};

inline std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

inline int countLogLines(const std::string& text) {
    int n = 0;
    for (const std::string& line : engine::Log::lines()) n += line.find(text) != std::string::npos;
    return n;
}

class LinkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setQuiet(true);
        testsupport::resetCoreState();
        simhost::HostConfig config;
        config.connectDelay = 0.2;
        phone = std::make_unique<testsupport::SimulatedPhone>(config, "corelink");
        tmp = phone->root();
        host = phone->host.get();
    }

    void TearDown() override {
        releaseDevice();
        testsupport::resetCoreState();
        host = nullptr;
        phone.reset();
    }

    template <typename Instrument>
    Instrument& addInstrument(std::shared_ptr<Instrument> instrument) {
        host->addPeripheral(instrument);
        return *instrument;
    }

    // Keeps a device alive for the test (released in TearDown).
    template <typename Device>
    Device* keep(Device* device) {
        device->retain();
        device_ = device;
        return device;
    }
    void releaseDevice() {
        engine::safeRelease(device_);
        device_ = nullptr;
    }

    // One frame: the host moves time, then the device polls.
    void step(btframework::BTDevice* device, float dt) {
        host->tick(dt);
        device->polling(dt);
    }
    // Steps until the condition holds; false when it did not within the time.
    bool runUntil(btframework::BTDevice* device, const std::function<bool()>& done, double seconds, float dt = 0.1f) {
        for (double t = 0; t < seconds; t += dt) {
            if (done()) return true;
            step(device, dt);
        }
        return done();
    }
    void run(btframework::BTDevice* device, double seconds, float dt = 0.1f) {
        for (double t = 0; t + 1e-9 < seconds; t += dt) step(device, dt);
    }

    std::unique_ptr<testsupport::SimulatedPhone> phone;
    std::string tmp; // the phone's folder
    simhost::SimulatedHost* host = nullptr;
    RecordingDelegate delegate;

private:
    btframework::BTDevice* device_ = nullptr;
};

} // namespace linktest
