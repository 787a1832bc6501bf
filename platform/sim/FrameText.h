#pragma once
// What both instrument framings share: the STX and ETX bytes around a frame
// and the checksum, the low byte of the sum of the character codes it covers,
// written as two upper-case hexadecimal digits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

class FrameText {
public:
    static constexpr char STX = 0x02;
    static constexpr char ETX = 0x03;

    // Low byte of the sum of the character codes of text.
    static uint8_t sum(std::string_view text);
    // Two upper-case hexadecimal digits, high nibble first.
    static std::string hex(uint8_t byte);
    // The value of hexadecimal digits (either case); nullopt when any other
    // character is present or text is empty or longer than 8 digits.
    static std::optional<uint32_t> parseHex(std::string_view text);
};

} // namespace sim
