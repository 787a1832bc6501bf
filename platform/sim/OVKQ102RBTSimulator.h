#pragma once
// The leakage clamp meter OVKQ102RBT on the framed protocol with length.
//
// Reading lines, one per displayed reading while a measurement runs:
//   OVKQ102RBT,<function>,<value>,<unit>,<filter>,<mode>
// function: the current range ("40mA", "400mA", "4A", ...); value: the
// display's characters, blanks included (" 3.52", "12.34", "  OL"); unit:
// "mA" or "A"; filter: "WIDE" or "50/60"; mode: "RMS" or "PEAK".
// A measurement is bracketed by the bare lines "OVKQ102RBT,START" and
// "OVKQ102RBT,END".

#include <string>

#include "sim/LengthFramedInstrument.h"

namespace sim {

class OVKQ102RBTSimulator : public LengthFramedInstrument {
public:
    static constexpr const char* NAME_KEY = "OVKQ102RBT";

    explicit OVKQ102RBTSimulator(std::string serial = "2310452", std::string address = "C4:7F:51:02:10:21",
                                 Script script = defaultScript());

    // A leakage measurement on the 40 mA range through both filters, a peak
    // reading, an over-range reading and a change to the ampere range.
    static Script defaultScript();
};

} // namespace sim
