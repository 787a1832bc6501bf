/*
 * Builds and checks frames that carry their own length. encode() returns the frame with STX and
 * ETX around it, while decode() takes just the characters between them, so a caller strips both
 * first. Both sum the same span, from the class character to the end of the payload.
 */
#include "sim/LengthFrame.h"

#include <stdexcept>

#include "sim/FrameText.h"

namespace sim {

std::string LengthFrame::encode(std::string_view payload) {
    if (payload.size() > MAX_PAYLOAD)
        throw std::length_error("frame payload of " + std::to_string(payload.size()) + " characters is longer than " +
                                std::to_string(MAX_PAYLOAD));
    std::string content;
    // Class "0" only while payload + 5 fits two hexadecimal digits.
    if (payload.size() + 5 <= 0xFF) {
        content = "0" + FrameText::hex(static_cast<uint8_t>(payload.size() + 5));
    } else {
        // Seven is the class, four length digits and two checksum digits: 251 characters give 258,
        // 0x0102, so the content starts with 10102.
        std::size_t length = payload.size() + 7;
        content = "1" + FrameText::hex(static_cast<uint8_t>(length >> 8)) +
                  FrameText::hex(static_cast<uint8_t>(length & 0xFF));
    }
    content += payload;
    // The sum is taken before the append, so it does not cover its own digits.
    content += FrameText::hex(FrameText::sum(content));
    return FrameText::STX + content + FrameText::ETX;
}

std::optional<std::string> LengthFrame::decode(std::string_view content) {
    if (content.empty()) return std::nullopt;
    std::size_t digits;
    if (content[0] == '0')
        digits = 2;
    else if (content[0] == '1')
        digits = 4;
    else
        return std::nullopt;
    // Class, length digits, a two-character command, two checksum digits.
    if (content.size() < 1 + digits + 2 + 2) return std::nullopt;
    // The size check above keeps this substr and the size() - 2 below in range.
    auto length = FrameText::parseHex(content.substr(1, digits));
    if (!length || *length != content.size()) return std::nullopt;
    std::string_view covered = content.substr(0, content.size() - 2);
    auto checksum = FrameText::parseHex(content.substr(content.size() - 2));
    if (!checksum || *checksum != FrameText::sum(covered)) return std::nullopt;
    return std::string(covered.substr(1 + digits));
}

} // namespace sim
