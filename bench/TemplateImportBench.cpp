// The app's frames while a template is uploaded through its own server, as
// the import page does ("/api/v1/createTemplate"): the workbook converted on
// the server's worker, its preview drawn on the main thread, the template
// stored. Workbooks: a form of 150 x 29 bordered cells (what a real one costs); one
// cell of 4 MiB of text and 130 cells of 31 KiB (in 64-pixel columns, just
// within the layout's bound of text); one cell of 31 MiB and 1,000 cells of
// 31 KiB (beyond it).
//
// The app runs on the phone (BenchSession); once it shows its first screen
// a thread uploads the workbook, and every frame is timed from then until
// the upload has been answered and SETTLE_FRAMES more frames have run (the
// frame waiting for the preview among them). Goals: no frame over 50 ms
// (worst_ms), the process's peak under 256 MB (peak_mb).
//
// Reference, measured in the same run: one cold opaque full-screen copy.
// Counters: those of BenchSession::counters, upload_s (real seconds of the
// upload) and stored (1 when the template was stored).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchRunner.h"
#include "BenchSession.h"
#include "core/AppServer.h"
#include "core/AppShell.h"
#include "engine/Application.h"
#include "report/ReportManager.h"
#include "screens/SceneNewData.h"
#include "xlsx/Builder.h"

namespace {

namespace fs = std::filesystem;

constexpr int SETTLE_FRAMES = 30;
constexpr double GIVE_UP_SECONDS = 600;

struct Workbook {
    const char* name;
    int rows, columns;
    std::size_t textBytes; // of each cell; 0: the form's short labels
};
const Workbook WORKBOOKS[] = {
    {"form", 150, 29, 0},
    {"cell_of_4MiB", 1, 1, (4u << 20) - 64},
    {"130_cells_of_31KiB", 13, 10, 31u << 10},
    {"cell_of_31MiB", 1, 1, 31u << 20},
    {"1000_cells_of_31KiB", 100, 10, 31u << 10},
};

// The form: thin borders on every cell, texts in its first two rows and its
// first column; the others: the texts in every cell.
std::string workbookBytes(const Workbook& w) {
    xlsx::Builder b;
    const int sheet = b.addSheet("Sheet1");
    xlsx::CellFormat bordered;
    bordered.left = bordered.right = bordered.top = bordered.bottom = {"thin", ""};
    bordered.appliesBorder = true;
    const int format = w.textBytes ? 0 : b.addFormat(bordered);
    const std::string text(w.textBytes, 'x');
    for (int r = 1; r <= w.rows; ++r)
        for (int c = 1; c <= w.columns; ++c) {
            if (w.textBytes)
                b.setText(sheet, r, c, text);
            else if (r <= 2 || c == 1)
                b.setText(sheet, r, c, "Item " + std::to_string(r) + "." + std::to_string(c), format);
            else
                b.setEmpty(sheet, r, c, format);
        }
    return b.bytes();
}

// The import page's upload of a workbook file.
std::string uploadRequest(int port, const std::string& xlsx) {
    const std::string boundary = "----benchBoundary";
    std::string body;
    for (const char* field : {"template_name", "layout_json", "colWidth"}) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field + "\"\r\n\r\n";
        body += std::string(field) == "template_name" ? "bench.xlsx" : "";
        body += "\r\n";
    }
    body += "--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"xlsx\"; filename=\"bench.xlsx\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n" +
            xlsx + "\r\n--" + boundary + "--\r\n";
    return "POST /api/v1/createTemplate HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nConnection: close\r\nContent-Type: multipart/form-data; boundary=" + boundary +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::size_t storedTemplates() {
    std::vector<btframework::TemplateInfo> list;
    btframework::ReportManager::getInstance()->getTemplates(&list);
    return list.size();
}

void TemplateImport(benchmark::State& state, const std::string& name, const Workbook& workbook) {
    const fs::path dir = fs::temp_directory_path() / "template-import-bench";
    fs::remove_all(dir);
    RunnerOptions o = BenchRunner::options(dir.string(), "OVKQ102RBT", 1080, 1920, 420, GIVE_UP_SECONDS);
    o.port = 0;
    const std::string xlsx = workbookBytes(workbook);

    std::thread upload;
    std::atomic<bool> answered{false};
    std::size_t before = 0, after = 0;
    int settled = 0;
    double uploadSeconds = 0;
    BenchSession::Road road;
    road.name = name;
    road.open = [&](BenchSession&) {
        auto* shell = dynamic_cast<AppShell*>(engine::Application::getInstance());
        if (!BenchSession::shown<btframework::SceneNewData>() || !shell || !shell->getServer()) return false;
        const int port = shell->getServer()->port();
        if (port <= 0) return false;
        before = storedTemplates();
        upload = std::thread([&, port] {
            const auto start = std::chrono::steady_clock::now();
            BenchRunner::httpExchange(port, uploadRequest(port, xlsx));
            uploadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            answered.store(true);
        });
        return true;
    };
    road.step = [&](BenchSession&) {
        if (!answered.load()) return true;
        if (++settled < SETTLE_FRAMES) return true;
        after = storedTemplates();
        return false;
    };
    BenchSession::Times times;
    for (auto _ : state) times = BenchSession::run(o, road);
    if (upload.joinable()) upload.join();
    fs::remove_all(dir);
    if (!BenchSession::counters(state, times, "the upload was not answered")) return;
    state.counters["upload_s"] = uploadSeconds;
    state.counters["stored"] = after > before ? 1 : 0;
}

const bool registered = [] {
    for (const Workbook& w : WORKBOOKS) {
        const std::string name = std::string("TemplateImport/") + w.name;
        benchmark::RegisterBenchmark(name.c_str(), TemplateImport, name, w)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
