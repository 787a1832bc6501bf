#include "models/ValueSyntax.h"

#include <string_view>

namespace {

constexpr char BLANK = ' ';
constexpr std::string_view OVER_RANGE = "OL-. ";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "OL", "- OL.", "-OL-", "---": the over-range characters, at least one of
// them other than the point and the blank.
bool isOverRangeWord(std::string_view t) {
    return t.find_first_not_of(OVER_RANGE) == std::string_view::npos &&
           t.find_first_of("OL-") != std::string_view::npos;
}

} // namespace

bool ValueSyntax::isValue(const std::string& text) {
    std::string_view t = text;
    const auto first = t.find_first_not_of(BLANK);
    if (first == std::string_view::npos) return true; // no value
    t = t.substr(first, t.find_last_not_of(BLANK) - first + 1);
    if (isOverRangeWord(t)) return true;

    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < t.size() && t[i] == BLANK) ++i;
    };
    if (t[i] == '<' || t[i] == '>') {
        ++i;
        skipBlanks();
    }
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        ++i;
        skipBlanks();
    }
    // ">OL", "+ OL"; a sign alone (">") is the display of its sign.
    if (i == t.size() || isOverRangeWord(t.substr(i))) return true;
    std::size_t digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (isDigit(t[i])) {
            ++digits;
        } else if (t[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits > 0;
}
