#pragma once
// Plays the app's side against an instrument in the tests: writes frames and
// reads back everything the instrument has sent.

#include <string>
#include <vector>

#include "sim/Instrument.h"
#include "sim/LengthFrame.h"
#include "sim/ShortFrame.h"

namespace simtest {

inline std::string framed(const std::string& content) { return "\x02" + content + "\x03"; }

inline std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Everything readable now, in reads of up to maxBytes.
inline std::string readAll(sim::Instrument& instrument, std::size_t maxBytes = 4096) {
    std::string out;
    while (true) {
        std::vector<uint8_t> got = instrument.read(maxBytes);
        if (got.empty()) return out;
        out.append(got.begin(), got.end());
    }
}

// Writes one frame of the instrument's framing and returns what it answered.
inline std::string command(sim::Instrument& instrument, const std::string& payload) {
    std::string frame = instrument.framing() == sim::Instrument::Framing::Length ? sim::LengthFrame::encode(payload)
                                                                                 : sim::ShortFrame::encode(payload);
    instrument.onWrite(bytes(frame));
    return readAll(instrument);
}

// Connects and runs the hand-shake up to data mode.
inline void connectToDataMode(sim::Instrument& instrument) {
    instrument.onConnected();
    bool length = instrument.framing() == sim::Instrument::Framing::Length;
    command(instrument, length ? "10" : "Z1");
    command(instrument, "B1");
}

} // namespace simtest
