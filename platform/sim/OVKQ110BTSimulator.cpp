/*
 * Plays one canned lux measurement over the length framing unless the caller passes another
 * script.
 */
#include "sim/OVKQ110BTSimulator.h"

namespace sim {

OVKQ110BTSimulator::OVKQ110BTSimulator(std::string serial, std::string address, Script script)
    : LengthFramedInstrument(NAME_KEY, std::move(serial), std::move(address), std::move(script)) {}

Script OVKQ110BTSimulator::defaultScript() {
    Script s;
    // Values carry no decimal point, and their first place is blank unless it holds a one, as
    // 11250 does. The over-range line has an empty mode but keeps its comma.
    s.wait(1.0)
        .line("OVKQ110BT,START")
        .line("OVKQ110BT,2000, 0742,lx,AUTO-RANGE")
        .wait(0.5)
        .line("OVKQ110BT,2000, 0756,lx,AUTO-RANGE")
        .wait(0.5)
        .line("OVKQ110BT,200, 1834,lx,AUTO-RANGE")
        .wait(0.5)
        .line("OVKQ110BT,20000, 1250,lx,AUTO-RANGE")
        .wait(0.5)
        .line("OVKQ110BT,200000,11250,lx,AUTO-RANGE")
        .wait(0.5)
        .line("OVKQ110BT,200, -OL- ,lx,")
        .wait(0.5)
        .line("OVKQ110BT,2000, 0760,lx,HOLD")
        .wait(0.5)
        .line("OVKQ110BT,END");
    return s;
}

} // namespace sim
