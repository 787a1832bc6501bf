// The workbook reader on fixtures made by our builder, by openpyxl and from
// hand-written parts: sheets, texts, numbers, formats, sizes, merges and the
// errors of files that are no workbook.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "XlsxTestSupport.h"
#include "xlsx/Builder.h"
#include "xlsx/Reader.h"

using namespace xlsx;
using namespace xlsxtest;

namespace {

// Opens a package made of parts and reads its first sheet.
struct Opened {
    // Kept beside the sheet because cells name their format by number, which is looked up in the
    // reader.
    Reader reader;
    SheetContents sheet;
    // Stays false when the package does not open, has no sheets or its first sheet does not read.
    bool ok = false;
};

// Uses one fixed file name, so a later call in the same folder takes the place of the earlier
// package. The && chain stops at the first step that fails, so no sheet is read from a package
// that did not open.
void openParts(Opened& o, const TempFolder& dir, const std::vector<std::pair<std::string, std::string>>& parts) {
    std::string path = dir.path() + "parts.xlsx";
    writeFile(path, packageOf(parts));
    o.ok = o.reader.open(path) && o.reader.sheetCount() > 0 && o.reader.readSheet(0, o.sheet);
}

// --- Builder fixtures ---------------------------------------------------------------

class BuilderFixture : public ::testing::Test {
protected:
    // Runs before each test of the fixture and saves a fresh workbook to path. The tests open that
    // file with a Reader of their own and expect the values set here. A failed save is fatal, and
    // Google Test then skips the test body.
    void SetUp() override {
        CellFormat title;
        title.fontSize = 16;
        title.bold = true;
        title.horizontal = "centerContinuous";
        title.vertical = "justify";
        title.bottom = {"double", "FF0000FF"};
        CellFormat boxed;
        boxed.fontSize = 9;
        boxed.left = {"thin", ""};
        boxed.right = {"mediumdashdotdot", "FFFF0000"};
        boxed.top = {"hair", ""};
        boxed.bottom = {"slantdashdot", ""};
        boxed.diagonal = {"dotted", ""};
        boxed.diagonalUp = true;
        boxed.diagonalDown = true;
        boxed.textRotation = 90;
        boxed.wrapText = true;
        boxed.shrinkToFit = true;
        boxed.horizontal = "right";
        boxed.vertical = "distributed";
        CellFormat date;
        // The number format is what turns the 45000 below into a date for the reader; 12.5,
        // written by the same call with boxedFormat, stays a number.
        date.numberFormatCode = "yyyy/mm/dd";

        int s = builder.addSheet("Record");
        builder.addSheet("Hidden", true);
        builder.addSheet("Log");
        // The reader is later asked for formats by these same numbers, so saving must not renumber
        // them.
        titleFormat = builder.addFormat(title);
        boxedFormat = builder.addFormat(boxed);
        dateFormat = builder.addFormat(date);
        builder.setText(s, 1, 1, "Insulation 'record'", titleFormat);
        builder.setNumber(s, 2, 2, 12.5, boxedFormat);
        builder.setNumber(s, 2, 3, 45000, dateFormat);
        builder.setText(s, 3, 1, "  kept  ");
        // E4 has a format and no value, yet it is a cell to the reader and stretches the used
        // range to row 4, column 5.
        builder.setEmpty(s, 4, 5, boxedFormat);
        builder.setColumnWidth(s, 2, 20.5);
        // Column 3 and row 3 are hidden but hold C2 and A3, which must still be read.
        builder.setColumnHidden(s, 3);
        builder.setRowHeight(s, 2, 30);
        builder.setRowHidden(s, 3);
        builder.addMerge(s, "A1:E1");
        // Lies below the last cell, so it shows that merges leave the used range alone.
        builder.addMerge(s, "B5:C7");
        builder.setText(2, 2, 2, "log");
        path = dir.path() + "built.xlsx";
        std::string error;
        ASSERT_TRUE(builder.save(path, &error)) << error;
    }

