/*
 * Plays four canned tests over the length framing unless the caller passes another script, with
 * one second between an END and the next START.
 */
#include "sim/OVKQ104BTSimulator.h"

namespace sim {

OVKQ104BTSimulator::OVKQ104BTSimulator(std::string serial, std::string address, Script script)
    : LengthFramedInstrument(NAME_KEY, std::move(serial), std::move(address), std::move(script)) {}

Script OVKQ104BTSimulator::defaultScript() {
    Script s;
    // In the timed test the one-minute value stays empty until the clock shows 1:00, though its
    // unit is sent from the start. The 1.31 is 3.02 / 2.31, the readings at 1:00 and 0:30. In the
    // failing continuity line five empty fields follow the unit so that FAIL lands in the COMP
    // field.
    s.wait(1.0)
        .line("OVKQ104BT,START")
        .line("OVKQ104BT,500V,01,03,  52.4,MΩ")
        .wait(0.5)
        .line("OVKQ104BT,500V,01,03,  86.1,MΩ")
        .wait(0.5)
        .line("OVKQ104BT,500V,01,03, 105.3,MΩ")
        .wait(0.5)
        .line("OVKQ104BT,END")
        .wait(1.0)
        .line("OVKQ104BT,START")
        .line("OVKQ104BT,1000V,02,01,  1.25,GΩ,0:15,,GΩ,,,")
        .wait(0.5)
        .line("OVKQ104BT,1000V,02,01,  2.31,GΩ,0:30,,GΩ,,,")
        .wait(0.5)
        .line("OVKQ104BT,1000V,02,01,  3.02,GΩ,1:00,  3.02,GΩ,1.31,,PASS")
        .wait(0.5)
        .line("OVKQ104BT,END")
        .wait(1.0)
        .line("OVKQ104BT,START")
        .line("OVKQ104BT,VOLT,01,01,  12.6,V,DC-")
        .wait(0.5)
        .line("OVKQ104BT,VOLT,01,01,   231,V,AC")
        .wait(0.5)
        .line("OVKQ104BT,END")
        .wait(1.0)
        .line("OVKQ104BT,START")
        .line("OVKQ104BT,CONT,01,02,  0.52,Ω")
        .wait(0.5)
        .line("OVKQ104BT,CONT,01,02,  2.87,Ω,,,,,,FAIL")
        .wait(0.5)
        .line("OVKQ104BT,END");
    return s;
}

} // namespace sim
