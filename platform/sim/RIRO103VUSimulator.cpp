/*
 * Plays two insulation tests in one script, nine readings at 500 V and then four at 1000 V, each
 * test between its own START and END lines.
 */
#include "sim/RIRO103VUSimulator.h"

namespace sim {

RIRO103VUSimulator::RIRO103VUSimulator(std::string serial, std::string address, Script script)
    : LengthFramedInstrument(NAME_KEY, std::move(serial), std::move(address), std::move(script)) {}

Script RIRO103VUSimulator::defaultScript() {
    Script s;
    s.wait(1.0).line("RIRO103VU,START");
    for (const char* value : {"0.42", "0.49", "0.51", "0.53", "2.15", "12.5", "48.7", "125.3", ">209.9"})
        s.line(std::string("RIRO103VU,500V,") + value + ",MOhm").wait(0.4);
    s.line("RIRO103VU,END").wait(2.0).line("RIRO103VU,START");
    // The wait follows each reading, so END comes 0.4 s after the last.
    for (const char* value : {"35.2", "412", "1520", ">2099"})
        s.line(std::string("RIRO103VU,1000V,") + value + ",MOhm").wait(0.4);
    s.line("RIRO103VU,END");
    return s;
}

} // namespace sim