    TempFolder dir;
    Builder builder;
    std::string path;
    // Filled by SetUp. The format read back as number 0 is the plain one, so the added formats
    // come after it.
    int titleFormat = 0, boxedFormat = 0, dateFormat = 0;
};

// Hidden sheets are listed like the others, so an index counts them too: Log is 2, not 1.
TEST_F(BuilderFixture, ReaderListsSheetsInWorkbookOrderWithHiddenState) {
    Reader reader;
    ASSERT_TRUE(reader.open(path)) << reader.error();
    ASSERT_EQ(reader.sheetCount(), 3);
    EXPECT_EQ(reader.sheetTitle(0), "Record");
    EXPECT_EQ(reader.sheetTitle(1), "Hidden");
    EXPECT_EQ(reader.sheetTitle(2), "Log");
    EXPECT_FALSE(reader.sheetHidden(0));
    EXPECT_TRUE(reader.sheetHidden(1));
    EXPECT_FALSE(reader.sheetHidden(2));
    EXPECT_EQ(reader.sheetKind(0), SheetKind::Worksheet);
    EXPECT_EQ(reader.sheetTitle(3), "");
}

TEST_F(BuilderFixture, ReaderGivesTextsNumbersAndFormatsOfEachCell) {
    Reader reader;
    ASSERT_TRUE(reader.open(path)) << reader.error();
    SheetContents sheet;
    ASSERT_TRUE(reader.readSheet(0, sheet)) << reader.error();
    // A format of -1 means that the cell was written without one. The date gets no text, while
    // 12.5 gets its shortest form.
    struct Case {
        const char* name;
        int row, column;
        CellType type;
        const char* text;
        int format;
    } cases[] = {
        {"shared string with quotes", 1, 1, CellType::Text, "Insulation 'record'", titleFormat},
        {"number as its shortest text", 2, 2, CellType::Number, "12.5", boxedFormat},
        {"number in a date format gives no text", 2, 3, CellType::Date, "", dateFormat},
        {"spaces kept", 3, 1, CellType::Text, "  kept  ", -1},
        {"empty cell with a format", 4, 5, CellType::Empty, "", boxedFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CellValue* cell = sheet.cell(c.row, c.column);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->type, c.type);
        EXPECT_EQ(cell->text, c.text);
        EXPECT_EQ(cell->format, c.format);
    }
    // A2 was not set, so there is no cell at all; that differs from E4, which exists and is Empty.
    EXPECT_EQ(sheet.cell(2, 1), nullptr);
    // First row, first column, last row, last column: A1 to E4.
    EXPECT_EQ(sheet.usedRange, (CellRange{1, 1, 4, 5}));

    const CellFormat* title = reader.format(titleFormat);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->fontSize, 16);
    EXPECT_TRUE(title->bold);
    EXPECT_EQ(title->horizontal, "centerContinuous");
    EXPECT_EQ(title->vertical, "justify");
    EXPECT_TRUE(title->appliesAlignment);
    EXPECT_TRUE(title->appliesBorder);
    EXPECT_EQ(title->bottom, (Border{"double", "FF0000FF"}));
    EXPECT_EQ(title->left, Border{});
    EXPECT_EQ(title->diagonalDirection(), "");

    const CellFormat* boxed = reader.format(boxedFormat);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->fontSize, 9);
    EXPECT_EQ(boxed->left.style, "thin");
    EXPECT_EQ(boxed->right, (Border{"mediumdashdotdot", "FFFF0000"}));
    EXPECT_EQ(boxed->top.style, "hair");
    EXPECT_EQ(boxed->bottom.style, "slantdashdot");
    EXPECT_EQ(boxed->diagonal.style, "dotted");
    EXPECT_EQ(boxed->diagonalDirection(), "both");
    EXPECT_EQ(boxed->textRotation, 90);
    EXPECT_TRUE(boxed->wrapText);
    EXPECT_TRUE(boxed->shrinkToFit);
    EXPECT_EQ(boxed->vertical, "distributed");

    const CellFormat* plain = reader.format(0);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->appliesAlignment);
    EXPECT_FALSE(plain->appliesBorder);
    // Numbers outside the list give null. This covers -1, which a cell without a format carries,
    // so a looked-up format must be checked before use.
    EXPECT_EQ(reader.format(99), nullptr);
    EXPECT_EQ(reader.format(-1), nullptr);
}

TEST_F(BuilderFixture, ReaderGivesSizesHiddenRowsColumnsAndMerges) {
    Reader reader;
    ASSERT_TRUE(reader.open(path)) << reader.error();
    SheetContents sheet;
    ASSERT_TRUE(reader.readSheet(0, sheet)) << reader.error();
    // Column 1 and row 1 were given no size and fall back to the defaults, 8.43 and 15.
    EXPECT_DOUBLE_EQ(sheet.columnWidth(1), 8.43);
    EXPECT_DOUBLE_EQ(sheet.columnWidth(2), 20.5);
    EXPECT_FALSE(sheet.columnHidden(2));
    EXPECT_TRUE(sheet.columnHidden(3));
    EXPECT_DOUBLE_EQ(sheet.rowHeight(1), 15.0);
    EXPECT_DOUBLE_EQ(sheet.rowHeight(2), 30.0);
    EXPECT_TRUE(sheet.rowHidden(3));
    EXPECT_FALSE(sheet.rowHidden(2));
    EXPECT_EQ(sheet.merges, (std::vector<std::string>{"A1:E1", "B5:C7"}));

    // A fresh SheetContents for the third sheet, whose range is the single cell B2: it does not
    // start from A1 when the first cells are blank.
    SheetContents log;
    ASSERT_TRUE(reader.readSheet(2, log));
    EXPECT_EQ(log.title, "Log");
    EXPECT_EQ(log.usedRange, (CellRange{2, 2, 2, 2}));
    EXPECT_EQ(log.cell(2, 2)->text, "log");
}

