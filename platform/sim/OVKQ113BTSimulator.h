#pragma once
// The installation tester OVKQ113BT (model Q113) on the framed protocol with
// length. It takes no commands beyond the link's own; in data mode it plays
// its measurement session, one reading line per step:
//   OVKQ113BT,VOLTS,MEAS,229,V,50.0,Hz,229,V,0,V
//   OVKQ113BT,HIGH,MEAS,230,V,50.0,Hz,OK,OK,OK,PASS,B16,L-PE,3P,1.44,L-PE,NO TRIP,0.35,Ω,1.25,A,0
//   OVKQ113BT,RCD,MEAS,230,V,50.0,Hz,OK,OK,OK,50,x1,30mA,TYPE AC,0°(+),0,,18,ms,
// Every test opens with a START line and closes with an END line (VOLTS and
// PHASE close with their last reading under the status END). The automatic
// RCD tests send one line per step, each carrying every result so far.
//
// Fault switches (Faults, given to script()):
//   shortenBy    every reading line loses that many fields at its end;
//   dropAtLine   the link falls for dropSeconds before the n-th line (from 1).

#include <cstddef>
#include <string>
#include <vector>

#include "sim/LengthFramedInstrument.h"

namespace sim {

class OVKQ113BTSimulator : public LengthFramedInstrument {
public:
    static constexpr const char* NAME_KEY = "OVKQ113BT";

    struct Faults {
        std::size_t shortenBy = 0;
        std::size_t dropAtLine = 0; // 0: never
        double dropSeconds = 2.0;
    };

    // Without a script: the live session (defaultScript).
    explicit OVKQ113BTSimulator(std::string serial = "2313001", std::string address = "C4:7F:51:13:B0:01");
    OVKQ113BTSimulator(std::string serial, std::string address, Script script);

    // Every test function once: voltage, phase, earth, continuity,
    // insulation, surge protector, both loop methods, RCD, ramp, Uc and the
    // automatic sequence in its short form and its long form in EV mode.
    static Script defaultScript() { return script(Faults{}); }
    static Script script(const Faults& faults);
    // The reading lines of the session, in order, with the faults' short lines.
    static std::vector<std::string> liveLines(std::size_t shortenBy = 0);
};

} // namespace sim
