#pragma once
// Lays a text out in lines of glyphs at one font size: line feeds always
// break; with wrapping on, lines also break before they grow wider than the
// maximum width, at spaces, after a hyphen or slash between words and around
// CJK characters by the Japanese rules (no line begins with a small kana, a
// closing bracket or a punctuation mark, none ends with an opening bracket;
// a katakana word stays whole); a word wider than the line breaks inside
// (brokeInsideWord()), by the Japanese rules where it can. When breaking
// without spaces, lines break before any character. Each character takes its glyph from the first
// font of the chain that has it; a full-width form of an ASCII character
// (U+FF01..U+FF5E) that no font has is drawn as the ASCII character centred
// in a one-em cell. Glyph index 0 marks a character no font could show.

#include <string>
#include <vector>

#include "engine/FontFace.h"

namespace engine {

class TextLayout {
public:
    struct Glyph {
        FontFace* font;
        unsigned index;
        float x; // pen position from the start of the line
    };
    struct Line {
        std::vector<Glyph> glyphs;
        float width = 0;
        // The characters of the text shown on the line: [begin, end).
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    // Decodes UTF-8; malformed bytes become U+FFFD.
    static std::u32string decodeUtf8(const std::string& text);

    // maxWidth <= 0 means no limit.
    void layout(const std::u32string& text, const std::vector<FontFace*>& fonts, float size, float maxWidth, bool wrap,
                bool breakAnywhere);

    const std::vector<Line>& lines() const { return lines_; }
    float width() const { return width_; }
    float height() const { return lineHeight_ * float(lines_.size()); }
    float lineHeight() const { return lineHeight_; }
    // Spaces the lines `height` apart instead of the font's line box, the
    // glyphs staying centred in each line.
    void setLineHeight(float height);
    // Distance from the top of a line to its baseline.
    float baseline() const { return baseline_; }
    float fontSize() const { return size_; }
    // A word (or an unbreakable run) was wider than the line and was broken
    // inside.
    bool brokeInsideWord() const { return brokeInsideWord_; }

private:
    std::vector<Line> lines_;
    float width_ = 0;
    float lineHeight_ = 0;
    float baseline_ = 0;
    float size_ = 0;
    bool brokeInsideWord_ = false;
};

} // namespace engine
