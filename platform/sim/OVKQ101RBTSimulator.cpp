/*
 * Plays a canned multimeter session over the short framing. The constructor hands the name key,
 * identity and script to ShortFramedInstrument, and defaultScript() supplies the script when the
 * caller gives none. Commands are left to the base classes.
 */
#include "sim/OVKQ101RBTSimulator.h"

namespace sim {

OVKQ101RBTSimulator::OVKQ101RBTSimulator(std::string serial, std::string address, Script script)
    : ShortFramedInstrument(NAME_KEY, std::move(serial), std::move(address), std::move(script)) {}

Script OVKQ101RBTSimulator::defaultScript() {
    Script s;
    // Two readings come before START, so lines outside a logging session are played as well. An
    // empty mode keeps its comma. The 15 half-second waits put END at 8.5 s of script time.
    s.wait(1.0)
        .line("OVKQ101RBT,DCV,,AUTO,+, 1.502,V")
        .wait(0.5)
        .line("OVKQ101RBT,DCV,,AUTO,+, 1.503,V")
        .wait(0.5)
        .line("OVKQ101RBT,START")
        .line("OVKQ101RBT,DCV,,AUTO,-, 12.47,V")
        .wait(0.5)
        .line("OVKQ101RBT,ACV,,AUTO,+, 101.2,V")
        .wait(0.5)
        .line("OVKQ101RBT,ACV,,AUTO,+, 101.4,V")
        .wait(0.5)
        .line("OVKQ101RBT,ACV,Hz,AUTO,+, 50.00,Hz")
        .wait(0.5)
        .line("OVKQ101RBT,ACV,Hz,AUTO,+, 50.01,Hz")
        .wait(0.5)
        .line("OVKQ101RBT,OHM,,AUTO,+, 4.702,kohm")
        .wait(0.5)
        .line("OVKQ101RBT,OHM,,AUTO,+, 4.701,kohm")
        .wait(0.5)
        .line("OVKQ101RBT,OHM,CONT,AUTO,+, 0.3,ohm")
        .wait(0.5)
        .line("OVKQ101RBT,OHM,CONT,AUTO,+,  OL,ohm")
        .wait(0.5)
        .line("OVKQ101RBT,OHM,CAP,AUTO,+, 10.12,uF")
        .wait(0.5)
        .line("OVKQ101RBT,OHM,CAP,AUTO,+, 10.13,uF")
        .wait(0.5)
        .line("OVKQ101RBT,ACmV,SENSOR,AUTO,+, 23.6,mV")
        .wait(0.5)
        .line("OVKQ101RBT,ACmV,SENSOR,AUTO,+, 23.8,mV")
        .wait(0.5)
        .line("OVKQ101RBT,END");
    return s;
}

} // namespace sim
