#pragma once
// Keeps a report's workbook file up to date while the report is edited.
//
// A working copy of the template workbook ("report/.temp.xlsx.tmp-XXXXXX" or
// ".temp.xlsm.tmp-XXXXXX" under the storage root, named as the temp files of
// atomic writes, so the start-up clean-up removes one that a killed export
// left) stays open from preparation until disposal; every export fills it
// with the report's contents, saves it and copies it over the report's
// workbook file ("report/<NAME>").
//
// Steps:
//   1. init(template, report) -> readyTemplate(): busy; the work-file path;
//      the preparation worker writes the template's workbook there, opens it
//      and reads which worksheet each layout sheet came from.
//   2. doExport(): while busy only counts the request; else busy and the
//      export worker runs: contents JSON -> cells (CellTyping) -> save ->
//      ReportManager::renameFile.
//   3. Each worker hands back on the main thread: busy cleared; whether the
//      workbook file failed to be written; counted requests become one
//      further export.
//   4. disposeTemplate(): waits for a running worker, closes the workbook,
//      removes the work file; later hand-backs do nothing.
//
// Disposal runs on the main thread and blocks it until the worker lets go,
// so a worker must never wait for the main thread: it posts its hand-back
// and returns without awaiting it, and nothing it calls (the store, the
// file utilities, the host's file sync) blocks on the main thread.
//
// Contents element k belongs to layout sheet k, and layout sheet k names the
// worksheet it was converted from, so each element is written into that
// worksheet by name: hidden sheets (which the layout skips) and chartsheets
// never shift the mapping.
//
// The work file's extension follows the workbook's content (macro-enabled or
// not) once it is open; before that the template name decides (".xlsx" when
// it contains ".xlsx", else ".xlsm").
//
// busy and the pending count belong to the main thread; the workbook belongs
// to the one worker running (busy is set before a worker starts and cleared
// by its hand-back).

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace xlsx {
class Writer;
} // namespace xlsx
namespace engine {
class Scheduler;
} // namespace engine

namespace btframework {

class XlsxBuilder {
public:
    XlsxBuilder();
    ~XlsxBuilder();
    XlsxBuilder(const XlsxBuilder&) = delete;
    XlsxBuilder& operator=(const XlsxBuilder&) = delete;

    bool init(int templateNo, int reportNo);
    void readyTemplate();
    void doExport();
    void disposeTemplate();

    bool isBusy() const { return busy_; }
    int getPendingCount() const { return pending_; }
    // True once a preparation or export could not bring the report's
    // workbook file up to date (a failed write, a work file that does not
    // open), until an export writes it: the file on disk is then an older
    // one and must not be handed on as the report. Main thread.
    bool exportFailed() const { return failed_; }
    // The work file's path; read it on the main thread while not busy.
    std::string getWorkFilePath() const { return workFile_; }

    // ".xlsx" when the name contains ".xlsx", else ".xlsm".
    static std::string extensionForName(const std::string& templateName);
    // Writes a contents JSON into the workbook: element k into the worksheet
    // named sheetNames[k]. Returns the number of cells written.
    static int fill(xlsx::Writer& workbook, const std::string& contents, const std::vector<std::string>& sheetNames);

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable idle;
        int running = 0; // workers that have not let go of the builder yet
        bool alive = true;
    };

    // What a worker did to the report's workbook file.
    enum class Outcome { UNCHANGED, WRITTEN, FAILED };

    void start(bool preparation);
    Outcome prepare();
    Outcome exportContents();
    void handBack(Outcome outcome);

    std::unique_ptr<xlsx::Writer> document_;
    int templateNo_ = 0;
    int reportNo_ = 0;
    std::string workFile_;
    std::string workExtension_; // ".xlsx" or ".xlsm", the one in workFile_
    bool busy_ = false;
    int pending_ = 0;
    bool failed_ = false;
    bool disposed_ = false;
    std::vector<std::string> sheetNames_; // layout sheet k -> worksheet name
    std::shared_ptr<Shared> shared_;
};

} // namespace btframework
