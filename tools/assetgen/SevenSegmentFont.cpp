/*
 * Maps characters to seven-segment names and outlines each segment inside a character box. A
 * painter first asks for the lit names, then passes names one at a time to addSegment(), which
 * puts the bars on centre lines derived from the box.
 */
#include "tools/assetgen/SevenSegmentFont.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace assetgen {

namespace {

// Lit segments per character; lower-case letters are the ones a seven-segment
// display draws small (b, c, d, h, n, o, r, t, u, y).
const std::map<char, std::string>& glyphs() {
    // Each letter of a value is one segment name. Space has an entry with no segments, so it
    // counts as a character that can be shown.
    static const std::map<char, std::string> table = {
        {'0', "abcdef"}, {'1', "bc"},   {'2', "abdeg"},   {'3', "abcdg"},  {'4', "bcfg"},   {'5', "acdfg"},
        {'6', "acdefg"}, {'7', "abc"},  {'8', "abcdefg"}, {'9', "abcdfg"}, {'A', "abcefg"}, {'b', "cdefg"},
        {'C', "adef"},   {'c', "deg"},  {'d', "bcdeg"},   {'E', "adefg"},  {'F', "aefg"},   {'G', "acdef"},
        {'H', "bcefg"},  {'h', "cefg"}, {'I', "ef"},      {'J', "bcde"},   {'L', "def"},    {'n', "ceg"},
        {'O', "abcdef"}, {'o', "cdeg"}, {'P', "abefg"},   {'r', "eg"},     {'S', "acdfg"},  {'t', "defg"},
        {'U', "bcdef"},  {'u', "cde"},  {'y', "bcdfg"},   {'-', "g"},      {'_', "d"},      {'=', "dg"},
        {' ', ""},
    };
    return table;
}

} // namespace

const std::vector<std::string>& SevenSegmentFont::names() const {
    // The point "dp" is not listed, so callers must handle it themselves.
    static const std::vector<std::string> list = {"a", "b", "c", "d", "e", "f", "g"};
    return list;
}

std::optional<std::vector<std::string>> SevenSegmentFont::segmentsOf(char c) const {
    const auto& table = glyphs();
    auto it = table.find(c);
    // The exact case wins, so 'C' and 'c' differ; otherwise the other case is tried: 'a' shows as
    // 'A' and 'B' as 'b'. The cast to unsigned char matters because toupper() is undefined for
    // negative values.
    if (it == table.end()) it = table.find(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (it == table.end()) it = table.find(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (it == table.end()) return std::nullopt;
    std::vector<std::string> lit;
    for (char s : it->second) lit.emplace_back(1, s);
    return lit;
}

bool SevenSegmentFont::addSegment(cairo_t* cr, const std::string& name, const Box& b) const {
    const double t = b.thick, g = b.gap;
    // Centre lines sit half a thickness inside the box so that the outer edges touch it: x=0,
    // w=40, thick=6 gives 3 and 37.
    const double left = b.x + t / 2, right = b.x + b.w - t / 2;
    const double top = b.y + t / 2, mid = b.y + b.h / 2, bottom = b.y + b.h - t / 2;
    if (name == "a")
        horizontalBar(cr, left + g, right - g, top, t);
    else if (name == "g")
        horizontalBar(cr, left + g, right - g, mid, t);
    else if (name == "d")
        horizontalBar(cr, left + g, right - g, bottom, t);
    else if (name == "f")
        verticalBar(cr, left, top + g, mid - g, t);
    else if (name == "b")
        verticalBar(cr, right, top + g, mid - g, t);
    else if (name == "e")
        verticalBar(cr, left, mid + g, bottom - g, t);
    else if (name == "c")
        verticalBar(cr, right, mid + g, bottom - g, t);
    else
        return false;
    return true;
}

// A third of the shorter of the width and half the height: a 40 by 90 box allows 40 / 3, about
// 13.3.
double SevenSegmentFont::maxThickness(const Box& box) const { return std::min(box.w, box.h / 2) / 3; }

} // namespace assetgen
