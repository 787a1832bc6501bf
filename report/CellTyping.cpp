#include "report/CellTyping.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/StringUtils.h"

namespace btframework {

namespace {

bool isSpace(char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; }
bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Position after leading white space and one sign.
size_t skipSpaceAndSign(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    return i;
}

// A run of digits starting at i that begins with a 0 and goes on with more
// digits: the leading zero would be lost.
bool leadingZero(const std::string& s, size_t i) { return i + 1 < s.size() && s[i] == '0' && isDigit(s[i + 1]); }

// The digits of a number's mantissa without leading and trailing zeros:
// "-0.00120e5" -> "12".
std::string significantDigits(const std::string& s) {
    std::string digits;
    for (char ch : s) {
        if (ch == 'e' || ch == 'E') break;
        if (isDigit(ch)) digits += ch;
    }
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return "";
    const size_t last = digits.find_last_not_of('0');
    return digits.substr(first, last - first + 1);
}

// White space, a sign and digits only.
bool integerShaped(const std::string& s) {
    size_t i = skipSpaceAndSign(s);
    if (i >= s.size()) return false;
    for (size_t k = i; k < s.size(); ++k)
        if (!isDigit(s[k])) return false;
    return true;
}

bool readInteger(const std::string& s, int64_t& out) {
    if (!integerShaped(s) || leadingZero(s, skipSpaceAndSign(s))) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno == ERANGE || end != s.c_str() + s.size()) return false;
    out = v;
    return true;
}

bool readDouble(const std::string& s, double& out) {
    size_t i = skipSpaceAndSign(s);
    // Only decimal forms: a digit or a point must come first (no "inf",
    // "nan" or "0x").
    if (i >= s.size() || !(isDigit(s[i]) || s[i] == '.')) return false;
    for (size_t k = i; k < s.size(); ++k) {
        const char ch = s[k];
        if (!(isDigit(ch) || ch == '.' || ch == 'e' || ch == 'E' || ch == '+' || ch == '-')) return false;
    }
    if (leadingZero(s, i)) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) return false;
    // More digits than a double holds ("9223372036854775808", twenty
    // decimals) would come back rounded.
    char shortest[64];
    const auto written = std::to_chars(shortest, shortest + sizeof shortest, v);
    if (significantDigits(s) != significantDigits(std::string(shortest, written.ptr))) return false;
    out = v;
    return true;
}

} // namespace

CellTyping::Value CellTyping::classify(const std::string& text) {
    Value value;
    value.text = text;
    if (StringUtils::trim(text, StringUtils::TRIM_CHARS).empty()) return value;
    if (readInteger(text, value.integer)) {
        value.kind = Kind::Integer;
    } else if (!integerShaped(text) && readDouble(text, value.number)) {
        value.kind = Kind::Double;
    }
    return value;
}

} // namespace btframework
