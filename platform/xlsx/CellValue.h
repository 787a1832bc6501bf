#pragma once
// One <c> element of a worksheet as the reader gives it.
//
// text by type:
//   Text     shared string, inline string or the cached result of a formula
//            of string type ("str"); rich-text runs are joined in order.
//   Number   a number whose format is not a date: its shortest round-trip
//            text (NumberText::shortest), e.g. "12", "1.25".
//   Date     a number whose format shows a date or time: "" (number holds
//            the serial value).
//   Boolean  "TRUE" or "FALSE", as a spreadsheet shows them.
//   Error    the error code as stored, e.g. "#DIV/0!".
//   Empty    a cell without a value (it may still carry a format): "".
// A formula cell has the type of its cached value; without a cached value it
// is Empty.

#include <string>

namespace xlsx {

enum class CellType { Empty, Text, Number, Date, Boolean, Error };

struct CellValue {
    int row = 0;    // 1-based
    int column = 0; // 1-based
    CellType type = CellType::Empty;
    std::string text;
    double number = 0.0; // Number, Date and Boolean (1 or 0)
    int format = -1;     // the s index into <cellXfs>; -1 when the cell names none
    bool formula = false;
};

} // namespace xlsx
