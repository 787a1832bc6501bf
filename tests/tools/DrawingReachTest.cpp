// An icon block's numbers are held to sane bounds when the manifest is read:
// points, radii, line widths, font sizes and angles, with the block's
// transforms applied as cairo applies them.
#include <gtest/gtest.h>

#include <string>

#include "AssetgenTestSupport.h"
#include "tools/assetgen/ManifestError.h"

using assetgen::ManifestError;

namespace {

// One icon body and what reading it must lead to: acceptance, or an error on a given line.
struct ReachCase {
    const char* name;
    const char* body; // the icon's drawing commands, from line 2
    int line;         // 0: accepted
    // A part of the expected error text, not the whole; left empty for accepted bodies.
    const char* message;
};

class DrawingReachTest : public testing::TestWithParam<ReachCase> {};

TEST_P(DrawingReachTest, RefusesAbsurdNumbersNamingTheLine) {
    const ReachCase& c = GetParam();
    static assetgen::FontLibrary fonts;
    const std::string manifest = std::string("icon a.png w=24 h=24 {\n") + c.body + "}\n";
    try {
        const auto entries = assetgen::ManifestParser().parse(manifest);
        // Parsing and recipe creation share the try block, so a case holds whichever of the two
        // refuses the number. Nothing is painted.
        assetgen::RecipeFactory(fonts).create(entries.at(0));
        EXPECT_EQ(c.line, 0) << "no error for " << c.name;
    } catch (const ManifestError& e) {
        // This comparison is what fails an accepted case that throws, because its empty message is
        // found in any text.
        EXPECT_EQ(e.line(), c.line) << e.what();
        EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
    }
}

// Many cases come in pairs around a limit, which itself is allowed: under "scale 4 2" the larger
// factor counts, so radius 4096 gives 16384 and passes, while 4097 gives 16388 and fails.
// Transforms add up before a point is judged: two shifts of 16000 put x = 1 at 32001, and half a
// turn about (10000, 0) carries the origin to (20000, 0). The error belongs to the command that
// crosses the limit, so two scales of 1000 fail on the second one's line, and a pop takes its
// scale back out of the sum.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawingReachTest,
    testing::Values(
        ReachCase{"HugeCircle", "  circle 12 12 4.9e51\n  fill #fff\n", 2, "a radius of 4.9e+51 is above 16384"},
        ReachCase{"CircleAtTheReach", "  circle 12 12 16384\n  fill #fff\n", 0, ""},
        ReachCase{"NegativeRadius", "  arc 12 12 -3 0 90\n", 2, "cannot be negative"},
        ReachCase{"FarPoint", "  move 0 0\n  line 16385 0\n", 3,
                  "the point (16385, 0) is more than 16384 units from the picture"},
        ReachCase{"FarRectCorner", "  rect 10 10 16375 -20000\n", 2, "the point (10, -19990) is more than"},
        ReachCase{"FarPolyPoint", "  poly 0 0 1 1 2 -1e300\n", 2, "the point (2, -1e+300)"},
        ReachCase{"NotANumber", "  curve 0 0 nan 1 2 2\n", 2, "'nan' is not a number"},
        ReachCase{"Infinite", "  translate inf 0\n", 2, "'inf' is not a number"},
        ReachCase{"ScaledPoint", "  scale 100\n  line 200 0\n", 3, "lands at (20000, 0)"},
        ReachCase{"ScaledRadius", "  scale 4 2\n  circle 0 0 4097\n", 3, "(16388 once scaled)"},
        ReachCase{"ScaledRadiusAtTheReach", "  scale 4 2\n  circle 0 0 4096\n", 0, ""},
        ReachCase{"TranslatedPoint", "  translate 16000 0\n  translate 16000 0\n  move 1 1\n", 4,
                  "lands at (32001, 1)"},
        ReachCase{"RotatedAboutAFarCentre", "  rotate 180 10000 0\n  move 0 0\n", 3, "lands at (20000"},
        ReachCase{"PopUndoesTheScale", "  push\n  scale 100\n  pop\n  line 200 0\n  stroke #000 1\n", 0, ""},
        ReachCase{"ScalesTogether", "  scale 1000\n  scale 1000\n", 3, "together scale the drawing by 1e+06"},
        ReachCase{"ScalesAwayTogether", "  scale 0.01\n  scale 0.01 1\n", 3, "together scale the drawing by 0.0001"},
        ReachCase{"TinyScale", "  scale 0.0001\n", 2, "a scale of 0.0001 is outside"},
        ReachCase{"WideLine", "  move 0 0\n  line 1 1\n  stroke #fff 1e9\n", 4, "a line width of 1e+09 is above 2048"},
        ReachCase{"ScaledWideLine", "  scale 2\n  stroke #fff 1500\n", 3, "(3000 once scaled) is above 2048"},
        ReachCase{"HugeFont", "  text 12 12 5000 #000 \"a\" font=/no/font.otf\n", 2,
                  "a font size of 5000 is above 1024"},
        ReachCase{"FarText", "  text 1e7 12 10 #000 \"a\" font=/no/font.otf\n", 2, "the point (1e+07, 12)"},
        ReachCase{"ManyTurns", "  arc 12 12 5 0 1e7\n", 2, "an angle of 1e+07 degrees is beyond 3600"},
        ReachCase{"TenTurns", "  arc 12 12 5 -3600 3600\n  stroke #000 1\n", 0, ""},
        ReachCase{"HugeRotation", "  rotate 1e9\n", 2, "an angle of 1e+09 degrees"}),
    [](const testing::TestParamInfo<ReachCase>& info) { return info.param.name; });

} // namespace
