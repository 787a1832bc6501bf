#pragma once
// Helpers of the XLSX tests: packages made of given parts, and the real
// readers that check what we write (openpyxl through Debian's python3, and
// LibreOffice headless), each found once and skipped with a message when
// missing.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/TempFolder.h"
#include "xlsx/Package.h"
#include "xlsx/SheetContents.h"

namespace xlsxtest {

using testsupport::TempFolder;

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return std::move(out).str();
}

inline void writeFile(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

// A ZIP package of these parts, in this order.
inline std::string packageOf(const std::vector<std::pair<std::string, std::string>>& parts) {
    xlsx::Package::Output out;
    for (const auto& [name, data] : parts)
        if (!out.add(name, data)) return "";
    std::string error;
    return out.finish(error).value_or("");
}

constexpr const char* MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// The parts of a minimal workbook whose sheets have the given XML bodies (the
// text inside <worksheet>), plus extra parts (styles, shared strings ...).
std::vector<std::pair<std::string, std::string>> workbookParts(const std::vector<std::string>& sheetBodies,
                                                               const std::string& sharedStrings = "",
                                                               const std::string& styles = "");

// Output of a command and its exit status.
struct Outcome {
    int status = -1;
    std::string output;
};
Outcome run(const std::string& command);

// Debian's python3 with openpyxl, or "" when missing.
const std::string& openpyxlPython();
// Runs a python script with openpyxl; the script's stdout.
Outcome python(const std::string& script, const std::vector<std::string>& args);

// Runs script lines after loading the workbook at path as wb (macros kept).
Outcome openpyxlRead(const std::string& path, const std::string& lines);

// "B2=text" for every cell present, in sheet order.
std::vector<std::string> cellTexts(const xlsx::SheetContents& sheet);

// soffice, or "" when missing.
const std::string& soffice();
// Every sheet of a workbook as CSV (UTF-8), converted by LibreOffice headless
// with a private profile, within a time limit; sheet name -> CSV text.
// Empty when the conversion failed.
std::map<std::string, std::string> libreOfficeCsv(const std::string& workbook, const TempFolder& dir);

} // namespace xlsxtest

#define XLSX_REQUIRE_OPENPYXL()                                                                                        \
    do {                                                                                                               \
        if (xlsxtest::openpyxlPython().empty())                                                                        \
            GTEST_SKIP() << "python3-openpyxl is not installed (scripts/setup.sh installs it)";                        \
    } while (0)

#define XLSX_REQUIRE_LIBREOFFICE()                                                                                     \
    do {                                                                                                               \
        if (xlsxtest::soffice().empty())                                                                               \
            GTEST_SKIP() << "LibreOffice is not installed (libreoffice-calc-nogui, scripts/setup.sh)";                 \
    } while (0)
