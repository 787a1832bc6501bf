#pragma once
// The insulation tester RIRO103VU on the framed protocol with length.
//
// Reading lines, one per displayed reading while a test voltage is applied:
//   RIRO103VU,<range>,<value>,<unit>
// range: the test voltage "125V", "250V", "500V" or "1000V"; value: digits
// and "." (">209.9" at full scale, ">2099" at 1000 V, or ">" and a lower
// figure beyond a range step); unit: "MOhm" or "GOhm". A measurement is
// bracketed by the bare lines "RIRO103VU,START" and "RIRO103VU,END".

#include <string>

#include "sim/LengthFramedInstrument.h"

namespace sim {

class RIRO103VUSimulator : public LengthFramedInstrument {
public:
    static constexpr const char* NAME_KEY = "RIRO103VU";

    explicit RIRO103VUSimulator(std::string serial = "1930187", std::string address = "C4:7F:51:01:03:11",
                                Script script = defaultScript());

    // A 500 V test that settles from a low to a high resistance, a reading
    // below the 1 kΩ per volt mark (buzzer), full scale, then a 1000 V test.
    static Script defaultScript();
};

} // namespace sim
