#pragma once
// The CSV data body that the installation testers (OVKQ112BT, OVKQ113BT)
// write: their records carry other value fields for every Function, so the
// records stand in blocks, each opened by a blank line and the header row of
// its Function. A model supplies its header rows as a HeaderTable.
//
// Body, every line ended by CR LF:
//   (blank line)
//   No,Date,...,Function,Status,L-PE[V],L-PE[Hz],L-N[V],N-PE[V]
//   1,<record 1>
//   2,<record 2>
//   (blank line)
//   No,Date,...,Function,Status,CONT[Ω],0ADJ,Buzzer,COMP,LIVE[V]
//   3,<record 3>
// A line break inside a record is written as a blank. A record's number is
// its position in the list counted from 1; a record of
// fewer than 8 fields (no Function) is left out and its number stays unused.
// A block opens whenever field 7 differs from the Function of the last
// header row written (none at the start), so a Function that comes back
// opens a new block. Reading back (BTData) skips the blank lines and the
// header rows, which all begin "No," or "No.,", and numbers afresh.

#include <ostream>
#include <span>
#include <string>
#include <vector>

class InstallationCsvBody {
public:
    // The header row of one Function: head + "," + tail, or the head alone
    // when tail is null. whenField >= 0 picks the row only when that record
    // field equals whenText; rows are tried in order.
    struct HeaderRow {
        const char* function;
        int whenField;
        const char* whenText;
        const char* tail;
    };
    struct HeaderTable {
        const char* head;     // "No,Date,Time,...,Function,Status"
        const char* fallback; // the whole row of a Function no row names
        std::span<const HeaderRow> rows;
    };

    // The header row of a record (split at ",").
    static std::string headerRow(const HeaderTable& table, const std::vector<std::string>& fields);
    // Writes the body of the records; always true (the model wrote the body).
    static bool write(std::ostream& out, const std::vector<std::string>& records, const HeaderTable& table);
};
