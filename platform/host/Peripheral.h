#pragma once
// What the simulated Bluetooth LE link talks to: one instrument in radio range.
// The simulators implement it; the simulated host moves bytes to and from it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace simhost {

class Peripheral {
public:
    virtual ~Peripheral() = default;

    // The advertised name, "<device-name key>-<serial>", and the address.
    virtual std::string bluetoothName() const = 0;
    virtual std::string address() const = 0;

    // The link came up or went down (by the app or by the link itself).
    virtual void onConnected() {}
    virtual void onDisconnected() {}

    // Bytes the app wrote to the instrument.
    virtual void onWrite(const std::vector<uint8_t>& bytes) = 0;
    // Up to maxBytes of what the instrument has sent and the app has not read yet.
    virtual std::vector<uint8_t> read(std::size_t maxBytes) = 0;

    // Simulated time passes (scripts, delays, stalls).
    virtual void advance(double seconds) = 0;

    // True while the instrument refuses or drops the link (fault injection).
    virtual bool linkDropped() const { return false; }
};

} // namespace simhost
