#include "xlsx/NumberText.h"

#include <charconv>
#include <cmath>

namespace xlsx {

namespace {

bool builtInDate(int id) {
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

// True when a custom format code shows a date or time part: a d, m, y, h or
// s that is not inside "quotes" or [brackets], nor escaped by \, _ or *.
bool customDate(std::string_view code) {
    for (std::size_t i = 0; i < code.size(); ++i) {
        char ch = code[i];
        switch (ch) {
        case '"': {
            std::size_t end = code.find('"', i + 1);
            if (end == std::string_view::npos) return false;
            i = end;
            break;
        }
        case '[': {
            std::size_t end = code.find(']', i + 1);
            if (end == std::string_view::npos) return false;
            i = end;
            break;
        }
        case '\\':
        case '_':
        case '*': ++i; break;
        default:
            switch (ch | 0x20) {
            case 'd':
            case 'm':
            case 'y':
            case 'h':
            case 's': return true;
            default: break;
            }
        }
    }
    return false;
}

} // namespace

std::string NumberText::shortest(double value) {
    if (!std::isfinite(value)) return "";
    if (value == 0.0) return "0"; // also -0
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::optional<double> NumberText::parse(std::string_view text) {
    // Skip the leading blanks a hand-written file may have.
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0.0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool NumberText::isDateFormat(int numberFormatId, std::string_view code) {
    // A code in the file's <numFmts> decides; otherwise the built-in id.
    if (!code.empty()) return customDate(code);
    return builtInDate(numberFormatId);
}

} // namespace xlsx
