#pragma once
// The wiring tester R108U BT on the short framed protocol. Its lines carry
// the tag "OVKQ108A ," (a blank before the comma), fifteen fields each
// followed by ",":
//   OVKQ108A ,<1P|2P|3P>,<result>,<v1>,<u1>,<v2>,<u2>,<v3>,<u3>,<v4>,<u4>,<mode>,<inv>,<live1>,<live2>,<live3>,
// result a fixed Japanese text, or "VOLT" for the voltage function (v1 L-N,
// v2 L-E, v3 N-E). Markers "OVKQ108A ,START" and "OVKQ108A ,END".

#include <string>

#include "sim/ShortFramedInstrument.h"

namespace sim {

class DUVA108DAVSimulator : public ShortFramedInstrument {
public:
    static constexpr const char* NAME_KEY = "DUVA108DAV";

    explicit DUVA108DAVSimulator(std::string serial = "2303118", std::string address = "C4:7F:51:01:18:01",
                                 Script script = defaultScript());

    // Voltage faces, then one-, two- and three-wire results.
    static Script defaultScript();
};

} // namespace sim
