/*
 * Paints one small recipe at a time in memory and probes a few telling pixels instead of comparing
 * whole pictures. Probes lie well inside a shape, on its border or in a spot that must stay clear,
 * so small changes in antialiasing do not upset them. Strips are checked by adding the cell's
 * offset to y, because cells are stacked downwards. Settings that a recipe must refuse are
 * expected to raise ManifestError from the same call that would have painted them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "AssetgenTestSupport.h"
#include "tools/assetgen/FontLibrary.h"
#include "tools/assetgen/ManifestError.h"

using assetgen::Canvas;
using assetgen_test::renderManifest;

namespace {

// Channels within a small tolerance of antialiasing and rounding.
void expectPixel(const Canvas& c, int x, int y, int r, int g, int b, int a, int tolerance = 3) {
    // Colour is compared even where alpha is 0, so a clear pixel has to read as 0, 0, 0, 0.
    const Canvas::Pixel p = c.pixel(x, y);
    EXPECT_NEAR(p.r, r, tolerance) << "red at " << x << "," << y;
    EXPECT_NEAR(p.g, g, tolerance) << "green at " << x << "," << y;
    EXPECT_NEAR(p.b, b, tolerance) << "blue at " << x << "," << y;
    EXPECT_NEAR(p.a, a, tolerance) << "alpha at " << x << "," << y;
}

// Counts pixels that are more than half opaque, from x0, y0 up to but not including x1, y1. Faint
// edges and pale ghosts do not count as ink.
int inkCount(const Canvas& c, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) n += c.pixel(x, y).a > 128 ? 1 : 0;
    }
    return n;
}

TEST(RecipePaintingTest, PlateHasFillInsideStrokeAtEdgeAndClearRoundedCorners) {
    const Canvas c = renderManifest("plate a.png w=64 h=48 radius=8 fill=#f0f0f0 stroke=#808080 width=2\n");
    ASSERT_EQ(c.width(), 64);
    ASSERT_EQ(c.height(), 48);
    expectPixel(c, 32, 24, 0xf0, 0xf0, 0xf0, 255);
    // Row 0 has the full stroke colour, so the 2-unit border lies inside the picture; centred on
    // the edge, half of it would be cut off.
    expectPixel(c, 32, 0, 0x80, 0x80, 0x80, 255);  // top border
    expectPixel(c, 63, 24, 0x80, 0x80, 0x80, 255); // right border
    expectPixel(c, 0, 0, 0, 0, 0, 0);              // rounded away
    expectPixel(c, 63, 47, 0, 0, 0, 0);
}

TEST(RecipePaintingTest, PlateScalesToEachResourceSetAndKeepsItsLook) {
    const std::string line = "plate a.png w=32 h=32 radius=8 fill=#204060\n";
    for (double scale : {1.0, 1.5, 2.25, 3.0}) {
        const Canvas c = renderManifest(line, scale);
        // Adding 0.5 before the cast rounds to the nearest pixel; the sides here are 32, 48, 72
        // and 96.
        const int side = static_cast<int>(32 * scale + 0.5);
        EXPECT_EQ(c.width(), side);
        EXPECT_EQ(c.height(), side);
        expectPixel(c, side / 2, side / 2, 0x20, 0x40, 0x60, 255);
        expectPixel(c, 0, 0, 0, 0, 0, 0);
        // The corner stays 8 units round: a point 1 unit in on the diagonal is outside it.
        EXPECT_EQ(c.pixel(static_cast<int>(scale), static_cast<int>(scale)).a, 0);
    }
}

TEST(RecipePaintingTest, PlateGradientRunsFromFillAtTopToFill2AtBottom) {
    const Canvas c = renderManifest("plate a.png w=10 h=100 fill=#ff0000 fill2=#0000ff\n");
    // The probes are one row in from each end, where an even blend has moved about 1.5 percent:
    // red is near 251 in row 1, so 240 leaves some room.
    EXPECT_GT(c.pixel(5, 1).r, 240);
    EXPECT_LT(c.pixel(5, 1).b, 15);
    EXPECT_GT(c.pixel(5, 98).b, 240);
    EXPECT_LT(c.pixel(5, 98).r, 15);
}

TEST(RecipePaintingTest, NineSliceCheckRefusesCornersLargerThanAThird) {
    // A radius of 10 is exactly a third of 30 and still passes; 11 is the first whole number above
    // it.
    EXPECT_NO_THROW(renderManifest("plate a.png w=30 h=30 radius=10 fill=#fff nine=on\n"));
    EXPECT_THROW(renderManifest("plate a.png w=30 h=30 radius=11 fill=#fff nine=on\n"), assetgen::ManifestError);
}

TEST(RecipePaintingTest, ButtonVariantsDifferAsPressedDarkerAndDisabledGreyAndFaded) {
    const std::string base = "button a.png w=40 h=40 radius=4 fill=#3080e0 ";
    const Canvas normal = renderManifest(base + "\n");
    const Canvas pressed = renderManifest(base + "state=pressed\n");
    const Canvas disabled = renderManifest(base + "state=disabled\n");
    const auto n = normal.pixel(20, 20), p = pressed.pixel(20, 20), d = disabled.pixel(20, 20);
    // Blue is the fill's strongest channel at 0xe0, so darkening shows most clearly there.
    EXPECT_LT(p.b, n.b);
    EXPECT_EQ(p.a, 255);
    // Red and blue start far apart, 0x30 against 0xe0, so they can only be equal if the colour was
    // really taken out.
    EXPECT_EQ(d.r, d.b); // grey
    EXPECT_LT(d.a, 200); // faded
}

TEST(RecipePaintingTest, LedIsLitColourInsideHaloAroundAndClearCorners) {
    // The two lamps differ only in lit=, so any difference between the pixels comes from that
    // setting.
    const Canvas lit = renderManifest("led a.png w=32 h=32 on=#ff0000 glow=6 shine=off\n");
    const Canvas unlit = renderManifest("led a.png w=32 h=32 on=#ff0000 glow=6 lit=off shine=off\n");
    const auto centre = lit.pixel(17, 17);
    EXPECT_EQ(centre.a, 255);
    EXPECT_GT(centre.r, 200);
    EXPECT_LT(centre.g, 120);
    const auto halo = lit.pixel(16, 2); // inside the glow ring, outside the lamp
    EXPECT_GT(halo.a, 0);
    EXPECT_LT(halo.a, 200);
    EXPECT_EQ(lit.pixel(0, 0).a, 0);
    EXPECT_EQ(unlit.pixel(16, 2).a, 0); // no halo when unlit
    // The unlit lamp is still drawn in some colour, so it is measured against the lit one: less
    // than half its red.
    EXPECT_LT(unlit.pixel(17, 17).r, centre.r / 2);
}

TEST(RecipePaintingTest, DigitLightsOnlyItsSegmentsAndGhostsTheOthers) {
    // "1" lights b and c (right side); a (top middle) stays in the ghost colour.
    const Canvas one = renderManifest("digit a.png w=40 h=80 char=1 on=#000000 off=#ff000080\n");
    expectPixel(one, 35, 20, 0, 0, 0, 255, 10);  // b, on the right half-way up
    // The ghost colour's alpha 0x80 is 128, and red still reads 255, so pixel() gives straight
    // colour, not colour multiplied by alpha.
    expectPixel(one, 20, 4, 255, 0, 0, 128, 10); // a, top centre: ghost
    expectPixel(one, 20, 20, 0, 0, 0, 0);        // inside the digit: empty
    // An 8 lights all seven segments, so the top and middle bars that were not lit in the 1 must
    // now be solid.
    const Canvas eight = renderManifest("digit a.png w=40 h=80 char=8 on=#000000\n");
    expectPixel(eight, 20, 4, 0, 0, 0, 255, 10);
    expectPixel(eight, 20, 40, 0, 0, 0, 255, 10); // g
}

TEST(RecipePaintingTest, SegmentPictureHoldsOneSegmentInItsPlaceInTheCell) {
    // The off colour is given on purpose: a segment picture must leave the other segments out even
    // when a ghost colour is set.
    const Canvas a = renderManifest("segment a.png w=40 h=80 seg=a on=#000000 off=#ff0000\n");
    EXPECT_EQ(a.width(), 40);
    EXPECT_EQ(a.height(), 80);
    expectPixel(a, 20, 4, 0, 0, 0, 255, 10);
    EXPECT_EQ(a.pixel(35, 20).a, 0); // b is not drawn, not even as a ghost
    // With 16 segments the middle bar is split in two, so in a cell 40 wide x = 12 falls in the
    // left half and x = 28 in the right.
    const Canvas g1 = renderManifest("segment a.png w=40 h=80 segments=16 seg=g1 on=#000000\n");
    EXPECT_GT(g1.pixel(12, 40).a, 200);
    EXPECT_EQ(g1.pixel(28, 40).a, 0); // g2 is the other half
}

TEST(RecipePaintingTest, DigitStripStacksOneCellPerCharacter) {
    // The quotes keep the trailing blank as a third character, which makes the strip 3 * 40 = 120
    // high.
    const Canvas strip = renderManifest("digits a.png w=20 h=40 chars=\"-1 \" on=#000000\n");
    ASSERT_EQ(strip.width(), 20);
    ASSERT_EQ(strip.height(), 120);
    // Cell 0 fills rows 0 to 39, so its middle bar lies around row 20, within the rows 15 to 24
    // counted here.
    EXPECT_GT(inkCount(strip, 0, 15, 20, 25), 0); // "-": middle bar of cell 0
    EXPECT_EQ(inkCount(strip, 0, 0, 20, 10), 0);
    EXPECT_GT(inkCount(strip, 12, 40, 20, 80), 0); // "1": right side of cell 1
    EXPECT_EQ(inkCount(strip, 0, 40, 8, 80), 0);
    EXPECT_EQ(inkCount(strip, 0, 80, 20, 120), 0); // " ": empty
}

TEST(RecipePaintingTest, SegmentRecipesRefuseWhatTheDisplayCannotShow) {
    EXPECT_THROW(renderManifest("digit a.png w=20 h=40 char=W\n"), assetgen::ManifestError);
    EXPECT_THROW(renderManifest("segment a.png w=20 h=40 seg=z\n"), assetgen::ManifestError);
    EXPECT_THROW(renderManifest("segment a.png w=20 h=40 seg=dp\n"), assetgen::ManifestError);
    // The same W that was refused above passes with 16 segments, so the refusal depends on the
    // display and not on the letter alone.
    EXPECT_NO_THROW(renderManifest("digit a.png w=20 h=40 segments=16 char=W\n"));
}

TEST(RecipePaintingTest, SpinnerStripTurnsTheHeadClockwiseCellByCell) {
    const Canvas c = renderManifest("spinner a.png w=32 h=32 cells=12 colour=#00ff00 width=4\n");
    ASSERT_EQ(c.width(), 32);
    ASSERT_EQ(c.height(), 32 * 12);
    // Cell k lies at y = 32 k; its head sits at 30 k degrees clockwise from the top.
    EXPECT_GT(c.pixel(16, 2).a, 200);           // cell 0: head at the top
    // Three cells of 30 degrees make 90, so the head is at the right edge, halfway down: row 3 *
    // 32 + 16 = 112 of the strip.
    EXPECT_GT(c.pixel(29, 32 * 3 + 16).a, 200); // cell 3: head at the right
    EXPECT_GT(c.pixel(16, 32 * 6 + 29).a, 200); // cell 6: head at the bottom
    EXPECT_EQ(c.pixel(16, 32 * 6 + 16).a, 0);   // centre stays clear
    // Just ahead of the head (clockwise) the arc has a gap.
    EXPECT_LT(c.pixel(25, 32 * 0 + 5).a, 60);
}

TEST(RecipePaintingTest, IconStripTurnsTheDrawingBySpinPerCell) {
    // Cell 0 is drawn unturned and cell 1 is turned by 180 degrees about the cell's middle, which
    // moves the bar from rows 0 to 4 to rows 15 to 19 of that cell.
    const Canvas c = renderManifest("icon a.png w=20 h=20 cells=2 spin=180 {\n"
                                    "  rect 0 0 20 5\n"
                                    "  fill #0000ff\n"
                                    "}\n");
    ASSERT_EQ(c.height(), 40);
    expectPixel(c, 10, 2, 0, 0, 255, 255);
    EXPECT_EQ(c.pixel(10, 17).a, 0);
    expectPixel(c, 10, 20 + 17, 0, 0, 255, 255); // turned over in cell 1
    EXPECT_EQ(c.pixel(10, 20 + 2).a, 0);
}

TEST(RecipePaintingTest, IconCommandsFillStrokeAndTransform) {
    // The word keep leaves the circle's path in place after the fill, so the stroke has something
    // to follow. The pop must undo the translate before the last line is drawn; otherwise its
    // start at (0, 39) would land at (20, 59), below the picture.
    const Canvas c = renderManifest("icon a.png w=40 h=40 {\n"
                                    "  circle 10 10 6\n"
                                    "  fill #ff0000 keep\n"
                                    "  stroke #000000 2\n"
                                    "  push\n"
                                    "  translate 20 20\n"
                                    "  poly 0 0 20 0 20 20\n"
                                    "  fill #00ff00\n"
                                    "  pop\n"
                                    "  move 0 39\n"
                                    "  line 40 39\n"
                                    "  stroke #0000ff 2 cap=butt\n"
                                    "}\n");
    expectPixel(c, 10, 10, 255, 0, 0, 255);
    expectPixel(c, 10, 4, 0, 0, 0, 255, 60); // the ring
    // The triangle's corners land at (20, 20), (40, 20) and (40, 40), so the part above the
    // diagonal is filled.
    expectPixel(c, 36, 24, 0, 255, 0, 255);  // translated triangle
    EXPECT_EQ(c.pixel(24, 36).a, 0);         // the other side of its diagonal
    expectPixel(c, 20, 39, 0, 0, 255, 255);
}

TEST(RecipePaintingTest, LabelTakesItsTextSizeAndFallsBackForMissingGlyphs) {
    using assetgen_test::FALLBACK_FONT;
    using assetgen_test::MEDIUM_FONT;
    assetgen::FontLibrary fonts;
    // These two checks guard the test itself: if the first font had the omega, or the second
    // lacked it, the ink found below would prove nothing about falling back.
    ASSERT_FALSE(fonts.covers(MEDIUM_FONT, U'\u03A9'));
    ASSERT_TRUE(fonts.covers(FALLBACK_FONT, U'\u03A9'));

    // The fonts are listed in order of preference, separated by a comma.
    const std::string font = std::string(MEDIUM_FONT) + "," + FALLBACK_FONT;
    const Canvas label =
        renderManifest("label a.png text=\"10.5 M\u03A9\" font=" + font + " size=20 colour=#ffffff pad=2\n");
    EXPECT_GT(label.width(), 40);
    EXPECT_GE(label.height(), 20);
    EXPECT_LT(label.height(), 40);
    // The omega, last on the line, leaves ink at the right end.
    EXPECT_GT(inkCount(label, label.width() - 16, 0, label.width(), label.height()), 10);
    // This spot may fall on a glyph or between strokes, so a clear pixel is accepted too; only ink
    // of the wrong colour fails.
    const auto somewhere = label.pixel(label.width() - 10, label.height() / 2);
    EXPECT_TRUE(somewhere.a == 0 || (somewhere.r > 200 && somewhere.g > 200));

    const Canvas fixed =
        renderManifest("label a.png text=OK font=" + std::string(MEDIUM_FONT) + " w=100 h=30 bg=#123456\n");
    EXPECT_EQ(fixed.width(), 100);
    // Near the corner there is no text, so the probe sees the background alone.
    expectPixel(fixed, 2, 2, 0x12, 0x34, 0x56, 255);
    // With a fixed width, text that does not fit is refused rather than cut off or shrunk.
    EXPECT_THROW(renderManifest("label a.png text=\"far too long\" font=" + std::string(MEDIUM_FONT) + " w=10 h=30\n"),
                 assetgen::ManifestError);
}

} // namespace
