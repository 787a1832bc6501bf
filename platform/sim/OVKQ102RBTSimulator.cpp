/*
 * Plays a canned leakage measurement over the length framing unless the caller passes another
 * script.
 */
#include "sim/OVKQ102RBTSimulator.h"

namespace sim {

OVKQ102RBTSimulator::OVKQ102RBTSimulator(std::string serial, std::string address, Script script)
    : LengthFramedInstrument(NAME_KEY, std::move(serial), std::move(address), std::move(script)) {}

Script OVKQ102RBTSimulator::defaultScript() {
    Script s;
    // START has no wait after it, so the first reading follows at once. The change of range moves
    // two fields together: 40mA goes with mA, 4A with A.
    s.wait(1.0)
        .line("OVKQ102RBT,START")
        .line("OVKQ102RBT,40mA, 0.35,mA,WIDE,RMS")
        .wait(0.5)
        .line("OVKQ102RBT,40mA, 0.41,mA,WIDE,RMS")
        .wait(0.5)
        .line("OVKQ102RBT,40mA, 0.38,mA,50/60,RMS")
        .wait(0.5)
        .line("OVKQ102RBT,40mA, 1.27,mA,50/60,PEAK")
        .wait(0.5)
        .line("OVKQ102RBT,40mA,  OL,mA,WIDE,RMS")
        .wait(0.5)
        .line("OVKQ102RBT,4A,1.052,A,WIDE,RMS")
        .wait(0.5)
        .line("OVKQ102RBT,END");
    return s;
}

} // namespace sim
