/*
 * Exercises Label from the outside: its measured size, line count and rendering font size, and the
 * pixels it paints. A test typically creates a label, changes its settings, then reads
 * measurements or draws it and looks for ink in chosen columns, rows or pixels. Expected widths
 * and heights mostly come from a second label or from the same label before a change, so few
 * numbers depend on the metrics of the font. With the anchor at (0, 0), image columns can be
 * compared directly with label units.
 */
#include <gtest/gtest.h>

#include "DrawingFixture.h"
#include "engine/FontCache.h"
#include "engine/Label.h"

using namespace engine;

namespace {

class LabelTest : public enginetest::DrawingFixture {
protected:
    // The system font test compares this string with what getFontFile() returns, so it has to stay
    // in the form in which Label stores the path.
    static constexpr const char* FONT = "fonts/mplus-1c-regular.ttf";

    // A failed creation is recorded as a non-fatal failure and null is returned, so a caller that
    // must not go on needs its own ASSERT. The default box of zero leaves the label at its natural
    // size.
    static Label* make(const std::string& text, float size, const Size& dimensions = Size::zero(),
                       TextHAlignment h = TextHAlignment::LEFT) {
        Label* label = Label::createWithTTF(text, FONT, size, dimensions, h);
        EXPECT_NE(label, nullptr);
        if (label) label->setAnchorPoint(Vec2(0, 0));
        return label;
    }
    // The size is read at the time of the call, so every setting that changes it has to be made
    // before. Each side is rounded up and gets one more pixel: a width of 55.2 asks for an image
    // 57 pixels wide, so a fractional edge is not cropped.
    static enginetest::ImagePtr draw(Label* label) {
        const Size size = label->getContentSize();
        return render(label, int(std::ceil(size.width)) + 1, int(std::ceil(size.height)) + 1);
    }
};

// The width of "Ab" is the measure for the rest: "AbAb" must be twice as wide, both as the longer
// of two lines and as a new string. This needs a font that does not move "b" and "A" together or
// apart by more than the tolerance of 0.01.
TEST_F(LabelTest, NaturalSizeFollowsLinesAndRemeasuresOnSetString) {
    Label* one = make("Ab", 20);
    ASSERT_NE(one, nullptr);
    const float lineHeight = one->getLineHeight();
    EXPECT_GT(lineHeight, 20.0f);
    EXPECT_LT(lineHeight, 40.0f);
    EXPECT_FLOAT_EQ(one->getContentSize().height, lineHeight);
    const float width = one->getContentSize().width;
    EXPECT_GT(width, 10.0f);

    Label* two = make("Ab\nAbAb", 20);
    EXPECT_EQ(two->getStringNumLines(), 2);
    EXPECT_FLOAT_EQ(two->getContentSize().height, 2 * lineHeight);
    EXPECT_NEAR(two->getContentSize().width, 2 * width, 0.01);

    // The label has already been measured with "Ab", so a size kept from before the change would
    // show up here as half the expected width.
    one->setString("AbAb");
    EXPECT_NEAR(one->getContentSize().width, 2 * width, 0.01);
    one->setString("");
    EXPECT_EQ(one->getContentSize(), Size(0, 0));
}

TEST_F(LabelTest, WrapsAtWidthOnlyWhenWrappingIsOn) {
    const std::string text = "alpha beta gamma delta epsilon";
    // A box height of 0 leaves the height open: the content width is the 120 of the box, not that
    // of the longest line, while the height grows with the number of lines.
    Label* wrapped = make(text, 20, Size(120, 0));
    ASSERT_NE(wrapped, nullptr);
    EXPECT_GT(wrapped->getStringNumLines(), 1);
    EXPECT_FLOAT_EQ(wrapped->getContentSize().width, 120);
    EXPECT_FLOAT_EQ(wrapped->getContentSize().height, wrapped->getStringNumLines() * wrapped->getLineHeight());

    Label* natural = make(text, 20);
    // Makes sure the text really is too long for 120 units. Otherwise the single line expected of
    // the unwrapped label would prove nothing about the switch.
    ASSERT_GT(natural->getContentSize().width, 120);
    Label* unwrapped = make(text, 20, Size(120, 0));
    unwrapped->enableWrap(false);
    EXPECT_EQ(unwrapped->getStringNumLines(), 1);

    // Japanese breaks between characters without spaces.
    Label* japanese = make("測定値保存設定測定値保存設定", 20, Size(100, 0));
    EXPECT_GT(japanese->getStringNumLines(), 1);
}

TEST_F(LabelTest, WrappedLinesStayInsideTheirWidth) {
    Label* label = make("alpha beta gamma delta epsilon zeta", 20, Size(120, 0));
    auto image = draw(label);
    EXPECT_TRUE(hasInk(*image, 0, 120));
    EXPECT_FALSE(hasInk(*image, 121, image->getWidth()));
}

TEST_F(LabelTest, ShrinkLowersFontSizeUntilTextFitsBox) {
    // With wrapping off the text stays on one line, so the width of 80 is what forces it down from
    // 24.
    Label* label = make("a text much too long for its box", 24, Size(80, 30));
    label->enableWrap(false);
    label->setOverflow(Label::Overflow::SHRINK);
    EXPECT_EQ(label->getContentSize(), Size(80, 30));
    // The label keeps two sizes: the one asked for, which stays 24, and the one found by
    // shrinking, which is used for drawing. Code that wants the visible size has to read the
    // second.
    const float size = label->getRenderingFontSize();
    EXPECT_LT(size, 24.0f);
    EXPECT_FLOAT_EQ(label->getFontSize(), 24.0f);
    // At that size the text fits, one point larger it does not.
    Label* atSize = make("a text much too long for its box", size);
    // Checking one point more pins the result from above. Without it, a label that shrank far more
    // than needed would pass as well. The labels compared have no box, so their content width is
    // the width of the text itself.
    Label* larger = make("a text much too long for its box", size + 1);
    EXPECT_LE(atSize->getContentSize().width, 80.01f);
    EXPECT_GT(larger->getContentSize().width, 80.0f);

    // Wrapped shrinking fits the height instead.
    Label* wrapped = make("a text much too long for its box", 24, Size(80, 60));
    // Wrapping is left on here, so long lines can break and the height of 60 becomes the limit.
    // The line height read below belongs to the shrunk size, which is why lines times line height
    // can be compared with the box.
    wrapped->setOverflow(Label::Overflow::SHRINK);
    EXPECT_LT(wrapped->getRenderingFontSize(), 24.0f);
    EXPECT_LE(wrapped->getStringNumLines() * wrapped->getLineHeight(), 60.01f);

    // A text that fits keeps its size.
    Label* fits = make("ok", 24, Size(80, 60));
    fits->setOverflow(Label::Overflow::SHRINK);
    EXPECT_FLOAT_EQ(fits->getRenderingFontSize(), 24.0f);
}

// A heading in a narrow box: wrapped at word boundaries and shrunk until its
// longest word fits a line, never broken inside a word.
// Lines set one em apart take three lines at 14 into a box of 42 that the
// font's own taller line box shrinks them out of; the glyphs are drawn
// inside the box either way.
TEST_F(LabelTest, LineHeightInEmsSpacesLinesAndShrinksLess) {
    Label* own = make("AC\nsensor\nRMS", 16, Size(80, 42));
    Label* em = make("AC\nsensor\nRMS", 16, Size(80, 42));
    // Both labels start out alike and differ only in the line height set next, so any difference
    // in size comes from that setting.
    for (Label* label : {own, em}) label->setOverflow(Label::Overflow::SHRINK);
    // Set after the overflow mode, so the fit has to take a later change of line height into
    // account. Three lines of one em at 14 need 3 * 14 = 42 units, exactly the box; at 15 they
    // would need 45.
    em->setLineHeightEm(1.0f);
    EXPECT_FLOAT_EQ(em->getRenderingFontSize(), 14);
    EXPECT_FLOAT_EQ(em->getLineHeight(), 14);
    // Three lines in 42 units leave 14 for each, and the font's own line box is taller than its
    // size, so this label must end up well below 14.
    EXPECT_LT(own->getRenderingFontSize(), 11);
    auto image = draw(em);
    int inked = 0;
    // The image holds four bytes for each pixel, the last one being alpha, with no gap between
    // rows. In an image 81 wide, pixel (2, 1) has its alpha at byte (1 * 81 + 2) * 4 + 3 = 335.
    for (int y = 0; y < image->getHeight(); ++y)
        for (int x = 0; x < image->getWidth(); ++x) inked += image->getData()[(y * image->getWidth() + x) * 4 + 3] > 0;
    EXPECT_GT(inked, 50);
    em->setLineHeightEm(0);
    EXPECT_FLOAT_EQ(em->getRenderingFontSize(), own->getRenderingFontSize()) << "0 is the font's own box again";
}

// Shrinking before wrapping: a text that fits on its own lines at the share
// of its size or more is shrunk onto them; one that would need less is
// wrapped between its words as without the option.
TEST_F(LabelTest, ShrinkBeforeWrapKeepsAShortTextOnItsOwnLines) {
    // The share is a fraction of the font size: 0.8 of 16 allows shrinking down to 12.8 to keep
    // the text on its own lines. The expected line count shows which way was taken, as the rows
    // with a share of 0 and 0.8 use the same "Board A" and end with two lines and one.
    const struct {
        const char* name;
        const char* text;
        float share;
        int lines;
    } rows[] = {
        {"off: wrapped at its size", "Board A", 0, 2},
        {"a little too wide: one line, shrunk", "Board A", 0.8f, 1},
        {"its own two lines kept", "Board A\nB", 0.8f, 2},
        {"far too wide: wrapped", "Board A second floor east", 0.8f, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // At 16 "Board" fits 60 units and "Board A" does not; 4 one-em lines fit 64.
        Label* label = make(row.text, 16, Size(60, 64));
        label->setLineHeightEm(1.0f);
        label->setShrinkBeforeWrap(row.share);
        label->setOverflow(Label::Overflow::SHRINK);
        // Keeping a text on one line must not be done by switching wrapping off, or a longer
        // string set later could no longer wrap.
        EXPECT_TRUE(label->isWrapEnabled());
        EXPECT_EQ(label->getStringNumLines(), row.lines);
        // With a share of 0 this holds for any size. With 0.8 it demands at least 12.8, also from
        // the wrapped row, whose four lines of one em fit the height of 64 even at 16.
        EXPECT_GE(label->getRenderingFontSize(), row.share * 16);
        EXPECT_LE(label->getContentSize().width, 60.01f);
    }
}

TEST_F(LabelTest, WrappedShrinkStopsWhenTheLongestWordFits) {
    // The longest word is the widest piece that cannot be broken. "Date/Time" shows that a line
    // may also break after a slash, which then stays at the end of the first line and counts
    // towards its width.
    struct Row {
        const char* text;
        const char* longestWord;
        int lines;
    } rows[] = {
        {"Function", "Function", 1},
        {"Date/Time", "Date/", 2},
        {"Serial No.", "Serial", 2},
        {"Delete records", "records", 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        Label* label = make(row.text, 14, Size(36, 48));
        label->setOverflow(Label::Overflow::SHRINK);
        const float size = label->getRenderingFontSize();
        EXPECT_LT(size, 14.0f);
        EXPECT_EQ(label->getStringNumLines(), row.lines);
        // The word is measured alone in a label without a box. It must fit 36 units at the size
        // found and exceed them one point higher, which shows that the width of the word, not the
        // height of 48, decided where shrinking ended.
        EXPECT_LE(make(row.longestWord, size)->getContentSize().width, 36.01f);
        EXPECT_GT(make(row.longestWord, size + 1)->getContentSize().width, 36.0f);
    }
}

// A minimum stops the shrinking, fitting or not; the maximum lines count as
// part of fitting; the ellipsis cuts what still does not fit and draws only
// what fits, the text staying whole.
TEST_F(LabelTest, ShrinkStopsAtTheMinimumAndCutsWithAnEllipsis) {
    struct Row {
        const char* name;
        const char* text;
        float width;
        bool wrap;
        // The smallest size allowed, not necessarily a whole number: with 12.5 the label has to
        // end at exactly 12.5, neither rounded nor left at 13.
        float minimum;
        // 0 sets no limit on the number of lines.
        int maxLines;
        bool ellipsis;
        float size;   // rendering size; 0: below the font size, above the minimum
        bool fitting; // isFitting()
        bool cut;     // the drawn text is narrower than the whole one and fits the box
    } rows[] = {
        {"fits at its size", "OK", 80, false, 12, 0, false, 20, true, false},
        {"shrinks above the minimum", "a longer text", 90, false, 6, 0, false, 0, true, false},
        {"stops at the minimum", "a text much too long for its box", 80, false, 12, 0, false, 12, false, false},
        {"a fractional minimum is the last step", "a text much too long for its box", 80, false, 12.5f, 0, false, 12.5f,
         false, false},
        {"cut at the minimum", "a text much too long for its box", 80, false, 12, 0, true, 12, false, true},
        {"wrapped within two lines", "alpha beta gamma delta", 80, true, 4, 2, false, 0, true, false},
        {"more lines than allowed at the minimum", "alpha beta gamma delta epsilon", 80, true, 14, 2, false, 14, false,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The box has no height, so only the width and the maximum number of lines decide whether
        // a text fits.
        Label* label = make(row.text, 20, Size(row.width, 0));
        label->enableWrap(row.wrap);
        label->setMinimumFontSize(row.minimum);
        label->setMaxLines(row.maxLines);
        label->setEllipsis(row.ellipsis);
        label->setOverflow(Label::Overflow::SHRINK);
        if (row.size > 0) {
            EXPECT_FLOAT_EQ(label->getRenderingFontSize(), row.size);
        } else {
            EXPECT_LT(label->getRenderingFontSize(), 20.0f);
            EXPECT_GT(label->getRenderingFontSize(), row.minimum);
        }
        EXPECT_EQ(label->isFitting(), row.fitting);
        // The ellipsis affects only what is drawn; callers reading the string back still get all
        // of it.
        EXPECT_EQ(label->getString(), row.text);
        // A label stopped by its minimum may keep more lines than allowed, as the last row does at
        // 14, so the limit is checked only where the text is reported as fitting.
        if (row.maxLines > 0 && row.fitting) EXPECT_LE(label->getStringNumLines(), row.maxLines);
        // The same text without a box at the size the label ended up with gives the full width on
        // one line, the reference for telling whether anything was cut.
        Label* whole = make(row.text, label->getRenderingFontSize());
        if (row.cut) {
            EXPECT_LT(label->getTextWidth(), whole->getContentSize().width);
            EXPECT_LE(label->getTextWidth(), row.width + 0.01f);
            auto image = draw(label);
            EXPECT_FALSE(hasInk(*image, int(row.width) + 1, image->getWidth())) << "nothing drawn past the box";
        } else if (!row.wrap) {
            // Without an ellipsis the text width stays that of the whole text, even where it is
            // wider than the box. Wrapped rows are left out because their width is that of a line,
            // not of the whole text.
            EXPECT_NEAR(label->getTextWidth(), whole->getContentSize().width, 0.01f);
        }
    }
}

TEST_F(LabelTest, GlyphsMissingFromFontComeFromFallback) {
    FontFace* primary = FontCache::getInstance().getFont(FONT);
    ASSERT_NE(primary, nullptr);
    // Glyph index 0 means the font has no such character. If the primary font had the omega, the
    // rest of the test would pass without ever using a fallback, so it stops here.
    ASSERT_EQ(primary->glyphIndex(U'Ω'), 0u) << "the primary font was expected to lack the omega";

    // "10.5 MΩ": the omega lies to the right of "10.5 M" and has ink.
    Label* prefix = make("10.5 M", 30);
    Label* full = make("10.5 MΩ", 30);
    // The first column safely past the prefix: a prefix 84.3 units wide gives ceil(84.3) + 1 = 86.
    // Ink from there on can only belong to the omega.
    const int omegaStart = int(std::ceil(prefix->getContentSize().width)) + 1;
    EXPECT_GT(full->getContentSize().width, prefix->getContentSize().width + 10);
    auto image = draw(full);
    EXPECT_TRUE(hasInk(*image, omegaStart, image->getWidth()));

    // Every character finds a real glyph (not the empty-box glyph 0) with ink;
    // full-width signs take a full-width cell.
    const auto fonts = FontCache::getInstance().getFontChain(FONT);
    // "〇" (U+3007), the lock verdict, is in neither M+ nor DejaVu.
    for (const char* text : {"Ω", "＋", "－", "％", "：", "測", "°", "×", "〇"}) {
        SCOPED_TRACE(text);
        TextLayout layout;
        // The layout is run directly to see which glyph was picked. One line with one glyph also
        // shows that the several bytes of the UTF-8 text were decoded into a single character.
        layout.layout(TextLayout::decodeUtf8(text), fonts, 30, 0, false, false);
        ASSERT_EQ(layout.lines().size(), 1u);
        ASSERT_EQ(layout.lines()[0].glyphs.size(), 1u);
        // Ink alone would not do as proof, since the empty box drawn for a missing character has
        // ink too.
        EXPECT_NE(layout.lines()[0].glyphs[0].index, 0u);
        Label* label = make(text, 30);
        EXPECT_GT(label->getContentSize().width, 10.0f);
        auto glyph = draw(label);
        EXPECT_TRUE(hasInk(*glyph, 0, glyph->getWidth()));
    }
    EXPECT_GE(make("％", 30)->getContentSize().width, 30.0f);
}

TEST_F(LabelTest, HorizontalAlignmentPlacesTextInBox) {
    struct Case {
        TextHAlignment align;
        // Columns that must hold some ink and columns that must hold none. For LEFT these are 0 to
        // 40 and 60 to 200; the gap between them leaves room for the exact width of the text.
        int inkFrom, inkTo, emptyFrom, emptyTo;
    };
    for (const Case& c : {Case{TextHAlignment::LEFT, 0, 40, 60, 200}, Case{TextHAlignment::CENTER, 80, 120, 0, 60},
                          Case{TextHAlignment::RIGHT, 160, 200, 0, 140}}) {
        SCOPED_TRACE(int(c.align));
        Label* label = make("IIII", 20, Size(200, 40), c.align);
        // Rendered at exactly the size of the box, so column 100 is its middle and the ranges can
        // be given in box units.
        auto image = render(label, 200, 40);
        EXPECT_TRUE(hasInk(*image, c.inkFrom, c.inkTo));
        EXPECT_FALSE(hasInk(*image, c.emptyFrom, c.emptyTo));
    }
}

TEST_F(LabelTest, VerticalAlignmentAndClampingKeepTextInBox) {
    struct Case {
        // Rows count from the top of the image. In a box 80 high, a single line of size 20 covers
        // row 10 when placed at the top and row 70 when placed at the bottom, and never both.
        TextVAlignment align;
        int inkRow;
        int emptyRow;
    };
    for (const Case& c : {Case{TextVAlignment::TOP, 10, 70}, Case{TextVAlignment::BOTTOM, 70, 10}}) {
        SCOPED_TRACE(int(c.align));
        // Created without make(), which has no parameter for the vertical alignment, so the anchor
        // has to be set here as well. The full block fills its cell, which makes one sampled pixel
        // per row enough.
        Label* label = Label::createWithTTF("█", FONT, 20, Size(40, 80), TextHAlignment::LEFT, c.align);
        label->setAnchorPoint(Vec2(0, 0));
        auto image = render(label, 40, 80);
        EXPECT_GT(pixel(*image, 5, c.inkRow).a, 200);
        EXPECT_EQ(pixel(*image, 5, c.emptyRow).a, 0);
    }
    for (Label::Overflow overflow : {Label::Overflow::NONE, Label::Overflow::CLAMP}) {
        Label* label = make("much too long for the box", 20, Size(40, 30));
        label->enableWrap(false);
        label->setOverflow(overflow);
        // The image is far wider than the box of 40, so text running out of the box becomes
        // visible instead of being cut off by the image edge.
        auto image = render(label, 200, 30);
        // One check for both modes: with NONE there must be ink beyond the box, with CLAMP there
        // must be none.
        EXPECT_EQ(hasInk(*image, 41, 200), overflow == Label::Overflow::NONE);
    }
}

TEST_F(LabelTest, TextColourAndOutlineAreDrawn) {
    Label* label = make("█", 30);
    label->setTextColor(Color4B(255, 0, 0, 255));
    auto image = draw(label);
    const int cx = image->getWidth() / 2, cy = image->getHeight() / 2;
    EXPECT_EQ(pixel(*image, cx, cy), Color4B(255, 0, 0, 255));

    const Size before = label->getContentSize();
    // The outline is added on both sides in each direction, so a width of 2 makes the content 2 +
    // 2 = 4 units wider and higher.
    label->enableOutline(Color4B(0, 0, 255, 255), 2);
    EXPECT_FLOAT_EQ(label->getContentSize().width, before.width + 4);
    EXPECT_FLOAT_EQ(label->getContentSize().height, before.height + 4);
    auto outlined = draw(label);
    bool blue = false;
    for (int x = 0; x < outlined->getWidth(); ++x)
        if (pixel(*outlined, x, outlined->getHeight() / 2) == Color4B(0, 0, 255, 255)) blue = true;
    EXPECT_TRUE(blue);

    // The outline keeps its own colour under a tint: a green text on a white
    // outline (the footer's interval) shows both colours.
    Label* tinted = make("█", 30);
    // This tint is set through setColor(), not setTextColor(). The text shows exactly the tint,
    // while the outline below must stay pure white.
    tinted->setColor(Color3B(54, 175, 71));
    tinted->enableOutline(Color4B(255, 255, 255, 255), 3);
    auto ring = draw(tinted);
    int white = 0, green = 0;
    for (int x = 0; x < ring->getWidth(); ++x) {
        // Colours are compared exactly, so blended pixels on the edges count for neither. An
        // outline of 3 gives about three white pixels on each side of the row; asking for four
        // therefore needs both sides.
        const Color4B c = pixel(*ring, x, ring->getHeight() / 2);
        white += c == Color4B(255, 255, 255, 255);
        green += c == Color4B(54, 175, 71, 255);
    }
    EXPECT_GE(white, 4) << "outline pixels on both sides";
    EXPECT_GT(green, 8);

    // The shadow lies under the text, moved by its offset (y up).
    Label* shadowed = make("█", 30);
    // With y pointing up, an offset of (6, -6) moves the shadow to the right and down.
    shadowed->enableShadow(Color4B(0, 255, 0, 255), Size(6, -6));
    auto withShadow = render(shadowed, 60, 60);
    auto without = render(make("█", 30), 60, 60);
    // Counts pixels that are green with the shadow and empty without it, so only shadow showing
    // beyond the text is counted.
    int greenOnly = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (pixel(*withShadow, x, y) == Color4B(0, 255, 0, 255) && pixel(*without, x, y).a == 0) ++greenOnly;
    EXPECT_GT(greenOnly, 20);
    EXPECT_EQ(pixel(*withShadow, 2, 2).a, 0);
}

TEST_F(LabelTest, UnknownFontGivesNullAndSystemFontMapsToFile) {
    EXPECT_EQ(Label::createWithTTF("x", "fonts/missing.ttf", 12), nullptr);
    EXPECT_EQ(Label::createWithTTF("x", "", 12), nullptr);
    // The name given is no path; the label must end up with the bundled font file, and with glyphs
    // wide enough for two characters.
    Label* system = Label::createWithSystemFont("設定", "HiraKakuProN-W6", 20);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getFontFile(), FONT);
    EXPECT_GT(system->getContentSize().width, 30.0f);
}

} // namespace

namespace {

// Every pixel a label paints lies inside its extent (within the pixel the
// renderer adds around it), and the extent is no more than a pixel or two
// larger than the ink.
TEST_F(LabelTest, EveryPaintedPixelLiesInsideTheTightExtent) {
    // Room on every side for outlines, shadows and text sticking out of its box. It has to exceed
    // the largest overhang among the cases, as ink cut off by the image edge would not be counted
    // as outside.
    constexpr int PAD = 60;
    struct Case {
        const char* name;
        const char* font;
        const char* text;
        float size;
        Size dimensions;
        TextHAlignment h;
        TextVAlignment v;
        int outline;
        Size shadow; // zero: no shadow
        Label::Overflow overflow;
    };
    // Stands for both "no box" and "no shadow"; the loop tests its sides against 0, so it relies
    // on a default Size being zero.
    const Size none;
    const Case cases[] = {
        {"digits", "fonts/mplus-1c-regular.ttf", "-12.34", 40, none, TextHAlignment::LEFT, TextVAlignment::TOP, 0, none,
         Label::Overflow::NONE},
        {"descenders and accents", "fonts/mplus-1c-medium.ttf", "Ågjpy|", 33, none, TextHAlignment::LEFT,
         TextVAlignment::TOP, 0, none, Label::Overflow::NONE},
        {"segment font", "fonts/TanukiMagic.ttf", "88.8", 60, none, TextHAlignment::LEFT, TextVAlignment::TOP, 0, none,
         Label::Overflow::NONE},
        {"mono, outline", "fonts/mplus-1m-medium.ttf", "OL 7", 24, none, TextHAlignment::LEFT, TextVAlignment::TOP, 3,
         none, Label::Overflow::NONE},
        {"shadow", "fonts/mplus-1c-regular.ttf", "Wq", 30, none, TextHAlignment::LEFT, TextVAlignment::TOP, 0,
         Size(5, -7), Label::Overflow::NONE},
        {"outline and shadow", "fonts/mplus-1c-regular.ttf", "Hz", 30, none, TextHAlignment::LEFT, TextVAlignment::TOP,
         2, Size(-4, 6), Label::Overflow::NONE},
        {"centred in a box, several lines", "fonts/mplus-1c-regular.ttf", "kV\n1\n測定", 20, Size(120, 110),
         TextHAlignment::CENTER, TextVAlignment::CENTER, 0, none, Label::Overflow::NONE},
        {"right, bottom", "fonts/mplus-1c-regular.ttf", "Ω ok\nlong line", 18, Size(150, 90), TextHAlignment::RIGHT,
         TextVAlignment::BOTTOM, 1, none, Label::Overflow::NONE},
        {"sticking out of its box", "fonts/mplus-1c-regular.ttf", "much too long", 22, Size(40, 20),
         TextHAlignment::CENTER, TextVAlignment::CENTER, 0, none, Label::Overflow::NONE},
        {"clamped", "fonts/mplus-1c-regular.ttf", "HHHHHHHH", 22, Size(40, 20), TextHAlignment::LEFT,
         TextVAlignment::TOP, 0, Size(3, -3), Label::Overflow::CLAMP},
        {"fallback glyphs", "fonts/mplus-1c-regular.ttf", "Ａ→√", 26, none, TextHAlignment::LEFT, TextVAlignment::TOP,
         0, none, Label::Overflow::NONE},
        {"spaces only", "fonts/mplus-1c-regular.ttf", "   ", 20, none, TextHAlignment::LEFT, TextVAlignment::TOP, 0,
         none, Label::Overflow::NONE},
        {"empty", "fonts/mplus-1c-regular.ttf", "", 20, none, TextHAlignment::LEFT, TextVAlignment::TOP, 2, none,
         Label::Overflow::NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Label* label = Label::createWithTTF(c.text, c.font, c.size, c.dimensions, c.h, c.v);
        ASSERT_NE(label, nullptr);
        // Boxed texts keep to the line breaks they contain, so a long one runs out of its box
        // instead of wrapping. That is the case in which the extent must reach beyond the content
        // size.
        if (c.dimensions.width > 0) label->enableWrap(false);
        label->setOverflow(c.overflow);
        if (c.outline > 0) label->enableOutline(Color4B(0, 0, 255, 255), c.outline);
        if (c.shadow.width != 0 || c.shadow.height != 0) label->enableShadow(Color4B(0, 255, 0, 255), c.shadow);
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(Vec2(PAD, PAD));
        Rect extent;
        // The extent is relative to the label's own corner, not to its position, which is why the
        // padding is taken off the pixel coordinates before they are compared.
        ASSERT_TRUE(label->getDrawExtent(extent));
        const Size size = label->getContentSize();
        const int w = int(std::ceil(size.width)) + 2 * PAD, h = int(std::ceil(size.height)) + 2 * PAD;
        enginetest::ImagePtr image = render(label, w, h);
        ASSERT_TRUE(image);
        int outside = 0;
        // The ink bounds start out reversed, so the first painted pixel sets all four. If none is
        // painted, the maximum stays below the minimum, which is tested after the loop.
        float inkX0 = 1e9f, inkY0 = 1e9f, inkX1 = -1e9f, inkY1 = -1e9f;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (pixel(*image, x, y).a == 0) continue;
                // Pixel (x, y) from the top covers label units [x, x + 1) x [h - y - 1, h - y), less the padding.
                const float ux0 = float(x - PAD), uy0 = float(h - y - 1 - PAD);
                inkX0 = std::min(inkX0, ux0);
                inkX1 = std::max(inkX1, ux0 + 1);
                inkY0 = std::min(inkY0, uy0);
                inkY1 = std::max(inkY1, uy0 + 1);
                // A pixel counts as outside only if all of it lies beyond the extent widened by
                // one unit. With a right edge at 30, the pixel starting at 30 still passes and the
                // one starting at 31 does not.
                if (ux0 + 1 <= extent.getMinX() - 1 || ux0 >= extent.getMaxX() + 1 || uy0 + 1 <= extent.getMinY() - 1 ||
                    uy0 >= extent.getMaxY() + 1)
                    ++outside;
            }
        EXPECT_EQ(outside, 0);
        // Nothing was painted, so one side of the extent being zero is enough. The checks below
        // would compare with the starting values of the bounds and have to be skipped.
        if (inkX1 < inkX0) {
            EXPECT_EQ(extent.size.width * extent.size.height, 0.0f) << "nothing painted, nothing to repaint";
            continue;
        }
        // The opposite direction: an extent that is far too large would pass the check above. Ink
        // from 3 to 25 allows an extent from 1 to 27 at most.
        EXPECT_GE(extent.getMinX(), inkX0 - 2);
        EXPECT_GE(extent.getMinY(), inkY0 - 2);
        EXPECT_LE(extent.getMaxX(), inkX1 + 2);
        EXPECT_LE(extent.getMaxY(), inkY1 + 2);
    }
}

} // namespace
