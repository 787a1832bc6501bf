// Line breaking: word boundaries, hyphens and slashes between words, and the
// Japanese rules on what may begin or end a line.

#include <gtest/gtest.h>

#include "DrawingFixture.h"
#include "engine/FontCache.h"
#include "engine/TextLayout.h"

using namespace engine;

namespace {

// Checks line breaks without naming any width in pixels: the room for a line is given as a text
// that should just fit, measured in the same fonts and size. The expected breaks thus do not rest
// on particular glyph widths.
class TextLayoutTest : public enginetest::DrawingFixture {
protected:
    static constexpr float SIZE = 20;

    std::vector<FontFace*> fonts() const { return FontCache::getInstance().getFontChain("fonts/mplus-1c-regular.ttf"); }

    // Lays the text out with breaking off, so the result is the width of one unbroken line.
    float widthOf(const std::string& text) const {
        TextLayout layout;
        layout.layout(TextLayout::decodeUtf8(text), fonts(), SIZE, 0, false, false);
        return layout.width();
    }

    // The lines of a (well-formed UTF-8) text joined by '|'.
    static std::string lines(const TextLayout& layout, const std::string& text) {
        // The layout's lines count characters while the text is in bytes, so this table turns one
        // into the other. Bytes of the form 10xxxxxx continue a character and are skipped: "値デ"
        // starts characters at 0 and 3.
        std::vector<std::size_t> starts; // byte offset of each character
        for (std::size_t i = 0; i < text.size(); ++i)
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
        // The end of the last line is one past the last character and needs an entry as well.
        starts.push_back(text.size());
        std::string out;
        for (const auto& line : layout.lines()) {
            if (!out.empty()) out += '|';
            out += text.substr(starts[line.begin], starts[line.end] - starts[line.begin]);
        }
        return out;
    }
};

// Many rows leave room for all but the end of the text, so the break must move back to an allowed
// place. "保存しました。" has room for six characters, but the full stop may not begin a line and takes た
// down with it. The space at a break belongs to neither line.
TEST_F(TextLayoutTest, BreaksAtWordBoundariesAndByJapaneseRules) {
    struct Row {
        const char* name;
        const char* text;
        const char* widthOf; // the line is as wide as this text
        const char* lines;
        // True only where a single word is wider than the line and has to be cut.
        bool brokeInsideWord;
    } rows[] = {
        {"at the space before the word that overflows", "alpha beta", "alpha bet", "alpha|beta", false},
        {"after a slash between words", "Date/Time", "Date/Tim", "Date/|Time", false},
        {"after a hyphen between words", "Auto-range", "Auto-rang", "Auto-|range", false},
        {"never between a minus and its number", "Range -12", "Range -1", "Range|-12", false},
        {"a word wider than the line breaks inside", "Function", "Functio", "Functio|n", true},
        {"a line that just fits", "Function", "Function", "Function", false},
        {"between kanji", "測定値保存", "測定値", "測定値|保存", false},
        {"not before a small kana", "設定をキャン", "設定をキ", "設定を|キャン", false},
        {"not inside a katakana word", "列ファンクション", "列ファンクショ", "列|ファンクション", false},
        {"a katakana word wider than the line, not before small kana", "ファンクション", "ファンクシ",
         "ファンク|ション", true},
        {"not before the full stop", "保存しました。", "保存しました", "保存しまし|た。", false},
        {"not before the prolonged-sound mark", "値デー", "値デ", "値|デー", false},
        {"not after an opening bracket", "値「電」", "値「電", "値|「電」", false},
        {"not before a closing bracket or comma", "電圧（交流）、値", "電圧（交流）", "電圧（交|流）、値", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::u32string text = TextLayout::decodeUtf8(row.text);
        ASSERT_FALSE(fonts().empty());
        TextLayout layout;
        layout.layout(text, fonts(), SIZE, widthOf(row.widthOf), true, false);
        EXPECT_EQ(lines(layout, row.text), row.lines);
        EXPECT_EQ(layout.brokeInsideWord(), row.brokeInsideWord);
    }
}

TEST_F(TextLayoutTest, BreakingWithoutSpacesBreaksBeforeAnyCharacter) {
    TextLayout layout;
    // Same text and width as the slash row above, which breaks as "Date/|Time". With the last flag
    // set the line is filled to the last character that fits, and that does not count as breaking
    // inside a word.
    layout.layout(TextLayout::decodeUtf8("Date/Time"), fonts(), SIZE, widthOf("Date/Tim"), true, true);
    EXPECT_EQ(lines(layout, "Date/Time"), "Date/Tim|e");
    EXPECT_FALSE(layout.brokeInsideWord());
}

} // namespace
