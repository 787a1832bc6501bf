/*
 * Passes the identity strings to the Instrument base with short framing fixed, then installs the
 * given script.
 */
#include "sim/ShortFramedInstrument.h"

namespace sim {

ShortFramedInstrument::ShortFramedInstrument(std::string nameKey, std::string serial, std::string address,
                                             Script script)
    : Instrument(Framing::Short, std::move(nameKey), std::move(serial), std::move(address)) {
    setScript(std::move(script));
}

} // namespace sim
