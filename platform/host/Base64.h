#pragma once
// Standard Base64 (A-Z a-z 0-9 + /, "=" fill, no line breaks when encoding).
// Decoding skips white space (line breaks included) and accepts a missing
// fill; anything else outside the alphabet, a misplaced "=", or a dangling
// single character makes the text invalid (nullopt).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace simhost {

class Base64 {
public:
    static std::string encode(const uint8_t* data, std::size_t size);
    static std::string encode(const std::vector<uint8_t>& data) { return encode(data.data(), data.size()); }
    static std::optional<std::vector<uint8_t>> decode(std::string_view text);
};

} // namespace simhost
