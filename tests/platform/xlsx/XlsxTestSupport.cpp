/*
 * Builds the part list of a small XLSX workbook from XML fragments, and lets outside programs read
 * a finished workbook back: Python with openpyxl, and LibreOffice. Both go through run(), which
 * captures stdout and the exit status; python() first writes its script into a temporary folder,
 * and openpyxlRead() puts a loading prologue before the caller's lines. The two lookups keep their
 * answer for the life of the process, and an empty string means nothing was found, so test for
 * that before calling python() or libreOfficeCsv().
 */
#include "XlsxTestSupport.h"

#include <sys/wait.h>

namespace xlsxtest {

namespace fs = std::filesystem;

// The fragments are pasted in without escaping, so callers pass well-formed XML. An empty
// sharedStrings or styles leaves out both the part and its relationship.
std::vector<std::pair<std::string, std::string>> workbookParts(const std::vector<std::string>& sheetBodies,
                                                               const std::string& sharedStrings,
                                                               const std::string& styles) {
    const std::string ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    std::string types =
        "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
        ct + "sheet.main+xml\"/>";
    std::string sheets, rels;
    // One number ties a sheet's entries together: for i = 2 these are sheet2.xml, the name Sheet2,
    // sheetId 2 and rId2. A mismatch would leave the workbook pointing at a missing part.
    for (std::size_t i = 1; i <= sheetBodies.size(); ++i) {
        std::string n = std::to_string(i);
        types += "<Override PartName=\"/xl/worksheets/sheet" + n + ".xml\" ContentType=\"" + ct + "worksheet+xml\"/>";
        sheets += "<sheet name=\"Sheet" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel + "worksheet\" Target=\"/xl/worksheets/sheet" + n +
                ".xml\"/>";
    }
    types += "</Types>";
    // The ids rS and rT cannot collide with the numbered rId ones. Their targets are relative to
    // xl/, while the sheet targets start at the package root.
    if (!sharedStrings.empty())
        rels += "<Relationship Id=\"rS\" Type=\"" + rel + "sharedStrings\" Target=\"sharedStrings.xml\"/>";
    if (!styles.empty()) rels += "<Relationship Id=\"rT\" Type=\"" + rel + "styles\" Target=\"styles.xml\"/>";
    std::vector<std::pair<std::string, std::string>> parts = {
        {"[Content_Types].xml", types},
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" +
                            rel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         std::string("<workbook xmlns=\"") + MAIN_NS +
             "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>" + sheets +
             "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels +
             "</Relationships>"},
    };
    // Counts from 0 here, so i + 1 must give the same file names as the loop above.
    for (std::size_t i = 0; i < sheetBodies.size(); ++i)
        parts.emplace_back("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml",
                           std::string("<worksheet xmlns=\"") + MAIN_NS + "\">" + sheetBodies[i] + "</worksheet>");
    if (!sharedStrings.empty())
        parts.emplace_back("xl/sharedStrings.xml",
                           std::string("<sst xmlns=\"") + MAIN_NS + "\">" + sharedStrings + "</sst>");
    if (!styles.empty())
        parts.emplace_back("xl/styles.xml",
                           std::string("<styleSheet xmlns=\"") + MAIN_NS + "\">" + styles + "</styleSheet>");
    return parts;
}

// The command is interpreted by the shell. Its stderr is not captured unless the command redirects
// it. Status stays -1 when the pipe cannot be opened.
Outcome run(const std::string& command) {
    Outcome result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    // Closing waits for the command to end, so the output is read to its end first.
    int status = ::pclose(pipe);
    // pclose() returns a wait status, not the exit code, so it has to be unpacked. A command ended
    // by a signal gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

const std::string& openpyxlPython() {
    // Runs on the first call only; a failed search is remembered too.
    static const std::string found = [] {
        // Debian's interpreter first: a python3 earlier on PATH may lack the
        // Debian package.
        for (const char* candidate : {"/usr/bin/python3", "python3"})
            if (run(std::string(candidate) + " -c 'import openpyxl' 2>/dev/null").status == 0)
                return std::string(candidate);
        return std::string();
    }();
    return found;
}

Outcome python(const std::string& script, const std::vector<std::string>& args) {
    // Stays in scope until run() has returned, because the interpreter reads the script from this
    // folder.
    TempFolder dir;
    std::string path = dir.path() + "script.py";
    writeFile(path, script);
    std::string command = openpyxlPython() + " " + path;
    // Quoted so that the shell leaves spaces and $ alone; an argument must not contain a single
    // quote itself.
    for (const std::string& a : args) command += " '" + a + "'";
    // Joins stderr to the output, so that a Python traceback shows up in the failure message of a
    // test.
    return run(command + " 2>&1");
}

Outcome openpyxlRead(const std::string& path, const std::string& lines) {
    return python("import sys\nfrom openpyxl import load_workbook\nwb = load_workbook(sys.argv[1], keep_vba=True)\n" +
                      lines,
                  {path});
}

std::vector<std::string> cellTexts(const xlsx::SheetContents& sheet) {
    std::vector<std::string> texts;
    for (const xlsx::CellValue& c : sheet.cells())
        texts.push_back(xlsx::CellRef::format(c.row, c.column) + "=" + c.text);
    return texts;
}

const std::string& soffice() {
    static const std::string found = [] {
        // Only these two places are checked, by existence and without starting the program.
        for (const char* candidate : {"/usr/bin/soffice", "/usr/lib/libreoffice/program/soffice"})
            if (fs::exists(candidate)) return std::string(candidate);
        return std::string();
    }();
    return found;
}

std::map<std::string, std::string> libreOfficeCsv(const std::string& workbook, const TempFolder& dir) {
    std::map<std::string, std::string> sheets;
    // A profile of its own per call, so that conversions never share one;
    // the filter's last option -1 writes every sheet as <name>-<sheet>.csv.
    std::string profile = dir.path() + "lo-profile";
    std::string out = dir.path() + "csv";
    fs::create_directories(out);
    std::string command = "timeout 180 " + soffice() + " -env:UserInstallation=file://" + profile +
                          " --headless --norestore --convert-to "
                          "'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1' --outdir " +
                          out + " '" + workbook + "' >/dev/null 2>&1";
    // timeout exits with a non-zero status when the limit is reached, so a conversion that hangs
    // also ends as an empty map.
    if (run(command).status != 0) return sheets;
    std::string stem = fs::path(workbook).stem().string();
    for (const auto& entry : fs::directory_iterator(out)) {
        std::string name = entry.path().stem().string();
        // For book.xlsx, book-V1.csv is stored under V1 and book-A-B.csv under A-B, as only the
        // leading stem and dash are cut. A plain book.csv gets the empty key.
        if (name.rfind(stem + "-", 0) == 0)
            sheets[name.substr(stem.size() + 1)] = readFile(entry.path().string());
        else if (name == stem)
            sheets[""] = readFile(entry.path().string());
    }
    return sheets;
}

} // namespace xlsxtest
