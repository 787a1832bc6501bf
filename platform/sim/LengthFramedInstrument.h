#pragma once
// A generic instrument speaking the framed protocol with a length field:
// hand-shake "10", "B1", goodbye "B2", "11"; data-mode commands are echoed.
// Stands in for the models until their own simulators exist, and is the base
// for those simulators (see Instrument.h).

#include <string>

#include "sim/Instrument.h"

namespace sim {

class LengthFramedInstrument : public Instrument {
public:
    // Advertised as "<nameKey>-<serial>" at the given address.
    LengthFramedInstrument(std::string nameKey, std::string serial, std::string address, Script script = {});
};

} // namespace sim
