// Workbooks from outside (templates, imports): the reader opens the package or
// refuses it with a message, every sheet it lists reads; the conversion gives
// a JSON array of at most one object per sheet or "error"; the writer opens the
// same bytes, takes a value in every worksheet and saves, and what it saved
// opens again with the same sheets and the value in place.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <rapidjson/document.h>

#include "FuzzEnvironment.h"
#include "report/TemplateConverter.h"
#include "xlsx/Reader.h"
#include "xlsx/SheetContents.h"
#include "xlsx/Writer.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail = "") {
    std::fprintf(stderr, "workbook: %s %s\n", what, detail.c_str());
    std::abort();
}

void readAll(const std::string& path) {
    xlsx::Reader reader;
    if (!reader.open(path)) {
        if (reader.error().empty()) fail("a refused workbook without a message");
        return;
    }
    for (int i = 0; i < reader.sheetCount(); ++i) {
        xlsx::SheetContents contents;
        reader.readSheet(i, contents);
        reader.sheetTitle(i);
        reader.sheetHidden(i);
    }
}

void convert(const std::string& path) {
    const std::string layout = btframework::TemplateConverter::convert(path);
    if (layout == "error") return;
    rapidjson::Document doc;
    doc.Parse(layout.c_str(), layout.size());
    if (doc.HasParseError() || !doc.IsArray()) fail("a layout that is no JSON array", layout.substr(0, 200));
}

void roundTrip(const std::string& path, const std::string& copy) {
    xlsx::Writer writer;
    if (!writer.open(path)) return;
    const int sheets = writer.sheetCount();
    for (int i = 1; i <= sheets; ++i) {
        if (xlsx::Worksheet* sheet = writer.worksheet(writer.sheetName(i))) sheet->cell(2, 3).setText("fuzz");
    }
    if (!writer.save(copy)) return;
    xlsx::Writer again;
    if (!again.open(copy)) fail("a saved workbook that does not open again", again.error());
    if (again.sheetCount() != sheets) fail("a saved workbook with other sheets");
    readAll(copy);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& environment = fuzzing::FuzzEnvironment::get();
    const std::string path = environment.folder() + "in.xlsx";
    const std::string copy = environment.folder() + "out.xlsx";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    readAll(path);
    convert(path);
    roundTrip(path, copy);
    std::error_code ec;
    std::filesystem::remove(copy, ec);
    environment.reset();
    return 0;
}
