#pragma once
// Builds a new workbook from scratch: sheets (name, hidden state), cells with
// text or numbers, cell formats (font size, bold, colours, alignment with
// wrap / shrink / rotation, the five borders, a solid fill), column widths,
// row heights, hidden rows and columns, merged ranges; saved as .xlsx, or as
// .xlsm when a vbaProject.bin is given. Used for test fixtures and the
// build-time forms tool.
//
// The package holds [Content_Types].xml, _rels/.rels, xl/workbook.xml with
// its relationships, xl/styles.xml,
// xl/sharedStrings.xml, one xl/worksheets/sheetN.xml per sheet and, for .xlsm,
// xl/vbaProject.bin. Texts are shared strings (spaces kept). Format 0 is the
// default (11 pt, no borders); addFormat returns further ones.
//
// Sheet names follow the spreadsheet rules: 1 to 31 characters, none of
// : \ / ? * [ ], not starting or ending with ', unique regardless of case.
// Rows and columns are 1-based within the format's limits; calls with an
// unknown sheet or a position out of range are ignored and make save fail.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "xlsx/CellFormat.h"

namespace xlsx {

class Builder {
public:
    // 0-based index of the new sheet, or -1 for an invalid or repeated name.
    int addSheet(const std::string& name, bool hidden = false);
    // s index of a new cell format (1, 2, ...). The format's appliesAlignment
    // and appliesBorder are ignored: written as set when the format has an
    // alignment or border value.
    int addFormat(const CellFormat& format);

    void setText(int sheet, int row, int column, const std::string& text, int format = 0);
    void setNumber(int sheet, int row, int column, double value, int format = 0);
    // A cell without a value, carrying only a format.
    void setEmpty(int sheet, int row, int column, int format = 0);

    void setColumnWidth(int sheet, int column, double width);
    void setColumnHidden(int sheet, int column, bool hidden = true);
    void setRowHeight(int sheet, int row, double points);
    void setRowHidden(int sheet, int row, bool hidden = true);
    // <sheetFormatPr>: defaultColWidth / defaultRowHeight; a value <= 0 is left
    // out (so the reader's fallbacks show).
    void setDefaults(int sheet, double columnWidth, double rowHeight);
    void addMerge(int sheet, const std::string& range);

    // Makes the package macro-enabled, holding these bytes as
    // xl/vbaProject.bin.
    void setVbaProject(std::string bytes);

    // The whole package; "" with error set when a call was refused.
    std::string bytes(std::string* error = nullptr) const;
    // bytes() written to path atomically.
    bool save(const std::string& path, std::string* error = nullptr) const;

private:
    struct CellEntry {
        enum Kind { Text, Number, Empty } kind = Empty;
        std::string text;
        double number = 0.0;
        int format = 0;
    };
    struct ColumnEntry {
        double width = -1.0;
        bool hidden = false;
    };
    struct RowEntry {
        double height = -1.0;
        bool hidden = false;
    };
    struct SheetEntry {
        std::string name;
        bool hidden = false;
        double defaultColumnWidth = -1.0;
        double defaultRowHeight = -1.0;
        std::map<std::pair<int, int>, CellEntry> cells;
        std::map<int, ColumnEntry> columns;
        std::map<int, RowEntry> rows;
        std::vector<std::string> merges;
    };
    SheetEntry* sheetAt(int sheet, int row, int column);
    std::string sheetXml(const SheetEntry& sheet, std::vector<std::string>& strings,
                         std::map<std::string, int>& stringIndex) const;
    std::string stylesXml() const;
    std::string workbookXml() const;

    std::vector<SheetEntry> sheets_;
    std::vector<CellFormat> formats_;
    std::string vbaProject_;
    std::string refused_;
};

} // namespace xlsx
