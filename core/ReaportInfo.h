#pragma once
// One row of the report table CONTENT as the report store reads it.
// The type name is the interface's own, spelling included: keep it, do not
// "correct" it.

#include <string>

namespace btframework {

struct ReaportInfo {
    int SEQ = 0;           // the report's number
    int TEMP_SEQ = 0;      // its template's number
    int NUM = 0;           // number of filled cells
    std::string TIMESTAMP; // local time, "YYYY-MM-DD hh:mm:ss"
    std::string NAME;      // report name, also its exported workbook's file name
    std::string MODEL;
    std::string SERIAL;
    std::string COMMENT;
    std::string ADDRESS;
};

} // namespace btframework
