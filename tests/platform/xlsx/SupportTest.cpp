// A1 references, number texts and date formats, and the _xHHHH_ escapes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "xlsx/CellRef.h"
#include "xlsx/NumberText.h"
#include "xlsx/Package.h"
#include "xlsx/TextEscape.h"

using namespace xlsx;

namespace {

// Column names count in base 26 without a zero digit: ZZ is 26*26 + 26 = 702, so 703 starts the
// three-letter names, and XFD is 24*676 + 6*26 + 4 = 16384, the last column.
TEST(CellRef, ColumnsReferencesAndRanges) {
    struct Column {
        int number;
        const char* name;
    } columns[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {28, "AB"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const Column& c : columns) {
        EXPECT_EQ(CellRef::columnName(c.number), c.name);
        EXPECT_EQ(CellRef::columnNumber(c.name), c.number);
    }
    // Out of range answers are an empty name in one direction and 0 in the other; XFE would be
    // 16385. Lower case letters count like upper case ones.
    EXPECT_EQ(CellRef::columnName(0), "");
    EXPECT_EQ(CellRef::columnName(16385), "");
    EXPECT_EQ(CellRef::columnNumber("XFE"), 0);
    EXPECT_EQ(CellRef::columnNumber("ab"), 28);

    struct Ref {
        const char* text;
        bool ok;
        int row, column;
    } refs[] = {{"B7", true, 7, 2},           {"$B$7", true, 7, 2},      {"xfd1048576", true, 1048576, 16384},
                {"A0", false, 0, 0},          {"A1048577", false, 0, 0}, {"7B", false, 0, 0},
                {"B", false, 0, 0},           {"B7x", false, 0, 0},      {"", false, 0, 0},
                {"A99999999999", false, 0, 0}};
    for (const Ref& r : refs) {
        SCOPED_TRACE(r.text);
        // Both start at 0 and are compared after a refused reference too, so a failing parse may
        // not leave a half-read row or column behind.
        int row = 0, column = 0;
        EXPECT_EQ(CellRef::parse(r.text, row, column), r.ok);
        EXPECT_EQ(row, r.row);
        EXPECT_EQ(column, r.column);
    }
    // The corners come back sorted: C2:A1 becomes first row 1, first column 1, last row 2, last
    // column 3. A single cell is a range whose corners are equal.
    EXPECT_EQ(CellRef::parseRange("C2:A1"), (CellRange{1, 1, 2, 3}));
    EXPECT_EQ(CellRef::parseRange("B7"), (CellRange{7, 2, 7, 2}));
    EXPECT_FALSE(CellRef::parseRange("A1:"));
    EXPECT_EQ(CellRef::formatRange({1, 1, 2, 3}), "A1:C2");
    EXPECT_EQ(CellRef::formatRange({7, 2, 7, 2}), "B7");
    EXPECT_EQ(CellRef::formatRange({}), "");
}

TEST(NumberText, ShortestRoundTripTexts) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{12, "12"},
                 {-3, "-3"},
                 {1.25, "1.25"},
                 {0.1, "0.1"},
                 {0.0000004, "4e-07"},
                 {1e20, "1e+20"},
                 {-0.0, "0"},
                 {123456789012345678.0, "123456789012345680"},
                 {1.0 / 3.0, "0.3333333333333333"}};
    // The text has to be the shortest that reads back as the same double. Doubles near 1.2e17 lie
    // 16 apart, so ...678 is stored as ...680. Negative zero loses its sign in the text.
    for (const Case& c : cases) {
        EXPECT_EQ(NumberText::shortest(c.value), c.text);
        EXPECT_EQ(NumberText::parse(c.text), c.value == 0.0 ? 0.0 : c.value);
    }
    EXPECT_EQ(NumberText::shortest(std::numeric_limits<double>::infinity()), "");
    EXPECT_EQ(NumberText::shortest(std::nan("")), "");
    // The whole text must be a finite decimal number; 1e999 overflows a double and is refused.
    // Blanks around the number, a capital E and a leading plus are accepted.
    for (const char* bad : {"", "abc", "1x", "inf", "nan", "0x10", "1e999"})
        EXPECT_FALSE(NumberText::parse(bad)) << bad;
    EXPECT_EQ(NumberText::parse(" 1E+20 "), 1e20);
    EXPECT_EQ(NumberText::parse("+5"), 5.0);
}

