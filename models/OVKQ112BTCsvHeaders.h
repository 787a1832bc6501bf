#pragma once
// The body of a Q112 data file: its records in blocks, each block opened by a
// blank line and the header row of the block's Function, because every
// Function has value columns of its own.
//
//   <CR LF>
//   No,Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Status,L-PE[V],L-PE[Hz],L-N[V],N-PE[V]
//   1,<a VOLTS record>
//   2,<a VOLTS record>
//   <CR LF>
//   No,Date,...,Status,CONT[Ω],0ADJ,Buzzer,COMP,LIVE[V]
//   3,<a CONT record>
// Every line ends with CR LF. A record of fewer than 8 fields is not written
// and its number stays unused. A Function without value columns of its own
// ("EV/EARTH" among them) gets the common head alone. The reader skips every
// line holding "No,", so the header rows never come back as records.

#include <ostream>
#include <string>
#include <vector>

class OVKQ112BTCsvHeaders {
public:
    static constexpr const char* COMMON_HEAD =
        "No,Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Status";

    // The header row of a Function; field10 tells the EARTH rows apart.
    static std::string headerRow(const std::string& function, const std::string& field10);
    static void writeBody(std::ostream& out, const std::vector<std::string>& records);
};
