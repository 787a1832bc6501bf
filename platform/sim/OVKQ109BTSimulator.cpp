/*
 * Plays seven canned phase-check results over the short framing unless the caller passes another
 * script.
 */
#include "sim/OVKQ109BTSimulator.h"

namespace sim {

OVKQ109BTSimulator::OVKQ109BTSimulator(std::string serial, std::string address, Script script)
    : ShortFramedInstrument(NAME_KEY, std::move(serial), std::move(address), std::move(script)) {}

Script OVKQ109BTSimulator::defaultScript() {
    Script s;
    // Single-phase entries leave the third voltage, its unit and the phase empty but keep the
    // commas, so later fields hold their places.
    const char* const readings[] = {
        "Δ結線,正常,201,V,203,V,200,V,0.4,V,正相,,",        "Δ結線,R T逆接続,201,V,202,V,200,V,115,V,逆相,,",
        "Δ結線,V結線,200,V,201,V,<10,V,116,V,正相,,",       "Δ結線,S未接続,201,V,<10,V,<10,V,>600,Ohm,正相,ON,",
        "Δ結線,電圧異常,245,V,246,V,244,V,141,V,正相,,ON!", "単相,正常,101,V,101,V,,,0.3,V,,,",
        "単相,N E判定不可,100,V,0.5,V,,,99.5,V,,ON!,",
    };
    // Each result is a measurement of its own lasting 1.0 + 1.5 = 2.5 s, 17.5 s for the seven.
    for (const char* reading : readings)
        s.wait(1.0).line("OVKQ109BT,START").line(std::string("OVKQ109BT,") + reading).wait(1.5).line("OVKQ109BT,END");
    return s;
}

} // namespace sim
