#include "spreadsheet/ShownText.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace spreadsheet {

namespace {

// A window's count of lines or characters: what fits, and one cut in part.
std::size_t within(float length, float step) {
    if (!(length > 0) || !(step > 0)) return 1;
    return static_cast<std::size_t>(std::min(std::ceil(length / step), 1e9f)) + 1;
}

bool continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The byte offset `count` characters after `from`, at most `end`.
std::size_t forward(const std::string& t, std::size_t from, std::size_t end, std::size_t count) {
    std::size_t at = from;
    for (std::size_t n = 0; n < count && at < end; ++n) {
        ++at;
        while (at < end && continuation(t[at])) ++at;
    }
    return at;
}

// The byte offset `count` characters before `to`, at least `begin`.
std::size_t backward(const std::string& t, std::size_t begin, std::size_t to, std::size_t count) {
    std::size_t at = to;
    for (std::size_t n = 0; n < count && at > begin; ++n) {
        --at;
        while (at > begin && continuation(t[at])) --at;
    }
    return at;
}

// The kept characters of the line t[begin, end).
void appendLine(std::string& out, const std::string& t, std::size_t begin, std::size_t end, std::size_t characters,
                ShownText::Keep which) {
    // A line of no more bytes than characters is whole, whatever it holds.
    if (end - begin > characters) {
        switch (which) {
        case ShownText::Keep::START: end = forward(t, begin, end, characters); break;
        case ShownText::Keep::END: begin = backward(t, begin, end, characters); break;
        case ShownText::Keep::MIDDLE: {
            std::size_t middle = begin + (end - begin) / 2;
            while (middle > begin && continuation(t[middle])) --middle;
            const std::size_t from = backward(t, begin, middle, characters / 2);
            end = forward(t, middle, end, characters - characters / 2);
            begin = from;
            break;
        }
        }
    }
    out.append(t, begin, end - begin);
}

} // namespace

ShownText::Keep ShownText::keepOf(int alignment) {
    return alignment == 1 ? Keep::MIDDLE : alignment == 2 ? Keep::END : Keep::START;
}

std::size_t ShownText::linesWithin(float height, float size) { return within(height, size); }

std::size_t ShownText::charactersWithin(float width, float size) { return within(width, MIN_ADVANCE_EM * size); }

std::string ShownText::cut(const std::string& t, std::size_t lines, Keep whichLines, std::size_t characters,
                           Keep whichCharacters) {
    lines = std::max<std::size_t>(lines, 1);
    // The line starts, up to what is needed: all of them only for the middle.
    std::vector<std::size_t> starts{0};
    const bool all = whichLines != Keep::START;
    for (std::size_t at = t.find('\n'); at != std::string::npos && (all || starts.size() <= lines);
         at = t.find('\n', at + 1))
        starts.push_back(at + 1);
    if (starts.size() <= lines && t.size() <= characters) return t;
    std::size_t first = 0;
    const std::size_t total = starts.size();
    const std::size_t kept = std::min(lines, total);
    if (whichLines == Keep::END) first = total - kept;
    if (whichLines == Keep::MIDDLE) first = (total - kept) / 2;
    std::string out;
    for (std::size_t i = first; i < first + kept; ++i) {
        if (i > first) out += '\n';
        const std::size_t begin = starts[i];
        const std::size_t end = i + 1 < total ? starts[i + 1] - 1 : t.size();
        appendLine(out, t, begin, end, characters, whichCharacters);
    }
    return out;
}

} // namespace spreadsheet
