#pragma once
// The report store: templates, their sheet names and previews, reports and
// phrases in one SQLite database, ".rep.db" in the engine's writable folder.
//
// Tables (create statements used exactly as written, "interger" included):
//   TEMPLATE(SEQ, TIMESTAMP, NAME, LAYOUT, XLSX, IMG, ENABLE)           7 columns, seeds the forms
//   PREVIEWS(SEQ, TIMESTAMP, TEMP_SEQ, NO, IMG, ENABLE)                 6
//   CONTENT(SEQ, TIMESTAMP, NAME, DATA, NUM, TEMP_SEQ, MODEL, SERIAL,
//           COMMENT, ADDRESS, SHEET_NO, ROW, COL)                       13
//   SHEETNAMES(SEQ, TIMESTAMP, TEMP_SEQ, NO, NAME)                      5
//   PHRASE(SEQ, TIMESTAMP, DISPID, DISPNO, DISPCOUNT, PHRASE)           6
// TIMESTAMP is always written by SQLite as datetime('now','localtime').
//
// Opening, open(bool):
//   1. open the file (with reset the file is deleted first); when it cannot
//      be read (a full folder keeps the log's shared index from being made),
//      again with the index in memory, else read-only without the log;
//   2. an empty "APP_VERSION" setting marks a first start: the built-in forms
//      will be seeded and "APP_VERSION" becomes "3.1.9";
//   3. per table: missing -> create; wrong column count -> drop and create;
//      with reset -> clear; any of these on TEMPLATE also seeds the forms;
//   4. seeding inserts the forms 3, 2, 1 (form 1 gets the largest SEQ) from the
//      assets "forms/form%d.xlsx.json", "forms/form%d.xlsx.base64" and the
//      picture "form%d.xlsx.png", named by the text of "report.form%d.xlsx";
//   5. the folders "report/", "report/phrases/" and ".templates" of the storage
//      root are made (also when the file could not be opened).
//
// Locking: one non-recursive mutex guards the connection from prepare to
// finalize of every statement. Public operations take it; routines whose names
// end in "Locked" expect it held, so a group of statements (a template with its
// sheet names and its new SEQ, a report with its read-back, a phrase import)
// runs under one hold without taking it twice. The import progress members
// have a lock of their own so the import dialog never waits for a statement.
// getInstance() reopens a store whose opening failed; that reopening is
// serialised, so two threads never repair and seed at once.
//
// Every value a statement carries is a bound parameter (SqlStatement); the
// only formatted statements take table names from the fixed schema. Failed
// prepares are logged as "sqlite:[%s]%s\n" (message, statement) by queries and
// "sqlite:[%s]\n" by the insert, update, delete and table routines.
//
// The contents JSON served by the HTTP route is kept in memory between writes
// (ReportContentsCache): every committed write of the connection clears it.
//
// Report workbook files ("report/<NAME>" of the storage root) are only written
// whole and atomically (temporary file renamed over the target), under a lock
// of their own, and only under plain file names, so a failed write keeps the
// old workbook and a name never leads outside the reports folder.

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/BTData.h"
#include "core/ReaportInfo.h"
#include "engine/RefVector.h"
#include "report/PhraseInfo.h"
#include "report/PreviewHandOff.h"
#include "report/ReportContentsCache.h"
#include "report/SqlStatement.h"
#include "report/TemplateInfo.h"
#include "report/TemplatePreview.h"

struct sqlite3;

namespace btframework {

class ReportStore;

class ReportManager {
public:
    static constexpr const char* DATABASE_FILE = ".rep.db";
    static constexpr const char* APP_VERSION_KEY = "APP_VERSION";
    static constexpr const char* APP_VERSION = "3.1.9";
    static constexpr const char* BASE64_LENGTH_ERROR = "Input data size is not a multiple of 4";

