#include "report/TemplateConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "xlsx/CellRef.h"
#include "xlsx/Reader.h"

namespace btframework {

namespace {

// Border style values 1..13 and their names.
constexpr const char* BORDER_STYLES[] = {"dashdot",      "dashdotdot",       "dashed",        "dotted", "double",
                                         "hair",         "medium",           "mediumdashdot", "mediumdashdotdot",
                                         "mediumdashed", "slantdashdot",     "thick",         "thin"};

// OOXML alignment value -> what the layout writes. Horizontal "left" values
// become "right" in a number cell.
struct Alignment {
    const char* value;
    const char* written;
};
constexpr Alignment HORIZONTAL[] = {{"general", "left"}, {"left", "left"},     {"fill", "left"},
                                    {"justify", "left"}, {"centerContinuous", "left"}, {"center", "center"},
                                    {"distributed", "center"}, {"right", "right"}};
constexpr Alignment VERTICAL[] = {{"top", "top"},       {"justify", "top"},   {"center", "center"},
                                  {"distributed", "center"}, {"bottom", "bottom"}};

const char* mapAlignment(const std::string& value, const Alignment* table, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (value == table[i].value) return table[i].written;
    return nullptr;
}

// Column width in characters -> pixels; row height in points -> pixels.
float columnPixels(double characters) { return static_cast<float>(std::fma(characters, 7.0001, 5.0188)); }
float rowPixels(double points) { return static_cast<float>(points / 72.0 * 96.0); }

int progressAt(int step, int total) { return 10 + 89 * step / total; }

// A merged range clipped to the sheet editor's cells; "" when wholly beyond
// or not a range.
std::string clipMerge(const std::string& ref) {
    auto range = xlsx::CellRef::parseRange(ref);
    if (!range || range->empty()) return "";
    constexpr int L = TemplateConverter::SHEET_LIMIT;
    if (range->firstRow > L || range->firstColumn > L) return "";
    range->lastRow = std::min(range->lastRow, L);
    range->lastColumn = std::min(range->lastColumn, L);
    return xlsx::CellRef::formatRange(*range);
}

void convertCell(const xlsx::Reader& reader, const xlsx::CellValue* value, CellData& cell) {
    if (!value) return;
    const bool number = value->type == xlsx::CellType::Number;
    cell.text = value->text;
    if (number) cell.horizontalAlignment = "right";
    const xlsx::CellFormat* format = value->format >= 0 ? reader.format(value->format) : nullptr;
    if (!format) return;
    if (format->appliesAlignment) {
        if (!format->horizontal.empty()) {
            if (const char* h = mapAlignment(format->horizontal, HORIZONTAL, std::size(HORIZONTAL)))
                cell.horizontalAlignment = (number && std::strcmp(h, "left") == 0) ? "right" : h;
        }
        if (!format->vertical.empty()) {
            if (const char* v = mapAlignment(format->vertical, VERTICAL, std::size(VERTICAL))) cell.verticalAlignment = v;
        }
        cell.rotation = format->textRotation;
        cell.shrink = format->shrinkToFit;
        cell.wrap = format->wrapText;
    }
    cell.fontSize = static_cast<float>(format->fontSize);
    if (format->appliesBorder) {
        cell.leftStyle = TemplateConverter::borderName(format->left.style);
        cell.rightStyle = TemplateConverter::borderName(format->right.style);
        cell.topStyle = TemplateConverter::borderName(format->top.style);
        cell.bottomStyle = TemplateConverter::borderName(format->bottom.style);
        cell.diagonalStyle = TemplateConverter::borderName(format->diagonal.style);
        cell.diagonalDirection = format->diagonalDirection();
    }
}

void convertSheet(const xlsx::Reader& reader, const xlsx::SheetContents& contents, SheetData& sheet) {
    sheet.name = contents.title;
    const xlsx::CellRange& used = contents.usedRange;
    // The grid starts at A1 and reaches the used range's last row and column.
    const int width = used.empty() ? 0 : std::min(used.lastColumn, TemplateConverter::MAX_COLS);
    const int height = used.empty() ? 0 : std::min(used.lastRow, TemplateConverter::MAX_ROWS);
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
        if (!row.hidden && width > 0) row.size = std::max(row.size, rowPixels(contents.rowHeight(i + 1)));
    }
    sheet.styles.resize(static_cast<size_t>(width) * height);
    size_t k = 0;
    for (int i = 1; i <= height; ++i) {
        for (int j = 1; j <= width; ++j, ++k) {
            CellData& cell = sheet.styles[k];
            cell.r = i;
            cell.c = j;
            convertCell(reader, contents.cell(i, j), cell);
        }
    }
    for (const std::string& ref : contents.merges) {
        std::string clipped = clipMerge(ref);
        if (!clipped.empty()) sheet.merges.push_back(std::move(clipped));
    }
}

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void writeString(JsonWriter& w, const std::string& s) { w.String(s.data(), static_cast<rapidjson::SizeType>(s.size())); }

void writeBorder(JsonWriter& w, const char* key, const std::string& style, const std::string& rgb,
                 const std::string* direction = nullptr) {
    if (style.empty() && rgb.empty() && (!direction || direction->empty())) return;
    w.Key(key);
    w.StartObject();
    if (!style.empty()) {
        w.Key("style");
        writeString(w, style);
    }
    if (!rgb.empty()) {
        w.Key("rgb");
        writeString(w, rgb);
    }
    if (direction && !direction->empty()) {
        w.Key("direction");
        writeString(w, *direction);
    }
    w.EndObject();
}

void writeOptional(JsonWriter& w, const char* key, const std::string& value) {
    if (value.empty()) return;
    w.Key(key);
    writeString(w, value);
}

void writeCell(JsonWriter& w, const CellData& c) {
    w.StartObject();
    w.Key("r");
    w.Int(c.r);
    w.Key("c");
    w.Int(c.c);
    w.Key("fontSize");
    w.Double(static_cast<double>(c.fontSize));
    writeOptional(w, "fontColor", c.fontColor);
    writeOptional(w, "horizontalAlignment", c.horizontalAlignment);
    writeOptional(w, "verticalAlignment", c.verticalAlignment);
    writeBorder(w, "leftBorder", c.leftStyle, c.leftColor);
    writeBorder(w, "rightBorder", c.rightStyle, c.rightColor);
    writeBorder(w, "topBorder", c.topStyle, c.topColor);
    writeBorder(w, "bottomBorder", c.bottomStyle, c.bottomColor);
    writeBorder(w, "diagonalBorder", c.diagonalStyle, c.diagonalColor, &c.diagonalDirection);
    writeOptional(w, "text", c.text);
    w.Key("rotation");
    w.Int(c.rotation);
    w.Key("shrink");
    w.Bool(c.shrink);
    w.Key("wrap");
    w.Bool(c.wrap);
    w.EndObject();
}

} // namespace

