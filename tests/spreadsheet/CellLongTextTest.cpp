// Long texts cost what their cell can show: the part of a text kept for
// layout (ShownText) and the text pictures of cells holding a MiB of text,
// which show what the same cells show with the text cut to a few hundred
// characters, in pictures no larger than the sheet.

#include <gtest/gtest.h>

#include <string>

#include "SheetFixture.h"
#include "spreadsheet/Cell.h"
#include "spreadsheet/ShownText.h"

namespace sheettest {
namespace {

using spreadsheet::Sheet;
using spreadsheet::ShownText;
using Keep = ShownText::Keep;

TEST(ShownText, KeepsTheLinesAndCharactersTheAlignmentShows) {
    const std::string t = "abcdef\ngh\nijklmn\nop";
    struct Case {
        std::size_t lines;
        Keep whichLines;
        std::size_t characters;
        Keep whichCharacters;
        std::string expected;
    } cases[] = {
        {9, Keep::START, 9, Keep::START, t}, // within both bounds: whole
        {3, Keep::START, 4, Keep::START, "abcd\ngh\nijkl"},
        {2, Keep::END, 4, Keep::END, "klmn\nop"},
        {2, Keep::MIDDLE, 2, Keep::MIDDLE, "gh\nkl"},
        {1, Keep::MIDDLE, 3, Keep::START, "gh"},
        {4, Keep::START, 3, Keep::MIDDLE, "cde\ngh\nklm\nop"},
        {0, Keep::START, 100, Keep::START, "abcdef"}, // at least one line
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownText::cut(t, c.lines, c.whichLines, c.characters, c.whichCharacters), c.expected)
            << c.lines << " lines, " << c.characters << " characters";
    // Characters are whole UTF-8 sequences, never parts of one.
    const std::string kana = "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88"; // あいうえ
    EXPECT_EQ(ShownText::cut(kana, 1, Keep::START, 2, Keep::START), "\xE3\x81\x82\xE3\x81\x84");
    EXPECT_EQ(ShownText::cut(kana, 1, Keep::START, 2, Keep::END), "\xE3\x81\x86\xE3\x81\x88");
    EXPECT_EQ(ShownText::cut(kana, 1, Keep::START, 2, Keep::MIDDLE), "\xE3\x81\x84\xE3\x81\x86");
    // A window shows what fits and one cut in part.
    EXPECT_EQ(ShownText::linesWithin(100, 10), 11u);
    EXPECT_EQ(ShownText::charactersWithin(100, 10), 51u);
}

class CellLongTextTest : public SheetFixture {
protected:
    // A 1 x 4 sheet of 64 x 20 cells with the text in its first cell.
    Sheet* sheetWith(const std::string& text, const std::string& style = "") {
        return build(layout(
            1, 4, 20, 64, "{\"r\":1,\"c\":1,\"text\":\"" + text + "\"" + style + "},{\"r\":1,\"c\":4,\"text\":\"\"}"));
    }
    static std::size_t differingPixels(const Shot& a, const Shot& b) {
        std::size_t n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) n += a.at(float(x), float(y)) != b.at(float(x), float(y));
        return n;
    }
};

TEST_F(CellLongTextTest, AMebibyteOfTextShowsWhatItsFirstCharactersShowInAPictureNoLargerThanTheSheet) {
    const std::string mebibyte(1u << 20, 'x');
    const std::string shortText(400, 'x'); // more than the sheet's 256 units show
    struct Case {
        const char* what;
        std::string style;
    } cases[] = {
        {"left, reaching past the cell", ""},
        {"right", R"(,"horizontalAlignment":"right")"},
        {"centred", R"(,"horizontalAlignment":"center")"},
        {"shrunk to the cell", R"(,"shrink":true)"},
        {"wrapped in the cell", R"(,"wrap":true)"},
    };
    for (const Case& c : cases) {
        Sheet* cut = sheetWith(shortText, c.style);
        Sheet* whole = sheetWith(mebibyte, c.style);
        engine::Node* text = whole->getCell(0, 0)->getChildByName("text");
        ASSERT_NE(text, nullptr) << c.what;
        // The picture lies within the sheet and its margin.
        ASSERT_FLOAT_EQ(whole->getContentSize().width, 256);
        const engine::Rect box = text->getBoundingBox();
        const float m = Sheet::LAYER_MARGIN + 1;
        EXPECT_GE(box.getMinX(), -m) << c.what;
        EXPECT_LE(box.getMaxX(), 256 + m) << c.what;
        EXPECT_GE(box.getMinY(), -m) << c.what;
        EXPECT_LE(box.getMaxY(), 20 + m) << c.what;
        const Shot a = shoot(cut), b = shoot(whole);
        EXPECT_EQ(differingPixels(a, b), 0u) << c.what;
        // Ink in the cell: the text is there.
        bool ink = false;
        for (int x = 1; x < 63 && !ink; ++x)
            for (int y = 1; y < 19 && !ink; ++y) ink = b.at(float(x), float(y))[0] < 250;
        EXPECT_TRUE(ink) << c.what;
    }
}

TEST_F(CellLongTextTest, ManyLinesKeepTheLinesTheSheetShows) {
    std::string lines;
    for (int i = 0; i < 200000; ++i) lines += "line\\n";
    Sheet* sheet = build(
        layout(3, 2, 20, 64,
               R"({"r":1,"c":1,"text":")" + lines + R"(end","verticalAlignment":"top"},{"r":3,"c":2,"text":""})"));
    engine::Node* text = sheet->getCell(0, 0)->getChildByName("text");
    ASSERT_NE(text, nullptr);
    const engine::Rect box = text->getBoundingBox();
    ASSERT_FLOAT_EQ(sheet->getContentSize().height, 60);
    EXPECT_GE(box.getMinY(), -40 - Sheet::LAYER_MARGIN - 1);
    // Top-aligned, its first line stands at the cell's top edge.
    EXPECT_NEAR(box.getMaxY(), 20, 1.0);

    // Cut at the sheet's lower edge, it shows the lines above as three lines
    // (a picture inside the sheet) show them, but for the edges of glyphs
    // (the pictures' heights differ by a fraction of a pixel).
    Sheet* three = build(layout(
        3, 2, 20, 64, R"({"r":1,"c":1,"text":"line\nline\nline","verticalAlignment":"top"},{"r":3,"c":2,"text":""})"));
    const engine::Rect threeBox = three->getCell(0, 0)->getChildByName("text")->getBoundingBox();
    ASSERT_GT(threeBox.getMinY(), -40) << "three lines lie inside the sheet";
    const Shot a = shoot(three), b = shoot(sheet);
    std::size_t opposite = 0, inked = 0;
    for (int y = int(threeBox.getMinY() + 40) + 1; y < 60; ++y)
        for (int x = 0; x < 128; ++x) {
            const int p = a.at(float(x), float(y))[0], q = b.at(float(x), float(y))[0];
            opposite += (p < 64 && q > 192) || (q < 64 && p > 192);
            inked += p < 128;
        }
    EXPECT_EQ(opposite, 0u);
    EXPECT_GT(inked, 50u);
}

} // namespace
} // namespace sheettest
