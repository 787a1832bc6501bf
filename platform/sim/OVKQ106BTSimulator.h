#pragma once
// The earth tester OVKQ106BT on the short framed protocol.
//
// Reading lines, one per displayed reading while a measurement runs:
//   OVKQ106BT,<value>,<unit>                 earth resistance (2000 Ω scale)
//   OVKQ106BT,VOLT,<value>,V,<acdc>          earth voltage
// value: the display's characters (">2000" beyond the scale; "- OL." for a
// negative voltage over range, which carries its own minus); unit: "Ohm" or
// "kOhm"; acdc: "AC", "DC-" or "DC+". A measurement is bracketed by the bare
// lines "OVKQ106BT,START" and "OVKQ106BT,END".

#include <string>

#include "sim/ShortFramedInstrument.h"

namespace sim {

class OVKQ106BTSimulator : public ShortFramedInstrument {
public:
    static constexpr const char* NAME_KEY = "OVKQ106BT";

    explicit OVKQ106BTSimulator(std::string serial = "2207326", std::string address = "C4:7F:51:01:06:61",
                                Script script = defaultScript());

    // An earth measurement settling near 25 Ω, one over the scale, then AC
    // and DC earth voltages ending in a negative over-range reading.
    static Script defaultScript();
};

} // namespace sim
