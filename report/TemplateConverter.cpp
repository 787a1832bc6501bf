/*
 * Turns a workbook's visible worksheets into sheet objects or straight into layout JSON. read and
 * convert share one loop, readSheets, which opens the workbook, skips sheets, enforces the size
 * limits and hands each sheet's contents to a callback. That callback builds the frame (name,
 * sizes, merges) and walks the grid cell by cell, resolving formats through one cache tied to the
 * open reader. read keeps the cells for toJson to write later, while convert appends them as they
 * are produced through the same writers.
 */
#include "report/TemplateConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include <charconv>

#include "rapidjson/internal/dtoa.h"
#include "xlsx/CellRef.h"
#include "xlsx/Reader.h"

namespace btframework {

namespace {

// Border style values 1..13 and their names.
constexpr const char* BORDER_STYLES[] = {
    "dashdot",       "dashdotdot",       "dashed",       "dotted",       "double", "hair", "medium",
    "mediumdashdot", "mediumdashdotdot", "mediumdashed", "slantdashdot", "thick",  "thin"};

// OOXML alignment value -> what the layout writes. Horizontal "left" values
// become "right" in a number cell.
struct Alignment {
    const char* value;
    const char* written;
};
constexpr Alignment HORIZONTAL[] = {
    {"general", "left"},          {"left", "left"},     {"fill", "left"},          {"justify", "left"},
    {"centerContinuous", "left"}, {"center", "center"}, {"distributed", "center"}, {"right", "right"}};
constexpr Alignment VERTICAL[] = {
    {"top", "top"}, {"justify", "top"}, {"center", "center"}, {"distributed", "center"}, {"bottom", "bottom"}};

// Compares case-sensitively and returns a literal from the table, so the pointer can be kept
// without a copy. An unlisted value gives nullptr, which convertCell takes as no alignment stated.
const char* mapAlignment(const std::string& value, const Alignment* table, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (value == table[i].value) return table[i].written;
    return nullptr;
}

// Column width in characters -> pixels; row height in points -> pixels.
float columnPixels(double characters) { return static_cast<float>(std::fma(characters, 7.0001, 5.0188)); }
float rowPixels(double points) { return static_cast<float>(points / 72.0 * 96.0); }

// Integer division rounds down: a workbook of one visible worksheet has total 3 and reports 39, 69
// and 99. A step above total would pass 99.
int progressAt(int step, int total) { return 10 + 89 * step / total; }

// A merged range clipped to the sheet editor's cells; "" when wholly beyond
// or not a range.
std::string clipMerge(const std::string& ref) {
    auto range = xlsx::CellRef::parseRange(ref);
    if (!range || range->empty()) return "";
    constexpr int L = TemplateConverter::SHEET_LIMIT;
    // Only a range whose first row or column lies past 256 is dropped. One that starts inside is
    // cut, so A1:ZZ300 becomes A1:IV256.
    if (range->firstRow > L || range->firstColumn > L) return "";
    range->lastRow = std::min(range->lastRow, L);
    range->lastColumn = std::min(range->lastColumn, L);
    return xlsx::CellRef::formatRange(*range);
}

// What a cell takes from its format, worked out once per format index.
struct FormatFields {
    bool resolved = false;
    bool present = false; // the index names a format
    bool alignment = false;
    const char* horizontal = nullptr; // mapped, before the number rule
    const char* vertical = nullptr;
    int rotation = 0;
    bool shrink = false, wrap = false;
    float fontSize = 0.0f;
    bool border = false;
    std::string left, right, top, bottom, diagonal, direction;
};

// Keeps a reference to the reader, which must outlive it. Cells sharing a format index then cost
// one mapping and one set of border name lookups between them.
class FormatCache {
public:
    explicit FormatCache(const xlsx::Reader& r) : reader_(r) {}
    // The result points into the vector, and a later call with a higher index can resize it and
    // leave the reference dangling. Finish with it before calling get again, as convertCell does.
    const FormatFields& get(int index) {
        static const FormatFields none = [] {
            FormatFields f;
            f.resolved = true;
            return f;
        }();
        if (index < 0) return none;
        if (static_cast<size_t>(index) >= cache_.size()) cache_.resize(index + 1);
        FormatFields& f = cache_[index];
        if (f.resolved) return f;
        // Set before the lookup, so an index that names no format is settled too: present stays
        // false and the reader is not asked again.
        f.resolved = true;
        const xlsx::CellFormat* format = reader_.format(index);
        if (!format) return f;
        f.present = true;
        f.fontSize = static_cast<float>(format->fontSize);
        if (format->appliesAlignment) {
            f.alignment = true;
            if (!format->horizontal.empty())
                f.horizontal = mapAlignment(format->horizontal, HORIZONTAL, std::size(HORIZONTAL));
            if (!format->vertical.empty()) f.vertical = mapAlignment(format->vertical, VERTICAL, std::size(VERTICAL));
            f.rotation = format->textRotation;
            f.shrink = format->shrinkToFit;
            f.wrap = format->wrapText;
        }
        if (format->appliesBorder) {
            f.border = true;
            f.left = TemplateConverter::borderName(format->left.style);
            f.right = TemplateConverter::borderName(format->right.style);
            f.top = TemplateConverter::borderName(format->top.style);
            f.bottom = TemplateConverter::borderName(format->bottom.style);
            f.diagonal = TemplateConverter::borderName(format->diagonal.style);
            f.direction = format->diagonalDirection();
        }
        return f;
    }

private:
    const xlsx::Reader& reader_;
    std::vector<FormatFields> cache_;
};

// Sets only what the workbook gives. A null value leaves just the position; a value whose index
// names no format gives its text and, for a number, the alignment "right".
void convertCell(FormatCache& formats, const xlsx::CellValue* value, CellData& cell) {
    if (!value) return;
    const bool number = value->type == xlsx::CellType::Number;
    cell.text = value->text;
    // Comes before the format, so a number stays on the right when its format is absent, applies
    // no alignment or has an unlisted horizontal value.
    if (number) cell.horizontalAlignment = "right";
    const FormatFields& f = formats.get(value->format);
    if (!f.present) return;
    if (f.alignment) {
        // "general" and an explicit "left" both map to "left", so a number with either becomes
        // "right"; "center" replaces the default set above.
        if (f.horizontal)
            cell.horizontalAlignment = (number && std::strcmp(f.horizontal, "left") == 0) ? "right" : f.horizontal;
        if (f.vertical) cell.verticalAlignment = f.vertical;
        cell.rotation = f.rotation;
        cell.shrink = f.shrink;
        cell.wrap = f.wrap;
    }
    cell.fontSize = f.fontSize;
    if (f.border) {
        cell.leftStyle = f.left;
        cell.rightStyle = f.right;
        cell.topStyle = f.top;
        cell.bottomStyle = f.bottom;
        cell.diagonalStyle = f.diagonal;
        cell.diagonalDirection = f.direction;
    }
}

// The grid's size: from A1 to the used range's last row and column, capped.
void gridSize(const xlsx::SheetContents& contents, int& width, int& height) {
    const xlsx::CellRange& used = contents.usedRange;
    // Counted from column A, not from the first used column: a used range of C3:E7 gives width 5
    // and height 7.
    width = used.empty() ? 0 : std::min(used.lastColumn, TemplateConverter::MAX_COLS);
    height = used.empty() ? 0 : std::min(used.lastRow, TemplateConverter::MAX_ROWS);
}

// Everything of a sheet but its cells.
void convertFrame(const xlsx::SheetContents& contents, SheetData& sheet) {
    sheet.name = contents.title;
    int width = 0, height = 0;
    gridSize(contents, width, height);
    sheet.cols.resize(width);
    for (int j = 0; j < width; ++j) {
        auto& col = sheet.cols[j];
        col.hidden = contents.columnHidden(j + 1);
        col.size = col.hidden ? 0.0f : columnPixels(contents.columnWidth(j + 1));
    }
    sheet.rows.resize(height);
    for (int i = 0; i < height; ++i) {
        auto& row = sheet.rows[i];
        row.hidden = contents.rowHidden(i + 1);
        row.size = -1.0f;
        // A hidden row keeps the -1 set above, as does a row of a grid without columns.
        if (!row.hidden && width > 0) row.size = std::max(row.size, rowPixels(contents.rowHeight(i + 1)));
    }
    for (const std::string& ref : contents.merges) {
        // Tests the ranges kept so far, so dropped ones do not use up the limit of 256 * 256 / 2 =
        // 32768.
        if (sheet.merges.size() == TemplateConverter::MAX_MERGES) break;
        std::string clipped = clipMerge(ref);
        if (!clipped.empty()) sheet.merges.push_back(std::move(clipped));
    }
}

// Calls each(cell) for every grid cell, rows outer, columns inner; the cell
// is reused between calls.
template <typename Each>
void forEachCell(FormatCache& formats, const xlsx::SheetContents& contents, Each each) {
    int width = 0, height = 0;
    gridSize(contents, width, height);
    const CellData blank;
    CellData cell;
    for (int i = 1; i <= height; ++i) {
        for (int j = 1; j <= width; ++j) {
            // convertCell skips what a cell lacks, so without this reset the text or border of the
            // previous cell would show up in the next one.
            cell = blank;
            cell.r = i;
            cell.c = j;
            // A position without a stored value still yields a cell, so a sheet gives exactly
            // width * height of them; the limit in readSheets relies on that product.
            convertCell(formats, contents.cell(i, j), cell);
            each(cell);
        }
    }
}

// ---- JSON, written directly (compact, members in the stated order) --------

void appendEscaped(std::string& out, const std::string& s) {
    static const char HEX[] = "0123456789ABCDEF";
    out += '"';
    // Bytes are read as unsigned so that UTF-8 bytes from 0x80 up pass through unchanged. As
    // signed values they would be negative, pass the test for control characters and index HEX out
    // of range.
    for (unsigned char ch : s) {
        switch (ch) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (ch < 0x20) {
                out += "\\u00";
                out += HEX[ch >> 4];
                out += HEX[ch & 15];
            } else {
                out += static_cast<char>(ch);
            }
        }
    }
    out += '"';
}

// A float widened to double, in the JSON writer's shortest form ("11.0").
void appendNumber(std::string& out, float value) {
    char buffer[32];
    // dtoa adds no terminating NUL; the returned end is what bounds the append.
    char* end = rapidjson::internal::dtoa(static_cast<double>(value), buffer);
    out.append(buffer, end);
}

// The longest int, -2147483648, takes 11 characters, so the buffer suffices and the conversion
// result needs no check.
void appendInt(std::string& out, int value) {
    char buffer[16];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, r.ptr);
}

