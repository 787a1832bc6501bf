#pragma once
// The workbook writer: opens an existing .xlsx / .xlsm, changes cell values
// and saves the package again. Never throws.
//
// Everything the caller does not change stays as it was: every other part
// of the package (macros "xl/vbaProject.bin", styles, drawings, printer
// settings ...) is copied over raw, with its compressed bytes, compression
// method and order unchanged. Only the worksheets whose cells were set are
// written anew; when a set value dropped a formula, the calculation chain
// ("xl/calcChain.xml", its relationship and content type) goes too.
//
// The file is read whole at open, so saving over the file that was opened is
// safe. save(path) writes the new package to a unique temp file in path's
// folder (".<name>.tmp-XXXXXX"), syncs it and renames it over path; on failure
// the temp file is removed and the old file at path stays as it was.
//
// Sheets: positions are 1-based in workbook order, every sheet counting
// (hidden ones and chartsheets too); worksheet(name) gives only worksheets.
//
// Texts never become formulas: "=SUM(A1)" is stored as that text. A Writer
// holds no shared state: one object (with its Worksheets and Cells) is used
// by one thread at a time; separate objects are independent.

#include <memory>
#include <string>

#include "xlsx/Worksheet.h"

namespace xlsx {

class Writer {
public:
    Writer();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // False with error() set when the file is not a readable workbook; any
    // earlier workbook is closed first.
    bool open(const std::string& path);
    void close();
    bool isOpen() const;
    const std::string& error() const;

    // Content type of the workbook part is
    // "application/vnd.ms-excel.sheet.macroEnabled.main+xml" (or the
    // macro-enabled template's).
    bool isMacroEnabled() const;

    int sheetCount() const;
    // Name of the sheet at a 1-based position; "" out of range.
    std::string sheetName(int position) const;
    // The worksheet of that name (exact match), nullptr when there is none or
    // the sheet is not a worksheet, or its XML cannot be read (error() says).
    Worksheet* worksheet(const std::string& name);

    // False with error() set when the package cannot be written; the file at
    // path is then unchanged.
    bool save(const std::string& path);

private:
    Worksheet* findWorksheet(const std::string& name);
    bool saveTo(const std::string& path);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace xlsx
