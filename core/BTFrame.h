#pragma once
// The frames the device links send, as ASCII text between STX (0x02) and ETX
// (0x03), with upper-case hexadecimal digits.
//
// Framed protocol with length:
//   STX, class "0" (payload up to 255 characters) or "1", the number of
//   characters between STX and ETX in 2 (class "0": payload + 5) or 4 (class
//   "1": payload + 7) hex digits, the payload (command code + data), the low
//   byte of the sum of the characters from the class through the payload in 2
//   hex digits, ETX.       "B2" -> STX "007B20B" ETX
// Short framed protocol:
//   STX, the characters, the low byte of their sum in 2 hex digits, ETX.
//                          "Z1" -> STX "Z18B" ETX
// The links build frames of at most 128 bytes and refuse longer payloads, so
// what they send is always of class "0".

#include <string>

namespace btframework {

class BTFrame {
public:
    static constexpr char STX = 0x02;
    static constexpr char ETX = 0x03;
    // Longest frame the links send, and the payloads that fit in it.
    static constexpr int MAX_FRAME = 128;
    static constexpr int MAX_LENGTH_PAYLOAD = MAX_FRAME - 7;
    static constexpr int MAX_SHORT_PAYLOAD = MAX_FRAME - 4;

    // Two upper-case hex digits of the low byte of the sum of the characters.
    static std::string checksum(const char* chars, int length);
    // The whole frame (STX..ETX) of a payload in the framing with length;
    // false (out emptied) for a payload longer than MAX_LENGTH_PAYLOAD.
    static bool lengthFrame(const char* payload, int length, std::string& out);
    // The same in the short framing; false beyond MAX_SHORT_PAYLOAD.
    static bool shortFrame(const char* chars, int length, std::string& out);
    // True when a received frame begins with the prefix.
    static bool startsWith(const char* frame, int length, const char* prefix);
};

} // namespace btframework
