/*
 * Maps characters to sixteen-segment names and outlines each segment inside a character box. The
 * top, middle and bottom bars are split at the centre, where two more uprights stand, and four
 * diagonals fill the quarters between them. Lit names come from a table of space-separated words,
 * and each must match a name that addSegment() knows, since its false return is the only sign of a
 * mismatch.
 */
#include "tools/assetgen/SixteenSegmentFont.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "tools/assetgen/Shapes.h"

namespace assetgen {

namespace {

const std::map<char, const char*>& glyphs() {
    // Names can have two characters, so spaces part them. Letters are keyed in upper case only,
    // which segmentsOf() relies on; a lower-case key would never be found.
    static const std::map<char, const char*> table = {
        {'0', "a1 a2 b c d1 d2 e f j k"},
        {'1', "b c j"},
        {'2', "a1 a2 b g1 g2 e d1 d2"},
        {'3', "a1 a2 b c d1 d2 g2"},
        {'4', "b c f g1 g2"},
        {'5', "a1 a2 f g1 g2 c d1 d2"},
        {'6', "a1 a2 f e d1 d2 c g1 g2"},
        {'7', "a1 a2 b c"},
        {'8', "a1 a2 b c d1 d2 e f g1 g2"},
        {'9', "a1 a2 b c d1 d2 f g1 g2"},
        {'A', "a1 a2 b c e f g1 g2"},
        {'B', "a1 a2 b c d1 d2 g2 i l"},
        {'C', "a1 a2 d1 d2 e f"},
        {'D', "a1 a2 b c d1 d2 i l"},
        {'E', "a1 a2 d1 d2 e f g1"},
        {'F', "a1 a2 e f g1"},
        {'G', "a1 a2 c d1 d2 e f g2"},
        {'H', "b c e f g1 g2"},
        {'I', "a1 a2 d1 d2 i l"},
        {'J', "b c d1 d2 e"},
        {'K', "e f g1 j m"},
        {'L', "d1 d2 e f"},
        {'M', "b c e f h j"},
        {'N', "b c e f h m"},
        {'O', "a1 a2 b c d1 d2 e f"},
        {'P', "a1 a2 b e f g1 g2"},
        {'Q', "a1 a2 b c d1 d2 e f m"},
        {'R', "a1 a2 b e f g1 g2 m"},
        {'S', "a1 a2 c d1 d2 f g1 g2"},
        {'T', "a1 a2 i l"},
        {'U', "b c d1 d2 e f"},
        {'V', "e f j k"},
        {'W', "b c e f k m"},
        {'X', "h j k m"},
        {'Y', "h j l"},
        {'Z', "a1 a2 d1 d2 j k"},
        {'-', "g1 g2"},
        {'+', "g1 g2 i l"},
        {'*', "g1 g2 h i j k l m"},
        {'/', "j k"},
        {'_', "d1 d2"},
        {'=', "g1 g2 d1 d2"},
        {' ', ""},
    };
    return table;
}

// A bar along the diagonal of the box (x0, y0)-(x1, y1); falling runs from the
// top-left to the bottom-right corner, else from the top-right to the bottom-left.
void diagonalBar(cairo_t* cr, double x0, double y0, double x1, double y1, double d, bool falling) {
    if (falling) {
        // Cutting d along both sides at each end corner gives a six-sided bar. With corners (7, 7)
        // and (26, 46) and d = 5.4, the upper edge runs from (12.4, 7) to (26, 40.6) and the lower
        // from (20.6, 46) back to (7, 12.4).
        Shapes::polygon(cr, {{x0, y0}, {x0 + d, y0}, {x1, y1 - d}, {x1, y1}, {x1 - d, y1}, {x0, y0 + d}});
    } else {
        // The same shape mirrored left to right, with its ends at the top-right and bottom-left
        // corners.
        Shapes::polygon(cr, {{x1, y0}, {x1, y0 + d}, {x0 + d, y1}, {x0, y1}, {x0, y1 - d}, {x1 - d, y0}});
    }
}

} // namespace

const std::vector<std::string>& SixteenSegmentFont::names() const {
    static const std::vector<std::string> list = {"a1", "a2", "b", "c", "d1", "d2", "e", "f",
                                                  "g1", "g2", "h", "i", "j",  "k",  "l", "m"};
    return list;
}

std::optional<std::vector<std::string>> SixteenSegmentFont::segmentsOf(char c) const {
    const auto& table = glyphs();
    // Both cases of a letter give the same picture. The cast to unsigned char keeps toupper()
    // defined for negative char values.
    auto it = table.find(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (it == table.end()) return std::nullopt;
    std::vector<std::string> lit;
    std::istringstream words(it->second);
    // Splitting on white space yields no words for the space character, so its result is an empty
    // list, not nullopt.
    for (std::string s; words >> s;) lit.push_back(s);
    return lit;
}

bool SixteenSegmentFont::addSegment(cairo_t* cr, const std::string& name, const Box& b) const {
    const double t = b.thick, g = b.gap;
    // Centre lines of the three uprights; the outer two sit half a thickness inside so their edges
    // touch the box. For x=0, w=60, thick=6 they are 3, 57 and 30.
    const double left = b.x + t / 2, right = b.x + b.w - t / 2, centre = b.x + b.w / 2;
    const double top = b.y + t / 2, mid = b.y + b.h / 2, bottom = b.y + b.h - t / 2;
    // The length cut from a diagonal's corners along each side, not its thickness measured across.
    const double d = t * 0.9;
    if (name == "a1")
        horizontalBar(cr, left + g, centre - g, top, t);
    else if (name == "a2")
        horizontalBar(cr, centre + g, right - g, top, t);
    else if (name == "g1")
        horizontalBar(cr, left + g, centre - g, mid, t);
    else if (name == "g2")
        horizontalBar(cr, centre + g, right - g, mid, t);
    else if (name == "d1")
        horizontalBar(cr, left + g, centre - g, bottom, t);
    else if (name == "d2")
        horizontalBar(cr, centre + g, right - g, bottom, t);
    else if (name == "f")
        verticalBar(cr, left, top + g, mid - g, t);
    else if (name == "b")
        verticalBar(cr, right, top + g, mid - g, t);
    else if (name == "i")
        verticalBar(cr, centre, top + g, mid - g, t);
    else if (name == "e")
        verticalBar(cr, left, mid + g, bottom - g, t);
    else if (name == "c")
        verticalBar(cr, right, mid + g, bottom - g, t);
    else if (name == "l")
        verticalBar(cr, centre, mid + g, bottom - g, t);
    else {
        // Half a thickness reaches the inner edge of the neighbouring bar and g adds the
        // clearance. With thick=6 and gap=1 the inset is 4, so in a 60 by 100 box at the origin
        // the upper left diagonal gets x 7 to 26 and y 7 to 46.
        const double inset = t / 2 + g;
        const double lx0 = left + inset, lx1 = centre - inset, rx0 = centre + inset, rx1 = right - inset;
        const double uy0 = top + inset, uy1 = mid - inset, ly0 = mid + inset, ly1 = bottom - inset;
        if (name == "h")
            diagonalBar(cr, lx0, uy0, lx1, uy1, d, true);
        else if (name == "j")
            diagonalBar(cr, rx0, uy0, rx1, uy1, d, false);
        else if (name == "k")
            diagonalBar(cr, lx0, ly0, lx1, ly1, d, false);
        else if (name == "m")
            diagonalBar(cr, rx0, ly0, rx1, ly1, d, true);
        else
            return false;
    }
    return true;
}

// Half the width counts here because the horizontal bars are split at the centre: a 60 by 100 box
// allows min(30, 50) / 3 = 10.
double SixteenSegmentFont::maxThickness(const Box& box) const { return std::min(box.w / 2, box.h / 2) / 3; }

} // namespace assetgen
