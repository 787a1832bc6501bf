// The XLSX layer beside openpyxl on the same file in the same run: reading a
// 3-sheet form of 100 x 40 formatted cells (every sheet, every cell and its
// format), and filling all its cells and saving it. The counters: "ref_ms"
// openpyxl's time and "ms_per_ref" ours over it (the goal is at most 0.2:
// openpyxl five times slower).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "xlsx/Builder.h"
#include "xlsx/Reader.h"
#include "xlsx/Writer.h"

namespace {

// The Python fill loop in openpyxlSeconds repeats ROWS and COLUMNS as range(1, 101) and range(1,
// 41), so a change here must be made there too, or the two sides fill different numbers of cells.
// SHEETS needs no such copy, as the script walks the workbook's own sheets.
constexpr int SHEETS = 3, ROWS = 100, COLUMNS = 40;

// Written once per process, on the first call, through the static's initializer; later calls only
// return the path. measure calls it before starting its clock, so building the form is never
// timed.
const std::string& formPath() {
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "xlsx-bench-form.xlsx").string();
        xlsx::Builder b;
        xlsx::CellFormat boxed;
        boxed.left = boxed.right = boxed.top = boxed.bottom = {"thin", ""};
        boxed.horizontal = "center";
        boxed.wrapText = true;
        for (int s = 0; s < SHEETS; ++s) b.addSheet("Sheet" + std::to_string(s + 1));
        int f = b.addFormat(boxed);
        for (int s = 0; s < SHEETS; ++s)
            for (int r = 1; r <= ROWS; ++r)
                for (int c = 1; c <= COLUMNS; ++c) {
                    // About a third of the cells are numbers: row 1, column 2 holds 2.5, while row
                    // 1, column 1 holds the text "cell 1/1".
                    if ((r + c) % 3 == 0)
                        b.setNumber(s, r, c, r * 0.5 + c, f);
                    else
                        b.setText(s, r, c, "cell " + std::to_string(r) + "/" + std::to_string(c), f);
                }
        b.save(p);
        return p;
    }();
    return path;
}

// Seconds per run of openpyxl doing the same, or 0 when it is missing.
double openpyxlSeconds(bool fillAndSave) {
    // The clock starts after the import, so interpreter start-up is not counted. The n here is the
    // number of repeats averaged, not the sheets, and each repeat loads the workbook anew.
    std::string script = std::string("import sys, time\nfrom openpyxl import load_workbook\n"
                                     "n = 3\nt = time.perf_counter()\nfor _ in range(n):\n"
                                     "    wb = load_workbook(sys.argv[1])\n") +
                         (fillAndSave ? "    for ws in wb.worksheets:\n"
                                        "        for r in range(1, 101):\n"
                                        "            for c in range(1, 41):\n"
                                        "                ws.cell(r, c).value = r * 1000 + c\n"
                                        "    wb.save(sys.argv[1] + '.py.xlsx')\n"
                                      : "    for ws in wb.worksheets:\n"
                                        "        for row in ws.iter_rows():\n"
                                        "            for cell in row:\n"
                                        "                cell.value; cell.border; cell.alignment\n") +
                         "print((time.perf_counter() - t) / n)\n";
    std::string scriptPath = formPath() + (fillAndSave ? ".save.py" : ".load.py");
    if (FILE* f = std::fopen(scriptPath.c_str(), "w")) {
        std::fputs(script.c_str(), f);
        std::fclose(f);
    }
    std::string command = "/usr/bin/python3 " + scriptPath + " " + formPath() + " 2>/dev/null";
    double seconds = 0.0;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        // If Python or openpyxl is missing, nothing reaches stdout, the scan fails and the 0 tells
        // measure to leave out the ratio.
        if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = 0.0;
        ::pclose(pipe);
    }
    return seconds;
}

template <typename Body>
void measure(benchmark::State& state, bool fillAndSave, Body body) {
    const std::string& path = formPath();
    // The clock covers the whole loop and is divided by the iterations, giving seconds per pass
    // like the script's result. With 0.05 s against 0.4 s, ref_ms is 400 and ms_per_ref 0.125.
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body(path);
    double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                  static_cast<double>(state.iterations());
    double reference = openpyxlSeconds(fillAndSave);
    if (reference > 0.0) {
        state.counters["ref_ms"] = reference * 1000.0;
        state.counters["ms_per_ref"] = ours / reference;
    } else {
        state.SetLabel("openpyxl missing: no ratio");
    }
}

void ReadForm(benchmark::State& state) {
    // The reader is created inside the body, so opening the file counts in every pass, as
    // load_workbook does.
    measure(state, false, [](const std::string& path) {
        xlsx::Reader reader;
        reader.open(path);
        for (int s = 0; s < reader.sheetCount(); ++s) {
            xlsx::SheetContents sheet;
            reader.readSheet(s, sheet);
            // Keeps the compiler from dropping the format lookups, whose results are otherwise
            // unused.
            for (const xlsx::CellValue& c : sheet.cells()) benchmark::DoNotOptimize(reader.format(c.format));
        }
    });
}
BENCHMARK(ReadForm)->Unit(benchmark::kMillisecond);

void FillAndSaveForm(benchmark::State& state) {
    // Saved beside the form, not over it, so every pass and the openpyxl run start from the same
    // input.
    const std::string out = formPath() + ".ours.xlsx";
    measure(state, true, [&](const std::string& path) {
        xlsx::Writer writer;
        writer.open(path);
        // The writer's sheets are counted from 1, the reader's and builder's from 0.
        for (int s = 1; s <= writer.sheetCount(); ++s) {
            xlsx::Worksheet* ws = writer.worksheet(writer.sheetName(s));
            for (int r = 1; r <= ROWS; ++r)
                for (int c = 1; c <= COLUMNS; ++c) ws->cell(r, c).setInteger(r * 1000 + c);
        }
        writer.save(out);
    });
}
BENCHMARK(FillAndSaveForm)->Unit(benchmark::kMillisecond);

} // namespace
