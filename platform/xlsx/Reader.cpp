/*
 * Turns an .xlsx package into plain lists and values: opening loads the sheet list, the cell
 * formats and the shared strings, and each sheet is parsed only when it is asked for. Cells refer
 * to formats and shared strings by position, so those two lists must be complete before a sheet is
 * read and must keep the order of the file. The public methods forward to one Impl object, check
 * the sheet index and turn exceptions into a false result. Failures are reported as false, with
 * the reason kept in one shared error text that the next failure overwrites.
 */
#include "xlsx/Reader.h"

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "xlsx/NumberText.h"
#include "xlsx/Package.h"
#include "xlsx/TextEscape.h"

// Parts read, and what is taken from them:
//   xl/workbook.xml      <sheets><sheet name sheetId state r:id/>
//   xl/styles.xml        <numFmts>, <fonts> (sz, b, color rgb), <fills>
//                        (solid fgColor rgb), <borders>, <cellXfs>
//   xl/sharedStrings.xml <si> with <t> or rich-text runs <r><t>; phonetic
//                        runs <rPh> are left out
//   worksheets           <sheetFormatPr>, <cols>, <sheetData>, <mergeCells>
// Elements are matched by local name, so prefixed documents read the same.

namespace xlsx {

namespace {

// Border style names of the format, matched regardless of case.
constexpr const char* BORDER_STYLES[] = {
    "dashdot",       "dashdotdot",       "dashed",       "dotted",       "double", "hair", "medium",
    "mediumdashdot", "mediumdashdotdot", "mediumdashed", "slantdashdot", "thick",  "thin",
};

// Gives the lower-case form of a known style, so "mediumDashDot" becomes "mediumdashdot". A
// missing attribute, "none" and names not in the table all give "", which stands for no line.
std::string borderStyle(const char* style) {
    std::string lower(style);
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    for (const char* known : BORDER_STYLES)
        if (lower == known) return lower;
    return "";
}

// Gives "" both for a missing element and for a colour stated in another way, such as by theme or
// index, because only the rgb attribute is looked at.
std::string rgbOf(const pugi::xml_node& colour) { return colour ? colour.attribute("rgb").as_string() : ""; }

// The text of a string item: <t>, or its rich-text runs <r><t> in order.
std::string itemText(const pugi::xml_node& item) {
    std::string text;
    // A null item has no children, so an inline string cell without its <is> element ends up with
    // empty text rather than failing.
    for (pugi::xml_node c : item.children()) {
        if (Package::is(c, "t"))
            text += c.text().get();
        else if (Package::is(c, "r"))
            if (pugi::xml_node t = Package::child(c, "t")) text += t.text().get();
    }
    // Decoding runs once, on the joined text of all runs, not run by run.
    return TextEscape::decode(text);
}

// More entries than this in one list of the styles part are refused: real
// workbooks stay under Excel's 64,000 formats, and a million entries of a
// few bytes each would cost hundreds of MiB as formats.
constexpr std::size_t MAX_STYLE_ENTRIES = 65'536;

// Whether a list of the styles part has more entries than MAX_STYLE_ENTRIES.
bool tooManyEntries(const pugi::xml_node& list, std::string& error) {
    std::size_t n = 0;
    // Only elements count, since the parser keeps whitespace-only text as nodes of its own. The
    // walk stops at the first entry over the limit, and a null list counts as zero entries.
    for (pugi::xml_node e = list.first_child(); e; e = e.next_sibling())
        if (e.type() == pugi::node_element && ++n > MAX_STYLE_ENTRIES) {
            error = "more than " + std::to_string(MAX_STYLE_ENTRIES) + " entries in <" + Package::localName(list) +
                    "> of the styles";
            return true;
        }
    return false;
}

struct Font {
    // The size that applies when a font has no <sz> or its <sz> has no val.
    double size = 11.0;
    bool bold = false;
    std::string color;
};

// One entry of <borders>. The diagonal has a single style and colour, while up and down say in
// which directions it is drawn.
struct BorderSet {
    Border left, right, top, bottom, diagonal;
    bool up = false, down = false;
};

} // namespace

// State of one opened workbook. The index in formats is what a cell's s attribute holds, and the
// index in strings is the value of a t="s" cell, so entries must never be skipped or reordered.
// The sheets keep workbook order, which is the index the public methods take.
struct Reader::Impl {
    struct Sheet {
        std::string title;
        bool hidden = false;
        SheetKind kind = SheetKind::Other;
        std::string part;
    };
    Package package;
    std::string error = "no workbook open";
    std::vector<Sheet> sheets;
    std::vector<CellFormat> formats;
    std::vector<std::string> strings;

