// The workbook writer: sheets by position and name, cells created in order,
// the written value forms, raw copies of every unchanged entry, macros, the
// calculation chain, and the atomic save; checked with our reader, openpyxl
// and LibreOffice.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "XlsxTestSupport.h"
#include "xlsx/Builder.h"
#include "xlsx/Reader.h"
#include "xlsx/Writer.h"

using namespace xlsx;
using namespace xlsxtest;

namespace {

// Compressed bytes, method and CRC of every entry of a ZIP file, by name.
struct RawEntry {
    std::string data;
    int method = 0;
    std::uint32_t crc = 0;
    // Equality covers the compressed bytes too, so an entry that was inflated and compressed again
    // with other settings counts as different even if its content is the same.
    bool operator==(const RawEntry&) const = default;
};

// The map sorts by name, so the archive's own sequence is only available through order, which gets
// the names as they are met. A file that does not open gives an empty map.
std::map<std::string, RawEntry> rawEntries(const std::string& path, std::vector<std::string>* order = nullptr) {
    std::map<std::string, RawEntry> entries;
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!z) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        RawEntry e;
        e.method = st.comp_method;
        e.crc = st.crc;
        e.data.resize(st.comp_size);
        // ZIP_FL_COMPRESSED hands out the bytes as they lie in the archive, without inflating
        // them, which is why the buffer has the size comp_size.
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), ZIP_FL_COMPRESSED);
        if (f) {
            zip_fread(f, e.data.data(), e.data.size());
            zip_fclose(f);
        }
        entries[st.name] = e;
        if (order) order->push_back(st.name);
    }
    zip_close(z);
    return entries;
}

// Reads the inflated content of one part. A package that does not open and a missing part both
// give an empty string, so compare the result with text that is not empty.
std::string partText(const std::string& path, const std::string& part) {
    Package p;
    std::string error;
    return p.open(path, error) ? p.read(part).value_or("") : "";
}

// A template as a report form might be: a styled front sheet, a hidden sheet
// between, a back sheet.
std::string makeTemplate(const TempFolder& dir, const std::string& name, const std::string& vba = "") {
    Builder b;
    CellFormat boxed;
    boxed.left = boxed.right = boxed.top = boxed.bottom = {"thin", ""};
    int front = b.addSheet("Front");
    b.addSheet("Hidden", true);
    int back = b.addSheet("Back");
    int s = b.addFormat(boxed);
    // The tests rely on these positions: A1 is text, B3 is empty but styled, D3 is text in the
    // same style, A5 is 99. Rows 2 and 4 are left out, so writing to row 4 has to insert a row
    // between existing ones.
    b.setText(front, 1, 1, "Title");
    b.setEmpty(front, 3, 2, s);
    b.setText(front, 3, 4, "old text", s);
    b.setNumber(front, 5, 1, 99);
    b.setText(back, 2, 2, "back");
    b.addMerge(front, "A1:D1");
    if (!vba.empty()) b.setVbaProject(vba);
    std::string path = dir.path() + name;
    std::string error;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns a string.
    EXPECT_TRUE(b.save(path, &error)) << error;
    return path;
}

TEST(Writer, FindsSheetsByPositionAndName) {
    TempFolder dir;
    Writer w;
    ASSERT_TRUE(w.open(makeTemplate(dir, "t.xlsx"))) << w.error();
    EXPECT_TRUE(w.isOpen());
    ASSERT_EQ(w.sheetCount(), 3);
    struct Case {
        int position;
        const char* name;
    } cases[] = {{0, ""}, {1, "Front"}, {2, "Hidden"}, {3, "Back"}, {4, ""}};
    // Sheet positions start at 1 here and include hidden sheets, while Reader::readSheet counts
    // from 0. Positions 0 and 4 lie just outside and give an empty name.
    for (const Case& c : cases) EXPECT_EQ(w.sheetName(c.position), c.name) << c.position;
    EXPECT_NE(w.worksheet("Hidden"), nullptr);
    // Asking twice gives the same object, so edits made through either pointer end up in one
    // sheet. Names are matched with their case: "back" does not find "Back".
    EXPECT_EQ(w.worksheet("Back"), w.worksheet("Back"));
    EXPECT_EQ(w.worksheet("back"), nullptr);
    EXPECT_EQ(w.worksheet("Missing"), nullptr);
    EXPECT_FALSE(w.isMacroEnabled());
    w.close();
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(w.sheetCount(), 0);
}