    // The progress of a template import, copied out under its lock.
    struct ImportState {
        std::string name;   // template being converted; empty when idle
        std::string status; // title of the sheet being converted
        int progress = -1;  // -1 idle, else 0..100
        int result = -1;    // 0 workbook read, -1 load error
    };

    // The one store; opens the database whenever no connection is held.
    static ReportManager* getInstance();
    // Closes and forgets the store (process end; tests start afresh with it).
    static void destroyInstance();

    ~ReportManager();

    // ---- Database --------------------------------------------------------
    bool open(bool reset);
    bool open(const std::string& fileName, bool reset);
    bool close();
    bool isOpen();
    bool getTebleNames(std::vector<std::string>* names);
    int countColumns(const std::string& table);
    bool doInsert(const std::string& sql, const SqlValues& values = {});
    bool doDelete(const std::string& sql, const SqlValues& values = {});
    bool insertTamplate(const std::string& name, const std::string& layout, const std::string& xlsx,
                        const std::vector<std::uint8_t>& img, int enable);
    bool insertSheetName(int no, const std::string& name);
    // The template row, one SHEETNAMES row per layout sheet and the new SEQ,
    // under one hold of the lock: the new SEQ, or -1 when an insert failed.
    int insertTemplateWithSheetNames(const std::string& name, const std::string& layout, const std::string& xlsx,
                                     const std::vector<std::uint8_t>& img, int enable);

    static std::string encodeBase64(const std::vector<std::uint8_t>& bytes);
    static std::string encodeBase64(const void* bytes, std::size_t size);
    // "" on success, else BASE64_LENGTH_ERROR with out unchanged.
    static std::string decodeBase64(const std::string& text, std::vector<std::uint8_t>& out);

    // The "name" of every sheet object of a layout JSON, in order ("" for
    // one without); nothing when the text is not a JSON array.
    static std::vector<std::string> layoutSheetNames(const std::string& layout);

    // {"result" : "<status>" }
    static std::string resultText(const std::string& status);

    // ---- Import progress (template conversion) ---------------------------
    ImportState getImportState();
    // Starts an import unless one runs: false when one runs (nothing changed).
    bool beginImport(const std::string& name);
    void setImportProgress(const std::string& status, int progress);
    // Ends an import: result, texts cleared, progress -1.
    void endImport(int result);

    // Converts the workbook into the layout JSON: the text, "error" when the
    // workbook cannot be read, "" when another conversion runs.
    std::string doConvert(const std::string& path, const std::string& name, const std::string& colWidth);
    // The conversion of an import already begun (beginImport): the text or
    // "error".
    std::string convertBegun(const std::string& path, const std::string& name);

    // ---- Template creation (on an HTTP worker thread) ---------------------
    // Each returns the result text: {"result" : "OK" } when the template was
    // stored, "LOAD ERROR" when the workbook could not be read, another
    // conversion runs, no sheet gave a preview or the wait for one was
    // stopped, "Insert error." when the rows could not be stored (nothing
    // then stays). importResult ends at 0 only when the template was stored,
    // else -1; a request that meets a running conversion leaves the import
    // members alone. The flags have no effect; colWidth is ignored.
    //
    // createTemplateWithFile: the upload is converted and, once stored, copied
    // to the template workbook file (getTemplateFilePath, the new SEQ); the
    // layout argument is ignored. createTemplateWithConv: the workbook as
    // Base64 text, kept only in the XLSX column. createTemplate: stores a
    // converted layout, rendering its preview first.
    //
    // The preview of each sheet object is rendered on the main thread (the
    // installed PreviewRenderer, through the engine's main-thread queue)
    // while the calling thread waits; the first sheet that gives a picture
    // ends the search. Never call these on the main thread.
    std::string createTemplateWithFile(const std::string& name, const std::string& path, const std::string& layout,
                                       bool flag, const std::string& colWidth);
    std::string createTemplateWithConv(const std::string& name, const std::string& base64, bool flag,
                                       const std::string& colWidth);
    std::string createTemplate(const std::string& name, const std::string& xlsx, const std::string& layout, bool flag);

