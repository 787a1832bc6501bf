#pragma once
// Drawing records of the installation testers (OVKQ112BT, OVKQ113BT): the
// conversion of a reading line in drawing mode, with the state of the RCD
// auto sequence, and the drawing list's function cell and summary text.
// A model supplies its codes, labels and auto-sequence steps as a Table.
//
// Drawing record, split at ",":
//   0 model ("OVKQ112BT"), 1 date, 2 time, 3 function label ("EARTH:2W"),
//   4 value (or "START" / "END" in a block marker), 5 unit, 6 latitude,
//   7 longitude, 8 and 9 comments (empty), 10 serial number.
// An auto-sequence record with the end mark carries "END" after the unit,
// so its location, comments and serial stand one field later (7 to 11).
// Example: "OVKQ112BT,VOLTS,MEAS,230,V,50,Hz,230,V,0,V" gives
//   OVKQ112BT,2024/05/01,10:20:30,VOLTS:L-PE,230,V,35.1,139.2,,,S1
//
// Conversion, in steps:
//   1. Tag test as in live conversion; then date and time, line fields.
//   2. The rule of line field 0 (none: ""). Fewer than 2 fields: "".
//   3. Status "END" or "START": the block marker "<name>,END,," or
//      "<name>,START,,"; an RCD START also resets the auto-sequence state.
//   4. Else, with at least the rule's fields, label, value and unit; fields
//      past the line's end read as "". RCD lines by their mode (field 10):
//      RAMP, AUTO (the sequence below), Uc, or any other mode.
//   5. The record: tag, date and time, the output, location, ",", ",,", serial.
// Auto sequence: every line carries all steps measured so far; the record
// shows the last step with a value. A step whose value changed sets the
// end-pending flag when the next step's unit is already filled (its unit
// comes with the next reading); the next auto record consumes the flag and
// carries the extra "END". A status other than "MEAS" clears the flag.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "core/DrawingRecordLayout.h"
#include "engine/Types.h"

namespace btframework {
class BTDevice;
class ModelDelegate;
struct DataListColInfo;
} // namespace btframework
namespace engine {
class Node;
} // namespace engine

class InstallationDrawingRecords {
public:
    // The drawing record's Value field: a reading's value, or the block
    // marker's "START" / "END".
    static constexpr std::size_t VALUE = btframework::DrawingRecordLayout::VALUE;
    // Line fields of an RCD reading line that both testers send alike.
    enum RcdLineField : int {
        RCD_LINE_MODE = 10,
        RCD_LINE_CURRENT = 11, // IΔn
        RCD_LINE_TYPE = 12,
        RCD_LINE_PHASE = 13,
        RCD_LINE_VALUE = 16,
        RCD_LINE_UNIT = 17,
    };
    // A function other than RCD: label (with ":" and details when given), value, unit.
    struct Rule {
        const char* code;      // line field 0
        const char* name;      // the marker's function text, e.g. "LOOP HIGH"
        std::size_t minFields; // a reading needs this many line fields
        const char* label;     // the function label's first part, e.g. "EARTH" or "VOLTS:L-PE"
        int detail;            // line field after ":" (< 0: none)
        int detail2;           // line field after a blank (< 0: none)
        int value;
        int unit; // < 0: no unit
    };
    // One step of the RCD auto sequence.
    struct AutoStep {
        const char* label;
        int value;
        int unit;
        int nextUnit;              // < 0: the last step, which leaves the flag as it is
        std::size_t minFields = 0; // the step takes part only in lines this long
        bool evStep = false;       // names the EV rated current in EV mode
    };
    struct RcdRule {
        const char* code;       // "ELB"
        const char* name;       // "ELB"
        std::size_t minFields;  // 11: every RCD reading
        std::size_t formFields; // 18: RAMP, Uc and other modes
        std::size_t autoFields; // 28: the auto sequence
        std::span<const AutoStep> steps;
        // EV mode (0: none): a line of at least evFields fields whose field
        // evTypeField holds evType names evCurrent as the rated current of
        // the steps marked evStep.
        std::size_t evFields = 0;
        int evTypeField = -1;
        const char* evType = nullptr;
        const char* evCurrent = nullptr;
    };
    struct Table {
        const char* tag; // with its comma
        std::span<const Rule> rules;
        RcdRule rcd;
    };
    // Kept across the lines of an auto sequence; lives in the model object.
    struct AutoState {
        std::vector<std::string> kept; // one value per step
        bool endPending = false;
    };

    static std::string convert(const Table& table, const std::string& line, btframework::BTDevice* device,
                               AutoState& state);
    // Steps 2 to 4: fields 3 to 5 with a trailing comma, or "".
    static std::string convertFields(const Table& table, const std::vector<std::string>& lineFields, AutoState& state);

    // The function cell (column 20): the function name of the label's first
    // part and, on a second line, of its second; null for other columns or
    // fewer than 4 fields.
    static engine::Node* functionCell(btframework::ModelDelegate& model, const std::vector<std::string>& fields,
                                      const btframework::DataListColInfo* column, const engine::Size& cellSize);
    // "<name>/<detail> <value> <unit>"; "" for fewer than 6 fields or no value.
    static std::string miniText(btframework::ModelDelegate& model, const std::vector<std::string>& fields);
};
