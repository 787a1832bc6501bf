/*
 * Collects sheets, cells, sizes, merges and formats in memory and turns them into a workbook
 * package when bytes or save is called. A setter given a bad argument changes no sheet and leaves
 * a message in refused_, after which bytes yields an empty string and that message. Sheets must be
 * added before the calls that take their index, and cells carry the number addFormat returned.
 * Rendering the sheets fills the shared string table, so bytes does that before it writes the
 * table; the style entries follow the order of formats_, which keeps the cells' format numbers
 * right.
 */
#include "xlsx/Builder.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include <pugixml.hpp>

#include "xlsx/CellRef.h"
#include "xlsx/NumberText.h"
#include "xlsx/Package.h"
#include "xlsx/SheetContents.h"
#include "xlsx/TextEscape.h"

// Parts written, in this order:
//   [Content_Types].xml, _rels/.rels, xl/workbook.xml,
//   xl/_rels/workbook.xml.rels, xl/styles.xml, xl/sharedStrings.xml,
//   xl/worksheets/sheet1.xml .. sheetN.xml, xl/vbaProject.bin (macro-enabled)
// Each format gets its own font, border and (when solid) fill; custom number
// format codes get ids from 164 on.

namespace xlsx {

namespace {

constexpr const char* MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* PKG_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships";
// A stem to which the kind of part is appended, as in "worksheet" or "styles"; REL_NS, without the
// closing slash, is the namespace of the r: prefix.
constexpr const char* REL_TYPE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr const char* VBA_REL_TYPE = "http://schemas.microsoft.com/office/2006/relationships/vbaProject";
constexpr const char* WORKBOOK_TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
// Also a stem: bytes appends "worksheet+xml", "styles+xml" or "sharedStrings+xml".
constexpr const char* CT = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
// Lower ids are kept for built-in formats, which a CellFormat selects through numberFormatId.
constexpr int FIRST_CUSTOM_FORMAT = 164;

// OOXML spellings of the lower-case border style names.
constexpr std::pair<const char*, const char*> BORDER_NAMES[] = {
    {"dashdot", "dashDot"},
    {"dashdotdot", "dashDotDot"},
    {"dashed", "dashed"},
    {"dotted", "dotted"},
    {"double", "double"},
    {"hair", "hair"},
    {"medium", "medium"},
    {"mediumdashdot", "mediumDashDot"},
    {"mediumdashdotdot", "mediumDashDotDot"},
    {"mediumdashed", "mediumDashed"},
    {"slantdashdot", "slantDashDot"},
    {"thick", "thick"},
    {"thin", "thin"},
};

// Raw format adds no indentation or line breaks, so no white space appears in the parts that
// nobody put there.
std::string xmlText(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return std::move(out).str();
}

// Starts a part with its declaration and root element. pugixml treats xmlns as an ordinary
// attribute, and children appended later fall under it in the saved text. The returned node is a
// handle into doc and must not outlive it.
pugi::xml_node root(pugi::xml_document& doc, const char* name, const char* ns) {
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
    pugi::xml_node r = doc.append_child(name);
    r.append_attribute("xmlns") = ns;
    return r;
}

// Used in place of pugixml's own conversion of doubles, which writes up to 17 digits and would
// turn 0.1 into 0.10000000000000001.
std::string number(double value) { return NumberText::shortest(value); }

bool validSheetName(const std::string& name) {
    // Empty is tested first because front and back need a character. An apostrophe at either end
    // would clash with the quotes around sheet names in formulas, as in 'My sheet'!A1.
    if (name.empty() || name.front() == '\'' || name.back() == '\'') return false;
    // Characters, not bytes: count the UTF-8 lead bytes.
    std::size_t characters = std::count_if(name.begin(), name.end(),
                                           [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; });
    // 31 letters "é" take 62 bytes but count as 31 and pass.
    return characters <= 31 && name.find_first_of(":\\/?*[]") == std::string::npos;
}

// For comparing names without regard to case: "Data" and "DATA" count as repeated. It works byte
// by byte, so in the C locale letters outside ASCII stay as they are and "É" differs from "é". The
// cast keeps negative chars out of tolower, where they are undefined.
std::string folded(const std::string& name) {
    std::string out = name;
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// The side's element is appended even without a style, where it stands for no line. The style is
// compared as given, so it must be in lower case; a name outside the table writes no attribute.
void addBorderSide(pugi::xml_node border, const char* side, const Border& b) {
    pugi::xml_node n = border.append_child(side);
    for (const auto& [lower, ooxml] : BORDER_NAMES)
        if (b.style == lower) n.append_attribute("style") = ooxml;
    // A colour is written only when a style was, since a side without a style draws nothing.
    if (!b.rgb.empty() && n.attribute("style")) n.append_child("color").append_attribute("rgb") = b.rgb.c_str();
}

// Must name the same fields as the alignment block in stylesXml; a field added only there would be
// lost whenever it is the only one set.
bool hasAlignment(const CellFormat& f) {
    return !f.horizontal.empty() || !f.vertical.empty() || f.textRotation != 0 || f.wrapText || f.shrinkToFit;
}

bool hasBorder(const CellFormat& f) {
    return !f.left.style.empty() || !f.right.style.empty() || !f.top.style.empty() || !f.bottom.style.empty() ||
           !f.diagonal.style.empty();
}

} // namespace

// Returns the sheet's index from 0, which the setters take, or -1 when the name is refused.
int Builder::addSheet(const std::string& name, bool hidden) {
    bool repeated = std::any_of(sheets_.begin(), sheets_.end(),
                                [&](const SheetEntry& s) { return folded(s.name) == folded(name); });
    if (!validSheetName(name) || repeated) {
        refused_ = "invalid or repeated sheet name '" + name + "'";
        return -1;
    }
    SheetEntry sheet;
    sheet.name = name;
    sheet.hidden = hidden;
    sheets_.push_back(std::move(sheet));
    return static_cast<int>(sheets_.size()) - 1;
}

// Numbers start at 1, since the size is taken after the push; 0 remains the default format that
// stylesXml puts in front. Equal formats are not merged, so callers should keep and reuse the
// number.
int Builder::addFormat(const CellFormat& format) {
    formats_.push_back(format);
    return static_cast<int>(formats_.size());
}

// The common check of the setters: an unknown sheet or a position out of range is noted in
// refused_, where a later refusal replaces an earlier one. The pointer leads into sheets_ and is
// good only until the next addSheet, which may move the entries.
Builder::SheetEntry* Builder::sheetAt(int sheet, int row, int column) {
    if (sheet < 0 || static_cast<std::size_t>(sheet) >= sheets_.size()) {
        refused_ = "no sheet " + std::to_string(sheet);
        return nullptr;
    }
    if (!CellRef::validRow(row) || !CellRef::validColumn(column)) {
        refused_ = "position out of range: row " + std::to_string(row) + ", column " + std::to_string(column);
        return nullptr;
    }
    return &sheets_[static_cast<std::size_t>(sheet)];
}

void Builder::setText(int sheet, int row, int column, const std::string& text, int format) {
    // Setting a cell again replaces its content, kind and format together. The key puts the row
    // before the column, an order sheetXml relies on. The format must be 0 or a result of
    // addFormat, as it is written out unchecked.
    if (SheetEntry* s = sheetAt(sheet, row, column)) s->cells[{row, column}] = {CellEntry::Text, text, 0.0, format};
}

void Builder::setNumber(int sheet, int row, int column, double value, int format) {
    // Infinity and NaN give an empty text; they are refused before a cell is made, because a cell
    // value has no spelling for them.
    if (NumberText::shortest(value).empty()) {
        refused_ = "not a finite number";
        return;
    }
    if (SheetEntry* s = sheetAt(sheet, row, column)) s->cells[{row, column}] = {CellEntry::Number, "", value, format};
}

void Builder::setEmpty(int sheet, int row, int column, int format) {
    // Keeps a cell that has a format but no value, so a blank cell can still show a fill or a
    // border.
    if (SheetEntry* s = sheetAt(sheet, row, column)) s->cells[{row, column}] = {CellEntry::Empty, "", 0.0, format};
}

void Builder::setColumnWidth(int sheet, int column, double width) {
    // Row 1 merely fills the coordinate that sheetAt checks as well. Indexing creates the column's
    // entry if needed, so width and hidden can be set in either order without disturbing each
    // other.
    if (SheetEntry* s = sheetAt(sheet, 1, column)) s->columns[column].width = width;
}

void Builder::setColumnHidden(int sheet, int column, bool hidden) {
    if (SheetEntry* s = sheetAt(sheet, 1, column)) s->columns[column].hidden = hidden;
}

void Builder::setRowHeight(int sheet, int row, double points) {
    // A negative height counts as not set when the row is written, while 0 is written as a height.
    if (SheetEntry* s = sheetAt(sheet, row, 1)) s->rows[row].height = points;
}

void Builder::setRowHidden(int sheet, int row, bool hidden) {
    if (SheetEntry* s = sheetAt(sheet, row, 1)) s->rows[row].hidden = hidden;
}

void Builder::setDefaults(int sheet, double columnWidth, double rowHeight) {
    // Position 1, 1 is in range, so only the sheet index can fail here. A value of 0 or less means
    // no default of its own.
    if (SheetEntry* s = sheetAt(sheet, 1, 1)) {
        s->defaultColumnWidth = columnWidth;
        s->defaultRowHeight = rowHeight;
    }
}

void Builder::addMerge(int sheet, const std::string& range) {
    // Parsed only to test it; the text is stored and later written as the caller spelled it.
    if (!CellRef::parseRange(range)) {
        refused_ = "invalid range '" + range + "'";
        return;
    }
    if (SheetEntry* s = sheetAt(sheet, 1, 1)) s->merges.push_back(range);
}

// Any non-empty project makes the package macro-enabled: it changes the workbook's content type
// and adds a part and a relationship. Setting it empty again turns that off.
void Builder::setVbaProject(std::string bytes) { vbaProject_ = std::move(bytes); }

// Writes one worksheet, adding its texts to the string table shared by all sheets. The elements
// must keep this order, since the schema fixes it and Excel reports a file that breaks it as
// damaged: dimension, sheetViews, sheetFormatPr, cols, sheetData, mergeCells, pageMargins.
std::string Builder::sheetXml(const SheetEntry& sheet, std::vector<std::string>& strings,
                              std::map<std::string, int>& stringIndex) const {
    pugi::xml_document doc;
    pugi::xml_node ws = root(doc, "worksheet", MAIN_NS);
    ws.append_attribute("xmlns:r") = REL_NS;

    CellRange used;
    for (const auto& [pos, cell] : sheet.cells) {
        // The cells come sorted by row and then column, so the first cell fixes the first row and
        // the latest one the last row; only the columns need min and max. B2 followed by A5 starts
        // as B2:B2 and ends as A2:B5.
        if (used.empty()) used = {pos.first, pos.second, pos.first, pos.second};
        used.firstColumn = std::min(used.firstColumn, pos.second);
        used.lastColumn = std::max(used.lastColumn, pos.second);
        used.lastRow = pos.first;
    }
    // The formatted range is a temporary that lives until the end of this statement, and pugixml
    // copies the text, so the pointer is good long enough.
    ws.append_child("dimension").append_attribute("ref") = used.empty() ? "A1" : CellRef::formatRange(used).c_str();
    // Refers to the single workbookView that workbookXml writes.
    ws.append_child("sheetViews").append_child("sheetView").append_attribute("workbookViewId") = 0;

    if (sheet.defaultColumnWidth > 0.0 || sheet.defaultRowHeight > 0.0) {
        pugi::xml_node f = ws.append_child("sheetFormatPr");
        if (sheet.defaultColumnWidth > 0.0)
            f.append_attribute("defaultColWidth") = number(sheet.defaultColumnWidth).c_str();
        // Required by the schema; 15 is what the reader takes without it.
        f.append_attribute("defaultRowHeight") =
            number(sheet.defaultRowHeight > 0.0 ? sheet.defaultRowHeight : 15.0).c_str();
    }
    if (!sheet.columns.empty()) {
        pugi::xml_node cols = ws.append_child("cols");
        for (const auto& [column, entry] : sheet.columns) {
            pugi::xml_node col = cols.append_child("col");
            col.append_attribute("min") = column;
            col.append_attribute("max") = column;
            // The col element gets a width even when the column is only hidden: first its own,
            // then the sheet's default, then Excel's. A hidden column in a sheet with default 12
            // is written with width 12 and without customWidth.
            double width = entry.width >= 0.0 ? entry.width
                                              : (sheet.defaultColumnWidth > 0.0 ? sheet.defaultColumnWidth
                                                                                : SheetContents::EXCEL_COLUMN_WIDTH);
            col.append_attribute("width") = number(width).c_str();
            if (entry.width >= 0.0) col.append_attribute("customWidth") = 1;
            if (entry.hidden) col.append_attribute("hidden") = 1;
        }
    }

    pugi::xml_node data = ws.append_child("sheetData");
    auto rowInfo = sheet.rows.begin();
    auto cell = sheet.cells.begin();
    // Rows with cells and rows with only a height or hidden flag, merged in order.
    while (rowInfo != sheet.rows.end() || cell != sheet.cells.end()) {
        // Takes the smaller of the two next rows, or the one left when the other list is done; the
        // loop condition ensures that one is. Heights for rows 2 and 5 with cells in rows 2 and 3
        // give rows 2, 3 and 5, as rows must ascend.
        int r = cell == sheet.cells.end()     ? rowInfo->first
                : rowInfo == sheet.rows.end() ? cell->first.first
                                              : std::min(rowInfo->first, cell->first.first);
        pugi::xml_node row = data.append_child("row");
        row.append_attribute("r") = r;
        if (rowInfo != sheet.rows.end() && rowInfo->first == r) {
            if (rowInfo->second.height >= 0.0) {
                row.append_attribute("ht") = number(rowInfo->second.height).c_str();
                // Marks the height as set by hand, so Excel keeps it rather than fitting the row
                // to its content.
                row.append_attribute("customHeight") = 1;
            }
            if (rowInfo->second.hidden) row.append_attribute("hidden") = 1;
            // Either this step or the cell loop below moves forward in each pass, which is what
            // ends the outer loop.
            ++rowInfo;
        }
        for (; cell != sheet.cells.end() && cell->first.first == r; ++cell) {
            const CellEntry& e = cell->second;
            pugi::xml_node c = row.append_child("c");
            c.append_attribute("r") = CellRef::format(r, cell->first.second).c_str();
            // A cell without s takes entry 0 of cellXfs, the default format.
            if (e.format != 0) c.append_attribute("s") = e.format;
            if (e.kind == CellEntry::Text) {
                c.append_attribute("t") = "s";
                // The map and the list grow together, so the list's size is the next free index.
                // emplace leaves a known text alone and returns its entry: "a", "b", "a" become 0,
                // 1, 0.
                auto [it, added] = stringIndex.emplace(e.text, static_cast<int>(strings.size()));
                if (added) strings.push_back(e.text);
                c.append_child("v").text() = it->second;
            } else if (e.kind == CellEntry::Number) {
                c.append_child("v").text() = number(e.number).c_str();
            }
        }
    }
    // Left out when there are no merges, because the schema does not allow an empty mergeCells.
    if (!sheet.merges.empty()) {
        pugi::xml_node merges = ws.append_child("mergeCells");
        merges.append_attribute("count") = static_cast<unsigned>(sheet.merges.size());
        for (const std::string& m : sheet.merges) merges.append_child("mergeCell").append_attribute("ref") = m.c_str();
    }
    pugi::xml_node margins = ws.append_child("pageMargins");
    // The schema wants all six margins once the element exists; the values are in inches.
    for (auto [name, value] :
         {std::pair{"left", 0.7}, {"right", 0.7}, {"top", 0.75}, {"bottom", 0.75}, {"header", 0.3}, {"footer", 0.3}})
        margins.append_attribute(name) = value;
    return xmlText(doc);
}

// Appends the containers first, in the order the schema asks for, and then fills several of them
// in one pass over the formats. The counts come last, when the numbers are final.
std::string Builder::stylesXml() const {
    pugi::xml_document doc;
    pugi::xml_node ss = root(doc, "styleSheet", MAIN_NS);
    pugi::xml_node numFmts = ss.append_child("numFmts");
    pugi::xml_node fonts = ss.append_child("fonts");
    pugi::xml_node fills = ss.append_child("fills");
    pugi::xml_node borders = ss.append_child("borders");
    // The one base entry that the xfId 0 of the cell formats and of the "Normal" style points to.
    ss.append_child("cellStyleXfs").append_child("xf");
    pugi::xml_node xfs = ss.append_child("cellXfs");
    pugi::xml_node cellStyle = ss.append_child("cellStyles").append_child("cellStyle");
    cellStyle.append_attribute("name") = "Normal";
    cellStyle.append_attribute("xfId") = 0;
    cellStyle.append_attribute("builtinId") = 0;
    for (const char* a : {"numFmtId", "fontId", "fillId", "borderId"})
        ss.child("cellStyleXfs").child("xf").append_attribute(a) = 0;

    // Excel reserves the first two fills for none and gray125 whatever the file says, so both are
    // written and real fills start at 2.
    fills.append_child("fill").append_child("patternFill").append_attribute("patternType") = "none";
    fills.append_child("fill").append_child("patternFill").append_attribute("patternType") = "gray125";

    // With the default format in front, position i equals the number addFormat returned, and cells
    // can use that number directly as their s attribute.
    std::vector<CellFormat> all{CellFormat{}};
    all.insert(all.end(), formats_.begin(), formats_.end());
    int customId = FIRST_CUSTOM_FORMAT;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const CellFormat& f = all[i];
        // Each format adds exactly one font and one border, which is why fontId and borderId below
        // can simply be i.
        pugi::xml_node font = fonts.append_child("font");
        if (f.bold) font.append_child("b");
        font.append_child("sz").append_attribute("val") = number(f.fontSize).c_str();
        if (!f.fontColor.empty()) font.append_child("color").append_attribute("rgb") = f.fontColor.c_str();
        font.append_child("name").append_attribute("val") = "Calibri";
        font.append_child("family").append_attribute("val") = 2;

        int fillId = 0;
        if (!f.fillColor.empty()) {
            pugi::xml_node pattern = fills.append_child("fill").append_child("patternFill");
            pattern.append_attribute("patternType") = "solid";
            // A solid pattern is painted in its foreground colour, so the fill colour goes here
            // and not into bgColor.
            pattern.append_child("fgColor").append_attribute("rgb") = f.fillColor.c_str();
            pattern.append_child("bgColor").append_attribute("indexed") = 64;
            // Fills are added only for formats with a colour, so the id is counted and not taken
            // from i: after the first one there are three fills and its id is 2.
            fillId = static_cast<int>(std::distance(fills.begin(), fills.end())) - 1;
        }

        pugi::xml_node border = borders.append_child("border");
        if (f.diagonalUp) border.append_attribute("diagonalUp") = 1;
        if (f.diagonalDown) border.append_attribute("diagonalDown") = 1;
        addBorderSide(border, "left", f.left);
        addBorderSide(border, "right", f.right);
        addBorderSide(border, "top", f.top);
        addBorderSide(border, "bottom", f.bottom);
        addBorderSide(border, "diagonal", f.diagonal);

        int numFmtId = f.numberFormatId;
        // A code of its own wins over numberFormatId. Ids advance only for formats with a code: if
        // the first and third have one, they get 164 and 165.
        if (!f.numberFormatCode.empty()) {
            numFmtId = customId++;
            pugi::xml_node n = numFmts.append_child("numFmt");
            n.append_attribute("numFmtId") = numFmtId;
            n.append_attribute("formatCode") = f.numberFormatCode.c_str();
        }

        pugi::xml_node xf = xfs.append_child("xf");
        xf.append_attribute("numFmtId") = numFmtId;
        xf.append_attribute("fontId") = static_cast<unsigned>(i);
        xf.append_attribute("fillId") = fillId;
        xf.append_attribute("borderId") = static_cast<unsigned>(i);
        xf.append_attribute("xfId") = 0;
        // The default entry ends here, without apply flags; the others use them to say that their
        // own settings hold rather than those of the base entry.
        if (i == 0) continue;
        if (numFmtId != 0) xf.append_attribute("applyNumberFormat") = 1;
        xf.append_attribute("applyFont") = 1;
        if (fillId != 0) xf.append_attribute("applyFill") = 1;
        if (hasBorder(f)) xf.append_attribute("applyBorder") = 1;
        if (hasAlignment(f)) {
            xf.append_attribute("applyAlignment") = 1;
            pugi::xml_node a = xf.append_child("alignment");
            if (!f.horizontal.empty()) a.append_attribute("horizontal") = f.horizontal.c_str();
            if (!f.vertical.empty()) a.append_attribute("vertical") = f.vertical.c_str();
            if (f.textRotation != 0) a.append_attribute("textRotation") = f.textRotation;
            if (f.wrapText) a.append_attribute("wrapText") = 1;
            if (f.shrinkToFit) a.append_attribute("shrinkToFit") = 1;
        }
    }
    // Nodes are handles, so passing one by value still changes the document. Run any earlier, this
    // would record too small a number.
    auto count = [](pugi::xml_node n) {
        n.prepend_attribute("count") = static_cast<unsigned>(std::distance(n.begin(), n.end()));
    };
    // Without custom codes the element has to go, since the schema does not allow an empty
    // numFmts.
    if (numFmts.first_child())
        count(numFmts);
    else
        ss.remove_child(numFmts);
    for (pugi::xml_node n : {fonts, fills, borders, ss.child("cellStyleXfs"), xfs, ss.child("cellStyles")}) count(n);
    return xmlText(doc);
}

std::string Builder::workbookXml() const {
    pugi::xml_document doc;
    pugi::xml_node wb = root(doc, "workbook", MAIN_NS);
    wb.append_attribute("xmlns:r") = REL_NS;
    // The active tab must be a visible sheet.
    std::size_t active = 0;
    while (active + 1 < sheets_.size() && sheets_[active].hidden) ++active;
    pugi::xml_node view = wb.append_child("bookViews").append_child("workbookView");
    // Counted from 0, unlike sheetId below: with the first two sheets hidden and the third visible
    // it is 2.
    view.append_attribute("activeTab") = static_cast<unsigned>(active);
    pugi::xml_node sheets = wb.append_child("sheets");
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
        pugi::xml_node s = sheets.append_child("sheet");
        s.append_attribute("name") = sheets_[i].name.c_str();
        s.append_attribute("sheetId") = static_cast<unsigned>(i + 1);
        if (sheets_[i].hidden) s.append_attribute("state") = "hidden";
        // Must match the ids that bytes gives the worksheet relationships, which also run from
        // rId1 in sheet order; otherwise a name would open another sheet's content.
        s.append_attribute("r:id") = ("rId" + std::to_string(i + 1)).c_str();
    }
    return xmlText(doc);
}

