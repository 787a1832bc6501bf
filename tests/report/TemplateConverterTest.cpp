// Template conversion of workbooks made by our builder and by openpyxl: grid,
// sizes, texts, alignment, borders, merges, hidden sheets, progress, errors.

#include <cmath>

#include "platform/xlsx/XlsxTestSupport.h"
#include "rapidjson/document.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "report/ReportFixture.h"
#include "report/TemplateConverter.h"
#include "xlsx/Builder.h"
#include "xlsx/CellRef.h"

using btframework::TemplateConverter;
using reporttest::ReportFixture;

namespace {

// Feeds workbooks to TemplateConverter and compares the layout JSON it returns with exact expected
// values. A workbook comes from the builder, from hand-written sheet XML or from openpyxl; it is
// saved under the fixture's temp folder, converted by path and parsed into a rapidjson document.
// Cells and merges are then turned back into compact JSON, so that one string comparison covers
// members, their order and their number format. Limits are tested at the bound and just past it,
// where convert() returns the bare word "error" and gives the reason through its last argument.
// The later tests also go through the report store, which holds the state of one import until
// endImport() is called.
class TemplateConverterTest : public ReportFixture {
protected:
    // The layout of a built workbook, parsed.
    rapidjson::Document layoutOf(const xlsx::Builder& builder) {
        // Filled by the builder when it returns no bytes. The check below is an EXPECT because
        // gtest's ASSERT macros need a function that returns void; after a failure the empty file
        // is still converted and fails again there.
        std::string error;
        const std::string bytes = builder.bytes(&error);
        EXPECT_FALSE(bytes.empty()) << error;
        return layoutOfFile(save(bytes));
    }
    std::string save(const std::string& bytes) {
        // The counter is raised before use, so the names run t1.xlsx, t2.xlsx and so on. Several
        // workbooks of one test can exist side by side without overwriting each other.
        const std::string path = tmp + "/t" + std::to_string(++files) + ".xlsx";
        writeFile(path, bytes);
        return path;
    }
    rapidjson::Document layoutOfFile(const std::string& path) {
        // Kept in the member so that a failed check in a test can print the raw text. A failed
        // conversion gives the word error without quotes, which is not valid JSON, so the parse
        // check below reports it.
        json = TemplateConverter::convert(path);
        rapidjson::Document doc;
        // This form of Parse copies the strings into the document, so a later conversion may
        // overwrite the member while an earlier document is still in use.
        doc.Parse(json.c_str());
        EXPECT_FALSE(doc.HasParseError()) << json.substr(0, 200);
        return doc;
    }
    // The cell object at (r, c) of a sheet object.
    static const rapidjson::Value& cellAt(const rapidjson::Value& sheet, int r, int c) {
        // The styles array is flat, row after row, and r and c count from 1. With 4 columns, cell
        // (5, 4) is element (5 - 1) * 4 + 3 = 19, the last of 20. A cell outside the grid must not
        // be asked for: a column too large lands in the next row, and rapidjson asserts past the
        // end.
        const int cols = static_cast<int>(sheet["cols"].Size());
        return sheet["styles"][static_cast<rapidjson::SizeType>((r - 1) * cols + (c - 1))];
    }
    // The cell object as compact JSON.
    static std::string text(const rapidjson::Value& v) {
        // Members are written in the order the document holds them, and a whole double keeps its
        // ".0". Expected strings must therefore match in both order and number form.
        rapidjson::StringBuffer b;
        rapidjson::Writer<rapidjson::StringBuffer> w(b);
        v.Accept(w);
        return b.GetString();
    }
    std::string json;
    int files = 0;
};

TEST_F(TemplateConverterTest, GridSizesAndCaps) {
    xlsx::Builder b;
    const int big = b.addSheet("Big");
    // One formatted-as-empty cell is enough to stretch the used range. The layout stops at 200
    // columns and 100 rows, which makes the 20000 cells expected below.
    b.setEmpty(big, 120, 250); // used range 250 x 120
    const int sizes = b.addSheet("Sizes");
    b.setText(sizes, 1, 1, "x");
    b.setText(sizes, 3, 4, "y");
    b.setColumnHidden(sizes, 2);
    b.setRowHidden(sizes, 2);
    b.setRowHeight(sizes, 3, 30);
    b.setColumnWidth(sizes, 4, 20);
    const int offset = b.addSheet("Offset");
    b.setText(offset, 2, 2, "from B2");
    b.setText(offset, 5, 4, "to D5");
    auto doc = layoutOf(b);
    ASSERT_EQ(doc.Size(), 3u);

    EXPECT_EQ(doc[0]["cols"].Size(), 200u);
    EXPECT_EQ(doc[0]["rows"].Size(), 100u);
    EXPECT_EQ(doc[0]["styles"].Size(), 20000u);

    const auto& s = doc[1];
    EXPECT_STREQ(s["version"].GetString(), "1.1.0");
    EXPECT_STREQ(s["name"].GetString(), "Sizes");
    // Defaults where the file is silent: 8.43 characters, 15 points.
    EXPECT_NEAR(s["cols"][0]["width"].GetDouble(), 64.03, 0.005);
    // The exact value matters here, not just a near one: the multiply and add are rounded once by
    // fma and then narrowed to float. Separate steps, or too few digits in the JSON, could change
    // the last bits.
    EXPECT_EQ(s["cols"][0]["width"].GetDouble(),
              static_cast<double>(static_cast<float>(std::fma(8.43, 7.0001, 5.0188))));
    // A hidden column is reported with width 0, whereas a hidden row is reported with height -1.
    EXPECT_EQ(s["cols"][1]["width"].GetDouble(), 0.0);
    EXPECT_NEAR(s["cols"][3]["width"].GetDouble(), 20 * 7.0001 + 5.0188, 0.001);
    EXPECT_EQ(s["rows"][0]["height"].GetDouble(), 20.0);
    EXPECT_EQ(s["rows"][1]["height"].GetDouble(), -1.0);
    // Points become pixels at 4/3: the 30 set above gives 40, as the default 15 gives 20.
    EXPECT_EQ(s["rows"][2]["height"].GetDouble(), 40.0);

    // A used range from B2 keeps its last row and column: the grid reaches D5.
    EXPECT_EQ(doc[2]["rows"].Size(), 5u);
    EXPECT_EQ(doc[2]["cols"].Size(), 4u);
    EXPECT_STREQ(cellAt(doc[2], 5, 4)["text"].GetString(), "to D5");
}

TEST_F(TemplateConverterTest, CellTextsAlignmentAndBorders) {
    xlsx::Builder b;
    const int sheet = b.addSheet("Cells");
    // Used on a number below, which still comes out right-aligned: the cell's type wins over this
    // setting.
    xlsx::CellFormat left;
    left.horizontal = "left";
    xlsx::CellFormat justify;
    // The layout has no justify: it becomes left across and top down, as the expected cell (1, 4)
    // shows.
    justify.horizontal = "justify";
    justify.vertical = "justify";
    justify.wrapText = true;
    justify.textRotation = 90;
    xlsx::CellFormat bottom;
    bottom.bottom.style = "thin";
    xlsx::CellFormat diagonal;
    diagonal.diagonal.style = "mediumdashdot";
    // Both flags together give the direction "both" in the diagonal border.
    diagonal.diagonalUp = diagonal.diagonalDown = true;
    diagonal.left.style = "double";
    xlsx::CellFormat centre;
    // Across the cell, distributed becomes center, unlike justify.
    centre.horizontal = "distributed";
    centre.vertical = "center";
    centre.shrinkToFit = true;
    centre.fontSize = 14;
    const int fLeft = b.addFormat(left), fJustify = b.addFormat(justify), fBottom = b.addFormat(bottom),
              fDiagonal = b.addFormat(diagonal), fCentre = b.addFormat(centre);
    // Set without a format, so the expected font size is 0.0; the cells with a format get 11.0
    // unless they set their own. The quotes check the escaping of JSON text.
    b.setText(sheet, 1, 1, "it's \"quoted\"");
    b.setNumber(sheet, 1, 2, 12.5);
    b.setNumber(sheet, 1, 3, 7, fLeft);
    b.setText(sheet, 1, 4, "just", fJustify);
    b.setEmpty(sheet, 2, 1, fBottom);
    b.setEmpty(sheet, 2, 2, fDiagonal);
    b.setText(sheet, 2, 3, "mid", fCentre);
    auto doc = layoutOf(b);
    const auto& s = doc[0];
    struct Case {
        int r, c;
        const char* json;
    };
    // Alignment, text and border members appear just when they have a value, while rotation,
    // shrink and wrap are present in each case. The text in D1 makes the grid 4 columns wide,
    // which is why cell (2, 4) exists although nothing was set there.
    const Case cases[] = {
        {1, 1, R"({"r":1,"c":1,"fontSize":0.0,"text":"it's \"quoted\"","rotation":0,"shrink":false,"wrap":false})"},
        {1, 2,
         R"({"r":1,"c":2,"fontSize":0.0,"horizontalAlignment":"right","text":"12.5","rotation":0,"shrink":false,"wrap":false})"},
        {1, 3,
         R"({"r":1,"c":3,"fontSize":11.0,"horizontalAlignment":"right","text":"7","rotation":0,"shrink":false,"wrap":false})"},
        {1, 4,
         R"({"r":1,"c":4,"fontSize":11.0,"horizontalAlignment":"left","verticalAlignment":"top","text":"just","rotation":90,"shrink":false,"wrap":true})"},
        {2, 1,
         R"({"r":2,"c":1,"fontSize":11.0,"bottomBorder":{"style":"thin"},"rotation":0,"shrink":false,"wrap":false})"},
        {2, 2,
         R"({"r":2,"c":2,"fontSize":11.0,"leftBorder":{"style":"double"},"diagonalBorder":{"style":"mediumdashdot","direction":"both"},"rotation":0,"shrink":false,"wrap":false})"},
        {2, 3,
         R"({"r":2,"c":3,"fontSize":14.0,"horizontalAlignment":"center","verticalAlignment":"center","text":"mid","rotation":0,"shrink":true,"wrap":false})"},
        // A grid cell the file does not have: no format, no text.
        {2, 4, R"({"r":2,"c":4,"fontSize":0.0,"rotation":0,"shrink":false,"wrap":false})"},
    };
    // The row and column in the message tell which case failed, since the loop goes on after a
    // mismatch.
    for (const Case& c : cases) EXPECT_EQ(text(cellAt(s, c.r, c.c)), c.json) << c.r << "," << c.c;
}

TEST_F(TemplateConverterTest, MergesAreClippedToTheSheetEditorsCells) {
    xlsx::Builder b;
    const int sheet = b.addSheet("M");
    b.setText(sheet, 1, 1, "t");
    b.addMerge(sheet, "A1:C2");
    // Merges are cut at row 256 and column 256 (IV), beyond the 200 by 100 of the grid. This one
    // ends at D256.
    b.addMerge(sheet, "D1:D100000");
    // JA is column 261, so just column IV is left: IV3:IV5.
    b.addMerge(sheet, "IV3:JA5");
    // Starts below row 256, so nothing of it remains and it is dropped rather than cut.
    b.addMerge(sheet, "E300:F301");
    b.addMerge(sheet, "B5:B6");
    auto doc = layoutOf(b);
    EXPECT_EQ(text(doc[0]["merges"]), R"([{"ref":"A1:C2"},{"ref":"D1:D256"},{"ref":"IV3:IV5"},{"ref":"B5:B6"}])");
}

TEST_F(TemplateConverterTest, MergesAndCellsAreBounded) {
    // More merged ranges than the sheet editor's cells could hold disjoint:
    // the first MAX_MERGES are kept.
    std::string merges = "<sheetData><row r=\"1\"><c r=\"A1\"/></row></sheetData><mergeCells>";
    // The starting indices stay between 1 and 200, inside the 256 limit, so no range is dropped
    // for its position and the count below shows the cap alone. The ranges overlap, which does not
    // remove them. Each end, B300, is cut to B256.
    for (std::size_t i = 0; i < TemplateConverter::MAX_MERGES + 100; ++i)
        merges += "<mergeCell ref=\"" + xlsx::CellRef::format(1 + static_cast<int>(i % 200), 1) + ":B300\"/>";
    merges += "</mergeCells>";
    auto doc = layoutOfFile(save(xlsxtest::packageOf(xlsxtest::workbookParts({merges}))));
    ASSERT_EQ(doc.Size(), 1u);
    EXPECT_EQ(doc[0]["merges"].Size(), TemplateConverter::MAX_MERGES);
    EXPECT_STREQ(doc[0]["merges"][0]["ref"].GetString(), "A1:B256");

    // Sheets whose grids give more cells than a layout may hold in all.
    const std::string corner = "<sheetData><row r=\"100\"><c r=\"GR100\"/></row></sheetData>";
    // Five such sheets make exactly 100000 cells, which is still accepted. The round brackets
    // matter: they ask for that many copies of the string.
    std::vector<std::string> sheets(TemplateConverter::MAX_LAYOUT_CELLS / 20000, corner);
    EXPECT_NE(TemplateConverter::convert(save(xlsxtest::packageOf(xlsxtest::workbookParts(sheets)))), "error");
    // A single further cell takes the sum over the bound, and the whole conversion fails instead
    // of leaving out a sheet.
    sheets.push_back("<sheetData><row r=\"1\"><c r=\"A1\"/></row></sheetData>");
    std::string why;
    EXPECT_EQ(TemplateConverter::convert(save(xlsxtest::packageOf(xlsxtest::workbookParts(sheets))), {}, &why),
              "error");
    EXPECT_EQ(why, "more than 100000 cells in the sheets of the workbook");

    // Cell texts up to the bound over all sheets, and one byte more.
    const std::size_t half = TemplateConverter::MAX_LAYOUT_TEXT / 2;
    // The text is stored inline in the cell, so each sheet carries its own copy of the bytes.
    const auto longCell = [](std::size_t bytes) {
        return "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + std::string(bytes, 'x') +
               "</t></is></c></row></sheetData>";
    };
    EXPECT_NE(TemplateConverter::convert(
                  save(xlsxtest::packageOf(xlsxtest::workbookParts({longCell(half), longCell(half)})))),
              "error");
    EXPECT_EQ(TemplateConverter::convert(
                  save(xlsxtest::packageOf(xlsxtest::workbookParts({longCell(half), longCell(half + 1)}))), {}, &why),
              "error");
    EXPECT_EQ(why, "more than 4 MiB of cell text in the sheets of the workbook");
}

TEST_F(TemplateConverterTest, HiddenSheetsProgressAndErrors) {
    xlsx::Builder b;
    for (const char* name : {"First", "Hidden", "Third"}) {
        const int s = b.addSheet(name, std::string(name) == "Hidden");
        b.setText(s, 1, 1, name);
    }
    const std::string path = save(b.bytes());
    std::vector<std::pair<std::string, int>> steps;
    std::vector<btframework::SheetData> sheets;
    ASSERT_TRUE(TemplateConverter::read(path, sheets, nullptr,
                                        [&](const std::string& status, int p) { steps.emplace_back(status, p); }));
    ASSERT_EQ(sheets.size(), 2u);
    // The hidden sheet is left out altogether, so Third moves up to index 1.
    EXPECT_EQ(sheets[1].name, "Third");
    // N = 3, T = 5: 10 + 89/5, then per converted sheet 10 + 89(k+1)/5, then 10 + 89(n+2)/5.
    EXPECT_EQ(steps, (std::vector<std::pair<std::string, int>>{{"", 27}, {"First", 45}, {"Third", 63}, {"", 81}}));

    // Through the store: the import members, and no second conversion at once.
    auto* s = store();
    EXPECT_EQ(s->doConvert(path, "three.xlsx", "").substr(0, 2), "[{");
    auto state = s->getImportState();
    // Conversion leaves the progress at 99, and the import stays open until endImport().
    EXPECT_EQ(state.progress, 99);
    EXPECT_EQ(state.name, "three.xlsx");
    EXPECT_EQ(state.result, 0);
    // Refused with an empty string, not "error", and the name of the running import is left as it
    // was.
    EXPECT_EQ(s->doConvert(path, "again.xlsx", ""), "");
    EXPECT_EQ(s->getImportState().name, "three.xlsx");
    s->endImport(0);

    writeFile(tmp + "/not.xlsx", "this is not a workbook");
    // Getting "error" instead of the empty string also shows that endImport() above let a new
    // import start.
    EXPECT_EQ(s->doConvert(tmp + "/not.xlsx", "not.xlsx", ""), "error");
    s->endImport(-1);
    EXPECT_EQ(TemplateConverter::convert(tmp + "/missing.xlsx"), "error");

    // No visible sheet: an empty layout.
    xlsx::Builder allHidden;
    allHidden.addSheet("A", true);
    allHidden.addSheet("B", true);
    const std::string bytes = allHidden.bytes();
    // Stops here if the builder made nothing, so that the empty layout below is known to come from
    // a real workbook.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(TemplateConverter::convert(save(bytes)), "[]");
}

TEST_F(TemplateConverterTest, WorkbookMadeByOpenpyxl) {
    XLSX_REQUIRE_OPENPYXL();
    const std::string path = tmp + "/openpyxl.xlsx";
    // The script is a raw string, so the backslashes in the C4 formula reach Python unchanged.
    // openpyxl stores a formula without a computed result, so the test looks at the borders of C4
    // and not at its text. The text in E4 fixes the used range at 5 columns and 4 rows.
    const auto made = xlsxtest::python(R"(
import sys
from openpyxl import Workbook
from openpyxl.styles import Alignment, Border, Side, Font
wb = Workbook()
hidden = wb.active
hidden.title = "Hidden"
hidden["A1"] = "not shown"
hidden.sheet_state = "hidden"
ws = wb.create_sheet("Record")
ws["B2"] = "Title"
ws["B2"].font = Font(size=16)
ws["B2"].alignment = Alignment(horizontal="centerContinuous", vertical="distributed", wrap_text=True)
ws.merge_cells("B2:E2")
ws["B4"] = 0.1
ws["C4"] = "=\"a\"&\"b\""
ws["C4"].border = Border(bottom=Side(style="mediumDashed"), top=Side(style="hair"))
ws["E4"] = "end"
ws.column_dimensions["B"].width = 20
ws.column_dimensions["D"].hidden = True
ws.row_dimensions[4].height = 30
wb.save(sys.argv[1])
)",
                                       {path});
    ASSERT_EQ(made.status, 0) << made.output;
    auto doc = layoutOfFile(path);
    ASSERT_EQ(doc.Size(), 1u) << json.substr(0, 300);
    const auto& s = doc[0];
    EXPECT_STREQ(s["name"].GetString(), "Record");
    EXPECT_EQ(s["cols"].Size(), 5u);
    EXPECT_EQ(s["rows"].Size(), 4u);
    EXPECT_NEAR(s["cols"][1]["width"].GetDouble(), 20 * 7.0001 + 5.0188, 0.01);
    EXPECT_EQ(s["cols"][3]["width"].GetDouble(), 0.0);
    EXPECT_EQ(s["rows"][3]["height"].GetDouble(), 40.0);
    const auto& title = cellAt(s, 2, 2);
    EXPECT_STREQ(title["text"].GetString(), "Title");
    EXPECT_EQ(title["fontSize"].GetDouble(), 16.0);
    // centerContinuous becomes left, while the vertical distributed becomes center.
    EXPECT_STREQ(title["horizontalAlignment"].GetString(), "left");
    EXPECT_STREQ(title["verticalAlignment"].GetString(), "center");
    EXPECT_TRUE(title["wrap"].GetBool());
    EXPECT_STREQ(cellAt(s, 4, 2)["text"].GetString(), "0.1");
    EXPECT_STREQ(cellAt(s, 4, 2)["horizontalAlignment"].GetString(), "right");
    const auto& bordered = cellAt(s, 4, 3);
    // Style names come out in lower case: the file's mediumDashed is mediumdashed here.
    EXPECT_EQ(text(bordered["bottomBorder"]), R"({"style":"mediumdashed"})");
    EXPECT_EQ(text(bordered["topBorder"]), R"({"style":"hair"})");
    EXPECT_EQ(text(s["merges"]), R"([{"ref":"B2:E2"}])");
}

// applyAlignment="0" and applyBorder="0" on a cell format: LibreOffice and
// openpyxl still show its alignment and border, and so does the layout.
TEST_F(TemplateConverterTest, FormatsMarkedNotToApplyStillAlignAndBorder) {
    // A cell's s attribute is an index from 0 into cellXfs: A1 takes the second format with the
    // borders, B1 the third with the alignment. No format names a font, yet both cells are
    // expected with the 11 points of the first one.
    const std::string styles =
        "<fonts><font><sz val=\"11\"/></font></fonts>"
        "<borders><border/><border><left style=\"thin\"/><bottom style=\"thick\"/></border></borders>"
        "<cellXfs><xf borderId=\"0\"/>"
        "<xf borderId=\"1\" applyBorder=\"0\"/>"
        "<xf borderId=\"0\" applyAlignment=\"0\"><alignment horizontal=\"center\" vertical=\"top\" wrapText=\"1\"/></xf>"
        "</cellXfs>";
    const std::string path = save(xlsxtest::packageOf(xlsxtest::workbookParts(
        {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"/><c r=\"B1\" s=\"2\" t=\"inlineStr\"><is><t>x</t></is></c>"
         "</row></sheetData>"},
        "", styles)));
    auto doc = layoutOfFile(path);
    ASSERT_EQ(doc.Size(), 1u);
    EXPECT_EQ(
        text(cellAt(doc[0], 1, 1)),
        R"({"r":1,"c":1,"fontSize":11.0,"leftBorder":{"style":"thin"},"bottomBorder":{"style":"thick"},"rotation":0,"shrink":false,"wrap":false})");
    EXPECT_EQ(
        text(cellAt(doc[0], 1, 2)),
        R"({"r":1,"c":2,"fontSize":11.0,"horizontalAlignment":"center","verticalAlignment":"top","text":"x","rotation":0,"shrink":false,"wrap":true})");
    // Without openpyxl the test ends as passed, since the layout checks above have already run.
    if (xlsxtest::openpyxlPython().empty()) return;
    const auto seen = xlsxtest::openpyxlRead(
        path, "ws = wb.worksheets[0]\n"
              "print(ws['A1'].border.left.style, ws['A1'].border.bottom.style, ws['B1'].alignment.horizontal)\n");
    // The last line: openpyxl warns on stderr about the styles' missing default.
    EXPECT_TRUE(seen.output.ends_with("\nthin thick center\n") || seen.output == "thin thick center\n") << seen.output;
}

TEST_F(TemplateConverterTest, StreamedLayoutEqualsTheLayoutOfTheSheetRecords) {
    // The app converts uploads with convert(); the forms tool writes the
    // records it read. Both give the same text for every built-in form.
    for (int seq = 1; seq <= 3; ++seq) {
        const std::string path = tmp + "/form" + std::to_string(seq) + ".xlsx";
        ASSERT_TRUE(store()->saveTemplateXlsx(seq, path));
        std::vector<btframework::SheetData> sheets;
        ASSERT_TRUE(TemplateConverter::read(path, sheets));
        // Compared as text, so member order and number format must agree as well as the values.
        EXPECT_EQ(TemplateConverter::convert(path), TemplateConverter::toJson(sheets));
        EXPECT_EQ(TemplateConverter::convert(path), store()->getTemplateLayout(seq));
    }
}

TEST_F(TemplateConverterTest, BorderStyleValuesAndNames) {
    // The position in the table is the style's value, so the order must not change; value 0 is no
    // border.
    const char* names[] = {"",      "dashdot", "dashdotdot",    "dashed",           "dotted",       "double",
                           "hair",  "medium",  "mediumdashdot", "mediumdashdotdot", "mediumdashed", "slantdashdot",
                           "thick", "thin"};
    for (int v = 0; v <= 13; ++v) EXPECT_EQ(btframework::getBorderStyle(v), names[v]) << v;
    // Values on either side of 0 to 13 give an empty name.
    EXPECT_EQ(btframework::getBorderStyle(14), "");
    EXPECT_EQ(btframework::getBorderStyle(-1), "");
    EXPECT_EQ(TemplateConverter::borderName("slantDashDot"), "slantdashdot");
    EXPECT_EQ(TemplateConverter::borderName("none"), "");
}

} // namespace
