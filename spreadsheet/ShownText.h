#pragma once
// The part of a cell's text that its picture can show, so that a cell lays
// out and draws what it can show and no more, however long its text.
//
// A cell's text picture is seen through a window: the sheet (which draws its
// cells into one kept layer of its own size), or the cell's box when the
// text shrinks or wraps to it. Seen at a font size of at least `size`, no
// more lines fit the window's height than it holds lines of that size, and
// no more characters of a line fit its width than it holds advances of
// MIN_ADVANCE_EM of that size (no glyph of the cell fonts is narrower, marks
// of no width aside). The rest of a longer text lies outside the window
// whatever its glyphs, so it is cut off: lines and characters are kept at
// the side the alignment shows (left or top: the start; centre: the
// middle; right or bottom: the end).
//
//   // 3 lines from the top, 4 characters of each from the left:
//   ShownText::cut("abcdef\ngh\nijklmn\nop", 3, Keep::START, 4, Keep::START)
//       == "abcd\ngh\nijkl"
//
// A text within both bounds is returned whole (the texts of real forms).

#include <cstddef>
#include <string>

namespace spreadsheet {

class ShownText {
public:
    enum class Keep { START, MIDDLE, END };
    static constexpr float MIN_ADVANCE_EM = 0.2f;

    // The keep of an alignment code (0 left or top, 1 centre, 2 right or bottom).
    static Keep keepOf(int alignment);
    // The lines a window `height` high shows at font size `size` or more.
    static std::size_t linesWithin(float height, float size);
    // The characters of a line a window `width` wide shows at `size` or more.
    static std::size_t charactersWithin(float width, float size);
    // At most `lines` lines of t (line feeds part them) at `whichLines`, and
    // of each at most `characters` characters (UTF-8 sequences) at
    // `whichCharacters`.
    static std::string cut(const std::string& t, std::size_t lines, Keep whichLines, std::size_t characters,
                           Keep whichCharacters);
};

} // namespace spreadsheet
