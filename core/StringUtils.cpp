/*
 * Turns text from files, records and URLs into the pieces the rest of the program works with, and
 * formats numbers and times for display. The functions share no state and hand their results back
 * by value or through an out argument. File reading is layered: loadCsv() finds and reads the
 * file, splitFileLines() removes the signature and cuts the lines, and trim() cleans each one.
 */
#include "core/StringUtils.h"

#include <cctype>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/FileUtils.h"

namespace btframework {

// text and delimiter must not be elements of out, because out is emptied before they are read. An
// empty text gives one empty piece, not an empty list.
void StringUtils::split(const std::string& text, const std::string& delimiter, std::vector<std::string>& out) {
    out.clear();
    // An empty delimiter would be found at start every time without moving it on, so the loop
    // below would never end.
    if (delimiter.empty()) {
        out.push_back(text);
        return;
    }
    std::string::size_type start = 0;
    for (;;) {
        auto pos = text.find(delimiter, start);
        if (pos == std::string::npos) {
            out.push_back(text.substr(start));
            return;
        }
        out.push_back(text.substr(start, pos - start));
        start = pos + delimiter.size();
    }
}

std::string StringUtils::trim(const std::string& text, const char* characters) {
    if (!characters || !*characters) return text;
    auto first = text.find_first_not_of(characters);
    // Nothing but trimmed characters: substr() would throw if it were given npos as its start.
    if (first == std::string::npos) return "";
    auto last = text.find_last_not_of(characters);
    return text.substr(first, last - first + 1);
}

std::string StringUtils::format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    // The measuring pass uses up the argument list it is given, so it gets a copy and args stays
    // fresh for the writing pass.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        // vsnprintf also writes a closing NUL, so the buffer is one byte longer during the write
        // and is cut back afterwards. An empty result or a formatting error (n of 0 or less)
        // leaves out empty.
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, args);
        out.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}

std::string StringUtils::convertCommaSeparatedNumber(int value) {
    // Work on the magnitude as unsigned so that the smallest int is exact.
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(static_cast<long long>(value))
                                             : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: 1234567 gets one at i = 1
        // (6 left) and i = 4 (3 left). The i > 0 test keeps 123 from becoming ",123".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

std::string StringUtils::convertLongDatetimeFormat(tm& time) {
    return format("%d/%02d/%02d %02d:%02d:%02d", time.tm_year + 1900, time.tm_mon + 1, time.tm_mday, time.tm_hour,
                  time.tm_min, time.tm_sec);
}

std::vector<std::string> StringUtils::splitFileLines(const std::string& content, bool stopAtNul) {
    std::string::size_type begin = 0;
    if (content.size() >= 3 && static_cast<unsigned char>(content[0]) == 0xEF &&
        static_cast<unsigned char>(content[1]) == 0xBB && static_cast<unsigned char>(content[2]) == 0xBF) {
        begin = 3;
    }
    std::string::size_type end = content.size();
    if (stopAtNul) {
        auto nul = content.find('\0', begin);
        if (nul != std::string::npos) end = nul;
    }
    std::vector<std::string> lines;
    while (begin < end) {
        auto lf = content.find('\n', begin);
        // An LF beyond the NUL cut does not count, so the last line stops at end. A CR before an
        // LF stays on its line.
        if (lf == std::string::npos || lf >= end) {
            lines.push_back(content.substr(begin, end - begin));
            break;
        }
        lines.push_back(content.substr(begin, lf - begin));
        begin = lf + 1;
    }
    return lines;
}

std::vector<std::string> StringUtils::loadCsv(std::string& path) {
    std::vector<std::string> result;
    auto* files = engine::FileUtils::getInstance();
    std::string full = files->fullPathForFilename(path);
    if (full.empty()) return result;
    auto lines = splitFileLines(files->getStringFromFile(full), false);
    // Blank lines stay in the result as empty texts, so positions still match the file: result[0]
    // is its fourth line.
    for (size_t i = 3; i < lines.size(); ++i) result.push_back(trim(lines[i], TRIM_CHARS));
    return result;
}

std::string StringUtils::urlDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            // Skips the two digits just used. Decoded bytes are not scanned again, so "%252F"
            // gives "%2F" and not "/".
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// text must not be out itself, since the loop reads text while out grows. A CR LF pair becomes two
// blanks.
void StringUtils::appendOneLine(std::string& out, const std::string& text) {
    // Most texts hold none of the three: fast scans tell.
    const char* data = text.data();
    const std::size_t n = text.size();
    if (!std::memchr(data, '\r', n) && !std::memchr(data, '\n', n) && !std::memchr(data, '\0', n)) {
        out += text;
        return;
    }
    out.reserve(out.size() + n);
    for (char c : text) {
        if (c == '\0') continue;
        out += c == '\r' || c == '\n' ? ' ' : c;
    }
}

std::string StringUtils::oneLine(const std::string& text) {
    std::string line;
    appendOneLine(line, text);
    return line;
}

} // namespace btframework