TEST(NumberText, DateFormats) {
    struct Case {
        int id;
        const char* code;
        bool date;
    } cases[] = {
        {0, "", false},
        {2, "", false},
        {14, "", true},
        {22, "", true},
        {23, "", false},
        {45, "", true},
        {47, "", true},
        {49, "", false},
        {31, "", true},
        {57, "", true},
        {164, "yyyy/mm/dd", true},
        {165, "h:mm", true},
        {166, "0.00", false},
        {167, "#,##0\"m\"", false},
        {168, "[Red]0", false},
        {169, "0\\s", false},
        {170, "0.0_m", false},
        {171, "[$-411]ggge\"年\"m\"月\"d\"日\"", true},
        {172, "General", false},
        {173, "\"day\"0", false},
        {174, "[h]:mm:ss", true},
        {14, "0.00", false},
    };
    // Without a code the id decides; with one the code wins, as 14 with "0.00" shows. Letters in
    // quotes, after a backslash or underscore, or in a colour such as [Red] do not make a date,
    // but [h] does.
    for (const Case& c : cases) EXPECT_EQ(NumberText::isDateFormat(c.id, c.code), c.date) << c.id << " " << c.code;
}

TEST(TextEscape, ControlCharactersAndLiteralEscapes) {
    // The literal is split after \x01 because a hex escape swallows all hex digits that follow,
    // and b is one.
    struct Case {
        std::string text;
        std::string encoded;
    } cases[] = {
        {"plain", "plain"},
        {"tab\tline\ncr\r", "tab\tline\ncr\r"},
        {std::string("a\x01"
                     "b\x1F",
                     4),
         "a_x0001_b_x001F_"},
        {"_x0041_", "_x005F_x0041_"},
        {"_x12_", "_x12_"},
        {"測定", "測定"},
    };
    // Text that already looks like an escape gets its first underscore escaped, or decoding would
    // turn _x0041_ into A. _x12_ lacks four digits and stays.
    for (const Case& c : cases) {
        EXPECT_EQ(TextEscape::encode(c.text), c.encoded);
        EXPECT_EQ(TextEscape::decode(c.encoded), c.text);
    }
    // Two escaped surrogate halves join into one character, here four UTF-8 bytes; a lone half
    // becomes U+FFFD.
    EXPECT_EQ(TextEscape::decode("_xD83D__xDE00_"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(TextEscape::decode("_xD83D_"), "\xEF\xBF\xBD");
    EXPECT_EQ(TextEscape::decode("_x000d_"), "\r");
}

TEST(Package, ResolvesRelationshipTargets) {
    struct Case {
        const char* source;
        const char* target;
        const char* part;
    } cases[] = {
        {"xl/workbook.xml", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
        {"xl/workbook.xml", "/xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
        {"xl/drawings/drawing1.xml", "../media/a.png", "xl/media/a.png"},
        {"xl/workbook.xml", "./styles.xml", "xl/styles.xml"},
        {"", "xl/workbook.xml", "xl/workbook.xml"},
        {"xl/workbook.xml", "../../../../etc/passwd", "etc/passwd"},
    };
    // Targets are relative to the folder of the source part, or to the package root after a
    // leading slash. Surplus ".." steps stop at the root.
    for (const Case& c : cases)
        EXPECT_EQ(Package::resolve(c.source, c.target), c.part) << c.source << " + " << c.target;
    EXPECT_EQ(Package::relsPartOf("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
    EXPECT_EQ(Package::relsPartOf("a.xml"), "_rels/a.xml.rels");
}

} // namespace