// --- openpyxl fixtures ------------------------------------------------------------------

TEST(ReaderOpenpyxl, ReadsWhatOpenpyxlWrites) {
    XLSX_REQUIRE_OPENPYXL();
    TempFolder dir;
    std::string path = dir.path() + "py.xlsx";
    // The path goes in as the script's argument, and openpyxl writes the file. This brings in
    // things the builder fixture lacks: a veryHidden sheet, border styles in mixed case, and a
    // formula without a stored result.
    Outcome made = python(R"(
import sys, datetime
from openpyxl import Workbook
from openpyxl.styles import Alignment, Border, Side, Font
wb = Workbook()
ws = wb.active
ws.title = "Front"
wb.create_sheet("Secret").sheet_state = "veryHidden"
ws["C4"] = "start"
ws["C4"].alignment = Alignment(horizontal="justify", vertical="justify", text_rotation=45, wrap_text=True)
ws["C4"].font = Font(size=14, color="FF00FF00")
ws["D5"] = 3
ws["D6"] = 0.1
ws["D7"] = datetime.date(2024, 5, 6)
ws["D8"] = True
ws["D9"] = "=1/0"
ws["E9"].border = Border(left=Side(style="mediumDashDot"), diagonal=Side(style="thick"), diagonalDown=True)
ws.column_dimensions["D"].width = 17.25
ws.column_dimensions["E"].hidden = True
ws.row_dimensions[5].height = 33
ws.row_dimensions[6].hidden = True
ws.merge_cells("C10:E12")
ws.merge_cells("A1:B1")
wb.save(sys.argv[1])
)",
                          {path});
    ASSERT_EQ(made.status, 0) << made.output;

    Reader reader;
    ASSERT_TRUE(reader.open(path)) << reader.error();
    ASSERT_EQ(reader.sheetCount(), 2);
    EXPECT_EQ(reader.sheetTitle(1), "Secret");
    // veryHidden counts as hidden; sheetHidden does not tell the two apart.
    EXPECT_TRUE(reader.sheetHidden(1));
    SheetContents sheet;
    ASSERT_TRUE(reader.readSheet(0, sheet)) << reader.error();
    // The range the cells span (E9 has only a format), not from A1; merged
    // ranges without cells do not widen it.
    EXPECT_EQ(sheet.usedRange, (CellRange{4, 3, 9, 5}));

    // D9 holds =1/0, for which openpyxl stores the formula but no result. The reader does not
    // calculate it, so the cell is Empty and not an error.
    struct Case {
        const char* ref;
        CellType type;
        const char* text;
    } cases[] = {
        {"C4", CellType::Text, "start"}, {"D5", CellType::Number, "3"},     {"D6", CellType::Number, "0.1"},
        {"D7", CellType::Date, ""},      {"D8", CellType::Boolean, "TRUE"}, {"D9", CellType::Empty, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ref);
        int row = 0, column = 0;
        ASSERT_TRUE(CellRef::parse(c.ref, row, column));
        const CellValue* cell = sheet.cell(row, column);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->type, c.type);
        EXPECT_EQ(cell->text, c.text);
    }
    // Empty alone does not mean blank: the formula flag marks a cell whose result is not in the
    // file.
    EXPECT_TRUE(sheet.cell(9, 4)->formula);

    const CellFormat* start = reader.format(sheet.cell(4, 3)->format);
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->appliesAlignment);
    EXPECT_EQ(start->horizontal, "justify");
    EXPECT_EQ(start->vertical, "justify");
    EXPECT_EQ(start->textRotation, 45);
    EXPECT_TRUE(start->wrapText);
    EXPECT_EQ(start->fontSize, 14);
    EXPECT_EQ(start->fontColor, "FF00FF00");
    // C4 was given an alignment and a font but no border, so a set alignment must not raise the
    // border flag.
    EXPECT_FALSE(start->appliesBorder);

    const CellFormat* border = reader.format(sheet.cell(9, 5)->format);
    ASSERT_NE(border, nullptr);
    EXPECT_TRUE(border->appliesBorder);
    EXPECT_EQ(border->left.style, "mediumdashdot");
    EXPECT_EQ(border->diagonal.style, "thick");
    EXPECT_EQ(border->diagonalDirection(), "down");
    EXPECT_EQ(border->right.style, "");

    EXPECT_DOUBLE_EQ(sheet.columnWidth(4), 17.25);
    EXPECT_TRUE(sheet.columnHidden(5));
    EXPECT_DOUBLE_EQ(sheet.rowHeight(5), 33);
    EXPECT_TRUE(sheet.rowHidden(6));
    EXPECT_EQ(sheet.merges, (std::vector<std::string>{"C10:E12", "A1:B1"}));
}

