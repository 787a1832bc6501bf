#pragma once
// Numbers as cell texts, and which number formats show a date or a time.
//
// Texts are the shortest decimal form that reads back as the same double
// (std::to_chars): 12, -3, 1.25, 0.0000004 -> "4e-07", 1e20 -> "1e+20". The
// writer stores doubles so and the reader shows numbers so.
//
// Date formats: the built-in ids 14-22 and 45-47, the East Asian built-in
// date and time ids 27-36 and 50-58, and custom codes with a d, m, y, h or s
// (either case) outside quoted text, [..] brackets and escaped characters
// (\x, _x, *x). "yyyy/mm/dd" and "h:mm" are dates; "0.00", "#,##0\"m\"" and
// "[Red]0" are not.

#include <optional>
#include <string>
#include <string_view>

namespace xlsx {

class NumberText {
public:
    // Shortest round-trip text; "" for infinity or not-a-number, which a
    // workbook cannot hold as a number.
    static std::string shortest(double value);
    // The double a cell's <v> text holds; nothing when it is not a whole
    // number text (leading or trailing junk, empty, out of range).
    static std::optional<double> parse(std::string_view text);
    static bool isDateFormat(int numberFormatId, std::string_view code);
};

} // namespace xlsx
