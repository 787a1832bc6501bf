#pragma once
// Test helpers for the simulated host: reading and writing whole files and a
// scripted peripheral that records what it is sent and answers with queued bytes.

#include "host/Peripheral.h"

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/LandedFiles.h"
#include "support/TempFolder.h"

namespace hosttest {

// Files as another program sees them once the host's queued writes landed.
inline std::string readText(const std::string& path) { return testsupport::readLanded(path); }
inline void writeText(const std::string& path, const std::string& text) { testsupport::writeOver(path, text); }

class ScriptedPeripheral : public simhost::Peripheral {
public:
    ScriptedPeripheral(std::string name, std::string address) : name_(std::move(name)), address_(std::move(address)) {}

    std::string bluetoothName() const override { return name_; }
    std::string address() const override { return address_; }
    void onConnected() override { ++connects; }
    void onDisconnected() override { ++disconnects; }
    void onWrite(const std::vector<uint8_t>& bytes) override {
        written.insert(written.end(), bytes.begin(), bytes.end());
        if (echo) pending.insert(pending.end(), bytes.begin(), bytes.end());
    }
    std::vector<uint8_t> read(std::size_t maxBytes) override {
        // Takes the oldest bytes first and never more than are queued: with 5 pending and a limit
        // of 3, two reads give 3 and then 2.
        std::size_t n = std::min(maxBytes, pending.size());
        std::vector<uint8_t> out(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(n));
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(n));
        return out;
    }
    void advance(double seconds) override { elapsed += seconds; }
    bool linkDropped() const override { return dropped; }

    void send(const std::string& text) { pending.insert(pending.end(), text.begin(), text.end()); }

    bool echo = false;
    bool dropped = false;
    int connects = 0;
    int disconnects = 0;
    double elapsed = 0.0;
    std::vector<uint8_t> written;
    std::deque<uint8_t> pending;

private:
    std::string name_;
    std::string address_;
};

} // namespace hosttest
