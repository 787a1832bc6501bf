/*
 * Turns bytes into Base64 text and back by regrouping bits: three bytes are 24 bits, which make
 * four characters of 6 bits each. encode() handles full groups first and a rest of one or two
 * bytes after them. decode() collects 6 bits per character in acc, empties it at every fourth, and
 * settles a shorter last group at the end.
 */
#include "host/Base64.h"

namespace simhost {

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

std::string Base64::encode(const uint8_t* data, std::size_t size) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < size; i += 3) {
        uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
        out += ALPHABET[(v >> 18) & 63];
        out += ALPHABET[(v >> 12) & 63];
        out += ALPHABET[(v >> 6) & 63];
        out += ALPHABET[v & 63];
    }
    // The missing bytes count as zero bits. The single byte 0x4D gives the values 19 and 16, so
    // "TQ==".
    if (i < size) {
        uint32_t v = uint32_t(data[i]) << 16;
        if (i + 1 < size) v |= uint32_t(data[i + 1]) << 8;
        out += ALPHABET[(v >> 18) & 63];
        out += ALPHABET[(v >> 12) & 63];
        out += (i + 1 < size) ? ALPHABET[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::vector<uint8_t>> Base64::decode(std::string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    uint32_t acc = 0;
    int count = 0; // characters in the current group
    int fill = 0;  // "=" seen
    for (char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            // Fill may only complete a group of 2 or 3 characters.
            if (count + fill < 2) return std::nullopt;
            ++fill;
            if (count + fill > 4) return std::nullopt;
            continue;
        }
        int v = valueOf(c);
        // Once a "=" was seen only more fill or white space may follow, so joined texts such as
        // "TQ==TQ==" are refused.
        if (v < 0 || fill > 0) return std::nullopt;
        acc = (acc << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<uint8_t>(acc >> 16));
            out.push_back(static_cast<uint8_t>(acc >> 8));
            out.push_back(static_cast<uint8_t>(acc));
            acc = 0;
            count = 0;
        }
    }
    // A group completed by fill must be exactly 4 long.
    if (fill > 0 && count + fill != 4) return std::nullopt;
    // Two characters hold 12 bits, of which 8 are data: "TQ" is 19 * 64 + 16 = 1232, and 1232 >> 4
    // is 77 (0x4D). Three hold 18 bits, of which 16 are data. One holds only 6, too few for a
    // byte.
    switch (count) {
    case 0: break;
    case 1: return std::nullopt;
    case 2: out.push_back(static_cast<uint8_t>(acc >> 4)); break;
    case 3:
        out.push_back(static_cast<uint8_t>(acc >> 10));
        out.push_back(static_cast<uint8_t>(acc >> 2));
        break;
    }
    return out;
}

} // namespace simhost
