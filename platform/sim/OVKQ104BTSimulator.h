#pragma once
// The insulation and continuity tester OVKQ104BT on the framed protocol with
// length.
//
// Reading lines (Place and Circuit are two characters, Value is right-aligned):
//   insulation  OVKQ104BT,<voltage>,<place>,<circuit>,<value>,<unit>
//   timed test  ... the same, then ,<clock>,<1min>,<1min unit>,<DAR>,<PI>,<COMP>
//   voltage     OVKQ104BT,VOLT,<place>,<circuit>,<value>,V,<AC|DC|DC-|DC+>
//   continuity  OVKQ104BT,CONT,<place>,<circuit>,<value>,Ω
// voltage: "50V", "100V", "125V", "250V", "500V" or "1000V"; unit "MΩ" or
// "GΩ"; a value may begin with ">" (beyond the range) or "<"; clock: the
// running time "m:ss" or "mm:ss"; COMP: "PASS", "FAIL" or empty. A DC
// voltage is sent unsigned, its sign in the last field ("DC-", "DC+").
// Every measurement is bracketed by "OVKQ104BT,START" and "OVKQ104BT,END".

#include <string>

#include "sim/LengthFramedInstrument.h"

namespace sim {

class OVKQ104BTSimulator : public LengthFramedInstrument {
public:
    static constexpr const char* NAME_KEY = "OVKQ104BT";

    explicit OVKQ104BTSimulator(std::string serial = "2209376", std::string address = "C4:7F:51:04:3B:0E",
                                Script script = defaultScript());

    // A 500 V insulation test, a timed 1000 V test ending in PASS, a DC and
    // an AC voltage reading and a continuity test ending in FAIL.
    static Script defaultScript();
};

} // namespace sim
