/*
 * Converts whole texts between UTF-8 and CP932, the Windows form of Shift-JIS, through iconv. One
 * character that is invalid, cut short or without a counterpart fails the entire text; empty text
 * converts to empty text.
 */
#include "sim/ShiftJis.h"

#include <cerrno>
#include <iconv.h>

namespace sim {

namespace {

std::optional<std::string> convert(const char* to, const char* from, std::string_view text) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char buffer[256];
    bool ok = true;
    // iconv advances in and inLeft itself. E2BIG only means that the 256-byte buffer is full, so
    // its content is saved and the loop resumes where it stopped.
    while (inLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        std::size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    if (ok) {
        // Flush any shift state.
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1)) ok = false;
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
    }
    // Failures above leave the loop by break, not return, so the descriptor is closed on every
    // path.
    iconv_close(cd);
    if (!ok) return std::nullopt;
    return out;
}

} // namespace

std::optional<std::string> ShiftJis::fromUtf8(std::string_view utf8) { return convert("CP932", "UTF-8", utf8); }

std::optional<std::string> ShiftJis::toUtf8(std::string_view sjis) { return convert("UTF-8", "CP932", sjis); }

} // namespace sim
