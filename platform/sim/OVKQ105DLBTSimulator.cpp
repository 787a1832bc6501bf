/*
 * Plays four canned earth-tester measurements over the length framing unless the caller passes
 * another script, with two seconds between an END and the next START.
 */
#include "sim/OVKQ105DLBTSimulator.h"

namespace sim {

OVKQ105DLBTSimulator::OVKQ105DLBTSimulator(std::string serial, std::string address, Script script)
    : LengthFramedInstrument(NAME_KEY, std::move(serial), std::move(address), std::move(script)) {}

Script OVKQ105DLBTSimulator::defaultScript() {
    Script s;
    // Appends a resistance line and its half-second pause to s, e.g.
    // OVKQ105DLBT,20Ohm,8.52,Ohm,OFF.
    auto earth = [&s](const char* range, const char* value, const char* unit) {
        s.line(std::string("OVKQ105DLBT,") + range + "," + value + "," + unit + ",OFF").wait(0.5);
    };
    s.wait(1.0).line("OVKQ105DLBT,START");
    for (const char* value : {"186.0", "142.7", "123.4", "123.1"}) earth("200Ohm", value, "Ohm");
    s.line("OVKQ105DLBT,END").wait(2.0).line("OVKQ105DLBT,START");
    earth("20Ohm", "-CR-", "Ohm");
    for (const char* value : {"8.52", "8.47"}) earth("20Ohm", value, "Ohm");
    s.line("OVKQ105DLBT,END").wait(2.0).line("OVKQ105DLBT,START");
    earth("2000Ohm", "1.524", "kOhm");
    earth("2000Ohm", ">2000", "Ohm");
    s.line("OVKQ105DLBT,END").wait(2.0).line("OVKQ105DLBT,START,VOLT");
    // Voltage lines end in the switch state ON, so they cannot go through earth(), which appends
    // OFF.
    for (const char* reading : {"VOLT,2.1,V,AC,ON", "VOLT,2.3,V,AC,ON", "VOLT,1.4,V,DC-,ON", "VOLT,0.8,V,DC+,ON"})
        s.line(std::string("OVKQ105DLBT,") + reading).wait(0.5);
    s.line("OVKQ105DLBT,END");
    return s;
}

} // namespace sim
