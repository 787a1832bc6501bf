#pragma once
// Frames of the short framed protocol: STX, the characters (a two-character
// command, e.g. "Z1"), 2 upper-case hexadecimal digits of the low byte of
// their sum, ETX. "Z1" -> STX "Z18B" ETX.

#include <optional>
#include <string>
#include <string_view>

namespace sim {

class ShortFrame {
public:
    // The whole frame, STX and ETX included.
    static std::string encode(std::string_view payload);

    // The characters before the checksum, or nullopt when the checksum is
    // wrong or no two-character command fits.
    static std::optional<std::string> decode(std::string_view content);
};

} // namespace sim
