#pragma once
// Shift-JIS (the CP932 code page of the instruments) to UTF-8 through iconv,
// for "sjis2utf8". Never fails: every byte that does not start a valid
// character, and a character cut off at the end, becomes U+FFFD and the
// conversion goes on with the next byte.

#include <cstddef>
#include <cstdint>
#include <string>

namespace simhost {

class SjisConverter {
public:
    static std::string toUtf8(const uint8_t* data, std::size_t size);
};

} // namespace simhost