// Builds the whole package in memory and changes nothing in the builder, so it can be called again
// after more cells are set. An empty string means failure.
std::string Builder::bytes(std::string* error) const {
    // One refused call blocks the output, so a caller who checks only this result still learns
    // that something was left out.
    if (!refused_.empty() || sheets_.empty()) {
        if (error) *error = refused_.empty() ? "a workbook needs a sheet" : refused_;
        return "";
    }
    const bool macros = !vbaProject_.empty();
    const std::size_t n = sheets_.size();

    pugi::xml_document types;
    pugi::xml_node t = root(types, "Types", "http://schemas.openxmlformats.org/package/2006/content-types");
    auto addDefault = [&](const char* ext, const char* type) {
        pugi::xml_node d = t.append_child("Default");
        d.append_attribute("Extension") = ext;
        d.append_attribute("ContentType") = type;
    };
    // Part names here start with a slash, while the same parts are added to the archive without
    // one.
    auto addOverride = [&](const std::string& part, const std::string& type) {
        pugi::xml_node o = t.append_child("Override");
        o.append_attribute("PartName") = ("/" + part).c_str();
        o.append_attribute("ContentType") = type.c_str();
    };
    addDefault("rels", "application/vnd.openxmlformats-package.relationships+xml");
    addDefault("xml", "application/xml");
    if (macros) addDefault("bin", "application/vnd.ms-office.vbaProject");
    // The workbook's content type is what tells a macro-enabled file from a plain one, so it has
    // to change together with the project part.
    addOverride("xl/workbook.xml", macros ? Package::MACRO_ENABLED_WORKBOOK : WORKBOOK_TYPE);
    for (std::size_t i = 1; i <= n; ++i)
        addOverride("xl/worksheets/sheet" + std::to_string(i) + ".xml", std::string(CT) + "worksheet+xml");
    addOverride("xl/styles.xml", std::string(CT) + "styles+xml");
    addOverride("xl/sharedStrings.xml", std::string(CT) + "sharedStrings+xml");

    auto relsDoc = [](pugi::xml_document& doc) { return root(doc, "Relationships", PKG_REL_NS); };
    // Targets are relative to the folder of the part that owns the relationships:
    // "worksheets/sheet1.xml" in the workbook's list means xl/worksheets/sheet1.xml, while the
    // package's own list starts at the root and needs "xl/workbook.xml".
    auto addRel = [](pugi::xml_node rels, const std::string& id, const std::string& type, const std::string& target) {
        pugi::xml_node r = rels.append_child("Relationship");
        r.append_attribute("Id") = id.c_str();
        r.append_attribute("Type") = type.c_str();
        r.append_attribute("Target") = target.c_str();
    };
    pugi::xml_document packageRels;
    addRel(relsDoc(packageRels), "rId1", std::string(REL_TYPE) + "officeDocument", "xl/workbook.xml");

    pugi::xml_document workbookRels;
    pugi::xml_node wr = relsDoc(workbookRels);
    for (std::size_t i = 1; i <= n; ++i)
        addRel(wr, "rId" + std::to_string(i), std::string(REL_TYPE) + "worksheet",
               "worksheets/sheet" + std::to_string(i) + ".xml");
    // Continues after the sheets' ids to keep them unique: with two sheets, styles gets rId3, the
    // shared strings rId4 and a macro project rId5.
    addRel(wr, "rId" + std::to_string(n + 1), std::string(REL_TYPE) + "styles", "styles.xml");
    addRel(wr, "rId" + std::to_string(n + 2), std::string(REL_TYPE) + "sharedStrings", "sharedStrings.xml");
    if (macros) addRel(wr, "rId" + std::to_string(n + 3), VBA_REL_TYPE, "vbaProject.bin");

    std::vector<std::string> strings;
    std::map<std::string, int> stringIndex;
    std::vector<std::string> sheetParts;
    // Must run before the sst part is built below, because this is what fills strings; all sheets
    // share one list and one index.
    for (const SheetEntry& s : sheets_) sheetParts.push_back(sheetXml(s, strings, stringIndex));

    pugi::xml_document shared;
    pugi::xml_node sst = root(shared, "sst", MAIN_NS);
    sst.append_attribute("uniqueCount") = static_cast<unsigned>(strings.size());
    // Written in list order, since cells refer to a text by its position.
    for (const std::string& s : strings) {
        pugi::xml_node text = sst.append_child("si").append_child("t");
        std::string escaped = TextEscape::encode(s);
        bool edges = !escaped.empty() && (std::isspace(static_cast<unsigned char>(escaped.front())) ||
                                          std::isspace(static_cast<unsigned char>(escaped.back())));
        // Without this attribute, white space at the ends of a text may be dropped on reading. The
        // test looks at the encoded text, the one that is actually written.
        if (edges || escaped.find('\n') != std::string::npos) text.append_attribute("xml:space") = "preserve";
        text.text() = escaped.c_str();
    }

    Package::Output out;
    // The chain stops at the first part that cannot be added, and the later steps test ok before
    // they go on.
    bool ok = out.add("[Content_Types].xml", xmlText(types)) && out.add("_rels/.rels", xmlText(packageRels)) &&
              out.add("xl/workbook.xml", workbookXml()) &&
              out.add("xl/_rels/workbook.xml.rels", xmlText(workbookRels)) && out.add("xl/styles.xml", stylesXml()) &&
              out.add("xl/sharedStrings.xml", xmlText(shared));
    // The rendered sheets are not needed again, so each text is moved and not copied.
    for (std::size_t i = 0; ok && i < n; ++i)
        ok = out.add("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", std::move(sheetParts[i]));
    if (ok && macros) ok = out.add("xl/vbaProject.bin", vbaProject_);
    std::string message;
    // finish runs only when all parts were added. If one was not, message stays empty and the
    // general text below is reported.
    std::optional<std::string> archive = ok ? out.finish(message) : std::nullopt;
    if (!archive) {
        if (error) *error = message.empty() ? "cannot build the package" : message;
        return "";
    }
    return *archive;
}

bool Builder::save(const std::string& path, std::string* error) const {
    std::string message;
    std::string data = bytes(&message);
    // Empty data ends the test before anything is written, so a refused workbook leaves a file
    // already at path as it was. message then holds the reason from bytes, otherwise the one from
    // writing.
    if (data.empty() || !Package::writeFileAtomically(path, data, message)) {
        if (error) *error = message;
        return false;
    }
    return true;
}

} // namespace xlsx
