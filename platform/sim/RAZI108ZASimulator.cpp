/*
 * Plays nine wiring checks as one script, the two-pole and three-pole results mixed, with a
 * literal holding each check's reading after the instrument's name.
 */
#include "sim/RAZI108ZASimulator.h"

namespace sim {

RAZI108ZASimulator::RAZI108ZASimulator(std::string serial, std::string address, Script script)
    : ShortFramedInstrument(NAME_KEY, std::move(serial), std::move(address), std::move(script)) {}

Script RAZI108ZASimulator::defaultScript() {
    Script s;
    const char* const readings[] = {
        "3P,正常,101,V,1.5,V,,,,",
        "3P,正常,101,V,>20.0,V,,OFF,,",
        "3P,L-N逆接続,102,V,12.5,Ohm,ON,,,",
        "3P,E未接続,101,V,,,,OFF,,",
        "3P,N-E判定不可,100,V,3.2,V,,,ON,",
        "2P,正常,101,V,,,,,,",
        "2P,N未接続,0,V,,,,,,",
        "2P,過電圧,265,V,,,,,,",
        "3P,電圧異常,135,V,1.8,V,,,,",
    };
    // Each check waits 1.0 s before START and 1.5 s before END, so the nine take 22.5 s.
    for (const char* reading : readings)
        s.wait(1.0).line("RAZI108ZA,START").line(std::string("RAZI108ZA,") + reading).wait(1.5).line("RAZI108ZA,END");
    return s;
}

} // namespace sim
