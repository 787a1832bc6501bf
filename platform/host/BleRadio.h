#pragma once
// The simulated Bluetooth LE radio behind "meterapp/host/BLE": a scan over
// the configured peripherals and one link at a time.
//
// - Scan: startScan() lists, once the scan has run for scanDelay, every
//   peripheral in range (and later any that comes into range), in the order
//   they were added; found devices stay listed after stopScan() until
//   clearScan(), which also restarts the scan delay.
// - Link: connect(address) is accepted for any configured peripheral (status
//   1, connecting); connectDelay later the link is up (2, onConnected) unless
//   the peripheral refuses (linkDropped()) or is out of range, in which case
//   the attempt fails (0). A connected peripheral that drops the link, goes
//   out of range or is removed ends it (0, onDisconnected). disconnect()
//   ends the link at once (onDisconnected) and the status is 3 while
//   disconnectDelay runs, then 0. Connecting to another peripheral first ends
//   the current link.
// - Bytes: write() and read() need status 2 (else -1); read() takes at most
//   min(array length, readLimit) bytes.
// - advance() moves time for the peripherals in range and the linked one.
//
// Not thread-safe on its own: SimulatedHost guards it.

#include "host/HostConfig.h"
#include "host/Peripheral.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace simhost {

class BleRadio {
public:
    enum Status { Disconnected = 0, Connecting = 1, Connected = 2, Other = 3 };

    void addPeripheral(std::shared_ptr<Peripheral> peripheral, bool inRange);
    bool removePeripheral(const std::string& address);
    bool setInRange(const std::string& address, bool inRange);

    bool startScan(const HostConfig& config);
    bool stopScan(const HostConfig& config);
    bool clearScan(const HostConfig& config);
    int deviceCount() const;
    std::string deviceName(int index) const;
    std::string deviceAddress(int index) const;

    bool connect(const std::string& address, const HostConfig& config);
    bool disconnect(const std::string& address, const HostConfig& config);
    int status() const { return status_; }
    std::string linkedAddress() const;

    int write(const std::vector<uint8_t>& bytes);
    int read(std::vector<uint8_t>& bytes, std::size_t limit);

    void advance(double dt, const HostConfig& config);

private:
    struct Slot {
        std::shared_ptr<Peripheral> peripheral;
        std::string address;
        bool inRange = true;
    };
    struct Found {
        std::string name;
        std::string address;
    };

    Slot* slot(const std::string& address);
    // Ends a link that is up or coming up (onDisconnected only if it was up).
    void dropLink();

    std::vector<Slot> slots_;
    std::vector<Found> found_;
    bool scanning_ = false;
    double scanTime_ = 0.0;

    int status_ = Disconnected;
    std::shared_ptr<Peripheral> link_;
    std::string linkAddress_;
    double linkTime_ = 0.0; // time spent connecting or disconnecting
};

} // namespace simhost
