#pragma once
// The earth tester OVKQ105DLBT on the framed protocol with length.
//
// Reading lines, one per displayed reading while a measurement runs:
//   OVKQ105DLBT,<range>,<value>,<unit>,<switch>      earth resistance
//   OVKQ105DLBT,VOLT,<value>,V,<acdc>,<switch>       earth voltage
// range: "20Ohm", "200Ohm" or "2000Ohm"; value: the display's characters
// (">2000" beyond the range, a four-character message holding "R" such as
// "-CR-" when a probe is not connected); unit: "Ohm" or "kOhm"; acdc: "AC",
// "DC-" or "DC+"; switch: the earth-voltage switch, "ON" or "OFF". A
// measurement is bracketed by "OVKQ105DLBT,START" ("OVKQ105DLBT,START,VOLT"
// for a voltage measurement) and "OVKQ105DLBT,END".

#include <string>

#include "sim/LengthFramedInstrument.h"

namespace sim {

class OVKQ105DLBTSimulator : public LengthFramedInstrument {
public:
    static constexpr const char* NAME_KEY = "OVKQ105DLBT";

    explicit OVKQ105DLBTSimulator(std::string serial = "2104718", std::string address = "C4:7F:51:01:05:51",
                                  Script script = defaultScript());

    // An earth measurement settling on the 200 Ω range, one on the 20 Ω range
    // with a probe message, one over range on 2000 Ω, then AC and DC earth
    // voltages with the switch on.
    static Script defaultScript();
};

} // namespace sim