TEST(Writer, CellsOutsideTheSheetAreInvalid) {
    TempFolder dir;
    Writer w;
    ASSERT_TRUE(w.open(makeTemplate(dir, "t.xlsx")));
    Worksheet* ws = w.worksheet("Front");
    ASSERT_NE(ws, nullptr);
    struct Case {
        int row, column;
        bool valid;
    } cases[] = {{0, 1, false},  {1, 0, false},          {1048577, 1, false}, {1, 16385, false},
                 {-5, 3, false}, {1048576, 16384, true}, {1, 1, true}};
    for (const Case& c : cases) {
        // A position outside the sheet still yields a Cell, but an invalid one whose setters
        // return false. Callers can therefore chain cell() and a setter and check just the
        // setter's result.
        Cell cell = ws->cell(c.row, c.column);
        EXPECT_EQ(cell.valid(), c.valid) << c.row << "," << c.column;
        EXPECT_EQ(cell.setText("x"), c.valid);
    }
    EXPECT_EQ(ws->cell(1048576, 16384).row(), 1048576);
    EXPECT_EQ(ws->cell(1048576, 16384).column(), 16384);
}

// The value forms written into the sheet's XML.
TEST(Writer, WritesTextIntegersAndDoublesKeepingTheStyle) {
    TempFolder dir;
    std::string path = makeTemplate(dir, "t.xlsx");
    Writer w;
    ASSERT_TRUE(w.open(path));
    Worksheet* ws = w.worksheet("Front");
    ASSERT_NE(ws, nullptr);
    // The style index of D3, which B3 shares. Index 0 is the default format, so a value above 0
    // proves that the template's border format is in use before the writes are compared with it.
    const int styled = ws->cell(3, 4).style();
    EXPECT_GT(styled, 0);
    // Text is expected as type "str" with the characters in the cell itself, even where the cell
    // referred to a shared string before. Numbers carry no type, hence the empty string.
    struct Case {
        const char* name;
        int row, column;
        std::function<bool(Cell&)> set;
        const char* type;
        const char* value;
    } cases[] = {
        {"text over a styled shared string", 3, 4, [](Cell& c) { return c.setText("  a  b "); }, "str", "  a  b "},
        {"text over an empty styled cell", 3, 2, [](Cell& c) { return c.setText("007"); }, "str", "007"},
        {"empty text", 5, 1, [](Cell& c) { return c.setText(""); }, "str", ""},
        {"integer", 4, 3, [](Cell& c) { return c.setInteger(-3); }, "", "-3"},
        {"largest integer", 4, 1, [](Cell& c) { return c.setInteger(std::numeric_limits<std::int64_t>::max()); }, "",
         "9223372036854775807"},
        {"double, shortest form", 4, 2, [](Cell& c) { return c.setDouble(0.1); }, "", "0.1"},
        {"tiny double keeps its precision", 6, 1, [](Cell& c) { return c.setDouble(0.0000004); }, "", "4e-07"},
        {"whole double", 6, 2, [](Cell& c) { return c.setDouble(3.0); }, "", "3"},
        {"control character escaped", 7, 1, [](Cell& c) { return c.setText(std::string("a\x01z")); }, "str",
         "a_x0001_z"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Cell cell = ws->cell(c.row, c.column);
        ASSERT_TRUE(c.set(cell));
        EXPECT_EQ(cell.type(), c.type);
        EXPECT_EQ(cell.value(), c.value);
    }
    EXPECT_EQ(ws->cell(3, 4).style(), styled);
    EXPECT_EQ(ws->cell(3, 2).style(), styled);
    // This handle is taken before the two refused writes. Type "s" afterwards shows that infinity
    // and NaN leave the shared string in place instead of clearing the cell first.
    Cell untouched = ws->cell(1, 1);
    EXPECT_FALSE(ws->cell(1, 1).setDouble(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(ws->cell(1, 1).setDouble(std::nan("")));
    EXPECT_EQ(untouched.type(), "s");
    ASSERT_TRUE(w.save(path)) << w.error();

    // Rows and cells in order, spaces preserved, the dimension widened.
    pugi::xml_document doc;
    std::string xml = partText(path, "xl/worksheets/sheet1.xml");
    ASSERT_TRUE(doc.load_string(xml.c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single));
    // C4 was written before A4 and B4, and rows 4, 6 and 7 did not exist in the template.
    // Collecting the references in document order shows whether the new rows and cells were put in
    // sorted places.
    std::vector<std::string> refs;
    for (pugi::xml_node row : doc.child("worksheet").child("sheetData").children("row"))
        for (pugi::xml_node c : row.children("c")) refs.push_back(c.attribute("r").as_string());
    EXPECT_EQ(refs, (std::vector<std::string>{"A1", "B3", "D3", "A4", "B4", "C4", "A5", "A6", "B6", "A7"}));
    // Looked up in the raw text because the attribute matters as much as the spaces: without
    // xml:space="preserve" a reader may trim or drop them.
    EXPECT_NE(xml.find("<v xml:space=\"preserve\">  a  b </v>"), std::string::npos);
    // A7 is the lowest cell written, and column D stays the rightmost, so the range must reach D7.
    EXPECT_EQ(std::string(doc.child("worksheet").child("dimension").attribute("ref").as_string()), "A1:D7");
}

TEST(Writer, CellsGoInOrderWhereverTheyAreCreated) {
    TempFolder dir;
    std::string path = makeTemplate(dir, "t.xlsx");
    Writer w;
    ASSERT_TRUE(w.open(path));
    // Each number encodes its own position as row * 100 + column, so C2 holds 203 and a value that
    // landed in the wrong cell shows up in the list. The repeated C2 must replace the first one
    // and not add a second cell.
    Worksheet* ws = w.worksheet("Back");
    // Before, between and after existing rows and cells, and twice the same.
    for (auto [r, c] : {std::pair{9, 9}, {1, 5}, {2, 1}, {2, 3}, {2, 26}, {5, 2}, {2, 3}})
        ASSERT_TRUE(ws->cell(r, c).setInteger(r * 100 + c));
    ASSERT_TRUE(w.save(path));
    Reader reader;
    ASSERT_TRUE(reader.open(path)) << reader.error();
    SheetContents sheet;
    // The reader counts sheets from 0, so 2 is "Back", the third sheet.
    ASSERT_TRUE(reader.readSheet(2, sheet));
    EXPECT_EQ(cellTexts(sheet),
              (std::vector<std::string>{"E1=105", "A2=201", "B2=back", "C2=203", "Z2=226", "B5=502", "I9=909"}));
}

TEST(Writer, SavesOverTheOpenedFileAgainAndAgain) {
    TempFolder dir;
    std::string path = makeTemplate(dir, "work.xlsx");
    Writer w;
    ASSERT_TRUE(w.open(path));
    ASSERT_TRUE(w.worksheet("Front")->cell(10, 1).setText("first"));
    ASSERT_TRUE(w.save(path)) << w.error();
    // The same Writer goes on after its own save has replaced the file it was opened from. The
    // second save has to carry the first edit as well as this one, and still find the unchanged
    // entries to copy.
    ASSERT_TRUE(w.worksheet("Back")->cell(10, 1).setText("second"));
    ASSERT_TRUE(w.save(path)) << w.error();
    Reader reader;
    ASSERT_TRUE(reader.open(path));
    SheetContents front, back;
    ASSERT_TRUE(reader.readSheet(0, front));
    ASSERT_TRUE(reader.readSheet(2, back));
    EXPECT_EQ(front.cell(10, 1)->text, "first");
    EXPECT_EQ(back.cell(10, 1)->text, "second");
    EXPECT_EQ(front.cell(1, 1)->text, "Title");
    // No temp file stays behind.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST(Writer, UnchangedEntriesAreCopiedRawAndMacrosKept) {
    TempFolder dir;
    // The length is passed because the literal contains a zero byte, at which the constructor for
    // a plain C string would stop.
    const std::string vba = std::string("\xD0\xCF\x11\xE0 macro bytes \0\1\2", 19) + std::string(3000, 'v');
    for (const char* name : {"t.xlsx", "m.xlsm"}) {
        SCOPED_TRACE(name);
        bool macros = std::string(name) == "m.xlsm";
        std::string source = makeTemplate(dir, name, macros ? vba : "");
        std::string target = dir.path() + "out-" + name;
        Writer w;
        ASSERT_TRUE(w.open(source));
        EXPECT_EQ(w.isMacroEnabled(), macros);
        // "Hidden" is the second sheet, stored as sheet2.xml. Writing to it makes that one part
        // the only entry allowed to differ below.
        ASSERT_TRUE(w.worksheet("Hidden")->cell(1, 1).setText("changed"));
        ASSERT_TRUE(w.save(target)) << w.error();

        std::vector<std::string> before, after;
        auto a = rawEntries(source, &before);
        auto b = rawEntries(target, &after);
        // The entries must keep their sequence as well, which the sorted maps cannot show.
        EXPECT_EQ(before, after);
        for (const auto& [entry, raw] : a) {
            SCOPED_TRACE(entry);
            // Checks both directions: an untouched entry has to be identical down to its
            // compressed bytes, and the edited sheet has to be different, so a save that wrote
            // nothing fails as well.
            EXPECT_EQ(b[entry] == raw, entry != "xl/worksheets/sheet2.xml");
        }
        if (macros) {
            // Compared inside EXPECT_TRUE, so a mismatch does not print thousands of binary bytes.
            EXPECT_TRUE(partText(target, "xl/vbaProject.bin") == vba);
        }
        Writer again;
        ASSERT_TRUE(again.open(target));
        EXPECT_EQ(again.isMacroEnabled(), macros);
    }
}

TEST(Writer, StoredEntriesOfAnotherZipWriterStayStored) {
    XLSX_REQUIRE_OPENPYXL();
    TempFolder dir;
    std::string path = dir.path() + "py.xlsx";
    // openpyxl writes the workbook, then zipfile appends one uncompressed entry. Its content
    // repeats 50 times and would shrink if deflated, so a writer that recompressed it would change
    // both method and bytes. The raw string leaves \x00 for Python to interpret.
    Outcome made = python(R"(
import sys, zipfile
from openpyxl import Workbook
wb = Workbook()
wb.active["A1"] = "x"
wb.save(sys.argv[1])
with zipfile.ZipFile(sys.argv[1], "a") as z:
    z.writestr(zipfile.ZipInfo("xl/media/extra.bin", (2020, 1, 2, 3, 4, 6)), b"stored \x00 bytes" * 50, zipfile.ZIP_STORED)
)",
                          {path});
    ASSERT_EQ(made.status, 0) << made.output;
    Writer w;
    ASSERT_TRUE(w.open(path)) << w.error();
    // The sheet is looked up by position, so the test does not depend on the name openpyxl gives
    // its first sheet.
    ASSERT_TRUE(w.worksheet(w.sheetName(1))->cell(2, 2).setInteger(5));
    std::string out = dir.path() + "out.xlsx";
    ASSERT_TRUE(w.save(out)) << w.error();
    auto a = rawEntries(path);
    auto b = rawEntries(out);
    // ZIP_CM_STORE is 0, which is also the default method of a RawEntry that operator[] creates
    // for an unknown name. The comparison with the source entry on the next line is what shows
    // that the entry is present.
    EXPECT_EQ(b["xl/media/extra.bin"].method, ZIP_CM_STORE);
    EXPECT_TRUE(b["xl/media/extra.bin"] == a["xl/media/extra.bin"]);
    EXPECT_TRUE(b["xl/styles.xml"] == a["xl/styles.xml"]);
}

// A sheet with a plain formula, a shared formula over B1:B3 and a calculation
// chain naming them.
std::vector<std::pair<std::string, std::string>> formulaParts() {
    // B1 is the master of the shared formula: it holds the text and the range. B2 and B3 only
    // refer to it by si="0", so they have no formula of their own once B1 loses its text.
    auto parts = workbookParts({"<dimension ref=\"A1:B3\"/><sheetData>"
                                "<row r=\"1\" spans=\"1:2\"><c r=\"A1\"><f>1+1</f><v>2</v></c>"
                                "<c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" si=\"0\">A1*2</f><v>4</v></c></row>"
                                "<row r=\"2\"><c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>0</v></c></row>"
                                "<row r=\"3\"><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>0</v></c></row>"
                                "</sheetData>"});
    // A chain belongs to a package in three places: its content type, its relationship from the
    // workbook, and the part itself. replace() with length 0 inserts the first two just before the
    // closing tags.
    for (auto& [name, data] : parts) {
        if (name == "[Content_Types].xml")
            data.replace(data.find("</Types>"), 0,
                         "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"application/vnd.openxmlformats-"
                         "officedocument.spreadsheetml.calcChain+xml\"/>");
        if (name == "xl/_rels/workbook.xml.rels")
            data.replace(data.find("</Relationships>"), 0,
                         "<Relationship Id=\"rCC\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                         "relationships/calcChain\" Target=\"calcChain.xml\"/>");
    }
    parts.emplace_back("xl/calcChain.xml",
                       std::string("<calcChain xmlns=\"") + MAIN_NS +
                           "\"><c r=\"A1\" i=\"1\"/><c r=\"B1\"/><c r=\"B2\"/><c r=\"B3\"/></calcChain>");
    return parts;
}

TEST(Writer, ValueOverAFormulaDropsItAndTheCalculationChain) {
    TempFolder dir;
    std::string path = dir.path() + "f.xlsx";
    writeFile(path, packageOf(formulaParts()));
    struct Case {
        const char* name;
        int row, column;
        bool chainDropped;
        std::vector<bool> formulas; // A1, B1, B2, B3 after the write
    } cases[] = {
        {"a cell without formula keeps everything", 5, 5, false, {true, true, true, true}},
        {"a plain formula", 1, 1, true, {false, true, true, true}},
        {"a shared formula's dependent", 3, 2, true, {true, true, true, false}},
        {"a shared formula's master takes its dependents", 1, 2, true, {true, false, false, false}},
    };
    // The cases all start from the same source file, since each one saves to out.xlsx and leaves
    // path alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Writer w;
        ASSERT_TRUE(w.open(path)) << w.error();
        ASSERT_TRUE(w.worksheet("Sheet1")->cell(c.row, c.column).setDouble(7.5));
        std::string out = dir.path() + "out.xlsx";
        ASSERT_TRUE(w.save(out)) << w.error();

        Package p;
        std::string error;
        ASSERT_TRUE(p.open(out, error));
        // The chain goes as a whole as soon as one formula is overwritten, even if others remain.
        // Part, relationship and content type must vanish together, because a reference to a
        // missing part would make the package inconsistent.
        EXPECT_EQ(p.has("xl/calcChain.xml"), !c.chainDropped);
        EXPECT_EQ(p.read("xl/_rels/workbook.xml.rels")->find("calcChain") == std::string::npos, c.chainDropped);
        EXPECT_EQ(p.read("[Content_Types].xml")->find("calcChain") == std::string::npos, c.chainDropped);

        Reader reader;
        ASSERT_TRUE(reader.open(out)) << reader.error();
        SheetContents sheet;
        ASSERT_TRUE(reader.readSheet(0, sheet));
        std::vector<bool> formulas;
        // The pairs are A1, B1, B2, B3, the sequence the expected vectors use. Writing to B1 gives
        // {true, false, false, false}, as its two dependents lose their formula with it.
        for (auto [r, col] : {std::pair{1, 1}, {1, 2}, {2, 2}, {3, 2}}) formulas.push_back(sheet.cell(r, col)->formula);
        EXPECT_EQ(formulas, c.formulas);
        // Dependents that lost their formula keep their cached values.
        EXPECT_EQ(sheet.cell(2, 2)->text, "0");
        EXPECT_EQ(sheet.cell(c.row, c.column)->text, "7.5");
    }
}

TEST(Writer, RowsAndCellsWithoutReferencesAndPrefixedSheets) {
    // Neither rows nor cells carry an r attribute here, so their place follows from counting: the
    // second cell of the first row is B1, the cell of the second row is A2.
    auto parts =
        workbookParts({"<sheetData><row><c><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c></row></sheetData>"});
    auto prefixed = workbookParts({""});
    // Relies on workbookParts putting the worksheet last. The whole part is replaced by one whose
    // elements all carry the prefix x.
    prefixed.back().second =
        "<x:worksheet xmlns:x=\"" + std::string(MAIN_NS) +
        "\"><x:sheetData><x:row r=\"2\"><x:c r=\"B2\"><x:v>5</x:v></x:c></x:row></x:sheetData></x:worksheet>";
    TempFolder dir;
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> parts;
        // Serves twice: entries ending in x are written by the test, and the full list, in sheet
        // order, is what the reader must find after the save.
        std::vector<std::string> cells;
        const char* xml;
    } cases[] = {
        {"implicit references", parts, {"A1=1", "B1=2", "C1=x", "A2=3", "B2=x"}, "<row r=\"2\"><c r=\"A2\">"},
        {"prefixed elements", prefixed, {"C1=x", "B2=5"}, "<x:row r=\"1\"><x:c r=\"C1\" t=\"str\"><x:v>x</x:v>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.path() + "r.xlsx";
        writeFile(path, packageOf(c.parts));
        Writer w;
        ASSERT_TRUE(w.open(path)) << w.error();
        Worksheet* ws = w.worksheet("Sheet1");
        ASSERT_NE(ws, nullptr) << w.error();
        for (const std::string& cell : c.cells) {
            if (cell.back() != 'x') continue;
            int row = 0, column = 0;
            // Takes the part before the equals sign: "C1=x" gives "C1", which parses to row 1,
            // column 3.
            ASSERT_TRUE(CellRef::parse(cell.substr(0, cell.find('=')), row, column));
            ASSERT_TRUE(ws->cell(row, column).setText("x"));
        }
        ASSERT_TRUE(w.save(path)) << w.error();
        Reader reader;
        ASSERT_TRUE(reader.open(path)) << reader.error();
        SheetContents sheet;
        ASSERT_TRUE(reader.readSheet(0, sheet)) << reader.error();
        EXPECT_EQ(cellTexts(sheet), c.cells);
        // The implicit places must have become explicit references in the saved sheet. In the
        // prefixed sheet, the new row, cell and value need the same prefix, or they would fall
        // outside the spreadsheet namespace.
        EXPECT_NE(partText(path, "xl/worksheets/sheet1.xml").find(c.xml), std::string::npos);
    }
}

TEST(Writer, OpenRefusesWhatIsNoWorkbook) {
    TempFolder dir;
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"text", "not a workbook", "not a ZIP archive"},
        {"ZIP without workbook", packageOf({{"a.txt", "a"}}), "not a workbook"},
        {"OLE compound file", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'), "encrypted"},
    };
    // Three ways to be no workbook, each with its own message: no ZIP at all, a ZIP without
    // workbook parts, and the OLE container that Office uses for password-protected workbooks.
    // Only a fragment of the message is compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.path() + "bad.xlsx";
        writeFile(path, c.bytes);
        Writer w;
        EXPECT_FALSE(w.open(path));
        EXPECT_FALSE(w.isOpen());
        EXPECT_NE(w.error().find(c.error), std::string::npos) << w.error();
        // Saving without an open workbook must fail too.
        EXPECT_FALSE(w.save(dir.path() + "never.xlsx"));
    }
    // The package itself is fine and only the sheet's XML is cut off. open() succeeds, and the
    // error appears when worksheet() parses the sheet, so callers have to check that pointer as
    // well.
    auto broken = workbookParts({"<sheetData><row>"});
    std::string path = dir.path() + "broken.xlsx";
    writeFile(path, packageOf(broken));
    Writer w;
    ASSERT_TRUE(w.open(path));
    EXPECT_EQ(w.worksheet("Sheet1"), nullptr);
    EXPECT_EQ(w.error(), "broken XML in xl/worksheets/sheet1.xml (Start-end tags mismatch)");
}

