/*
 * Runs manifests given as text through the parser and the asset generator into temporary folders,
 * then reads the written files back and checks their bytes, pixels and chunks. The shared helper
 * generate() does the parse and write for the tests of whole output folders. The tests of trimmed
 * and packed pictures draw the same recipe a second time straight to a canvas and use that as the
 * reference, so they check how a picture is stored rather than how it is drawn. The table of bad
 * recipes at the end checks the reported line and message, and that the output folder stays empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "AssetgenTestSupport.h"
#include "tools/assetgen/AssetGenerator.h"
#include "tools/assetgen/FontLibrary.h"
#include "tools/assetgen/ManifestError.h"
#include "tools/assetgen/ManifestParser.h"
#include "tools/assetgen/PngWriter.h"
#include "tools/assetgen/ResourceSets.h"

namespace fs = std::filesystem;
using assetgen::ManifestError;
using assetgen_test::decodePng;
using assetgen_test::readBytes;
using assetgen_test::TempFolder;

namespace {

// Builds a new font library, generator and parser on each call, so two calls share no object made
// here. An error thrown while parsing or while generating passes straight through to the caller,
// which the bad-recipe test relies on. The fonts are declared before the generator that is given
// them, so they are destroyed after it.
assetgen::AssetGenerator::Summary generate(const std::string& manifest, const fs::path& out) {
    assetgen::FontLibrary fonts;
    assetgen::AssetGenerator generator(fonts);
    return generator.generate(assetgen::ManifestParser().parse(manifest), out);
}

TEST(AssetGeneratorTest, SetsDirectiveWritesEveryResourceFolderAtItsScale) {
    TempFolder out("sets");
    const auto summary = generate("@sets plate msgbox.png w=48 h=48 radius=8 fill=#273142\n"
                                  "plate root.png w=10 h=20 fill=#fff\n"
                                  "wav pi.wav ms=50\n"
                                  "mp3 Sound/beep.mp3 frames=4\n",
                                  out.path());
    // One @sets recipe counts once per resource folder: four msgbox.png and one root.png make 5.
    EXPECT_EQ(summary.pictures, 5);
    EXPECT_EQ(summary.sounds, 2);
    // The side of 48 at the scales 1, 1.5, 2.25 and 3.
    const std::pair<const char*, int> sets[] = {{"hdpi", 48}, {"xhdpi", 72}, {"xxhdpi", 108}, {"xxxhdpi", 144}};
    for (const auto& [folder, side] : sets) {
        const auto png = decodePng(readBytes(out.path() / folder / "msgbox.png"));
        EXPECT_EQ(png.width, side) << folder;
        EXPECT_EQ(png.height, side) << folder;
        // The centre lies well away from the rounded corners, so it must show the opaque fill.
        const auto centre = png.at(side / 2, side / 2);
        EXPECT_EQ(centre.r, 0x27);
        EXPECT_EQ(centre.a, 255);
    }
    EXPECT_EQ(decodePng(readBytes(out.path() / "root.png")).height, 20);
    EXPECT_TRUE(fs::exists(out.path() / "Sound" / "beep.mp3"));
    EXPECT_TRUE(fs::exists(out.path() / "pi.wav"));
}

TEST(AssetGeneratorTest, SameManifestGivesTheSameBytes) {
    // Covers a scaled picture, drawn text and a sound, one of each kind of output whose bytes
    // could vary between runs.
    const std::string manifest = "@sets spinner waiting.png w=32 h=32 cells=12 colour=#00a968\n"
                                 "label l.png text=\"Ver.\" font=" +
                                 std::string(assetgen_test::MEDIUM_FONT) +
                                 "\n"
                                 "wav pi.wav\n";
    TempFolder first("first"), second("second");
    generate(manifest, first.path());
    generate(manifest, second.path());
    for (const char* file : {"xxhdpi/waiting.png", "l.png", "pi.wav"}) {
        const auto a = readBytes(first.path() / file);
        // Two empty results would compare equal, so the first is checked to hold something.
        EXPECT_FALSE(a.empty()) << file;
        EXPECT_EQ(a, readBytes(second.path() / file)) << file;
    }
}

TEST(AssetGeneratorTest, PngKeepsStraightAlphaOfTranslucentPixels) {
    const auto canvas = assetgen_test::renderManifest("plate a.png w=4 h=4 fill=#ff800080\n");
    const auto png = decodePng(assetgen::PngWriter::encode(canvas));
    ASSERT_EQ(png.width, 4);
    const auto p = png.at(1, 1);
    // The fill #ff800080 must come back as about 255, 128, 0 with alpha 128. Colours left
    // multiplied by their alpha would read about 128, 64, 0 instead. The small tolerance leaves
    // room for rounding when colour and alpha are converted.
    EXPECT_NEAR(p.r, 255, 2);
    EXPECT_NEAR(p.g, 128, 2);
    EXPECT_EQ(p.b, 0);
    EXPECT_NEAR(p.a, 128, 1);
}

// A mostly clear picture (a display's layer) is written as the box around
// its ink with the whole picture's size and the box's place; pixels inside
// the box are the canvas's own. A picture mostly inked is written whole.
TEST(AssetGeneratorTest, MostlyClearPictureIsWrittenAsItsInkBoxAndItsPlace) {
    const std::string layer = "@sets icon layer.png w=200 h=300 {\n"
                              "  rect 50.5 120 30 20 radius=4\n"
                              "  fill #ff000080\n"
                              "  circle 150 250 10\n"
                              "  fill #00ff00\n"
                              "}\n";
    TempFolder out("trim");
    generate(layer + "@sets plate full.png w=40 h=30 radius=8 fill=#273142\n", out.path());
    for (const auto& set : assetgen::ResourceSets::all()) {
        SCOPED_TRACE(set.folder);
        const auto bytes = readBytes(out.path() / set.folder / "layer.png");
        const auto chunks = assetgen_test::pngChunks(bytes);
        ASSERT_GE(chunks.size(), 4u);
        EXPECT_EQ(chunks[0].type, "IHDR");
        ASSERT_EQ(chunks[1].type, "plAC"); // before the pixels
        ASSERT_EQ(chunks[1].data.size(), 16u);
        // Reads a big-endian 32-bit number at a byte offset of the chunk. The four numbers are the
        // whole picture's width and height, then the x and y of the ink box.
        auto big = [&](int at) {
            const auto& d = chunks[1].data;
            return int((d[at] << 24) | (d[at + 1] << 16) | (d[at + 2] << 8) | d[at + 3]);
        };
        // Drops the six characters of "@sets ", leaving a plain icon recipe that is drawn once at
        // this set's scale as the reference.
        const auto canvas = assetgen_test::renderManifest(layer.substr(6), set.scale);
        EXPECT_EQ(big(0), canvas.width());
        EXPECT_EQ(big(4), canvas.height());
        const auto box = assetgen::PngWriter::inkBox(canvas);
        EXPECT_EQ(big(8), box.x);
        EXPECT_EQ(big(12), box.y);
        // Ties the box to the recipe and not just to inkBox() itself: the rectangle starts at x
        // 50.5 and the circle ends at y 250 + 10 = 260. At scale 2 these would be 101 and 520; the
        // tolerance allows for soft edges and rounding to whole pixels.
        EXPECT_NEAR(box.x, 50.5 * set.scale, 2);
        EXPECT_NEAR(box.y + box.height, 260 * set.scale, 2);
        const auto png = decodePng(bytes);
        ASSERT_EQ(png.width, box.width);
        ASSERT_EQ(png.height, box.height);
        // Differences are counted and checked once, so a shifted picture gives one failure and not
        // one per pixel.
        int differing = 0;
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x) {
                const auto a = png.at(x, y), b = canvas.pixel(box.x + x, box.y + y);
                differing += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
            }
        EXPECT_EQ(differing, 0);
        // The file has the box's dimensions, yet the size it reports must still be that of the
        // whole canvas.
        EXPECT_EQ(assetgen_test::pictureSize(bytes), std::make_pair(long(canvas.width()), long(canvas.height())));

        const auto full = readBytes(out.path() / set.folder / "full.png");
        for (const auto& c : assetgen_test::pngChunks(full)) EXPECT_NE(c.type, "plAC");
        EXPECT_EQ(decodePng(full).width, std::lround(40 * set.scale));
    }
    // No ink at all: one clear pixel at the corner of the whole picture.
    const auto clear = assetgen::PngWriter::encodeTrimmed(assetgen::Canvas(90, 60));
    const auto png = decodePng(clear);
    EXPECT_EQ(png.width, 1);
    EXPECT_EQ(png.at(0, 0).a, 0);
    EXPECT_EQ(assetgen_test::pictureSize(clear), std::make_pair(90L, 60L));
}

// A picture whose ink spans it but covers little of it (an outline around a
// face) is written as its inked pieces packed together, with a table of
// their places; laid out at their places they are the canvas's pixels, and
// every pixel outside them is clear.
TEST(AssetGeneratorTest, SpanningOutlineIsWrittenAsItsPiecesAndTheirPlaces) {
    // The outline runs close to all four edges, so cutting the picture down to its ink box would
    // save next to nothing; the large clear middle is what makes pieces worthwhile.
    const std::string face = "@sets icon face.png w=200 h=300 {\n"
                             "  rect 5 5 190 290 radius=12\n"
                             "  stroke #5f6b58 6\n"
                             "  text 100 60 24 #1c1c1c \"3W\" font=" +
                             std::string(assetgen_test::MEDIUM_FONT) +
                             " align=center valign=middle\n"
                             "}\n";
    TempFolder out("pieces");
    generate(face, out.path());
    for (const auto& set : assetgen::ResourceSets::all()) {
        SCOPED_TRACE(set.folder);
        const auto bytes = readBytes(out.path() / set.folder / "face.png");
        const auto chunks = assetgen_test::pngChunks(bytes);
        ASSERT_GE(chunks.size(), 4u);
        ASSERT_EQ(chunks[1].type, "plPC"); // before the pixels
        const auto& d = chunks[1].data;
        // The table is 8 bytes for the whole picture's width and height, then 24 bytes for each
        // piece: six numbers giving its x, y, width and height on the canvas and its x and y in
        // the stored picture.
        ASSERT_EQ((d.size() - 8) % 24, 0u);
        auto big = [&](std::size_t at) {
            return int((d[at] << 24) | (d[at + 1] << 16) | (d[at + 2] << 8) | d[at + 3]);
        };
        const auto canvas = assetgen_test::renderManifest(face.substr(6), set.scale);
        ASSERT_EQ(big(0), canvas.width());
        ASSERT_EQ(big(4), canvas.height());
        const auto png = decodePng(bytes);
        EXPECT_EQ(png.width, canvas.width());
        // The packed picture keeps the canvas's width and saves in height, here at least half of
        // it.
        EXPECT_LE(double(png.height), 0.5 * canvas.height());
        // Every pixel of the canvas from its piece, or clear.
        std::vector<int> from(std::size_t(canvas.width()) * canvas.height(), -1);
        for (std::size_t at = 8; at < d.size(); at += 24) {
            const int x = big(at), y = big(at + 4), w = big(at + 8), h = big(at + 12);
            const int sx = big(at + 16), sy = big(at + 20);
            // Both rectangles must fit before they are used as indexes below; a failed assertion
            // ends the test instead of writing outside the vector.
            ASSERT_TRUE(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= canvas.width() && y + h <= canvas.height());
            ASSERT_TRUE(sx + w <= png.width && sy + h <= png.height);
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) {
                    int& f = from[std::size_t(y + j) * canvas.width() + x + i];
                    EXPECT_EQ(f, -1) << "pieces overlap";
                    // Keeps the stored pixel's place as a single index, row times width plus
                    // column. With a stored width of 200, column 10 of row 3 becomes 610, and 610
                    // % 200 and 610 / 200 give 10 and 3 back.
                    f = (sy + j) * png.width + sx + i;
                }
        }
        int differing = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x) {
                const int f = from[std::size_t(y) * canvas.width() + x];
                const auto b = canvas.pixel(x, y);
                if (f < 0) {
                    // A pixel that no piece covers must be clear on the canvas, so ink left out of
                    // the table counts as a difference.
                    differing += b.a != 0;
                    continue;
                }
                const auto a = png.at(f % png.width, f / png.width);
                differing += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
            }
        EXPECT_EQ(differing, 0);
    }
}

// A picture the app shows at most at half its size is drawn with half its
// pixels and names the size it stands for at each set's scale.
TEST(AssetGeneratorTest, PictureShownReducedIsDrawnAtThatShareAndNamesItsFullSize) {
    TempFolder out("shown");
    generate("@sets plate face.png w=200 h=100 fill=#273142 shown=0.5\n", out.path());
    for (const auto& set : assetgen::ResourceSets::all()) {
        SCOPED_TRACE(set.folder);
        const auto bytes = readBytes(out.path() / set.folder / "face.png");
        const auto png = decodePng(bytes);
        // At scale 2.25 the full size is 450 x 225 and the drawn one 225 x 112.5, which lround
        // takes to 225 x 113.
        EXPECT_EQ(png.width, std::lround(200 * set.scale * 0.5));
        EXPECT_EQ(png.height, std::lround(100 * set.scale * 0.5));
        EXPECT_EQ(assetgen_test::pictureSize(bytes),
                  std::make_pair(long(std::lround(200 * set.scale)), long(std::lround(100 * set.scale))));
    }
}

// One faulty manifest and the error it must give. The name also becomes the test's name, so it
// must be unique and made of letters and digits, and it is passed to the temporary folder. The
// line counts from 1, and the message is a part of the full text.
struct BadRecipe {
    const char* name;
    const char* manifest;
    int line;
    const char* message;
};

class AssetGeneratorBadRecipeTest : public testing::TestWithParam<BadRecipe> {};

TEST_P(AssetGeneratorBadRecipeTest, NamesTheLineAndWritesNothing) {
    const BadRecipe& c = GetParam();
    TempFolder out(c.name);
    try {
        generate(c.manifest, out.path());
        // FAIL() returns from the test, so the check of the folder below is reached after a caught
        // ManifestError.
        FAIL() << "no error for " << c.name;
    } catch (const ManifestError& e) {
        EXPECT_EQ(e.line(), c.line) << e.what();
        EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
    }
    // Several cases put a valid recipe before the faulty one; a generator that wrote each file as
    // it went would leave that first picture here.
    EXPECT_TRUE(fs::is_empty(out.path())) << "files were written before the error";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AssetGeneratorBadRecipeTest,
    testing::Values(
        BadRecipe{"UnknownKind", "plate a.png w=1 h=1\nsquare b.png w=1 h=1\n", 2, "unknown recipe kind 'square'"},
        BadRecipe{"MisspeltSetting", "plate a.png w=8 h=8\nplate b.png w=8 h=8 colr=#fff\n", 2,
                  "unknown setting 'colr'"},
        BadRecipe{"BadColour", "plate a.png w=8 h=8 fill=#ggg\n", 1, "must be a colour"},
        BadRecipe{"MissingSize", "plate a.png w=8\n", 1, "w=... h=... is required"},
        BadRecipe{"SizeOutOfRange", "plate a.png w=0 h=8\n", 1, "'w' must lie between"},
        BadRecipe{"WrongExtension", "plate a.jpg w=8 h=8\n", 1, "must end in .png"},
        BadRecipe{"SameFileTwice", "plate a.png w=8 h=8\n@sets plate x.png w=8 h=8\nplate hdpi/x.png w=8 h=8\n", 3,
                  "written by line 2 already"},
        BadRecipe{"UnknownDrawingCommand", "icon a.png w=8 h=8 {\n  move 0 0\n  lineto 1 1\n}\n", 3,
                  "unknown drawing command"},
        BadRecipe{"DrawingCommandArguments", "icon a.png w=8 h=8 {\n  circle 1 2\n}\n", 2, "takes 3 numbers"},
        BadRecipe{"PopWithoutPush", "icon a.png w=8 h=8 {\n  pop\n}\n", 2, "pop without push"},
        BadRecipe{"EmptyIcon", "icon a.png w=8 h=8\n", 1, "needs a block"},
        BadRecipe{"MissingFont", "label a.png text=x font=/nonexistent/font.otf\n", 1, "cannot open the font file"},
        BadRecipe{"ScaledSound", "@sets wav pi.wav\n", 1, "drop @sets"},
        BadRecipe{"Mp3Rate", "mp3 b.mp3 rate=22050\n", 1, "'rate' must lie between"},
        BadRecipe{"Mp3Bitrate", "mp3 b.mp3 bitrate=100\n", 1, "MPEG-1 Layer III rate"},
        BadRecipe{"CanvasTooLarge", "plate a.png w=8 h=8\n@sets plate big.png w=2048 h=2048\n", 2,
                  "more than 33554432"},
        BadRecipe{"StripTooLong", "@sets icon s.png w=64 h=64 cells=256 spin=1 {\n  circle 32 32 20\n}\n", 1,
                  "larger than 16384 pixels"},
        BadRecipe{"ShownOutOfRange", "plate a.png w=8 h=8 shown=0\n", 1, "'shown' must lie between"},
        BadRecipe{"HugeCircle", "plate a.png w=8 h=8\nicon b.png w=24 h=24 {\n  circle 12 12 4.9e51\n}\n", 3,
                  "is above 16384"}),
    [](const testing::TestParamInfo<BadRecipe>& info) { return info.param.name; });

} // namespace
