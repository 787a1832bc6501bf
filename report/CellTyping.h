#pragma once
// How a report cell's text goes into the exported workbook: as an integer,
// as a floating value or as text.
//
//   1. The text trimmed of "; \t\v\r\n\"'" at both ends is empty: text (the
//      untrimmed text).
//   2. The whole text is a base-10 integer (leading white space and one sign
//      allowed): integer. Kept as text when that would lose what was typed:
//      leading zeros ("007"), digits beyond the signed 64-bit range.
//   3. The whole text is a decimal floating number ("1.25", "2e3", " -0.5"):
//      floating value, written in its shortest round-trip form. Kept as text:
//      "inf", "nan", hexadecimal forms, leading zeros ("00.5"), more
//      significant digits than a double keeps, and values beyond the double
//      range or that underflow.
//   4. Anything else: text, exactly as it stands ("5 ", "12.3 V").

#include <cstdint>
#include <string>

namespace btframework {

class CellTyping {
public:
    enum class Kind { Text, Integer, Double };
    struct Value {
        Kind kind = Kind::Text;
        std::string text; // the untrimmed text, for Kind::Text
        int64_t integer = 0;
        double number = 0.0;
    };

    static Value classify(const std::string& text);
};

} // namespace btframework