std::string getBorderStyle(int value) {
    if (value < 1 || value > static_cast<int>(std::size(BORDER_STYLES))) return "";
    return BORDER_STYLES[value - 1];
}

std::string TemplateConverter::borderName(const std::string& style) {
    for (const char* name : BORDER_STYLES)
        if (strcasecmp(name, style.c_str()) == 0) return name;
    return "";
}

bool TemplateConverter::read(const std::string& path, std::vector<SheetData>& sheets, std::string* error,
                             const Progress& progress) {
    xlsx::Reader reader;
    if (!reader.open(path)) {
        if (error) *error = reader.error();
        return false;
    }
    const int n = reader.sheetCount();
    const int total = n + 2;
    if (progress) progress("", progressAt(1, total));
    sheets.clear();
    for (int index = 0; index < n; ++index) {
        if (reader.sheetHidden(index) || reader.sheetKind(index) != xlsx::SheetKind::Worksheet) continue;
        xlsx::SheetContents contents;
        if (!reader.readSheet(index, contents)) {
            if (error) *error = reader.error();
            return false;
        }
        const int k = static_cast<int>(sheets.size()) + 1;
        if (progress) progress(contents.title, progressAt(k + 1, total));
        sheets.emplace_back();
        convertSheet(reader, contents, sheets.back());
    }
    if (progress) progress("", progressAt(static_cast<int>(sheets.size()) + 2, total));
    return true;
}

std::string TemplateConverter::toJson(const std::vector<SheetData>& sheets) {
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartArray();
    for (const SheetData& sheet : sheets) {
        w.StartObject();
        w.Key("version");
        writeString(w, sheet.version);
        w.Key("name");
        writeString(w, sheet.name);
        w.Key("rows");
        w.StartArray();
        for (const auto& row : sheet.rows) {
            w.StartObject();
            w.Key("height");
            w.Double(static_cast<double>(row.size));
            w.EndObject();
        }
        w.EndArray();
        w.Key("cols");
        w.StartArray();
        for (const auto& col : sheet.cols) {
            w.StartObject();
            w.Key("width");
            w.Double(static_cast<double>(col.size));
            w.EndObject();
        }
        w.EndArray();
        w.Key("styles");
        w.StartArray();
        for (const CellData& cell : sheet.styles) writeCell(w, cell);
        w.EndArray();
        w.Key("merges");
        w.StartArray();
        for (const std::string& ref : sheet.merges) {
            w.StartObject();
            w.Key("ref");
            writeString(w, ref);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string TemplateConverter::convert(const std::string& path, const Progress& progress) {
    std::vector<SheetData> sheets;
    if (!read(path, sheets, nullptr, progress)) return "error";
    return toJson(sheets);
}

} // namespace btframework
