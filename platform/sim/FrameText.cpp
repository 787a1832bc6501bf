/*
 * Computes checksums and converts between numbers and hexadecimal text, without any state.
 */
#include "sim/FrameText.h"

namespace sim {

uint8_t FrameText::sum(std::string_view text) {
    unsigned total = 0;
    for (char c : text) total += static_cast<unsigned char>(c);
    // Only the low byte is kept: "zzz" adds up to 0x16E and gives 0x6E.
    return static_cast<uint8_t>(total & 0xFF);
}

std::string FrameText::hex(uint8_t byte) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    return {DIGITS[byte >> 4], DIGITS[byte & 0x0F]};
}

std::optional<uint32_t> FrameText::parseHex(std::string_view text) {
    // Eight digits fill exactly 32 bits, so the value below cannot overflow.
    if (text.empty() || text.size() > 8) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else
            return std::nullopt;
        // Each digit shifts the earlier ones up a place: "1F" gives 1, then 1 * 16 + 15 = 31.
        value = value * 16 + digit;
    }
    return value;
}

} // namespace sim
