// New workbooks from the builder as the real readers see them, and the calls
// it refuses.
#include <gtest/gtest.h>

#include <string>

#include "XlsxTestSupport.h"
#include "xlsx/Builder.h"
#include "xlsx/Reader.h"

using namespace xlsx;
using namespace xlsxtest;

namespace {

// Builds the workbook that the openpyxl and LibreOffice tests read back, so a change here must be
// matched in both expected outputs. A failed save is reported, but the path is still returned.
std::string buildForm(const TempFolder& dir, const std::string& name, const std::string& vba = "") {
    Builder b;
    CellFormat head;
    head.fontSize = 14;
    head.bold = true;
    head.horizontal = "center";
    head.vertical = "center";
    head.wrapText = true;
    head.fillColor = "FFDDEEFF";
    head.left = head.right = head.top = {"medium", "FF112233"};
    head.bottom = {"double", ""};
    CellFormat turned;
    turned.textRotation = 90;
    turned.shrinkToFit = true;
    turned.diagonal = {"thin", ""};
    turned.diagonalUp = true;
    // addSheet returns an index that starts at 0, while rows and columns count from 1.
    int s = b.addSheet("記録");
    b.addSheet("Spare", true);
    // A format is added first, and cells then refer to it by the number given here.
    int h = b.addFormat(head);
    int t = b.addFormat(turned);
    b.setText(s, 1, 1, "Insulation record", h);
    b.setText(s, 2, 1, " Site ", t);
    b.setNumber(s, 2, 2, 1.5);
    b.setNumber(s, 3, 2, -42);
    b.setColumnWidth(s, 1, 30);
    b.setColumnHidden(s, 4);
    b.setRowHeight(s, 1, 28.5);
    b.setRowHidden(s, 5);
    b.addMerge(s, "A1:C1");
    // Index 1 is the hidden sheet Spare.
    b.setText(1, 1, 1, "spare");
    if (!vba.empty()) b.setVbaProject(vba);
    std::string path = dir.path() + name;
    std::string error;
    EXPECT_TRUE(b.save(path, &error)) << error;
    return path;
}

TEST(Builder, OpenpyxlReadsSheetsValuesFormatsAndSizes) {
    XLSX_REQUIRE_OPENPYXL();
    TempFolder dir;
    // The same form is read with and without a macro part. Its bytes need not be a real project,
    // as the script looks just for the name of the part.
    for (const char* name : {"form.xlsx", "form.xlsm"}) {
        SCOPED_TRACE(name);
        std::string path = buildForm(dir, name, std::string(name) == "form.xlsm" ? "vba-bytes" : "");
        // repr puts quotes round the text of A2, so that its outer blanks show in the output.
        Outcome read = openpyxlRead(path, R"(
print("|".join("%s:%s" % (ws.title, ws.sheet_state) for ws in wb.worksheets))
ws = wb.worksheets[0]
a1 = ws["A1"]
print(a1.value, a1.font.sz, a1.font.b, a1.alignment.horizontal, a1.alignment.vertical, a1.alignment.wrap_text,
      a1.border.left.style, a1.border.left.color.rgb, a1.border.bottom.style, a1.fill.fgColor.rgb)
a2 = ws["A2"]
print(repr(a2.value), a2.alignment.text_rotation, a2.alignment.shrink_to_fit, a2.border.diagonal.style,
      a2.border.diagonalUp, a2.border.diagonalDown)
print(ws["B2"].value, ws["B3"].value, ws.column_dimensions["A"].width, ws.column_dimensions["D"].hidden,
      ws.row_dimensions[1].height, ws.row_dimensions[5].hidden, [str(m) for m in ws.merged_cells.ranges])
print("xl/vbaProject.bin" in (wb.vba_archive.namelist() if wb.vba_archive else []))
)");
        ASSERT_EQ(read.status, 0) << read.output;
        EXPECT_EQ(read.output,
                  std::string("記録:visible|Spare:hidden\n"
                              "Insulation record 14.0 True center center True medium FF112233 double FFDDEEFF\n"
                              "' Site ' 90 True thin True False\n"
                              "1.5 -42 30.0 True 28.5 True ['A1:C1']\n") +
                      (std::string(name) == "form.xlsm" ? "True\n" : "False\n"));
    }
}

TEST(Builder, LibreOfficeOpensTheWorkbook) {
    XLSX_REQUIRE_LIBREOFFICE();
    TempFolder dir;
    std::string path = buildForm(dir, "form.xlsx");
    std::map<std::string, std::string> csv = libreOfficeCsv(path, dir);
    ASSERT_FALSE(csv.empty()) << "LibreOffice did not convert " << path;
    // Two columns come out: the merge to C1 and the hidden column D add none, and the missing A3
    // leaves the comma in front of -42.
    EXPECT_EQ(csv["記録"], "Insulation record,\n Site ,1.5\n,-42\n");
    // A hidden sheet is converted too.
    EXPECT_EQ(csv["Spare"], "spare\n");
}

TEST(Builder, RefusesInvalidSheetsAndPositions) {
    // Cases sit just beyond a limit where there is one: 32 characters against 31, column 16385
    // against XFD, which is 16384. "SHEET" clashes with "sheet" because names are compared without
    // regard to case.
    struct Case {
        const char* name;
        std::function<void(Builder&)> call;
    } cases[] = {
        {"empty sheet name", [](Builder& b) { b.addSheet(""); }},
        {"sheet name of 32 characters", [](Builder& b) { b.addSheet(std::string(32, 'n')); }},
        {"sheet name with a slash", [](Builder& b) { b.addSheet("a/b"); }},
        {"sheet name starting with a quote", [](Builder& b) { b.addSheet("'a"); }},
        {"repeated name in another case", [](Builder& b) { b.addSheet("SHEET"); }},
        {"unknown sheet", [](Builder& b) { b.setText(5, 1, 1, "x"); }},
        {"row 0", [](Builder& b) { b.setNumber(0, 0, 1, 1); }},
        {"column beyond XFD", [](Builder& b) { b.setText(0, 1, 16385, "x"); }},
        {"not a finite number", [](Builder& b) { b.setNumber(0, 1, 1, 1.0 / 0.0); }},
        {"malformed merge", [](Builder& b) { b.addMerge(0, "A1:"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a builder that can give a workbook, so the later failure is owed
        // to the call. The test takes nothing from the call itself; the refusal shows when the
        // bytes are asked for and come back empty with an error.
        Builder b;
        ASSERT_EQ(b.addSheet("sheet"), 0);
        std::string error;
        EXPECT_FALSE(b.bytes(&error).empty());
        c.call(b);
        EXPECT_TRUE(b.bytes(&error).empty());
        EXPECT_FALSE(error.empty());
    }
    Builder none;
    std::string error;
    // The unnamed TempFolder lives until the checked expression ends, so it outlasts save.
    EXPECT_FALSE(none.save(TempFolder().path() + "x.xlsx", &error));
    EXPECT_EQ(error, "a workbook needs a sheet");
    Builder names;
    // These characters take 93 bytes in UTF-8, so the name passes only if the limit counts
    // characters.
    EXPECT_EQ(names.addSheet("測定記録一覧表測定記録一覧表測定記録一覧表測定記録一覧表測定記"), 0); // 31 characters
}

} // namespace
