/*
 * Supplies ten sample readings and hands them as a timed script to the base class, each between a
 * START and an END line.
 */
#include "sim/DUVA108DAVSimulator.h"

namespace sim {

DUVA108DAVSimulator::DUVA108DAVSimulator(std::string serial, std::string address, Script script)
    : ShortFramedInstrument(NAME_KEY, std::move(serial), std::move(address), std::move(script)) {}

Script DUVA108DAVSimulator::defaultScript() {
    Script s;
    const char* const readings[] = {
        "3P,VOLT,101,V,100,V,1.2,V,,,,,,,,",
        "2P,VOLT,101,V,,,,,,,,,,,,",
        "3P,正常,101,V,,,,,1.5,V,,,,,,",
        "3P,正常,101,V,,,,,>20.0,V,OFF,,,,,",
        "3P,L-E逆接続,<5,V,,,,,12.5,Ohm,,ON,ON,,,",
        "3P,E未接続,101,V,,,,,,,OFF,,,,,",
        "2P,N-E判定不可,100,V,,,,,,,,,,,,",
        "1P,正常,202,V,101,V,101,V,,,,,,ON,ON,",
        "1P,L1-E逆接続,202,V,,,101,V,,,,,ON,,ON,",
        "2P,過電圧,265,V,,,,,,,,,,,,",
    };
    // A round lasts 2.5 s: START and the reading come together after 1.0 s, END follows 1.5 s
    // later, so the last END plays at 25 s.
    for (const char* reading : readings)
        s.wait(1.0).line("OVKQ108A ,START").line(std::string("OVKQ108A ,") + reading).wait(1.5).line("OVKQ108A ,END");
    return s;
}

} // namespace sim
