#pragma once
// The phase checker Q109 on the short framed protocol.
//
// Reading lines, thirteen fields:
//   OVKQ109BT,<Δ結線|単相>,<result>,<v>,V,<v2>,V,<v3>,V,<v4>,<V|Ohm>,<phase>,<ohm>,<clmp>
// phase "正相" or "逆相"; ohm and clmp "ON" when lit, "ON!" when blinking.
// Markers "OVKQ109BT,START" and "OVKQ109BT,END".

#include <string>

#include "sim/ShortFramedInstrument.h"

namespace sim {

class OVKQ109BTSimulator : public ShortFramedInstrument {
public:
    static constexpr const char* NAME_KEY = "OVKQ109BT";

    explicit OVKQ109BTSimulator(std::string serial = "2304109", std::string address = "C4:7F:51:01:09:01",
                                Script script = defaultScript());

    // Delta supplies in correct and reversed order, faults naming conductors, then a single-phase supply.
    static Script defaultScript();
};

} // namespace sim