// A template whose cell nests 30,000 elements: editing that cell would free
// the nested tree recursively, which overflows a phone's 1 MB worker stack.
// The worksheet is refused when read, on such a thread too; so is one that
// inflates beyond the bound of a part.
TEST(Writer, RefusesSheetsNestedTooDeepOrTooLarge) {
    // The tags are balanced, so the sheet is well-formed and its depth is the only reason to
    // refuse it.
    std::string open, close;
    for (int i = 0; i < 30'000; ++i) open += "<x>";
    for (int i = 0; i < 30'000; ++i) close += "</x>";
    TempFolder dir;
    const std::string path = dir.path() + "deep.xlsx";
    writeFile(path, packageOf(workbookParts({"<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is>" + open + close +
                                             "</is></c></row></sheetData>"})));
    // Carries the path into the thread and the results out; the test reads them only after the
    // join. found starts as true, so a thread that returns early because open() failed makes the
    // test fail.
    struct Run {
        std::string path, error;
        bool found = true;
    } run{path, "", true};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // 1u << 20 bytes is 1 MiB. The default stack of a desktop thread is usually larger and could
    // hide an overflow.
    pthread_attr_setstacksize(&attr, 1u << 20);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer that pthread_create takes,
    // so the data has to travel through the void pointer.
    auto body = [](void* arg) -> void* {
        auto* r = static_cast<Run*>(arg);
        Writer w;
        if (!w.open(r->path)) return nullptr;
        Worksheet* ws = w.worksheet("Sheet1");
        r->found = ws != nullptr;
        r->error = w.error();
        // Reached only if the sheet was accepted; the write would then have to replace the nested
        // content, which is the step that exhausts the stack.
        if (ws) ws->cell(1, 1).setText("filled");
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, body, &run), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_FALSE(run.found);
    EXPECT_EQ(run.error.rfind("XML nested too deeply in xl/worksheets/sheet1.xml", 0), 0u) << run.error;

    // A sheet that inflates beyond what a part may be is refused too, by name.
    writeFile(path, packageOf(workbookParts({"<sheetData/>" + std::string(Package::MAX_PART_SIZE, ' ')})));
    // The spaces alone fill the bound, and the tags around them push the part over it. As above,
    // open() succeeds because the sheet is not read before worksheet() asks for it.
    Writer w;
    ASSERT_TRUE(w.open(path)) << w.error();
    EXPECT_EQ(w.worksheet("Sheet1"), nullptr);
    EXPECT_EQ(w.error(), "part xl/worksheets/sheet1.xml is too large (over 32 MiB uncompressed)");
}

TEST(Writer, FailedSaveLeavesTheOldFileAndNoTempFile) {
    TempFolder dir;
    std::string path = makeTemplate(dir, "t.xlsx");
    const std::string old = readFile(path);
    Writer w;
    ASSERT_TRUE(w.open(path));
    // Text that does not compress, so that the package outgrows the limit.
    std::string noise;
    // A fixed generator, so each run writes the same text; the unsigned product wraps by
    // definition. The letter comes from bits 16 and up, as the low bits of such a generator repeat
    // quickly.
    for (unsigned x = 1; noise.size() < 20000; x = x * 1103515245u + 12345u)
        noise += static_cast<char>('a' + (x >> 16) % 26);
    // 20,000 letters out of 26 carry about 4.7 bits each, so even well compressed they need some
    // 11,700 bytes, well above the 4096 allowed in the child.
    ASSERT_TRUE(w.worksheet("Front")->cell(1, 1).setText(noise));

    // A child process whose file size limit stops the write half-way.
    pid_t child = ::fork();
    // The child inherits the open Writer with its edit, while the limit set there does not touch
    // the parent, which has to save successfully at the end.
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exceeding the limit raises SIGXFSZ, which would kill the child. Once ignored, the write
        // fails with an error instead, and save() gets the chance to clean up and return false.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit, in bytes. The child then leaves by _exit, which runs no destructors
        // or exit handlers, so its copies of the test's objects do not clean up the folder the
        // parent still uses.
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(w.save(path) ? 0 : 3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Tells a normal exit from death by a signal. Code 3 then means that save() returned false,
    // while 0 would mean it succeeded despite the limit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_TRUE(readFile(path) == old) << "the old workbook changed";
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);

    // The temp file is created in the folder of the target, so a missing folder already fails
    // there. The next save shows that the Writer keeps its edits after a failure.
    EXPECT_FALSE(w.save(dir.path() + "no/such/folder/t.xlsx"));
    EXPECT_NE(w.error().find("temp file"), std::string::npos) << w.error();
    EXPECT_TRUE(w.save(path)) << w.error();
}

// --- The real readers ------------------------------------------------------------------

// Fills the template's sheets as an export would.
std::string exportedWorkbook(const TempFolder& dir, const std::string& name, const std::string& vba = "") {
    // The two reader tests below spell out these values, so a change here has to be made in both.
    // A1, A5 and the back sheet's B2 are left as the template wrote them, to show that old and new
    // cells live side by side.
    std::string path = makeTemplate(dir, name, vba);
    Writer w;
    EXPECT_TRUE(w.open(path));
    Worksheet* front = w.worksheet("Front");
    front->cell(3, 4).setText("  two  spaces ");
    front->cell(3, 2).setText("007");
    front->cell(4, 1).setInteger(-3);
    front->cell(4, 2).setDouble(0.0000004);
    front->cell(4, 3).setDouble(1.25);
    // Text that looks like a formula must stay text; written as a formula it would come back as 2.
    front->cell(6, 1).setText("=1+1");
    w.worksheet("Hidden")->cell(1, 1).setText("in hidden");
    w.worksheet("Back")->cell(2, 3).setInteger(42);
    EXPECT_TRUE(w.save(path)) << w.error();
    return path;
}

TEST(WriterReaders, OpenpyxlReadsValuesTypesAndSheetOrder) {
    XLSX_REQUIRE_OPENPYXL();
    TempFolder dir;
    for (const char* name : {"e.xlsx", "e.xlsm"}) {
        SCOPED_TRACE(name);
        std::string path = exportedWorkbook(dir, name, std::string(name) == "e.xlsm" ? "vba" : "");
        // The type name is printed next to the value, since the value alone would not tell 42 from
        // 42.0 or a text from a number. %r adds quotes, which makes leading and trailing spaces
        // visible.
        Outcome read = openpyxlRead(path, R"(
print("|".join("%s:%s" % (ws.title, ws.sheet_state) for ws in wb.worksheets))
for ref in ["D3", "B3", "A4", "B4", "C4", "A1", "A5", "A6"]:
    v = wb["Front"][ref].value
    print("%s=%s:%r" % (ref, type(v).__name__, v))
print("H=%r" % wb["Hidden"]["A1"].value)
print("B=%r %r" % (wb["Back"]["B2"].value, wb["Back"]["C2"].value))
print("border=%s" % wb["Front"]["D3"].border.left.style)
)");
        ASSERT_EQ(read.status, 0) << read.output;
        // "007" must stay a string with its zeros, -3 an integer and 4e-07 a float. The thin
        // border shows that D3 kept its style when its text was replaced.
        EXPECT_EQ(read.output, "Front:visible|Hidden:hidden|Back:visible\n"
                               "D3=str:'  two  spaces '\n"
                               "B3=str:'007'\n"
                               "A4=int:-3\n"
                               "B4=float:4e-07\n"
                               "C4=float:1.25\n"
                               "A1=str:'Title'\n"
                               "A5=int:99\n"
                               "A6=str:'=1+1'\n"
                               "H='in hidden'\n"
                               "B='back' 42\n"
                               "border=thin\n");
    }
}

// One case per package kind (a LibreOffice conversion each), so that no case runs long.
class WriterLibreOffice : public ::testing::TestWithParam<const char*> {};

TEST_P(WriterLibreOffice, LibreOfficeReadsEverySheet) {
    XLSX_REQUIRE_LIBREOFFICE();
    const std::string name = GetParam();
    TempFolder dir;
    // The file name from the parameter also picks the package kind: only lo.xlsm gets a macro
    // part.
    std::string path = exportedWorkbook(dir, name, name == "lo.xlsm" ? "vba" : "");
    std::map<std::string, std::string> csv = libreOfficeCsv(path, dir);
    ASSERT_FALSE(csv.empty()) << "LibreOffice did not convert " << path;
    // Checked first because operator[] would quietly add an empty text for a sheet that is
    // missing.
    ASSERT_EQ(csv.count("Front"), 1u);
    // D3 is the rightmost filled cell, so each line has four fields and three commas; row 2 is
    // empty but still gets its line. The tiny number appears in full as 0.0000004.
    EXPECT_EQ(csv["Front"], "Title,,,\n"
                            ",,,\n"
                            ",007,,  two  spaces \n"
                            "-3,0.0000004,1.25,\n"
                            "99,,,\n"
                            "=1+1,,,\n");
    // The hidden sheet is converted like the visible ones. The back sheet starts at A1 although
    // its first value is in B2, hence the empty first line and first field.
    EXPECT_EQ(csv["Hidden"], "in hidden\n");
    EXPECT_EQ(csv["Back"], ",,\n,back,42\n");
}

// "xlsx", "xlsm"
INSTANTIATE_TEST_SUITE_P(Packages, WriterLibreOffice, ::testing::Values("lo.xlsx", "lo.xlsm"),
                         [](const auto& info) { return std::string(info.param).substr(3); });

} // namespace