// Leaves out an empty value altogether. The comma goes first, so the object must already have a
// member, and key is written unescaped.
void appendMember(std::string& out, const char* key, const std::string& value) {
    if (value.empty()) return;
    out += ",\"";
    out += key;
    out += "\":";
    appendEscaped(out, value);
}

// Writes nothing when all parts are empty, so an absent border has no object at all. The comma
// inside depends on what was written before, since any of the three parts may come first.
void appendBorder(std::string& out, const char* key, const std::string& style, const std::string& rgb,
                  const std::string* direction = nullptr) {
    if (style.empty() && rgb.empty() && (!direction || direction->empty())) return;
    out += ",\"";
    out += key;
    out += "\":{";
    bool first = true;
    auto member = [&](const char* name, const std::string& value) {
        if (value.empty()) return;
        if (!first) out += ',';
        first = false;
        out += '"';
        out += name;
        out += "\":";
        appendEscaped(out, value);
    };
    member("style", style);
    member("rgb", rgb);
    if (direction) member("direction", *direction);
    out += '}';
}

// r, c and fontSize are written unconditionally and first, which lets the optional members start
// with a comma. convertCell sets no colours, so those members depend on what CellData already
// holds.
void appendCell(std::string& out, const CellData& c) {
    out += "{\"r\":";
    appendInt(out, c.r);
    out += ",\"c\":";
    appendInt(out, c.c);
    out += ",\"fontSize\":";
    appendNumber(out, c.fontSize);
    appendMember(out, "fontColor", c.fontColor);
    appendMember(out, "horizontalAlignment", c.horizontalAlignment);
    appendMember(out, "verticalAlignment", c.verticalAlignment);
    appendBorder(out, "leftBorder", c.leftStyle, c.leftColor);
    appendBorder(out, "rightBorder", c.rightStyle, c.rightColor);
    appendBorder(out, "topBorder", c.topStyle, c.topColor);
    appendBorder(out, "bottomBorder", c.bottomStyle, c.bottomColor);
    appendBorder(out, "diagonalBorder", c.diagonalStyle, c.diagonalColor, &c.diagonalDirection);
    appendMember(out, "text", c.text);
    out += ",\"rotation\":";
    appendInt(out, c.rotation);
    out += c.shrink ? ",\"shrink\":true" : ",\"shrink\":false";
    out += c.wrap ? ",\"wrap\":true}" : ",\"wrap\":false}";
}

