/*
 * Plays three canned earth-tester measurements over the short framing unless the caller passes
 * another script.
 */
#include "sim/OVKQ106BTSimulator.h"

namespace sim {

OVKQ106BTSimulator::OVKQ106BTSimulator(std::string serial, std::string address, Script script)
    : ShortFramedInstrument(NAME_KEY, std::move(serial), std::move(address), std::move(script)) {}

Script OVKQ106BTSimulator::defaultScript() {
    Script s;
    // Adds the name and a half-second pause; the payload brings its own unit and, for voltages,
    // the VOLT field, since resistance lines have no range field to fill in.
    auto send = [&s](const std::string& payload) { s.line("OVKQ106BT," + payload).wait(0.5); };
    s.wait(1.0).line("OVKQ106BT,START");
    for (const char* value : {"31.8", "26.2", "25.4", "25.3"}) send(std::string(value) + ",Ohm");
    s.line("OVKQ106BT,END").wait(2.0).line("OVKQ106BT,START");
    send(">2000,Ohm");
    s.line("OVKQ106BT,END").wait(2.0).line("OVKQ106BT,START");
    for (const char* reading : {"VOLT,3.2,V,AC", "VOLT,1.7,V,DC+", "VOLT,0.9,V,DC-", "VOLT,- OL.,V,DC-"}) send(reading);
    s.line("OVKQ106BT,END");
    return s;
}

} // namespace sim
