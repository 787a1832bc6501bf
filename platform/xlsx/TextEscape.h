#pragma once
// The format's escape for characters XML 1.0 cannot carry: "_xHHHH_" stands
// for the UTF-16 code unit HHHH (a carriage return is "_x000D_"), and a
// literal "_x" that would read as such an escape is written "_x005F_x...".

#include <string>
#include <string_view>

namespace xlsx {

class TextEscape {
public:
    // Control characters other than tab, line feed and carriage return
    // become escapes, as do literal texts of escape form.
    static std::string encode(std::string_view text);
    // Escapes back to characters (UTF-8).
    static std::string decode(std::string_view text);
};

} // namespace xlsx
