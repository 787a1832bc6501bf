#pragma once
// One stored result of the Q112 memory, as a B6 reply carries it, turned into
// a CSV record of this model or a data line of the ".mrv2" report text.
//
// The reply is split at "," (empty fields kept); it needs at least 25 fields:
//   0 echoed index   1 data number   4 flag ("01" = ON)   5, 6 date and time
//   digits (joined: YYYYMMDDhhmmss)   7 function code   8 setting code
//   9-16 values as the instrument sends them   19 RCD rated current
//   21 RCD phase code
// e.g. ",12,x,x,01,20260315,101500,5,00,0.25,..." (25 fields), from serial S:
//   CSV   "2026/03/15,10:15:00,-,-,DATA No.12,,S,CONT,STBY,0.25,,,"
//   mrv2  "12,ON,2026/03/15 10:15:00,<cont>,,0.25Ω,,,,,,"
// Values are copied, never parsed. An unknown function code, too few fields
// and (CSV only) an earth record of an unknown method give the empty text.
//
// The ".mrv2" file: a header of sections ([Model], [Date], [Operator],
// [Header], [Custom_Header], [DATA]) and one data line per record, UTF-8,
// every line ended by CR LF.

#include <ctime>
#include <string>
#include <vector>

class OVKQ112BTMemoryRecord {
public:
    static constexpr std::size_t MIN_FIELDS = 25;
    static constexpr const char* MODEL_NAME = "OVKQ112BT";
    static constexpr const char* CRLF = "\r\n";

    static std::string toCsv(const std::vector<std::string>& fields, const std::string& serialNo);
    static std::string toMrv2(const std::vector<std::string>& fields);

    // Lines 1 to 16 of a ".mrv2" file dated with the time, each with CR LF.
    static std::string mrv2Header(const std::tm& time);
    // "OVKQ112BT_<y>-<mm>-<dd>-<hh>-<mm>-<ss>.mrv2".
    static std::string mrv2FileName(const std::tm& time);
};
