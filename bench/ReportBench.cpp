// Template conversion of a 3-sheet 100 x 40 form, and the export of a full
// report into it, each beside openpyxl on the same file in the same run
// (python3 subprocess, timed inside python so start-up is left out). The
// counters: "ref_ms" openpyxl's time and "ms_per_ref" ours over it; the goal
// is 0.2 or less (openpyxl five times slower).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "report/TemplateConverter.h"
#include "report/XlsxBuilder.h"
#include "xlsx/Builder.h"
#include "xlsx/Writer.h"

namespace {

constexpr int SHEETS = 3, ROWS = 100, COLS = 40;

std::string folder() {
    static const std::string dir = [] {
        std::string t = (std::filesystem::temp_directory_path() / "reportbench-XXXXXX").string();
        return std::string(mkdtemp(t.data())) + "/";
    }();
    return dir;
}

// A form of three sheets, every cell formatted, a title merge, header texts
// and numbered rows.
const std::string& formPath() {
    static const std::string path = [] {
        xlsx::Builder b;
        xlsx::CellFormat cell;
        cell.left.style = cell.right.style = cell.top.style = cell.bottom.style = "thin";
        cell.horizontal = "center";
        const int f = b.addFormat(cell);
        for (int s = 0; s < SHEETS; ++s) {
            const int sheet = b.addSheet("Sheet" + std::to_string(s + 1));
            for (int r = 1; r <= ROWS; ++r)
                for (int c = 1; c <= COLS; ++c) {
                    if (r == 1) {
                        b.setText(sheet, r, c, "Head " + std::to_string(c), f);
                    } else if (c == 1) {
                        b.setNumber(sheet, r, c, r - 1, f);
                    } else {
                        b.setEmpty(sheet, r, c, f);
                    }
                }
            b.addMerge(sheet, "A1:D1");
        }
        const std::string p = folder() + "form.xlsx";
        b.save(p);
        return p;
    }();
    return path;
}

// Contents that fill every body cell of every sheet with texts and numbers.
const std::string& fullContents() {
    static const std::string json = [] {
        std::string s = "[";
        for (int sheet = 0; sheet < SHEETS; ++sheet) {
            s += sheet ? ",{\"styles\":[" : "{\"styles\":[";
            bool first = true;
            for (int r = 2; r <= ROWS; ++r)
                for (int c = 2; c <= COLS; ++c) {
                    const std::string text = (c % 3 == 0)   ? std::to_string(r * 0.25 + c)
                                             : (c % 3 == 1) ? std::to_string(r * c)
                                                            : "OK " + std::to_string(r);
                    s += (first ? "" : ",") + std::string("{\"r\":") + std::to_string(r) +
                         ",\"c\":" + std::to_string(c) + ",\"text\":\"" + text + "\"}";
                    first = false;
                }
            s += "]}";
        }
        return s + "]";
    }();
    return json;
}

// Seconds per run of an openpyxl script, the median of a few runs; 0 when
// openpyxl is missing.
double openpyxlSeconds(const std::string& body, const std::string& path) {
    const std::string script = folder() + "bench.py";
    std::ofstream(script) << "import sys, time, statistics\nfrom openpyxl import load_workbook\n"
                             "p = sys.argv[1]\nts = []\nfor i in range(5):\n    t = time.perf_counter()\n"
                          << body << "\n    ts.append(time.perf_counter() - t)\nprint(statistics.median(ts))\n";
    // Debian's interpreter, which has python3-openpyxl.
    const std::string cmd = "/usr/bin/python3 " + script + " '" + path + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return 0;
    char line[128] = {0};
    const bool got = fgets(line, sizeof line, p) != nullptr;
    pclose(p);
    return got ? std::atof(line) : 0;
}

void report(benchmark::State& state, double ours, double theirs, const char* what) {
    state.counters["ref_ms"] = theirs * 1e3;
    state.counters["ms_per_ref"] = ours > 0 && theirs > 0 ? ours / theirs : 0;
    std::printf("%s: ours %.2f ms, openpyxl %.2f ms, per ref %.2f (goal 0.2)\n", what, ours * 1e3, theirs * 1e3,
                theirs > 0 ? ours / theirs : 0.0);
}

void TemplateConversion3x100x40(benchmark::State& state) {
    const std::string& path = formPath();
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto t = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(btframework::TemplateConverter::convert(path));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
        ++runs;
    }
    report(state, total / runs, openpyxlSeconds("    load_workbook(p)", path), "conversion vs openpyxl load");
}
BENCHMARK(TemplateConversion3x100x40)->Unit(benchmark::kMillisecond);

void ExportFullReport(benchmark::State& state) {
    const std::string& path = formPath();
    const std::string out = folder() + "report.xlsx";
    const std::vector<std::string> names = {"Sheet1", "Sheet2", "Sheet3"};
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto t = std::chrono::steady_clock::now();
        xlsx::Writer writer;
        writer.open(path);
        benchmark::DoNotOptimize(btframework::XlsxBuilder::fill(writer, fullContents(), names));
        writer.save(out);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
        ++runs;
    }
    report(state, total / runs, openpyxlSeconds("    load_workbook(p).save(p + '.out.xlsx')", path),
           "export (open, fill, save) vs openpyxl load + save");
}
BENCHMARK(ExportFullReport)->Unit(benchmark::kMillisecond);

// What each export after the first costs: the workbook stays open between
// exports, so only filling and saving.
void ExportIntoOpenWorkbook(benchmark::State& state) {
    const std::string& path = formPath();
    const std::string out = folder() + "report2.xlsx";
    const std::vector<std::string> names = {"Sheet1", "Sheet2", "Sheet3"};
    xlsx::Writer writer;
    writer.open(path);
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto t = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(btframework::XlsxBuilder::fill(writer, fullContents(), names));
        writer.save(out);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
        ++runs;
    }
    report(state, total / runs, openpyxlSeconds("    load_workbook(p).save(p + '.out.xlsx')", path),
           "export into the open workbook (fill, save) vs openpyxl load + save");
}
BENCHMARK(ExportIntoOpenWorkbook)->Unit(benchmark::kMillisecond);

} // namespace