// --- Hand-written parts ----------------------------------------------------------------

TEST(ReaderParts, CellValuesOfEveryKind) {
    TempFolder dir;
    Opened o;
    // One row covers the cell types. The second argument is the shared string table, whose three
    // entries are numbered from 0, so index 7 in J2 points past its end.
    openParts(o, dir,
              workbookParts(
                  {"<sheetData>"
                   "<row r=\"2\">"
                   "<c r=\"B2\" t=\"s\"><v>0</v></c>"
                   "<c r=\"C2\" t=\"s\"><v>1</v></c>"
                   "<c r=\"D2\" t=\"inlineStr\"><is><r><t>in</t></r><r><t xml:space=\"preserve\"> line</t></r></is></c>"
                   "<c r=\"E2\" t=\"str\"><f>A1&amp;\"x\"</f><v>formula text</v></c>"
                   "<c r=\"F2\" t=\"b\"><v>0</v></c>"
                   "<c r=\"G2\" t=\"e\"><v>#DIV/0!</v></c>"
                   "<c r=\"H2\"><v>1E+20</v></c>"
                   "<c r=\"I2\"><v>-0.000004</v></c>"
                   "<c r=\"J2\" t=\"s\"><v>7</v></c>"
                   "<c r=\"K2\" t=\"s\"><v>2</v></c>"
                   "<c r=\"L2\"><f>SUM(A1)</f></c>"
                   "</row></sheetData>"},
                  "<si><r><t>rich </t></r><r><rPr><b/></rPr><t>text</t></r><rPh><t>ふりがな</t></rPh></si>"
                  "<si><t xml:space=\"preserve\"> </t></si>"
                  "<si><t>line_x000D_break _x005F_x0041_</t></si>"));
    ASSERT_TRUE(o.ok) << o.reader.error();
    // A bad shared string index empties that one cell and does not fail the sheet. Numbers are
    // written anew in their shortest form, so 1E+20 becomes 1e+20. In K2, _x005F_ stands for an
    // underscore, and the _x0041_ this leaves must not be decoded a second time into A.
    struct Case {
        const char* name;
        int column;
        CellType type;
        const char* text;
    } cases[] = {
        {"rich-text runs joined, phonetic run left out", 2, CellType::Text, "rich text"},
        {"a shared string of one space", 3, CellType::Text, " "},
        {"inline string runs", 4, CellType::Text, "in line"},
        {"formula string", 5, CellType::Text, "formula text"},
        {"boolean", 6, CellType::Boolean, "FALSE"},
        {"error", 7, CellType::Error, "#DIV/0!"},
        {"large number", 8, CellType::Number, "1e+20"},
        {"small number", 9, CellType::Number, "-4e-06"},
        {"shared string index out of range", 10, CellType::Empty, ""},
        {"escapes decoded", 11, CellType::Text, "line\rbreak _x0041_"},
        {"formula without cached value", 12, CellType::Empty, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CellValue* cell = o.sheet.cell(2, c.column);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->type, c.type);
        EXPECT_EQ(cell->text, c.text);
    }
}

