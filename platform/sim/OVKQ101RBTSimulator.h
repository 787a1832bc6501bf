#pragma once
// The digital multimeter OVKQ101RBT on the short framed protocol.
//
// Reading lines, one per displayed reading:
//   OVKQ101RBT,<function>,<mode>,<range>,<sign>,<value>,<unit>
// function: "ACV", "DCV", "ACmV", "DCmV", "OHM", "ACA", "DCA"; mode: "" or
// "Hz", "Duty" (voltage and current), "SENSOR" (millivolts with a clamp
// sensor), "CAP", "DIODE", "CONT" (resistance); range: "AUTO"; sign: "+" or
// "-"; value: the display's characters (" 1.234", "  OL"); unit: "V", "mV",
// "A", "mA", "Hz", "kHz", "%", "ohm", "kohm", "Mohm", "nF", "uF".
// A logging session is bracketed by "OVKQ101RBT,START" and "OVKQ101RBT,END".

#include <string>

#include "sim/ShortFramedInstrument.h"

namespace sim {

class OVKQ101RBTSimulator : public ShortFramedInstrument {
public:
    static constexpr const char* NAME_KEY = "OVKQ101RBT";

    explicit OVKQ101RBTSimulator(std::string serial = "2208133", std::string address = "C4:7F:51:01:01:07",
                                 Script script = defaultScript());

    // DC volts (settling), AC volts with frequency, resistance, continuity,
    // capacitance and a clamp-sensor current, each function sent twice or
    // more so that its value settles.
    static Script defaultScript();
};

} // namespace sim
