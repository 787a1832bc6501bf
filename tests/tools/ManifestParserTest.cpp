/*
 * Feeds manifest texts straight to the parser and checks the entries or the error that come back,
 * without fonts or painting. The first tests follow accepted text through variables, continued
 * lines, blocks, shapes and quoting into kind, path, settings and body commands. The table at the
 * end does the reverse: each row is a faulty manifest with the line and part of the message it
 * must raise. Line numbers matter throughout, since they are how an error points the user to the
 * place in the manifest.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/assetgen/ManifestError.h"
#include "tools/assetgen/ManifestParser.h"

using assetgen::ManifestError;
using assetgen::ManifestParser;

namespace {

TEST(ManifestParserTest, ReadsRecipesSettingsBlocksAndVariables) {
    const std::string text = "# pictures\n"
                             "let GREY = #808080\n"
                             "let PLATE = w=64 h=64 radius=8\n"
                             "\n"
                             "plate   hdpi/frame_b.png  $PLATE fill=#f0f0f0 stroke=${GREY} width=2   # a frame\n"
                             "@sets label title.png text=\"Ver. 1\" font=/f.otf \\\n"
                             "      size=20\n"
                             "icon edit.png w=24 h=24 {\n"
                             "  fill #ffffff keep\n"
                             "  text 12 12 10 #000 \"a b\" font=x.otf\n"
                             "}\n"
                             "wav pi.wav freq=2000\n";
    const auto entries = ManifestParser().parse(text);
    // The two let lines and the comment yield no entries, leaving plate, label, icon and wav.
    ASSERT_EQ(entries.size(), 4u);

    const auto& plate = entries[0];
    EXPECT_EQ(plate.line, 5);
    EXPECT_EQ(plate.kind, "plate");
    EXPECT_EQ(plate.path, "hdpi/frame_b.png");
    EXPECT_FALSE(plate.allSets);
    // $PLATE stands for three settings at once, so its text must be put in before the line is
    // split into words.
    EXPECT_EQ(plate.params.requireNumber("w"), 64);
    EXPECT_EQ(plate.params.text("stroke", ""), "#808080");
    EXPECT_EQ(plate.params.text("fill", ""), "#f0f0f0"); // '#' inside a word is no comment

    const auto& label = entries[1];
    // A continued entry carries the number of its first line, not its last.
    EXPECT_EQ(label.line, 6);
    EXPECT_TRUE(label.allSets);
    EXPECT_EQ(label.params.text("text", ""), "Ver. 1");
    EXPECT_EQ(label.params.number("size", 0), 20); // continued line

    const auto& icon = entries[2];
    ASSERT_EQ(icon.body.size(), 2u);
    EXPECT_EQ(icon.body[0].line, 9);
    EXPECT_EQ(icon.body[0].name, "fill");
    EXPECT_EQ(icon.body[0].args, (std::vector<std::string>{"#ffffff", "keep"}));
    // A quoted word stays one argument despite its blank, and font= goes to the command's settings
    // rather than to its arguments.
    EXPECT_EQ(icon.body[1].args.back(), "a b");
    EXPECT_EQ(icon.body[1].params.text("font", ""), "x.otf");

    EXPECT_EQ(entries[3].kind, "wav");
    EXPECT_EQ(entries[3].line, 12);
}

TEST(ManifestParserTest, UseInsertsTheCommandsOfAnEarlierShape) {
    const auto entries = ManifestParser().parse("shape DOT {\n"
                                                "  circle 4 4 2\n"
                                                "  fill #fff\n"
                                                "}\n"
                                                "icon a.png w=8 h=8 {\n"
                                                "  rect 0 0 8 8\n"
                                                "  use DOT\n"
                                                "}\n");
    ASSERT_EQ(entries.size(), 1u); // a shape is no asset
    const auto& body = entries[0].body;
    // The use line is replaced by the shape's two commands in its own position: rect, then circle,
    // then fill.
    ASSERT_EQ(body.size(), 3u);
    EXPECT_EQ(body[1].name, "circle");
    EXPECT_EQ(body[1].line, 2); // errors in it name the shape's line
    EXPECT_EQ(body[2].name, "fill");
}

TEST(ManifestParserTest, ShapesThatUseShapesCannotGrowABlockWithoutEnd) {
    // S0 has 2 commands, each further shape uses the one before twice: S13
    // would hold 16384 commands, its second 'use' passing the 10000 allowed.
    std::string text = "shape S0 {\n  move 0 0\n  line 1 1\n}\n";
    // Lines written so far; S0 takes four, as does each shape added in the loop: header, two uses
    // and the brace.
    int line = 4;
    for (int k = 1; k <= 13; ++k) {
        const std::string before = "S" + std::to_string(k - 1);
        // No icon uses these shapes, so the limit has to act while a shape is being defined.
        text += "shape S" + std::to_string(k) + " {\n  use " + before + "\n  use " + before + "\n}\n";
        line += 4;
    }
    try {
        ManifestParser().parse(text);
        FAIL() << "no error";
    } catch (const ManifestError& e) {
        // After the loop, line is 4 + 13 * 4 = 56, the last brace. The second use of S13 is one
        // above, on 55: the first use brought 8192 commands, and the next 8192 pass 10000.
        EXPECT_EQ(e.line(), line - 1) << e.what();
        EXPECT_NE(e.message().find("more than 10000 drawing commands"), std::string::npos) << e.what();
    }
    // Twelve doublings (8192 commands) are fine.
    EXPECT_NO_THROW(ManifestParser().parse(text.substr(0, text.rfind("shape S13"))));
}

TEST(ManifestParserTest, QuotedTextKeepsBlanksEqualsSignsAndEscapes) {
    // Without the C++ escapes the value reads "x = \"1\" $$5": a backslash keeps a quote from
    // ending the text, and a doubled dollar gives one dollar sign instead of starting a variable.
    const auto entries = ManifestParser().parse("label a.png text=\"x = \\\"1\\\" $$5\" font=f\n");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].params.text("text", ""), "x = \"1\" $5");
}

// A faulty manifest, the line its error must name and a part of the message.
struct BadManifest {
    const char* name;
    const char* text;
    int line;
    const char* message;
};

class ManifestParserBadLineTest : public testing::TestWithParam<BadManifest> {};

TEST_P(ManifestParserBadLineTest, ReportsTheLineAndTheFault) {
    const BadManifest& c = GetParam();
    try {
        ManifestParser().parse(c.text);
        // FAIL leaves the test function at once, so a manifest that parses is reported by the name
        // of its case.
        FAIL() << "no error for " << c.name;
    } catch (const ManifestError& e) {
        EXPECT_EQ(e.line(), c.line) << e.what();
        EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
        // The text from what() must hold the line number too, so that a caller who prints only
        // that still shows the place.
        EXPECT_NE(std::string(e.what()).find("line " + std::to_string(c.line)), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestParserBadLineTest,
    testing::Values(BadManifest{"UnknownVariable", "# x\nplate a.png w=$W h=1\n", 2, "unknown variable '$W'"},
                    BadManifest{"UnclosedQuote", "\n\nlabel a.png text=\"abc\n", 3, "not closed"},
                    BadManifest{"UnclosedBlock", "icon a.png w=1 h=1 {\n move 0 0\n", 1, "not closed"},
                    BadManifest{"NestedBlock", "icon a.png w=1 h=1 {\nicon b.png w=1 h=1 {\n}\n", 2, "do not nest"},
                    BadManifest{"StrayClose", "plate a.png w=1 h=1\n}\n", 2, "without an open block"},
                    BadManifest{"PathLeavesOutput", "plate ../a.png w=1 h=1\n", 1, "inside the output folder"},
                    BadManifest{"AbsolutePath", "plate /tmp/a.png w=1 h=1\n", 1, "relative"},
                    BadManifest{"EmptyPathPart", "plate hdpi//a.png w=1 h=1\n", 1, "inside the output folder"},
                    BadManifest{"MissingPath", "plate w=1 h=1\n", 1, "output path is missing"},
                    BadManifest{"SettingTwice", "plate a.png w=1 w=2 h=1\n", 1, "given twice"},
                    BadManifest{"WordWithoutValue", "plate a.png w=1 h=1 round\n", 1, "unexpected word 'round'"},
                    BadManifest{"UnknownDirective", "@all plate a.png w=1 h=1\n", 1, "unknown directive"},
                    BadManifest{"VariableDefinedTwice", "let A = 1\nlet A = 2\n", 2, "already defined"},
                    BadManifest{"UnknownShape", "icon a.png w=1 h=1 {\n  use RING\n}\n", 2, "unknown shape 'RING'"},
                    BadManifest{"ShapeWithSettings", "shape RING w=1 {\n}\n", 1, "takes no settings"},
                    BadManifest{"DanglingContinuation", "plate a.png w=1 \\", 1, "nothing follows"},
                    BadManifest{"VariablesGrowWithoutEnd",
                                "let A = 0123456789\n"
                                "let B = $A$A$A$A$A$A$A$A$A$A\n"
                                "let C = $B$B$B$B$B$B$B$B$B$B\n"
                                "let D = $C$C$C$C$C$C$C$C$C$C\n"
                                "let E = $D$D$D$D$D$D$D$D$D$D\n",
                                5, "longer than 65536 characters"}),
    [](const testing::TestParamInfo<BadManifest>& info) { return info.param.name; });

} // namespace