TEST(ReaderParts, UsedRangeNotAtA1AndCellsWithoutReferences) {
    TempFolder dir;
    Opened o;
    // Rows and cells without r follow their predecessors; a prefixed
    // document reads the same.
    std::string body = "<sheetData><row r=\"4\"><c r=\"C4\"><v>1</v></c><c><v>2</v></c></row>"
                       "<row><c r=\"F5\" s=\"0\"/></row>"
                       "<row r=\"9\"><c r=\"E9\"><v>3</v></c></row></sheetData>";
    openParts(o, dir, workbookParts({body}));
    ASSERT_TRUE(o.ok) << o.reader.error();
    // The cell after C4 becomes D4, and the row after row 4 becomes row 5. F5 has no value but
    // still sets the last column, so the range is rows 4 to 9 and columns 3 to 6: a height of 6
    // and a width of 4.
    EXPECT_EQ(o.sheet.usedRange, (CellRange{4, 3, 9, 6}));
    EXPECT_EQ(o.sheet.usedRange.width(), 4);
    EXPECT_EQ(o.sheet.usedRange.height(), 6);
    ASSERT_NE(o.sheet.cell(4, 4), nullptr);
    EXPECT_EQ(o.sheet.cell(4, 4)->text, "2");
    EXPECT_NE(o.sheet.cell(5, 6), nullptr);

    // Without strings or styles the sheet is the last part in the list, so back() is the one to
    // replace. The new text spells its elements with a namespace prefix, which XML allows, so they
    // must be recognised by namespace and local name.
    auto parts = workbookParts({""});
    parts.back().second = "<x:worksheet xmlns:x=\"" + std::string(MAIN_NS) +
                          "\"><x:sheetData><x:row r=\"2\"><x:c r=\"B2\"><x:v>5</x:v></x:c></x:row></x:sheetData>"
                          "<x:mergeCells><x:mergeCell ref=\"B2:C3\"/></x:mergeCells></x:worksheet>";
    Opened prefixed;
    openParts(prefixed, dir, parts);
    ASSERT_TRUE(prefixed.ok) << prefixed.reader.error();
    EXPECT_EQ(prefixed.sheet.usedRange, (CellRange{2, 2, 2, 2}));
    EXPECT_EQ(prefixed.sheet.cell(2, 2)->text, "5");
    EXPECT_EQ(prefixed.sheet.merges, std::vector<std::string>{"B2:C3"});

    // Without cells the range is empty, and its width must be 0, not the 1 that last minus first
    // plus one gives for equal bounds.
    Opened empty;
    openParts(empty, dir, workbookParts({"<sheetData/>"}));
    ASSERT_TRUE(empty.ok);
    EXPECT_TRUE(empty.sheet.usedRange.empty());
    EXPECT_EQ(empty.sheet.usedRange.width(), 0);
}

TEST(ReaderParts, DefaultSizesWhereTheXmlIsSilent) {
    // Gives the sizes expected where a column or row has none of its own. defaultColWidth is taken
    // as it stands and goes before baseColWidth. The latter counts characters and gains some
    // padding: 10 becomes 10.71, but 8 becomes 8.43 and not 8.71.
    struct Case {
        const char* name;
        const char* body;
        double width, height;
    } cases[] = {
        {"no sheetFormatPr: Excel's", "<sheetData/>", 8.43, 15.0},
        {"defaultColWidth and defaultRowHeight",
         "<sheetFormatPr defaultColWidth=\"12.5\" defaultRowHeight=\"18.75\"/><sheetData/>", 12.5, 18.75},
        {"baseColWidth 8 is Excel's 8.43", "<sheetFormatPr baseColWidth=\"8\" defaultRowHeight=\"15\"/><sheetData/>",
         8.43, 15.0},
        {"baseColWidth 10", "<sheetFormatPr baseColWidth=\"10\" defaultRowHeight=\"13.5\"/><sheetData/>", 10.71, 13.5},
        {"defaultColWidth wins over baseColWidth",
         "<sheetFormatPr baseColWidth=\"10\" defaultColWidth=\"9\" defaultRowHeight=\"15\"/><sheetData/>", 9.0, 15.0},
        {"a col without width and a row without ht take the defaults",
         "<sheetFormatPr defaultColWidth=\"11\" defaultRowHeight=\"16\"/><cols><col min=\"1\" max=\"3\" hidden=\"1\"/></cols>"
         "<sheetData><row r=\"1\" hidden=\"true\"><c r=\"A1\"/></row></sheetData>",
         11.0, 16.0},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened o;
        openParts(o, dir, workbookParts({c.body}));
        ASSERT_TRUE(o.ok) << o.reader.error();
        // Looks at the first column and row and at ones far beyond the data. In the last case
        // column 1 lies inside a col element and row 1 exists, while column 200 and row 1000 are
        // not mentioned, so the default must come through both ways.
        EXPECT_DOUBLE_EQ(o.sheet.columnWidth(1), c.width);
        EXPECT_DOUBLE_EQ(o.sheet.columnWidth(200), c.width);
        EXPECT_DOUBLE_EQ(o.sheet.rowHeight(1), c.height);
        EXPECT_DOUBLE_EQ(o.sheet.rowHeight(1000), c.height);
    }
}

