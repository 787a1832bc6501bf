#pragma once
// The live line conversion that the installation testers (OVKQ112BT,
// OVKQ113BT) share, driven by one table per model.
//
// A reading line is the model's tag ("OVKQ112BT,") at position 0, then line
// fields cut at "," and numbered from 0: 0 the function code, 1 the status,
// then the values. A record is a CSV line:
//   0 date, 1 time, 2 latitude, 3 longitude, 4 comment 1 (empty),
//   5 comment 2 (empty), 6 serial number, 7 Function, 8 Status, 9.. values.
// Example (Q112 table): "OVKQ112BT,SPD,MEAS,512,V" received at 2024-05-01
// 10:20:30 by the link of serial S1 at 35.1,139.2 gives
//   2024/05/01,10:20:30,35.1,139.2,,,S1,SPD,MEAS,512
//
// Conversion of one line, in steps:
//   1. Tag test: a line that does not begin with the tag gives "".
//   2. Split the rest (after the tag) into line fields; empty ones stay.
//   3. START: a line whose function code or status is exactly "START" asks
//      the model to empty its kept window texts (Result::started), also
//      when the line then makes no record.
//   4. The code's first rule decides; a code without rule gives "".
//   5. End lines: for a code with the end test, a line whose status is
//      exactly "END" is returned without its tag, unchanged (the end signal).
//   6. The rules of the code are tried in order; the first whose condition
//      holds builds the Function, the status and the value fields. A line
//      shorter than the rule's minimum was cut on the link: it gives "" and
//      is logged (or tries the next rule when the rule says so). A rule with
//      noStart gives "" for status "START".
//   7. The record: date and time, location, two empty comments, serial,
//      then the output of step 6.
//
// Sound forms kept where the instrument's text could mislead:
//   - a field beyond the line's end reads as the empty text, never past it;
//   - only the status (or code) field makes a START or END line, so a value
//     or serial that merely contains "START" or "END" stays a reading;
//   - a location text that is not exactly "latitude,longitude" (no position,
//     an extra comma) is written as two empty fields, so every later field
//     keeps its place.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace btframework {
class BTDevice;
} // namespace btframework

class InstallationLineConverter {
public:
    // Record fields every installation-tester record has.
    enum Field : std::size_t {
        DATE = 0,
        TIME = 1,
        LATITUDE = 2,
        LONGITUDE = 3,
        COMMENT1 = 4,
        COMMENT2 = 5,
        SERIAL = 6,
        FUNCTION = 7,
        STATUS = 8,
        FIRST_VALUE = 9,
        HEAD_FIELDS = 9, // fields before the values
    };
    // Record fields of the Functions that every installation tester writes
    // alike, read by the shared faces and windows; each model's Records
    // names them from here.
    enum SharedField : std::size_t {
        VOLTS_L_PE = 9,
        VOLTS_HZ = 10,
        VOLTS_L_N = 11,
        VOLTS_N_PE = 12,
        INSU_VALUE = 9,
        INSU_OUTPUT = 10,
        INSU_TIME = 11,
        INSU_1MIN = 12,
        INSU_DAR = 13,
        INSU_PI = 14,
        INSU_RANGE = 15,
        SPD_DC = 9,
        SPD_AC = 10,
        LOOP_VALUE = 9,
        LOOP_PFC = 10,
        LOOP_PSC = 11,
        LOOP_L_N = 12,
        LOOP_NOISE = 13,
        LOOP_MAINS = 14,
        LOOP_HZ = 15,
        LOOP_L_PE = 16,
        LOOP_L_N_WIRING = 17,
        LOOP_WIRING = 18,
        LOOP_LIMIT = 19,
        LOOP_PROT = 20,
        LOOP_PAIR = 21,
        LOOP_MODE = 22,
        LOOP_PULSE = 23,
    };
    // Line fields: the function code and the status.
    enum LineField : std::size_t { LINE_CODE = 0, LINE_STATUS = 1 };

    // One record field built from line fields.
    struct Source {
        enum class Kind {
            COPY,  // line field a
            EMPTY, // the empty text
            JOIN,  // line field a, the text, line field b (":" for a comparator, "" for a value and its unit)
            KILO,  // line field a, and "k" when it holds a "." (a current sent in kA)
            LIMIT, // "OFF" when line field a is empty, else line field a, ";", line field b
            LEFT,  // line field a when it is empty or its leading integer (atoi, as unsigned) is below 31
        };
        Kind kind;
        int a;
        int b;
        // The field (and every later one) is written only when the line has
        // at least this many fields; 0 always.
        std::size_t from;
        const char* text; // JOIN: the separator
    };
    static constexpr Source copy(int a, std::size_t from = 0) { return {Source::Kind::COPY, a, -1, from, nullptr}; }
    static constexpr Source empty() { return {Source::Kind::EMPTY, -1, -1, 0, nullptr}; }
    static constexpr Source join(int a, int b, const char* separator) {
        return {Source::Kind::JOIN, a, b, 0, separator};
    }
    static constexpr Source colon(int a, int b) { return join(a, b, ":"); }
    static constexpr Source concat(int a, int b) { return join(a, b, ""); }
    static constexpr Source kilo(int a) { return {Source::Kind::KILO, a, -1, 0, nullptr}; }
    static constexpr Source limit(int a, int b) { return {Source::Kind::LIMIT, a, b, 0, nullptr}; }
    static constexpr Source left(int a) { return {Source::Kind::LEFT, a, -1, 0, nullptr}; }

    // One way a function code becomes a record.
    struct Rule {
        const char* code;      // line field 0, compared whole
        bool endTest;          // a status "END" line is returned raw (first rule of the code decides)
        int whenField;         // the rule applies when this line field ...
        const char* whenText;  // ... equals this text (whenField < 0: always)
        bool whenNot;          // ... or, when set, differs from it
        const char* function;  // the Function written; null copies line field 0
        std::size_t minFields; // fewer line fields give ""
        bool nextWhenShort;    // a shorter line tries the next rule instead
        bool noStart;          // status "START" gives ""
        std::span<const Source> fields;
    };

    struct Table {
        const char* tag; // with its comma, e.g. "OVKQ112BT,"
        std::span<const Rule> rules;
    };

    struct Result {
        std::string text;     // the record, the raw end line, or "" (no record)
        bool started = false; // the line was a START line: empty the kept window texts
    };

    // Steps 1 to 6 for one line, a pure function: the line in; out the record
    // from its Function on (headed: step 7's head goes before it), the raw
    // end line, or "", and whether it was a START line.
    struct Parse {
        std::string text;
        bool started = false;
        bool headed = false;
    };
    static Parse parse(const Table& table, const std::string& line);
    // Steps 1 to 7 for one line, the head of this moment, host and link.
    static Result convert(const Table& table, const std::string& line, btframework::BTDevice* device);
    // Line field i; "" past the line's end or for i < 0.
    static const std::string& lineField(const std::vector<std::string>& fields, int i);
    // The text of one record field.
    static std::string sourceText(const Source& source, const std::vector<std::string>& lineFields);
    // Steps 4 and 6 on line fields: the output from the Function on, or "".
    static std::string convertFields(const Table& table, const std::vector<std::string>& lineFields);
    // The line fields after the tag; false when the line does not begin with it.
    static bool lineFields(const std::string& tag, const std::string& line, std::vector<std::string>& fields);
    // The host's location text when it is "latitude,longitude", else ",".
    static std::string safeLocation(const std::string& location);
    // Date and time, location, two empty comments and the serial, each
    // followed by ",": the head of every record.
    static std::string recordHead(btframework::BTDevice* device);
};