    // Renders the preview of one layout sheet object (its JSON text) on the
    // main thread, saves it as fileName ("%s.%d.png") in the writable folder
    // and calls done once with the saved file's full path, or with "" when
    // the sheet gives no picture; done may be called later (the engine
    // completes a save while it renders a frame).
    using PreviewDone = std::function<void(const std::string& path)>;
    using PreviewRenderer =
        std::function<void(const std::string& sheet, const std::string& fileName, const PreviewDone& done)>;
    // The renderer the sheet editor provides; without one no sheet gives a
    // preview.
    static void setPreviewRenderer(PreviewRenderer renderer);

    // Ends every wait for a preview with the failure result and fails waits
    // that start later at once, until resumePreviews(). Called on the main
    // thread before the HTTP server stops (its stop waits for the workers)
    // and when the app goes to the background; resumePreviews() when the
    // server starts again.
    void stopPreviews();
    void resumePreviews();

    static constexpr const char* STATUS_OK = "OK";
    static constexpr const char* STATUS_INSERT_ERROR = "Insert error.";
    static constexpr const char* STATUS_LOAD_ERROR = "LOAD ERROR";
    // Results of deleteTemplate besides "OK" (rows disabled).
    static constexpr const char* STATUS_UPDATE_ERROR = "Update error.";
    static constexpr const char* STATUS_NOT_FOUND = "Not found.";

    // ---- Templates -------------------------------------------------------
    void getTemplates(std::vector<TemplateInfo>* list);
    void getTemplate(int seq, TemplateInfo* info);
    std::string getTemplateName(int seq);
    std::string getTemplateLayout(int seq);
    std::string getTemplateXlsx(int seq);
    // Storage root + ".templates/<seq>.<name>".
    std::string getTemplateFilePath(int seq, const std::string& name);
    bool saveTemplateXlsx(int seq, const std::string& target);
    std::string deleteTemplate(int seq);
    std::string deleteTemplate(const std::string& name);
    void getSheetNames(int tempSeq, std::vector<std::string>* names);
    int getLastTemplateSEQ();
    bool insertPreview(int no, const std::vector<std::uint8_t>& img);
    void getSubPreviews(int tempSeq, std::vector<TemplatePreview>* list);

    // ---- Reports ---------------------------------------------------------
    // A new report of the template: its SEQ, or -1. A name another report
    // holds already (made within the same second) gets "_2", "_3" ... before
    // its extension, so no two reports share a workbook file.
    int createReport(int tempSeq);
    // The report name of a template made at the given local time: the
    // template name with its last ".xlsx" (else ".xlsm") cut, the time stamp
    // "_%d-%02d-%02d-%02d-%02d-%02d" and the extension. macroEnabled 1 or 0
    // (the template workbook's content) gives ".xlsm" or ".xlsx"; -1
    // (unknown) takes ".xlsx" when the name contains it, else ".xlsm".
    static std::string makeReportName(const std::string& templateName, const tm& now, int macroEnabled);
    // Whether the template's workbook is macro-enabled: 1, 0, or -1 when it
    // cannot be read.
    int templateMacroEnabled(int seq);
    void getReports(std::vector<ReaportInfo>* list);
    void getReportDataList(engine::RefVector<BTData>* list);
    void getReport(int seq, ReaportInfo* info);
    std::string getReportPath(int seq);
    void setReportInfo(int seq, const ReaportInfo& info);
    // False when the name is not a plain file name, belongs to another
    // report, or the workbook could not be copied; the report stays as it was.
    bool renameReaport(int seq, const std::string& newName);
    bool setReaportComment(int seq, const std::string& comment);
    std::string getReportContents(int seq);
    // The same text shared, without a copy (what the HTTP route serves);
    // null when the statement fails. Answered from the contents cache while
    // no write has committed since it was read.
    ReportContentsCache::Text getReportContentsShared(int seq);
    void setReportContents(int seq, const std::string& contents, int num);
    void deleteReport(int seq);
    void getCursor(int seq, int* sheet, int* row, int* col);
    void updateCursor(int seq, int sheet, int row, int col);
    // Write the report's workbook; false when nothing was written (the old
    // workbook then stays as it was).
    bool saveToFile(int seq, const std::string& base64);
    bool renameFile(int seq, const std::string& path);

