#pragma once
// The wiring tester Q107 on the short framed protocol.
//
// Reading lines, one per judged outlet, bracketed by "VORI107RE,START" and
// "VORI107RE,END":
//   VORI107RE,<function>,<value>,<unit>,<result>,<value2>,<unit2>,<noise>
// function "3W"; value the L-N voltage; result a fixed Japanese text; value2
// the N-E voltage or "Hi" beyond its range; noise "NOISE" when the line is
// noisy, else empty.

#include <string>

#include "sim/ShortFramedInstrument.h"

namespace sim {

class VORI107RESimulator : public ShortFramedInstrument {
public:
    static constexpr const char* NAME_KEY = "VORI107RE";

    explicit VORI107RESimulator(std::string serial = "2301107", std::string address = "C4:7F:51:01:07:01",
                                Script script = defaultScript());

    // Every wiring result in turn on 100 V outlets, one with noise and one beyond range.
    static Script defaultScript();
};

} // namespace sim
