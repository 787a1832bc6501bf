#pragma once
// A generic instrument speaking the short framed protocol: hand-shake "Z1",
// "B1", goodbye "B2", "Z2". Stands in for the models until their own
// simulators exist, and is the base for those simulators (see Instrument.h).

#include <string>

#include "sim/Instrument.h"

namespace sim {

class ShortFramedInstrument : public Instrument {
public:
    // Advertised as "<nameKey>-<serial>" at the given address.
    ShortFramedInstrument(std::string nameKey, std::string serial, std::string address, Script script = {});
};

} // namespace sim