    // ---- Phrases ---------------------------------------------------------
    int createPhrase(int group, const std::string& text);
    void getPhrase(int group, std::vector<std::string>* texts, std::vector<PhraseInfo>* infos);
    std::string getPhrase(int seq);
    bool setPhrase(int seq, const std::string& text);
    void deletePhrase(int seq);
    std::string exportPhrases();
    // Replaces every phrase by those of the text, all or nothing.
    bool importPhrases(const std::string& json);

    // The storage root (ends in "/"), the reports folder under it.
    std::string getStorageRoot();
    std::string getReportsFolder();

private:
    ReportManager();

    // Statement routines that expect the lock held.
    bool execLocked(const std::string& sql, const SqlValues& values);
    int lastTemplateSeqLocked();
    bool insertTemplateLocked(const std::string& name, const std::string& layout, const std::string& xlsx,
                              const std::vector<std::uint8_t>& img, int enable);
    bool insertSheetNameLocked(int no, const std::string& name);
    bool templateBytes(int seq, std::vector<std::uint8_t>& bytes);
    bool getReportLocked(int seq, ReaportInfo* info, std::string* data);
    // One text column of one row: false when the statement failed.
    bool selectText(const std::string& sql, int64_t key, std::string* out);

    // createTemplate's work: the status, and the new SEQ (else -1).
    std::string storeTemplate(const std::string& name, const std::string& xlsx, const std::string& layout, int* seq);
    // The first saved preview picture of the layout's sheets, or "" (none,
    // or the wait was stopped: *stopped then true).
    std::string renderPreview(const std::string& name, const std::string& layout, bool* stopped);
    // Removes a template row and its sheet names for good.
    void deleteTemplateRow(int seq);
    // Ends an import after a template request: 0 when stored, else -1.
    void finishImport(const std::string& status);

    void seedForms();
    void ensureFolders();
    bool writeWorkbook(int seq, const std::vector<std::uint8_t>& bytes);

    // SQLite's commit hook of the connection: a write is committing.
    static int onCommit(void* store);

    // How a connection reaches the database file: as usual (the log's index
    // shared in a file beside it), with the index in the connection's memory
    // (the connection holds the file for itself), or read-only without the log.
    enum class Access { SHARED, EXCLUSIVE, READ_ONLY };
    // A connection with its pragmas run, or null when SQLite cannot open it.
    static sqlite3* connect(const std::string& path, Access access);
    static void execPragma(sqlite3* db, const char* pragma);
    // Whether the connection reads the schema.
    static bool readable(sqlite3* db);
    // The path with the characters a "file:" URI cannot hold escaped.
    static std::string uriPath(const std::string& path);

    std::mutex lock_; // the connection
    sqlite3* connection_ = nullptr;
    ReportContentsCache contents_; // cleared by every commit, under lock_

    std::mutex importLock_; // the four import members
    std::string importName;
    std::string importStatus;
    int importProgress = -1;
    int importResult = -1;

    std::mutex previewLock_; // the waits for previews
    bool previewsStopped_ = false;
    std::set<std::shared_ptr<PreviewHandOff>> previewWaits_;

    std::mutex fileLock_; // report workbook files
    std::mutex rootLock_; // cached storage root
    std::string storageRoot;

    std::unique_ptr<ReportStore> storeLink_; // the face subsystem 1 calls
};

} // namespace btframework
