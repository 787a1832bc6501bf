// The report's two JSON texts: a template's layout and a report's contents.
// Each sheet object of the layout builds a sheet (edit or preview mode), the
// contents' object of the same place is set into it, and what the sheet
// writes back as contents, set into a fresh sheet of the same layout, writes
// the same again. The contents are then filled into a workbook of the
// layout's sheet names (the export's fill) and the workbook saved.
//
// Input: the layout JSON, a NUL byte, the contents JSON (none: "[]"); the
// last byte's bit 0 picks preview mode.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzEnvironment.h"
#include "rapidjson/document.h"
#include "report/XlsxBuilder.h"
#include "spreadsheet/Sheet.h"
#include "xlsx/Builder.h"
#include "xlsx/Writer.h"

namespace {

// Sheets built per input: the layout of a real template holds a few.
constexpr rapidjson::SizeType MAX_SHEETS = 3;

[[noreturn]] void fail(const char* what, const std::string& detail = "") {
    std::fprintf(stderr, "sheetjson: %s %s\n", what, detail.c_str());
    std::abort();
}

std::string contentsOf(spreadsheet::Sheet* sheet) {
    rapidjson::StringBuffer buffer;
    spreadsheet::Sheet::Writer writer(buffer);
    sheet->writeCellContents(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

void setContents(spreadsheet::Sheet* sheet, const rapidjson::Value& object) {
    sheet->beginUpdating();
    sheet->setCellContents(object);
    sheet->endUpdating();
}

void fillWorkbook(const std::string& contents, const std::vector<std::string>& names, const std::string& path) {
    xlsx::Builder book;
    for (const std::string& name : names) book.addSheet(name);
    if (book.addSheet("Sheet") < 0 && names.empty()) return;
    if (!book.save(path)) return;
    xlsx::Writer writer;
    if (!writer.open(path)) fail("a built workbook that does not open", writer.error());
    btframework::XlsxBuilder::fill(writer, contents, names);
    if (!writer.save(path)) fail("a filled workbook that cannot be saved", writer.error());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    auto& environment = fuzzing::FuzzEnvironment::get();
    const std::string input(reinterpret_cast<const char*>(data), size - 1);
    const bool preview = (data[size - 1] & 1) != 0;
    const std::size_t nul = input.find('\0');
    const std::string layoutText = input.substr(0, nul);
    const std::string contentsText = nul == std::string::npos ? "[]" : input.substr(nul + 1);

    rapidjson::Document layout, contents;
    layout.Parse(layoutText.c_str(), layoutText.size());
    contents.Parse(contentsText.c_str(), contentsText.size());
    std::vector<std::string> names;
    if (!layout.HasParseError() && layout.IsArray()) {
        for (rapidjson::SizeType k = 0; k < layout.Size() && k < MAX_SHEETS; ++k) {
            const rapidjson::Value& object = layout[k];
            if (object.IsObject()) {
                auto name = object.FindMember("name");
                if (name != object.MemberEnd() && name->value.IsString()) names.emplace_back(name->value.GetString());
            }
            spreadsheet::Sheet* sheet = spreadsheet::Sheet::create(object, preview);
            if (!sheet) continue;
            if (!contents.HasParseError() && contents.IsArray() && k < contents.Size()) setContents(sheet, contents[k]);
            const std::string written = contentsOf(sheet);
            rapidjson::Document back;
            back.Parse(written.c_str(), written.size());
            if (back.HasParseError() || !back.IsObject()) fail("contents written that do not parse", written);
            spreadsheet::Sheet* again = spreadsheet::Sheet::create(object, preview);
            if (!again) fail("a layout that builds once but not twice");
            setContents(again, back);
            if (contentsOf(again) != written) fail("contents that do not come back", written);
        }
    }
    fillWorkbook(contentsText, names, environment.folder() + "filled.xlsx");
    std::error_code ec;
    std::filesystem::remove(environment.folder() + "filled.xlsx", ec);
    environment.reset();
    return 0;
}
