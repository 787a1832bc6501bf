#pragma once
// Text helpers used everywhere: splitting at a delimiter text, trimming a set
// of characters, display formats, and reading a text file as trimmed lines.

#include <ctime>
#include <string>
#include <vector>

namespace btframework {

class StringUtils {
public:
    // The characters that records, file lines and dialog texts are trimmed of:
    // semicolon, space, tab, vertical tab, CR, LF, double and single quote.
    static constexpr const char* TRIM_CHARS = "; \t\v\r\n\"'";

    // Empties out, then fills it with the pieces between occurrences of the
    // whole delimiter. Empty pieces stay; the piece after the last delimiter is
    // always added. An empty delimiter gives the whole text as one piece.
    static void split(const std::string& text, const std::string& delimiter, std::vector<std::string>& out);
    // The text without leading and trailing characters of the set.
    static std::string trim(const std::string& text, const char* characters);
    // printf-style formatting into a string.
    static std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    // 1234567 -> "1,234,567", -1000 -> "-1,000".
    static std::string convertCommaSeparatedNumber(int value);
    // "%d/%02d/%02d %02d:%02d:%02d" of a broken-down time.
    static std::string convertLongDatetimeFormat(tm& time);
    // Reads a text file (search paths apply), skips a UTF-8 signature, cuts it
    // at LF, trims each line with TRIM_CHARS and returns all lines after the
    // first three.
    static std::vector<std::string> loadCsv(std::string& path);

    // Removes a leading UTF-8 signature (EF BB BF), with stopAtNul everything
    // from the first NUL byte on, and cuts the rest into lines at LF. A last
    // line without LF is kept; a text ending in LF gives no empty last line.
    static std::vector<std::string> splitFileLines(const std::string& content, bool stopAtNul);
    // URL form decoding: "+" -> blank, "%" and two hex digits -> that byte; a
    // "%" without two hex digits after it (also at the end) stays as it is.
    static std::string urlDecode(const std::string& text);
    // The text with every CR and LF written as a blank and every NUL left
    // out, so that it stays on its line of a line-based file (whose reader
    // stops at a NUL); appendOneLine appends it to out.
    static std::string oneLine(const std::string& text);
    static void appendOneLine(std::string& out, const std::string& text);
};

} // namespace btframework
