/*
 * Fixes the name key for the short framed base and builds a default script that plays a set of
 * wiring readings.
 */
#include "sim/VORI107RESimulator.h"

namespace sim {

VORI107RESimulator::VORI107RESimulator(std::string serial, std::string address, Script script)
    : ShortFramedInstrument(NAME_KEY, std::move(serial), std::move(address), std::move(script)) {}

Script VORI107RESimulator::defaultScript() {
    Script s;
    const char* const readings[] = {
        "3W,101,V,正常,1.5,V,",         "3W,102,V,L-N逆接続,1.2,V,", "3W,101,V,L-E逆接続,100,V,",
        "3W,100,V,N-E逆接続,101,V,",    "3W,101,V,E未接続,0.8,V,",   "3W,0,V,N未接続,0,V,",
        "3W,101,V,N-E判定不可,50.2,V,", "3W,135,V,電圧異常,1.9,V,",  "3W,101,V,正常,Hi,V,NOISE",
    };
    // Nine readings give nine groups of START, reading and END. A reading ending in a comma leaves
    // the noise field empty.
    for (const char* reading : readings)
        s.wait(1.0).line("VORI107RE,START").line(std::string("VORI107RE,") + reading).wait(1.5).line("VORI107RE,END");
    return s;
}

} // namespace sim