    bool open(const std::string& path);
    bool readStyles(const std::string& part);
    bool readStrings(const std::string& part);
    bool readSheet(const Sheet& sheet, SheetContents& out);
    void readCell(const pugi::xml_node& c, CellValue& cell) const;
};

// The workbook part comes first because its relationships lead to all other parts. Styles and
// shared strings are optional, but one that is present and cannot be read fails the whole open, as
// cells could not be interpreted without it.
bool Reader::Impl::open(const std::string& path) {
    sheets.clear();
    formats.clear();
    strings.clear();
    std::string workbook, type;
    if (!package.open(path, error) || !package.findWorkbook(workbook, type, error)) return false;
    pugi::xml_document doc;
    if (!package.readXml(workbook, doc, error)) return false;
    std::vector<Relationship> rels = package.relationships(workbook);
    std::map<std::string, const Relationship*> byId;
    // The map points into rels, so rels must stay alive and unchanged while the sheets are
    // matched. If an id occurs twice, the later relationship wins.
    for (const Relationship& r : rels) byId[r.id] = &r;

    for (pugi::xml_node s : Package::child(doc.document_element(), "sheets").children()) {
        if (!Package::is(s, "sheet")) continue;
        Sheet sheet;
        sheet.title = s.attribute("name").as_string();
        std::string state = s.attribute("state").as_string();
        sheet.hidden = state == "hidden" || state == "veryHidden";
        // Looked up by local name because the attribute normally carries a prefix, as in r:id. The
        // sheetId attribute is a different local name and does not match.
        auto rel = byId.find(Package::attribute(s, "id").as_string());
        // A sheet whose relationship is missing or external is still listed, with kind Other and
        // an empty part. This keeps the sheet indexes in step with the workbook, and readSheet
        // later reports that the sheet has no part.
        if (rel != byId.end() && !rel->second->external) {
            sheet.part = rel->second->target;
            const std::string& t = rel->second->type;
            // Keeps the text after the last slash, so ".../relationships/worksheet" gives
            // "worksheet" for both the transitional and the strict URIs. Without a slash, rfind
            // gives npos, adding 1 wraps to 0 and the whole text is compared.
            std::string kind = t.substr(t.rfind('/') + 1);
            sheet.kind = kind == "worksheet"    ? SheetKind::Worksheet
                         : kind == "chartsheet" ? SheetKind::Chartsheet
                                                : SheetKind::Other;
        }
        sheets.push_back(std::move(sheet));
    }
    if (auto styles = Package::find(rels, "styles"); styles && !readStyles(styles->target)) return false;
    if (auto shared = Package::find(rels, "sharedStrings"); shared && !readStrings(shared->target)) return false;
    return true;
}

bool Reader::Impl::readStyles(const std::string& part) {
    pugi::xml_document doc;
    if (!package.has(part)) return true; // a dangling relationship: no formats
    if (!package.readXml(part, doc, error)) return false;
    pugi::xml_node root = doc.document_element();
    // All five lists are checked before the first one is converted, so an oversized part is
    // refused before memory goes into fonts, fills or formats.
    for (const char* list : {"numFmts", "fonts", "fills", "borders", "cellXfs"})
        if (tooManyEntries(Package::child(root, list), error)) return false;

    // Holds only the number formats the file defines itself, by id; a later duplicate replaces an
    // earlier one.
    std::map<int, std::string> codes;
    for (pugi::xml_node n : Package::child(root, "numFmts").children())
        if (Package::is(n, "numFmt")) codes[n.attribute("numFmtId").as_int()] = n.attribute("formatCode").as_string();

    std::vector<Font> fonts;
    for (pugi::xml_node f : Package::child(root, "fonts").children()) {
        if (!Package::is(f, "font")) continue;
        Font font;
        if (pugi::xml_node sz = Package::child(f, "sz")) font.size = sz.attribute("val").as_double(11.0);
        // The bare element <b/> means bold, hence the default of true; <b val="0"/> switches it
        // off.
        if (pugi::xml_node b = Package::child(f, "b")) font.bold = b.attribute("val").as_bool(true);
        font.color = rgbOf(Package::child(f, "color"));
        fonts.push_back(std::move(font));
    }

    std::vector<std::string> fills;
    for (pugi::xml_node f : Package::child(root, "fills").children()) {
        if (!Package::is(f, "fill")) continue;
        pugi::xml_node pattern = Package::child(f, "patternFill");
        bool solid = std::strcmp(pattern.attribute("patternType").as_string(), "solid") == 0;
        // A fill that is not solid still adds an entry, an empty colour, because fillId counts
        // positions. With entries none, gray125 and solid FFFF0000, fillId 2 must find the red
        // one.
        fills.push_back(solid ? rgbOf(Package::child(pattern, "fgColor")) : "");
    }

    std::vector<BorderSet> borders;
    for (pugi::xml_node b : Package::child(root, "borders").children()) {
        if (!Package::is(b, "border")) continue;
        BorderSet set;
        // Reads one edge of the current border. The alias covers files that name the sides start
        // and end instead of left and right; an absent edge gives a Border with empty style and
        // colour.
        auto side = [&](const char* name, const char* alias) {
            pugi::xml_node n = Package::child(b, name);
            if (!n && alias) n = Package::child(b, alias);
            return Border{borderStyle(n.attribute("style").as_string()), rgbOf(Package::child(n, "color"))};
        };
        set.left = side("left", "start");
        set.right = side("right", "end");
        set.top = side("top", nullptr);
        set.bottom = side("bottom", nullptr);
        set.diagonal = side("diagonal", nullptr);
        set.up = b.attribute("diagonalUp").as_bool();
        set.down = b.attribute("diagonalDown").as_bool();
        borders.push_back(std::move(set));
    }

    for (pugi::xml_node xf : Package::child(root, "cellXfs").children()) {
        if (!Package::is(xf, "xf")) continue;
        CellFormat f;
        // A missing fontId reads as 0 and so picks the first font, and fillId and borderId work
        // likewise. An id past the end of its list leaves the defaults of CellFormat in place.
        std::size_t fontId = xf.attribute("fontId").as_uint();
        if (fontId < fonts.size()) {
            f.fontSize = fonts[fontId].size;
            f.bold = fonts[fontId].bold;
            f.fontColor = fonts[fontId].color;
        }
        std::size_t fillId = xf.attribute("fillId").as_uint();
        if (fillId < fills.size()) f.fillColor = fills[fillId];
        f.numberFormatId = xf.attribute("numFmtId").as_int();
        // Built-in formats normally have no entry in <numFmts>; for them the code stays unset and
        // the id alone identifies the format.
        if (auto code = codes.find(f.numberFormatId); code != codes.end()) f.numberFormatCode = code->second;

        pugi::xml_node align = Package::child(xf, "alignment");
        f.horizontal = align.attribute("horizontal").as_string();
        f.vertical = align.attribute("vertical").as_string();
        f.textRotation = align.attribute("textRotation").as_int();
        f.wrapText = align.attribute("wrapText").as_bool();
        f.shrinkToFit = align.attribute("shrinkToFit").as_bool();
        // Spreadsheet programs show an xf's own alignment and border whatever
        // applyAlignment and applyBorder say ("0" is common in files made by
        // other tools); those attributes only weigh against cell styles.
        f.appliesAlignment = align || xf.attribute("applyAlignment").as_bool();

        std::size_t borderId = xf.attribute("borderId").as_uint();
        if (borderId < borders.size()) {
            const BorderSet& b = borders[borderId];
            f.left = b.left;
            f.right = b.right;
            f.top = b.top;
            f.bottom = b.bottom;
            f.diagonal = b.diagonal;
            f.diagonalUp = b.up;
            f.diagonalDown = b.down;
        }
        // Any border other than entry 0 counts as applied, even with applyBorder="0"; entry 0
        // counts only when applyBorder says so.
        f.appliesBorder = borderId != 0 || xf.attribute("applyBorder").as_bool();
        formats.push_back(std::move(f));
    }
    return true;
}

bool Reader::Impl::readStrings(const std::string& part) {
    // A relationship to an absent part is tolerated. The list then stays empty, and cells that
    // refer to shared strings come out without a value.
    if (!package.has(part)) return true;
    pugi::xml_document doc;
    if (!package.readXml(part, doc, error)) return false;
    // An empty <si> is stored too, since dropping it would shift the index of each string after
    // it.
    for (pugi::xml_node si : doc.document_element().children())
        if (Package::is(si, "si")) strings.push_back(itemText(si));
    return true;
}

// Fills in all but the position of a cell, which the caller has set. Formats and strings must
// already be loaded. Cells without a usable value keep the type CellValue starts with.
void Reader::Impl::readCell(const pugi::xml_node& c, CellValue& cell) const {
    // -1 marks a cell without a style, which no format lookup accepts.
    cell.format = c.attribute("s") ? c.attribute("s").as_int(-1) : -1;
    // Only the presence of a formula is recorded; the value comes from the result the file stores
    // in <v>.
    cell.formula = static_cast<bool>(Package::child(c, "f"));
    std::string t = c.attribute("t").as_string();
    // Handled before <v> is looked for, because inline text sits in <is> and such a cell has no
    // <v>.
    if (t == "inlineStr") {
        cell.type = CellType::Text;
        cell.text = itemText(Package::child(c, "is"));
        return;
    }
    pugi::xml_node v = Package::child(c, "v");
    if (!v) return; // Empty
    std::string value = v.text().get();
    if (t == "s") {
        char* end = nullptr;
        unsigned long index = std::strtoul(value.c_str(), &end, 10);
        // The first test rejects text without digits, the second an index past the list. A value
        // of "-1" wraps to the largest unsigned long and so fails the second test.
        if (end != value.c_str() && index < strings.size()) {
            cell.type = CellType::Text;
            cell.text = strings[index];
        }
    } else if (t == "str") {
        cell.type = CellType::Text;
        cell.text = TextEscape::decode(value);
    } else if (t == "b") {
        cell.type = CellType::Boolean;
        cell.number = value == "1" || value == "true" ? 1.0 : 0.0;
        cell.text = cell.number != 0.0 ? "TRUE" : "FALSE";
    } else if (t == "e") {
        cell.type = CellType::Error;
        cell.text = value;
    } else if (t == "d") {
        cell.type = CellType::Date; // an ISO 8601 date text
    } else if (std::optional<double> number = NumberText::parse(value)) {
        // Reached when t is absent, "n" or a type not handled above.
        cell.number = *number;
        const CellFormat* f = cell.format >= 0 && static_cast<std::size_t>(cell.format) < formats.size()
                                  ? &formats[static_cast<std::size_t>(cell.format)]
                                  : nullptr;
        // Dates are stored as plain numbers, and only the format tells them apart. 45292 in a date
        // format gives type Date with number 45292 and no text; in any other format it gives type
        // Number with text "45292".
        if (f && NumberText::isDateFormat(f->numberFormatId, f->numberFormatCode)) {
            cell.type = CellType::Date;
        } else {
            cell.type = CellType::Number;
            cell.text = NumberText::shortest(*number);
        }
    } else if (!value.empty()) {
        // Not a number although typed so: keep what it says.
        cell.type = CellType::Text;
        cell.text = value;
    }
}

bool Reader::Impl::readSheet(const Sheet& sheet, SheetContents& out) {
    out = SheetContents();
    out.title = sheet.title;
    out.hidden = sheet.hidden;
    out.kind = sheet.kind;
    // Title, visibility and kind are already set here, so the caller has them even when this
    // fails.
    if (sheet.part.empty()) {
        error = "sheet '" + sheet.title + "' has no part";
        return false;
    }
    // Chart sheets and other kinds have no cell grid to parse; they succeed with just title,
    // visibility and kind.
    if (sheet.kind != SheetKind::Worksheet) return true;
    pugi::xml_document doc;
    if (!package.readXml(sheet.part, doc, error)) return false;
    pugi::xml_node root = doc.document_element();

    if (pugi::xml_node format = Package::child(root, "sheetFormatPr")) {
        // An explicit default width takes precedence; baseColWidth is used only in its absence.
        if (pugi::xml_attribute w = format.attribute("defaultColWidth")) {
            out.defaultColumnWidth = w.as_double(SheetContents::EXCEL_COLUMN_WIDTH);
        } else if (pugi::xml_attribute base = format.attribute("baseColWidth")) {
            // Excel's rule: characters * 7 + 5 pixels, up to a multiple of 8,
            // back in characters of 7 pixels, shown to two decimals.
            double pixels = std::ceil((base.as_double(8.0) * 7.0 + 5.0) / 8.0) * 8.0;
            // For 8 characters: 8 * 7 + 5 = 61 pixels, rounded up to 64, and (64 - 5) / 7 = 8.43.
            // For 10 characters: 75 becomes 80, which gives 10.71.
            out.defaultColumnWidth = std::round((pixels - 5.0) / 7.0 * 100.0) / 100.0;
        }
        if (pugi::xml_attribute h = format.attribute("defaultRowHeight"))
            out.defaultRowHeight = h.as_double(SheetContents::EXCEL_ROW_HEIGHT);
    }
    for (pugi::xml_node col : Package::child(root, "cols").children()) {
        if (!Package::is(col, "col")) continue;
        SheetContents::Column c;
        c.first = col.attribute("min").as_int();
        // Without max the entry covers the single column min. A missing min reads as 0 and is
        // dropped by the range check below.
        c.last = col.attribute("max").as_int(c.first);
        if (pugi::xml_attribute w = col.attribute("width")) c.width = w.as_double(-1.0);
        c.hidden = col.attribute("hidden").as_bool();
        if (c.first >= 1 && c.last >= c.first) out.addColumns(c);
    }

    int rowNumber = 0;
    std::size_t text = 0;
    for (pugi::xml_node row : Package::child(root, "sheetData").children()) {
        if (!Package::is(row, "row")) continue;
        int r = row.attribute("r").as_int(0);
        // A row without a valid number follows the previous one: after r="5", a row without r
        // becomes 6.
        rowNumber = CellRef::validRow(r) ? r : rowNumber + 1;
        // Counting on has run past the last possible row, so the remaining rows are dropped.
        // Merged ranges are still read.
        if (!CellRef::validRow(rowNumber)) break;
        SheetContents::Row info;
        if (pugi::xml_attribute ht = row.attribute("ht")) info.height = ht.as_double(-1.0);
        info.hidden = row.attribute("hidden").as_bool();
        // Only rows that differ from the default are stored; for others the sheet's default height
        // applies.
        if (info.height >= 0.0 || info.hidden) out.setRow(rowNumber, info);

        int columnNumber = 0;
        for (pugi::xml_node c : row.children()) {
            if (!Package::is(c, "c")) continue;
            CellValue cell;
            int refRow = 0, refColumn = 0;
            // The cell's own reference wins, even over the number of the row it stands in. Without
            // one the cell goes right after its predecessor: A1, C1 and then a cell without r
            // gives column 4, D1.
            if (CellRef::parse(c.attribute("r").as_string(), refRow, refColumn)) {
                cell.row = refRow;
                cell.column = refColumn;
            } else {
                cell.row = rowNumber;
                cell.column = columnNumber + 1;
            }
            // Ends this row only; the next row starts again at column 1.
            if (!CellRef::validColumn(cell.column)) break;
            columnNumber = cell.column;
            // Tested before the cell is added, so exactly MAX_CELLS cells are accepted. Cells
            // without a value count too, as they are stored for their format.
            if (out.cells().size() == SheetContents::MAX_CELLS) {
                error =
                    "more than " + std::to_string(SheetContents::MAX_CELLS) + " cells in sheet '" + sheet.title + "'";
                // Drops what was collected, so that the caller does not take a partial sheet for a
                // whole one and its memory is released.
                out = SheetContents();
                return false;
            }
            readCell(c, cell);
            // Shared text is copied into each cell that uses it and is counted each time. A 1 KB
            // string used by a million cells takes about 1 GB, although the file holds it once.
            text += cell.text.size();
            if (text > SheetContents::MAX_TEXT) {
                error = "more than " + std::to_string(SheetContents::MAX_TEXT >> 20) + " MiB of cell text in sheet '" +
                        sheet.title + "'";
                out = SheetContents();
                return false;
            }
            out.addCell(std::move(cell));
        }
    }
    for (pugi::xml_node m : Package::child(root, "mergeCells").children()) {
        if (!Package::is(m, "mergeCell")) continue;
        if (out.merges.size() == SheetContents::MAX_MERGES) {
            error = "more than " + std::to_string(SheetContents::MAX_MERGES) + " merged ranges in sheet '" +
                    sheet.title + "'";
            out = SheetContents();
            return false;
        }
        // The range stays as text, such as "A1:C3", and is not checked here; a missing ref gives
        // an empty string.
        out.merges.push_back(m.attribute("ref").as_string());
    }
    // Comes last, once all columns, rows, cells and merges have been added.
    out.finish();
    return true;
}

Reader::Reader() : impl_(std::make_unique<Impl>()) {}
Reader::~Reader() = default;

// On failure the whole Impl is replaced, so no sheets or formats of a half-read or earlier
// workbook stay reachable. The error text is copied out first because it lives in the object being
// destroyed.
bool Reader::open(const std::string& path) {
    if (Package::guarded(impl_->error, [&] { return impl_->open(path); })) return true;
    std::string error = impl_->error;
    impl_ = std::make_unique<Impl>();
    impl_->error = error;
    return false;
}

// Meant to be read after a call has returned false, since success does not reset it here. The
// reference dies when a failed open replaces the Impl, so copy the text to keep it.
const std::string& Reader::error() const { return impl_->error; }

int Reader::sheetCount() const { return static_cast<int>(impl_->sheets.size()); }

std::string Reader::sheetTitle(int index) const {
    return index >= 0 && index < sheetCount() ? impl_->sheets[static_cast<std::size_t>(index)].title : "";
}

bool Reader::sheetHidden(int index) const {
    return index >= 0 && index < sheetCount() && impl_->sheets[static_cast<std::size_t>(index)].hidden;
}

SheetKind Reader::sheetKind(int index) const {
    return index >= 0 && index < sheetCount() ? impl_->sheets[static_cast<std::size_t>(index)].kind : SheetKind::Other;
}

// A bad index leaves out untouched. Otherwise its old contents are replaced, so one SheetContents
// can be reused from sheet to sheet.
bool Reader::readSheet(int index, SheetContents& out) {
    if (index < 0 || index >= sheetCount()) {
        impl_->error = "no sheet " + std::to_string(index);
        return false;
    }
    return Package::guarded(impl_->error,
                            [&] { return impl_->readSheet(impl_->sheets[static_cast<std::size_t>(index)], out); });
}

// Takes the format number of a cell; the -1 of an unstyled cell and numbers past the list give
// nullptr. The pointer refers to the reader's own list and is valid only until the next open.
const CellFormat* Reader::format(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= impl_->formats.size()) return nullptr;
    return &impl_->formats[static_cast<std::size_t>(index)];
}

} // namespace xlsx
