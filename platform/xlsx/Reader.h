#pragma once
// Reads a workbook (.xlsx / .xlsm / templates) for its layout: sheets in
// workbook order with title and hidden state, and per sheet its cells, texts,
// formats, sizes and merged ranges (SheetContents). Never throws.
//
// Steps of open(path):
//   1. Read the file. An OLE compound file (D0 CF 11 E0 ...) is refused as
//      "encrypted or legacy binary workbook": encrypted OOXML packages travel
//      in such a container. A file that is not a ZIP archive is refused.
//   2. Find the workbook part through the package relationships
//      (_rels/.rels, officeDocument); none, or a part whose content type is
//      not a spreadsheet's, is "not a workbook". A package holding
//      "EncryptionInfo" is refused as encrypted.
//   3. Parse the workbook part's <sheets> and its relationships (targets
//      resolved against the part's folder, or absolute from the package
//      root: "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" name
//      the same part), the styles part and the shared strings (both optional).
// readSheet(index) then parses one sheet part.
//
// Bounds: a part is read up to Package::MAX_PART_SIZE uncompressed, an XML
// tree up to Package::MAX_XML_TREE and MAX_XML_DEPTH levels; a sheet with
// more than SheetContents::MAX_CELLS cells, MAX_MERGES merged ranges or
// MAX_TEXT bytes of cell texts is refused, and so is a styles part with
// more than 65,536 fonts, fills, borders, number formats or cell formats.
// Each refusal is an error naming the part or sheet.
//
// Every sheet of <sheets> counts, in workbook order. Chartsheets and other
// sheet kinds are listed with their kind and read as sheets without cells.
// Errors name what failed: "not a ZIP archive", "broken XML in
// xl/worksheets/sheet1.xml", "missing part xl/worksheets/sheet2.xml" ...
//
// A Reader holds no shared state: separate objects may be used on separate
// threads; one object by one thread at a time.

#include <memory>
#include <string>

#include "xlsx/CellFormat.h"
#include "xlsx/SheetContents.h"

namespace xlsx {

class Reader {
public:
    Reader();
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // False with error() set when the file cannot be read as a workbook; any
    // earlier workbook is closed first.
    bool open(const std::string& path);
    const std::string& error() const;

    int sheetCount() const;
    // Title, hidden state and kind of sheet index (0-based, workbook order);
    // an empty title out of range.
    std::string sheetTitle(int index) const;
    bool sheetHidden(int index) const;
    SheetKind sheetKind(int index) const;

    // Parses sheet index into out; false with error() set on a missing part
    // or broken XML.
    bool readSheet(int index, SheetContents& out);

    // The format of a cell's s index, nullptr when out of range (a cell
    // without a format, or a workbook without styles).
    const CellFormat* format(int index) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace xlsx
