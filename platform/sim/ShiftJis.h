#pragma once
// Text conversion between UTF-8 and the Shift-JIS code page the instruments
// use (CP932, via iconv).

#include <optional>
#include <string>
#include <string_view>

namespace sim {

class ShiftJis {
public:
    // nullopt when the text is not valid UTF-8 or has no CP932 form.
    static std::optional<std::string> fromUtf8(std::string_view utf8);
    // nullopt when the bytes are not valid CP932.
    static std::optional<std::string> toUtf8(std::string_view sjis);
};

} // namespace sim
