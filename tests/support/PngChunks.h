#pragma once
// PNG chunks written by hand: a chunk with its length and CRC, and a PNG with
// a chunk put in right after its header (placement and size chunks, or
// forged ones).

#include <cstdint>
#include <string>

namespace testsupport {

inline std::string be32(std::uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// CRC-32 of PNG chunks (ISO 3309), bit by bit.
inline std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

inline std::string pngChunk(const std::string& type, const std::string& data) {
    return be32(std::uint32_t(data.size())) + type + data + be32(crc32(type + data));
}

// The PNG with a chunk of that type and data right after its header.
inline std::string withChunk(const std::string& png, const std::string& type, const std::string& data) {
    const std::size_t afterHeader = 8 + 12 + 13;
    return png.substr(0, afterHeader) + pngChunk(type, data) + png.substr(afterHeader);
}

} // namespace testsupport
