#pragma once
// The wiring tester Q108BT on the short framed protocol.
//
// Reading lines, nine fields each followed by ",":
//   RAZI108ZA,<2P|3P>,<result>,<value>,<unit>,<value2>,<unit2>,<inv>,<mode>,<live>,
// value the L-N voltage; value2 the N-E voltage ("V") or earth resistance
// ("Ohm"), ">20.0" beyond range; inv, live "ON" when lit; mode "OFF" with the
// N-E check off. Marker lines "RAZI108ZA,START" and "RAZI108ZA,END".

#include <string>

#include "sim/ShortFramedInstrument.h"

namespace sim {

class RAZI108ZASimulator : public ShortFramedInstrument {
public:
    static constexpr const char* NAME_KEY = "RAZI108ZA";

    explicit RAZI108ZASimulator(std::string serial = "2302108", std::string address = "C4:7F:51:01:08:01",
                                Script script = defaultScript());

    // Two-pole and three-pole results, with the N-E check on and off, in volts and ohms.
    static Script defaultScript();
};

} // namespace sim
