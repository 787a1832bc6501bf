/*
 * Edits a worksheet's XML tree in place. load() parses the text, remembers the namespace prefix
 * and sheetData, and numbers rows and cells that lack a reference; cell() then finds or creates
 * the row first and the cell inside it, and save() writes the whole tree out. The forward searches
 * depend on that numbering and on ascending order, which insertion preserves. They share two
 * hints, the row and cell found last, so a search starts there when the target does not lie before
 * it.
 */
#include "xlsx/Worksheet.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <sstream>

#include "xlsx/CellRef.h"
#include "xlsx/Package.h"

// Elements of a worksheet this class edits, in the order the format keeps
// them:
//   <worksheet> ... <dimension ref="A1:C3"/> ... <sheetData>
//     <row r="2" spans="1:3" s="4" customFormat="1">
//       <c r="B2" s="3" t="str"><f>..</f><v>..</v><is>..</is><extLst/></c>
//       <extLst/>
//     </row>
//   </sheetData> ...
// A new cell takes the style of its row when the row has customFormat, else
// of the <col> that covers it, as spreadsheet programs do for cells typed in.

namespace xlsx {

namespace {

int rowNumber(const pugi::xml_node& row) { return row.attribute("r").as_int(0); }

// Gives 0 for a missing or unreadable reference, which load() takes as the sign to number the cell
// itself. The row part of the reference is ignored.
int columnOf(const pugi::xml_node& cell) {
    int row = 0, column = 0;
    return CellRef::parse(cell.attribute("r").as_string(), row, column) ? column : 0;
}

// Widens a "first:last" spans text to cover column.
void widenSpans(pugi::xml_node row, int column) {
    // The attribute may list several spans separated by spaces; they are merged into one. "1:3
    // 5:9" widened to column 12 becomes "1:12". A row without the attribute does not get one.
    pugi::xml_attribute spans = row.attribute("spans");
    if (!spans) return;
    int first = 0, last = 0;
    std::istringstream in(spans.as_string());
    std::string part;
    while (in >> part) {
        std::size_t colon = part.find(':');
        int a = std::atoi(part.substr(0, colon).c_str());
        int b = colon == std::string::npos ? a : std::atoi(part.substr(colon + 1).c_str());
        if (a > 0 && (first == 0 || a < first)) first = a;
        if (b > last) last = b;
    }
    // When no span could be read, first and last are still 0 and the result covers just the new
    // column, such as "5:5".
    if (first == 0 || column < first) first = column;
    if (column > last) last = column;
    spans.set_value((std::to_string(first) + ":" + std::to_string(last)).c_str());
}

} // namespace

Worksheet::Worksheet(std::string name, std::string partName) : name_(std::move(name)), partName_(std::move(partName)) {}

Worksheet::~Worksheet() = default;

std::string Worksheet::qualified(const char* localName) const { return prefix_ + localName; }

bool Worksheet::load(std::string xml, std::string* error) {
    source_ = std::move(xml);
    std::string why;
    const bool parsed = Package::parseXml(source_, doc_, partName_, why);
    pugi::xml_node root = doc_.document_element();
    if (!parsed || !Package::is(root, "worksheet")) {
        if (error) *error = parsed ? "broken XML in " + partName_ : why;
        return false;
    }
    std::string rootName = root.name();
    std::size_t colon = rootName.find(':');
    // For a root "x:worksheet" this keeps "x:", so that qualified() can simply put it before a
    // local name and new elements land in the same namespace.
    prefix_ = colon == std::string::npos ? "" : rootName.substr(0, colon + 1);
    sheetData_ = Package::child(root, "sheetData");
    if (!sheetData_) {
        if (error) *error = "no sheetData in " + partName_;
        return false;
    }
    // Rows and cells without r take the place after their predecessor; write
    // it, so that later look-ups need only the attribute.
    int r = 0;
    for (pugi::xml_node row : sheetData_.children()) {
        if (!Package::is(row, "row")) continue;
        int given = rowNumber(row);
        // Counting goes on from the last valid number: a row 5 followed by two rows without r
        // gives 5, 6, 7.
        r = CellRef::validRow(given) ? given : r + 1;
        if (!row.attribute("r")) row.append_attribute("r") = r;
        int column = 0;
        for (pugi::xml_node cell : row.children()) {
            if (!Package::is(cell, "c")) continue;
            int c = columnOf(cell);
            // The same rule within a row, restarting for each row: a cell without r after B2
            // becomes C2. An unreadable reference is overwritten, a missing one is put in as the
            // first attribute.
            column = c > 0 ? c : column + 1;
            if (c == 0) {
                pugi::xml_attribute ref = cell.attribute("r");
                (ref ? ref : cell.prepend_attribute("r")).set_value(CellRef::format(r, column).c_str());
            }
        }
    }
    return true;
}

std::string Worksheet::save() const {
    // The text is written as UTF-8, whatever the declaration said.
    for (pugi::xml_node n : doc_.children())
        if (n.type() == pugi::node_declaration)
            if (pugi::xml_attribute encoding = n.attribute("encoding")) encoding.set_value("UTF-8");
    std::ostringstream out;
    // format_raw adds no indentation or line breaks between elements. When the tree has no
    // declaration, pugixml writes a default one.
    doc_.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return std::move(out).str();
}

void Worksheet::touched(bool formulaDropped) {
    modified_ = true;
    // Once set, the flag stays set, whatever later calls pass.
    droppedFormula_ = droppedFormula_ || formulaDropped;
}

// Removes the formula from every cell of the shared group with this index; the cells and their
// stored values stay. The removal happens below the cell, so it does not disturb the loop over the
// row's children.
void Worksheet::dropSharedFormula(const std::string& sharedIndex) {
    for (pugi::xml_node row : sheetData_.children()) {
        for (pugi::xml_node cell : row.children()) {
            pugi::xml_node f = Package::child(cell, "f");
            if (f && std::strcmp(f.attribute("t").as_string(), "shared") == 0 &&
                sharedIndex == f.attribute("si").as_string())
                cell.remove_child(f);
        }
    }
}

pugi::xml_node Worksheet::findOrCreateRow(int row) {
    // The search only runs forward, so the hint serves only when its row is not past the wanted
    // one; otherwise it starts at the first child.
    pugi::xml_node r = rowHint_ && rowNumber(rowHint_) <= row ? rowHint_ : sheetData_.first_child();
    for (; r; r = r.next_sibling()) {
        if (!Package::is(r, "row")) continue;
        int n = rowNumber(r);
        if (n == row) return rowHint_ = r;
        // r is now the first later row and the new one goes before it: with rows 2 and 5, row 3 is
        // inserted before 5. If the loop runs out, r is null and the row is appended.
        if (n > row) break;
    }
    pugi::xml_node created = r ? sheetData_.insert_child_before(qualified("row").c_str(), r)
                               : sheetData_.append_child(qualified("row").c_str());
    created.append_attribute("r") = row;
    return rowHint_ = created;
}

pugi::xml_node Worksheet::findOrCreateCell(pugi::xml_node row, int rowNumber, int column) {
    pugi::xml_node before; // the first cell after column, or what follows the cells
    // The hint may belong to another row, hence the check of its parent.
    pugi::xml_node start =
        cellHint_ && cellHint_.parent() == row && columnOf(cellHint_) <= column ? cellHint_ : row.first_child();
    for (pugi::xml_node c = start; c; c = c.next_sibling()) {
        if (!Package::is(c, "c")) {
            // Elements such as extLst must stay behind the cells. The first one met is remembered
            // as the insertion point in case no later cell turns up.
            if (!before && c.type() == pugi::node_element) before = c;
            continue;
        }
        int n = columnOf(c);
        if (n == column) return cellHint_ = c;
        if (n > column) {
            before = c;
            break;
        }
    }
    pugi::xml_node cell =
        before ? row.insert_child_before(qualified("c").c_str(), before) : row.append_child(qualified("c").c_str());
    cell.append_attribute("r") = CellRef::format(rowNumber, column).c_str();

    // The style a typed-in cell gets: the row's, else its column's.
    std::string style;
    if (row.attribute("customFormat").as_bool() && row.attribute("s"))
        style = row.attribute("s").as_string();
    else if (pugi::xml_node cols = Package::child(doc_.document_element(), "cols"))
        for (pugi::xml_node col : cols.children())
            if (Package::is(col, "col") && column >= col.attribute("min").as_int() &&
                column <= col.attribute("max").as_int()) {
                // The first col that covers the column decides, even when it has no style; the new
                // cell then gets none.
                if (col.attribute("style")) style = col.attribute("style").as_string();
                break;
            }
    // A cell without s has style 0 anyway, so that value is not written.
    if (!style.empty() && style != "0") cell.append_attribute("s") = style.c_str();
    // Reached for new cells only; a cell that was found has returned above.
    widenSpans(row, column);
    widenDimension(rowNumber, column);
    return cellHint_ = cell;
}

void Worksheet::widenDimension(int row, int column) {
    pugi::xml_node dimension = Package::child(doc_.document_element(), "dimension");
    // With no dimension element the node is null, and pugixml then gives a null attribute, so
    // nothing is created.
    pugi::xml_attribute ref = dimension.attribute("ref");
    if (!ref) return;
    std::optional<CellRange> range = CellRef::parseRange(ref.as_string());
    // An unreadable range is replaced by the new cell alone. Otherwise the range grows: B2:C3 with
    // a cell at A5 becomes A2:C5.
    CellRange r = range.value_or(CellRange{row, column, row, column});
    r.firstRow = std::min(r.firstRow, row);
    r.firstColumn = std::min(r.firstColumn, column);
    r.lastRow = std::max(r.lastRow, row);
    r.lastColumn = std::max(r.lastColumn, column);
    ref.set_value(CellRef::formatRange(r).c_str());
}

Cell Worksheet::cell(int row, int column) {
    // sheetData_ is null until load() has found it, so a cell asked for earlier is an invalid
    // handle. Past this test the tree may gain elements even if the caller only reads; that alone
    // leaves modified_ unchanged, as touched() sets it.
    if (!sheetData_ || !CellRef::validRow(row) || !CellRef::validColumn(column)) return {};
    pugi::xml_node r = findOrCreateRow(row);
    return Cell(this, findOrCreateCell(r, row, column));
}

} // namespace xlsx
