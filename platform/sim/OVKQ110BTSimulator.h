#pragma once
// The lux meter OVKQ110BT on the framed protocol with length.
//
// Reading lines, one per displayed reading while a measurement runs:
//   OVKQ110BT,<range>,<value>,<unit>,<mode>
// range: "20", "200", "2000", "20000" or "200000" (lx); value: five display
// characters, the first being the place of the leading one (" 1234",
// "11234"), or " -OL- " over range; unit: "lx"; mode: "AUTO-RANGE" while
// the meter picks its range, otherwise the held mode ("HOLD") or "".
// A measurement is bracketed by the bare lines "OVKQ110BT,START" and
// "OVKQ110BT,END".

#include <string>

#include "sim/LengthFramedInstrument.h"

namespace sim {

class OVKQ110BTSimulator : public LengthFramedInstrument {
public:
    static constexpr const char* NAME_KEY = "OVKQ110BT";

    explicit OVKQ110BTSimulator(std::string serial = "2405118", std::string address = "C4:7F:51:11:00:5A",
                                Script script = defaultScript());

    // Readings under automatic ranging over three ranges, a fixed-range
    // reading, an over-range reading and a held one.
    static Script defaultScript();
};

} // namespace sim