// Spreadsheet programs draw an xf's alignment and border whatever its
// applyAlignment / applyBorder say (those only matter against cell styles).
TEST(ReaderParts, AppliesAlignmentAndBorderAsSpreadsheetProgramsShowThem) {
    // Format 0 takes font 1, of 20 points, and border 1. Format 1 takes the same border with the
    // apply attributes at 0. Format 2 names font 7 where there are two, and sets applyAlignment
    // without an alignment element.
    const std::string styles =
        "<fonts><font><sz val=\"11\"/></font><font><sz val=\"20\"/></font></fonts>"
        "<borders><border/><border><left style=\"Thin\"/><right style=\"unknownStyle\"/><bottom style=\"none\"/></border></borders>"
        "<cellXfs>"
        "<xf fontId=\"1\" borderId=\"1\"><alignment horizontal=\"center\"/></xf>"
        "<xf fontId=\"0\" borderId=\"1\" applyBorder=\"0\" applyAlignment=\"0\"><alignment horizontal=\"center\"/></xf>"
        "<xf fontId=\"7\" borderId=\"0\" applyAlignment=\"1\"/>"
        "</cellXfs>";
    TempFolder dir;
    Opened o;
    openParts(o, dir, workbookParts({"<sheetData/>"}, "", styles));
    ASSERT_TRUE(o.ok) << o.reader.error();
    // For the missing font 7, format 2 gets 11, the size of the first font. Its border 0 has no
    // sides, which leaves the border flag false.
    struct Case {
        const char* name;
        int index;
        bool alignment, border;
        double fontSize;
    } cases[] = {
        {"no attributes: present alignment and border", 0, true, true, 20},
        {"attributes 0 change nothing", 1, true, true, 11},
        {"applyAlignment without element; font id out of range", 2, true, false, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CellFormat* f = o.reader.format(c.index);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->appliesAlignment, c.alignment);
        EXPECT_EQ(f->appliesBorder, c.border);
        EXPECT_EQ(f->fontSize, c.fontSize);
    }
    // Style names in any case map to lower case; unknown and none to "".
    EXPECT_EQ(o.reader.format(0)->left.style, "thin");
    EXPECT_EQ(o.reader.format(0)->right.style, "");
    EXPECT_EQ(o.reader.format(0)->bottom.style, "");
}

TEST(ReaderParts, ChartsheetsCountAsSheetsWithoutCells) {
    // Starts from a workbook with one worksheet and adds a second sheet by hand, in three places:
    // the sheet list, the relationships and the part itself. The id rC ties the list entry to the
    // relationship, whose target is relative to the xl folder.
    auto parts = workbookParts({"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"});
    for (auto& [name, data] : parts) {
        if (name == "xl/workbook.xml")
            data.replace(data.find("</sheets>"), 0, "<sheet name=\"Chart1\" sheetId=\"2\" r:id=\"rC\"/>");
        if (name == "xl/_rels/workbook.xml.rels")
            data.replace(data.find("</Relationships>"), 0,
                         "<Relationship Id=\"rC\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                         "relationships/chartsheet\" Target=\"chartsheets/sheet1.xml\"/>");
    }
    parts.emplace_back("xl/chartsheets/sheet1.xml", "<chartsheet/>");
    TempFolder dir;
    Opened o;
    openParts(o, dir, parts);
    ASSERT_TRUE(o.ok) << o.reader.error();
    ASSERT_EQ(o.reader.sheetCount(), 2);
    EXPECT_EQ(o.reader.sheetKind(1), SheetKind::Chartsheet);
    SheetContents chart;
    // Reading a chartsheet succeeds and gives a title without cells, so a caller can walk the
    // sheets without asking for the kind first.
    ASSERT_TRUE(o.reader.readSheet(1, chart));
    EXPECT_EQ(chart.title, "Chart1");
    EXPECT_TRUE(chart.cells().empty());
}

