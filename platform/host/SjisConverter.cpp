#include "host/SjisConverter.h"

#include <iconv.h>

#include <cerrno>

namespace simhost {

namespace {

constexpr const char* REPLACEMENT = "\xEF\xBF\xBD"; // U+FFFD

} // namespace

std::string SjisConverter::toUtf8(const uint8_t* data, std::size_t size) {
    std::string out;
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // No converter: keep ASCII, replace the rest.
        for (std::size_t i = 0; i < size; ++i) {
            if (data[i] < 0x80)
                out += static_cast<char>(data[i]);
            else
                out += REPLACEMENT;
        }
        return out;
    }
    char* in = reinterpret_cast<char*>(const_cast<uint8_t*>(data));
    std::size_t inLeft = size;
    char buffer[1024];
    while (inLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        const std::size_t before = inLeft;
        std::size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (r != static_cast<std::size_t>(-1)) continue;
        if (errno == E2BIG && (inLeft != before || dst != buffer)) continue;
        // An invalid byte, a character cut off at the end, or no progress at
        // all: replace one byte and go on.
        out += REPLACEMENT;
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr); // reset the state
    }
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    iconv_close(cd);
    return out;
}

} // namespace simhost