// A sheet object; the cells come from `cells`, which appends them separated
// by commas.
template <typename Cells>
void appendSheet(std::string& out, const SheetData& sheet, Cells cells) {
    out += "{\"version\":";
    appendEscaped(out, sheet.version);
    out += ",\"name\":";
    appendEscaped(out, sheet.name);
    out += ",\"rows\":[";
    for (size_t i = 0; i < sheet.rows.size(); ++i) {
        out += i ? ",{\"height\":" : "{\"height\":";
        appendNumber(out, sheet.rows[i].size);
        out += '}';
    }
    out += "],\"cols\":[";
    for (size_t i = 0; i < sheet.cols.size(); ++i) {
        out += i ? ",{\"width\":" : "{\"width\":";
        appendNumber(out, sheet.cols[i].size);
        out += '}';
    }
    out += "],\"styles\":[";
    cells();
    out += "],\"merges\":[";
    for (size_t i = 0; i < sheet.merges.size(); ++i) {
        out += i ? ",{\"ref\":" : "{\"ref\":";
        appendEscaped(out, sheet.merges[i]);
        out += '}';
    }
    out += "]}";
}

// Reads the workbook's visible worksheets in order, calling each(contents,
// frame) per converted sheet, with the progress steps.
template <typename Each>
bool readSheets(const std::string& path, std::string* error, const TemplateConverter::Progress& progress, Each each) {
    xlsx::Reader reader;
    if (!reader.open(path)) {
        if (error) *error = reader.error();
        return false;
    }
    // Declared after the reader it refers to, so it is destroyed first. It serves all sheets,
    // because the reader looks formats up by index alone, without a sheet.
    FormatCache formats(reader);
    const int n = reader.sheetCount();
    const int total = n + 2;
    if (progress) progress("", progressAt(1, total));
    int converted = 0;
    std::size_t cells = 0, text = 0;
    for (int index = 0; index < n; ++index) {
        if (reader.sheetHidden(index) || reader.sheetKind(index) != xlsx::SheetKind::Worksheet) continue;
        xlsx::SheetContents contents;
        if (!reader.readSheet(index, contents)) {
            if (error) *error = reader.error();
            return false;
        }
        int width = 0, height = 0;
        gridSize(contents, width, height);
        // The sum runs over all converted sheets and is tested before this one is converted. A
        // full grid counts 100 * 200 = 20000, so five of them reach 100000 and pass, and one more
        // cell is refused.
        cells += static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        if (cells > TemplateConverter::MAX_LAYOUT_CELLS) {
            if (error)
                *error = "more than " + std::to_string(TemplateConverter::MAX_LAYOUT_CELLS) +
                         " cells in the sheets of the workbook";
            return false;
        }
        // Sums the texts of all cells the contents hold, not just those inside the capped grid.
        for (const xlsx::CellValue& cell : contents.cells()) text += cell.text.size();
        if (text > TemplateConverter::MAX_LAYOUT_TEXT) {
            if (error)
                *error = "more than " + std::to_string(TemplateConverter::MAX_LAYOUT_TEXT >> 20) +
                         " MiB of cell text in the sheets of the workbook";
            return false;
        }
        ++converted;
        if (progress) progress(contents.title, progressAt(converted + 1, total));
        each(formats, contents);
    }
    // Skipped sheets stay in the total, so the last value can fall short of 99: with 3 sheets and
    // 1 converted it is 10 + 89 * 3 / 5 = 63.
    if (progress) progress("", progressAt(converted + 2, total));
    return true;
}

} // namespace