TEST(ReaderErrors, FilesThatAreNoReadableWorkbookGiveAnError) {
    // Swaps the data of the named part and leaves the others as they are. A name that is not in
    // the list changes nothing and would give a readable workbook, so it must match exactly.
    auto withPart = [](const std::string& name, const std::string& data) {
        auto parts = workbookParts({"<sheetData/>"});
        for (auto& p : parts)
            if (p.first == name) p.second = data;
        return packageOf(parts);
    };
    // Drops the part but not what refers to it, so the package names a part it does not have.
    auto without = [](const std::string& name) {
        auto parts = workbookParts({"<sheetData/>"});
        std::erase_if(parts, [&](const auto& p) { return p.first == name; });
        return packageOf(parts);
    };
    // Adds a part that nothing refers to; its mere presence must be noticed.
    auto plus = [](const std::string& name) {
        auto parts = workbookParts({"<sheetData/>"});
        parts.emplace_back(name, "x");
        return packageOf(parts);
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"empty file", "", "not a ZIP archive"},
        {"text file", "hello, world", "not a ZIP archive"},
        {"ZIP signature, then junk", "PK\x03\x04 junk junk junk junk", "not a ZIP archive"},
        {"OLE compound file (encrypted package)",
         std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'), "encrypted"},
        {"EncryptionInfo inside the package", plus("EncryptionInfo"), "encrypted"},
        {"ZIP without a workbook", packageOf({{"readme.txt", "hi"}}), "not a workbook"},
        {"officeDocument part of another type",
         withPart("[Content_Types].xml",
                  "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Override "
                  "PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
                  "wordprocessingml.document.main+xml\"/></Types>"),
         "not a workbook"},
        {"missing workbook part", without("xl/workbook.xml"), "not a workbook"},
        {"broken workbook XML", withPart("xl/workbook.xml", "<workbook><sheets>"), "broken XML in xl/workbook.xml"},
        {"broken styles XML",
         [&] {
             // Passing styles makes the styles part the last in the list, and the next line
             // replaces it with XML whose elements are left open.
             auto parts = workbookParts({"<sheetData/>"}, "", "<cellXfs>");
             parts.back().second = "<styleSheet><cellXfs>";
             return packageOf(parts);
         }(),
         "broken XML in xl/styles.xml"},
        {"more cell formats than a workbook may have",
         [&] {
             std::string xfs = "<cellXfs>";
             // One more than the 65,536 allowed.
             for (int i = 0; i < 65'537; ++i) xfs += "<xf/>";
             return packageOf(workbookParts({"<sheetData/>"}, "", xfs + "</cellXfs>"));
         }(),
         "more than 65536 entries in <cellXfs> of the styles"},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.path() + "bad.xlsx";
        writeFile(path, c.bytes);
        Reader reader;
        // After a failed open the reader must list no sheets, so that a half-read workbook cannot
        // be taken for a usable one.
        EXPECT_FALSE(reader.open(path));
        EXPECT_NE(reader.error().find(c.error), std::string::npos) << reader.error();
        EXPECT_EQ(reader.sheetCount(), 0);
    }
    Reader reader;
    EXPECT_FALSE(reader.open(dir.path() + "missing.xlsx"));
    EXPECT_NE(reader.error().find("cannot open"), std::string::npos);
}

// A package whose directory states a size of 4 GB for a part.
std::string withHugeStatedSize(std::string zip, const std::string& part) {
    // A ZIP names a part twice: after the 30 fixed bytes of its local header and after the 46 of
    // its directory entry. The uncompressed size stands at offset 22 of the first and 24 of the
    // second. The lower bounds on at keep the subtraction from wrapping, and the signature check
    // passes over the name where it appears in other data. Four bytes replace four, so later
    // offsets hold.
    for (std::size_t at = zip.find(part); at != std::string::npos; at = zip.find(part, at + 1)) {
        // Low byte first, this reads 0xFFFFFFF0, 16 bytes short of 4 GiB; all ones would instead
        // point a reader to the ZIP64 fields.
        if (at >= 30 && zip.compare(at - 30, 4, "PK\x03\x04") == 0) zip.replace(at - 30 + 22, 4, "\xF0\xFF\xFF\xFF");
        if (at >= 46 && zip.compare(at - 46, 4, "PK\x01\x02") == 0) zip.replace(at - 46 + 24, 4, "\xF0\xFF\xFF\xFF");
    }
    return zip;
}

// A sheet body whose cell A1 holds elements nested this deep in its inline
// string (worksheet, sheetData, row, c and is come on top).
std::string nestedCell(int levels) {
    // The tags are closed properly, so the XML is well formed and can fail on its depth alone.
    std::string open, close;
    for (int i = 0; i < levels; ++i) open += "<x>";
    for (int i = 0; i < levels; ++i) close += "</x>";
    return "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is>" + open + close + "</is></c></row></sheetData>";
}

// Puts the body in Sheet2 behind an empty Sheet1 that reads well, so that a failure can be pinned
// to the second sheet.
std::string secondSheet(const std::string& body) { return packageOf(workbookParts({"<sheetData/>", body})); }

std::string repeated(const std::string& text, std::size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

// A sheet body of this many empty cells, rows of 16,384 (the last row
// shorter).
std::string cellRows(std::size_t cells) {
    std::string body = "<sheetData>";
    // 16,384 is the number of columns a sheet has, so no row runs past XFD. For 500,001 cells this
    // makes 30 full rows, 491,520 cells, and a last row of 8,481.
    for (std::size_t done = 0; done < cells; done += 16384)
        body += "<row>" + repeated("<c/>", std::min<std::size_t>(16384, cells - done)) + "</row>";
    return body + "</sheetData>";
}

TEST(ReaderErrors, BrokenOrMissingSheetPartFailsThatSheetOnly) {
    auto parts = workbookParts({"<sheetData/>", "<sheetData><row>"});
    auto missing = workbookParts({"<sheetData/>", "<sheetData/>"});
    // Takes out the part of the second sheet, the last in the list; the workbook still names it.
    missing.pop_back();
    std::string manyCells = "<sheetData><row r=\"1\">";
    // These cells are also beyond the bound on cells, yet the error expected is the one on markup,
    // which is reached first. The 500,001 cells from cellRows must stay under the markup bound to
    // get their own error.
    for (int i = 0; i < 1'100'000; ++i) manyCells += "<c/>";
    manyCells += "</row></sheetData>";
    // The text case has two rows of 8193 cells that share one string of 2048 characters. Its
    // 16,386 copies make 33,558,528 bytes, two cells more than the 33,554,432 of 32 MiB, though
    // the file holds the string once.
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"broken sheet XML", packageOf(parts), "broken XML in xl/worksheets/sheet2.xml"},
        {"missing sheet part", packageOf(missing), "missing part xl/worksheets/sheet2.xml"},
        {"part stating 4 GB",
         withHugeStatedSize(packageOf(workbookParts({"<sheetData/>", "<sheetData/>"})), "xl/worksheets/sheet2.xml"),
         "part xl/worksheets/sheet2.xml is too large"},
        // What hostile uploads do: 12 KB that nest a million elements in one
        // cell, a few KB that inflate beyond 32 MiB, a sheet of a million
        // tiny elements.
        {"elements nested a million deep", secondSheet(nestedCell(1'000'000)),
         "XML nested too deeply in xl/worksheets/sheet2.xml"},
        {"elements nested one level beyond the bound", secondSheet(nestedCell(Package::MAX_XML_DEPTH - 4)),
         "XML nested too deeply in xl/worksheets/sheet2.xml"},
        {"part inflating beyond its bound", secondSheet("<sheetData/>" + std::string(Package::MAX_PART_SIZE, ' ')),
         "part xl/worksheets/sheet2.xml is too large"},
        {"more markup than a tree may take", secondSheet(manyCells), "too much markup in xl/worksheets/sheet2.xml"},
        {"more cells than a sheet may have", secondSheet(cellRows(SheetContents::MAX_CELLS + 1)),
         "more than 500000 cells in sheet 'Sheet2'"},
        {"more merged ranges than a sheet may have",
         secondSheet("<sheetData/><mergeCells>" +
                     repeated("<mergeCell ref=\"A1:B2\"/>", SheetContents::MAX_MERGES + 1) + "</mergeCells>"),
         "more than 65536 merged ranges in sheet 'Sheet2'"},
        {"cells that copy one long shared string beyond the text a sheet may have",
         packageOf(workbookParts(
             {"<sheetData/>", "<sheetData>" +
                                  repeated("<row>" + repeated("<c t=\"s\"><v>0</v></c>", 8193) + "</row>", 2) +
                                  "</sheetData>"},
             "<si><t>" + std::string(2048, 'x') + "</t></si>")),
         "more than 32 MiB of cell text in sheet 'Sheet2'"},
    };
    TempFolder dir;
    {
        // Nesting up to the bound reads.
        Opened o;
        // The five elements around the nested ones bring this to the bound exactly; the case with
        // MAX_XML_DEPTH - 4 is one beyond.
        openParts(o, dir, workbookParts({nestedCell(Package::MAX_XML_DEPTH - 5)}));
        EXPECT_TRUE(o.ok) << o.reader.error();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.path() + "sheet.xlsx";
        writeFile(path, c.bytes);
        Reader reader;
        // Opening must succeed even here, so that one bad sheet does not bar the others.
        ASSERT_TRUE(reader.open(path)) << reader.error();
        SheetContents sheet;
        EXPECT_TRUE(reader.readSheet(0, sheet));
        EXPECT_FALSE(reader.readSheet(1, sheet));
        // The message must begin with the expected text. It is checked before the next call, which
        // fails on the same reader and may leave an error of its own.
        EXPECT_EQ(reader.error().rfind(c.error, 0), 0u) << reader.error();
        EXPECT_FALSE(reader.readSheet(2, sheet));
    }
}

} // namespace
