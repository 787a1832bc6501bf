#pragma once
// Frames of the framed protocol with a length field, as the instrument sends
// and checks them:
//
//   STX, class, length, payload, checksum, ETX
//
// class "0" with 2 hexadecimal length digits, or "1" with 4; the length is the
// number of characters between STX and ETX (payload + 5, or payload + 7); the
// checksum is the low byte of the sum of the characters from the class through
// the payload, in 2 upper-case hexadecimal digits. The payload is a
// two-character command followed by its data, e.g. "B1" -> STX "007B10A" ETX.

#include <optional>
#include <string>
#include <string_view>

namespace sim {

class LengthFrame {
public:
    // Longest payload a frame can carry (class "1": payload + 7 <= 0xFFFF).
    static constexpr std::size_t MAX_PAYLOAD = 0xFFFF - 7;

    // The whole frame, STX and ETX included. Class "0" is used while the length
    // fits its two digits (payload of at most 250 characters), class "1" beyond.
    // Throws std::length_error for a payload longer than MAX_PAYLOAD.
    static std::string encode(std::string_view payload);

    // The payload of the characters between STX and ETX, or nullopt when the
    // class, the length or the checksum is wrong or no command fits.
    static std::optional<std::string> decode(std::string_view content);
};

} // namespace sim