// 1 gives "dashdot" and 13 "thin", while 0 and 14 give "". The array is in value order, so moving
// a name changes these results.
std::string getBorderStyle(int value) {
    if (value < 1 || value > static_cast<int>(std::size(BORDER_STYLES))) return "";
    return BORDER_STYLES[value - 1];
}

// Returns the table's spelling, so "mediumDashDot" becomes "mediumdashdot". A name not in the
// table, such as "none", gives "", which appendBorder then leaves out.
std::string TemplateConverter::borderName(const std::string& style) {
    for (const char* name : BORDER_STYLES)
        if (strcasecmp(name, style.c_str()) == 0) return name;
    return "";
}

// Empties sheets first. After a false result it may still hold the sheets converted before the
// failure, so test the result before using them.
bool TemplateConverter::read(const std::string& path, std::vector<SheetData>& sheets, std::string* error,
                             const Progress& progress) {
    sheets.clear();
    return readSheets(path, error, progress, [&sheets](FormatCache& formats, const xlsx::SheetContents& contents) {
        SheetData& sheet = sheets.emplace_back();
        convertFrame(contents, sheet);
        forEachCell(formats, contents, [&sheet](const CellData& cell) { sheet.styles.push_back(cell); });
    });
}

std::string TemplateConverter::toJson(const std::vector<SheetData>& sheets) {
    std::string out = "[";
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (i) out += ',';
        const SheetData& sheet = sheets[i];
        appendSheet(out, sheet, [&out, &sheet] {
            for (size_t k = 0; k < sheet.styles.size(); ++k) {
                if (k) out += ',';
                appendCell(out, sheet.styles[k]);
            }
        });
    }
    out += ']';
    return out;
}

std::string TemplateConverter::convert(const std::string& path, const Progress& progress, std::string* error) {
    // Cells go straight into the text: the same steps as read + toJson,
    // without keeping every cell.
    std::string out = "[";
    bool first = true;
    const bool ok = readSheets(path, error, progress, [&](FormatCache& formats, const xlsx::SheetContents& contents) {
        SheetData frame;
        convertFrame(contents, frame);
        if (!first) out += ',';
        first = false;
        // An estimate of 80 bytes a cell, 1.6 million for a full grid, to save reallocations; a
        // wrong guess costs speed, not correctness.
        out.reserve(out.size() + frame.rows.size() * frame.cols.size() * 80);
        appendSheet(out, frame, [&] {
            bool firstCell = true;
            forEachCell(formats, contents, [&](const CellData& cell) {
                if (!firstCell) out += ',';
                firstCell = false;
                appendCell(out, cell);
            });
        });
    });
    // Drops the partial text. "error" is not JSON, so callers must test for it before parsing. A
    // workbook without a visible worksheet is no failure and gives [].
    if (!ok) return "error";
    out += ']';
    return out;
}

} // namespace btframework
