/*
 * Builds the frames to send and tests how received ones begin, keeping no state between calls.
 * Both builders empty the output first, so a refused payload leaves no old frame behind.
 */
#include "core/BTFrame.h"

#include <cstring>

namespace btframework {

namespace {
const char HEX[] = "0123456789ABCDEF";

void appendHex(std::string& out, unsigned value, int digits) {
    // Goes from the highest digit down: 7 in two digits is shifted by 4, then by 0, giving "07".
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += HEX[(value >> shift) & 0xF];
}
} // namespace

std::string BTFrame::checksum(const char* chars, int length) {
    unsigned sum = 0;
    // The cast keeps bytes above 0x7F from counting as negative where char is signed.
    for (int i = 0; i < length; ++i) sum += static_cast<unsigned char>(chars[i]);
    std::string out;
    appendHex(out, sum & 0xFF, 2);
    return out;
}

bool BTFrame::lengthFrame(const char* payload, int length, std::string& out) {
    out.clear();
    if (length < 0 || length > MAX_LENGTH_PAYLOAD || (!payload && length > 0)) return false;
    // Within MAX_LENGTH_PAYLOAD every frame is of class "0".
    std::string body = "0";
    // The 5 covers the class, these two digits and the two checksum digits, so the longest payload
    // gives 126, "7E".
    appendHex(body, static_cast<unsigned>(length + 5), 2);
    body.append(payload, static_cast<size_t>(length));
    out += STX;
    out += body;
    out += checksum(body.data(), static_cast<int>(body.size()));
    out += ETX;
    return true;
}

bool BTFrame::shortFrame(const char* chars, int length, std::string& out) {
    out.clear();
    if (length < 0 || length > MAX_SHORT_PAYLOAD || (!chars && length > 0)) return false;
    out += STX;
    out.append(chars, static_cast<size_t>(length));
    out += checksum(chars, length);
    out += ETX;
    return true;
}

bool BTFrame::startsWith(const char* frame, int length, const char* prefix) {
    if (!frame || !prefix) return false;
    const size_t n = std::strlen(prefix);
    return length >= 0 && static_cast<size_t>(length) >= n && std::memcmp(frame, prefix, n) == 0;
}

} // namespace btframework
