// The Shift-JIS conversion of received lines. Any bytes give valid UTF-8;
// bytes that are valid CP932 convert as the strict converter does; and text
// converted without a replacement character encodes back to bytes that
// convert to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/SjisConverter.h"
#include "sim/ShiftJis.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "sjis: %s\n", what);
    std::abort();
}

// Well-formed UTF-8: shortest forms, no surrogates, nothing beyond U+10FFFF.
bool isUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        uint32_t cp = 0, min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        for (std::size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size()) return false;
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = simhost::SjisConverter::toUtf8(data, size);
    if (!isUtf8(text)) fail("the result is not UTF-8");

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (auto strict = sim::ShiftJis::toUtf8(bytes); strict && *strict != text)
        fail("valid CP932 converted otherwise than by the strict converter");

    if (text.find("\xEF\xBF\xBD") != std::string::npos) return 0;
    const auto encoded = sim::ShiftJis::fromUtf8(text);
    if (!encoded) fail("converted text has no CP932 form");
    const auto* again = reinterpret_cast<const uint8_t*>(encoded->data());
    if (simhost::SjisConverter::toUtf8(again, encoded->size()) != text) fail("the text changed on a second pass");
    return 0;
}
