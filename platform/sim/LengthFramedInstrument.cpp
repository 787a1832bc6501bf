/*
 * Fixes the framing to Length for the base class, then installs the script, which the base
 * constructor does not take.
 */
#include "sim/LengthFramedInstrument.h"

namespace sim {

LengthFramedInstrument::LengthFramedInstrument(std::string nameKey, std::string serial, std::string address,
                                               Script script)
    : Instrument(Framing::Length, std::move(nameKey), std::move(serial), std::move(address)) {
    setScript(std::move(script));
}

} // namespace sim
