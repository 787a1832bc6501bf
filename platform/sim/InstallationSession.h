#pragma once
// The live session that the installation testers' simulators (OVKQ112BT,
// OVKQ113BT) play: a list of tests, each turned into reading lines
//   <tag><word>,START,<first reading>     (INSU first: <tag>INSU,STBY,<first>)
//   <tag><word>,MEAS,<reading>            one per reading
//   <tag><word>,END[,<last reading>]      with the reading when the test
//                                         closes with it (voltage, phase)
// and a script of those lines: a second's wait first, 0.6 s after every
// reading and 0.3 s after the other lines.

#include <cstddef>
#include <string>
#include <vector>

#include "sim/Script.h"

namespace sim {

class InstallationSession {
public:
    struct Test {
        const char* word;                  // the function word, line field 0
        std::vector<std::string> readings; // the fields after the status
        bool endsWithReading;              // END carries the last reading
    };

    // The lines of the tests; each reading line without its last shortenBy fields.
    static std::vector<std::string> lines(const char* tag, const std::vector<Test>& tests, std::size_t shortenBy = 0);
    // The script of the lines; the link drops for dropSeconds before line
    // dropAtLine (from 1; 0 never).
    static Script script(const std::vector<std::string>& lines, std::size_t dropAtLine = 0, double dropSeconds = 0);
};

} // namespace sim
