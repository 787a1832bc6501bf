/*
 * Stores report templates, filled-in reports and phrases through one SQLite connection, and turns
 * workbooks into templates. Methods that touch the database take lock_ for their statements, while
 * those ending in Locked expect the caller to hold it. getInstance creates the store, and opening
 * it repairs the tables and seeds the built-in forms. An import claims the import members,
 * converts the workbook, has the main thread render a preview, stores the rows in one transaction
 * and releases the members. Workbook files have fileLock_, which is taken before lock_ where both
 * are needed.
 */
#include "report/ReportManager.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/BTDataManager.h"
#include "core/LocalizedString.h"
#include "core/NativeInterface.h"
#include "core/ReportData.h"
#include "core/ReportStore.h"
#include "core/WriteFailureNotice.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "engine/SettingsStore.h"
#include "rapidjson/document.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "report/TemplateConverter.h"
#include "xlsx/Package.h"

namespace btframework {

namespace {

// The schema: table name, create statement, clear statement, column count,
// whether (re)making the table seeds the built-in forms.
struct TableSchema {
    const char* name;
    const char* create;
    const char* clear;
    // Must equal the number of columns in the create statement. open(bool) compares it with the
    // table on disk and drops the table when they differ, so a wrong count here would empty the
    // table at each start.
    int columns;
    bool seeds;
};

// To change a table's shape, change its create statement and its count together. An existing table
// with another count is dropped and made anew, and its rows are lost; a changed type or name with
// the same count goes unnoticed.
constexpr TableSchema SCHEMA[] = {
    {"TEMPLATE",
     "create table TEMPLATE(SEQ integer primary key autoincrement,TIMESTAMP text, NAME text, LAYOUT text, XLSX "
     "text, IMG text, ENABLE integer);",
     "delete from TEMPLATE;", 7, true},
    {"PREVIEWS",
     "create table PREVIEWS(SEQ integer primary key autoincrement,TIMESTAMP text, TEMP_SEQ integer, NO integer, IMG "
     "text, ENABLE integer);",
     "delete from PREVIEWS;", 6, false},
    {"CONTENT",
     "create table CONTENT(SEQ integer primary key autoincrement,TIMESTAMP text, NAME text, DATA text, NUM integer, "
     "TEMP_SEQ integer, MODEL text, SERIAL text, COMMENT text, ADDRESS text, SHEET_NO integer, ROW integer, COL "
     "integer);",
     "delete from CONTENT;", 13, false},
    {"SHEETNAMES",
     "create table SHEETNAMES(SEQ integer primary key autoincrement,TIMESTAMP text, TEMP_SEQ integer, NO integer, "
     "NAME text);",
     "delete from SHEETNAMES;", 5, false},
    {"PHRASE",
     "create table PHRASE(SEQ integer primary key autoincrement,TIMESTAMP text, DISPID integer, DISPNO integer, "
     "DISPCOUNT interger, PHRASE text);",
     "delete from PHRASE;", 6, false},
};

// The forms are numbered from 1, so seedForms reads form1.xlsx to form3.xlsx.
constexpr int BUILT_IN_FORMS = 3;
// An SQL expression, therefore joined into the statements. Bound as a value it would be stored as
// this very text instead of the local time.
constexpr const char* NOW = "datetime('now','localtime')";

// Statements. Every value is a "?".
const std::string SQL_INSERT_TEMPLATE =
    std::string("insert into TEMPLATE(TIMESTAMP,NAME,LAYOUT,XLSX,IMG,ENABLE) values(") + NOW + ",?,?,?,?,?);";
// The sheet name goes to the template with the highest SEQ, so it has to be inserted right after
// its template, under the same hold of lock_.
const std::string SQL_INSERT_SHEETNAME = std::string("insert into SHEETNAMES(TIMESTAMP,TEMP_SEQ,NO,NAME) values(") +
                                         NOW + ",(select MAX(SEQ) from TEMPLATE),?,?);";
const std::string SQL_INSERT_PREVIEW = std::string("insert into PREVIEWS(TIMESTAMP,TEMP_SEQ,NO,IMG,ENABLE) values(") +
                                       NOW + ",(select MAX(SEQ) from TEMPLATE),?,?,1);";
constexpr const char* SQL_LAST_TEMPLATE = "select MAX(SEQ) from TEMPLATE;";
// One row per name, the newest enabled one. With rows 4 and 7 both enabled under one name, only 7
// is listed.
constexpr const char* SQL_GET_TEMPLATES =
    "select SEQ,TIMESTAMP,NAME,IMG from TEMPLATE where SEQ in (select MAX(SEQ) from TEMPLATE where ENABLE = 1 group "
    "by NAME) order by SEQ desc;";
// ENABLE is not tested here nor in the three statements below, so a report made from a template
// that was deleted later still finds its name, layout and workbook.
constexpr const char* SQL_GET_TEMPLATE = "select SEQ,TIMESTAMP,NAME,IMG from TEMPLATE where SEQ = ?;";
constexpr const char* SQL_TEMPLATE_NAME = "select NAME from TEMPLATE where SEQ = ?;";
constexpr const char* SQL_TEMPLATE_LAYOUT = "select LAYOUT from TEMPLATE where SEQ = ?;";
constexpr const char* SQL_TEMPLATE_XLSX = "select XLSX from TEMPLATE where SEQ = ?;";
// Disables by name, not by SEQ. Otherwise an older row of the same name would become the newest
// enabled one and appear in the list in place of the deleted one.
const std::string SQL_DELETE_TEMPLATE =
    std::string("update TEMPLATE set TIMESTAMP = ") + NOW + ", ENABLE = 0 where NAME = ?;";
constexpr const char* SQL_SHEET_NAMES = "select SEQ,TIMESTAMP,NO,NAME from SHEETNAMES where TEMP_SEQ = ? order by NO;";
constexpr const char* SQL_PREVIEW_SEQS = "select SEQ from PREVIEWS where TEMP_SEQ = ? and ENABLE = 1 order by NO;";
constexpr const char* SQL_PREVIEW_ROW = "select SEQ,TIMESTAMP,NO,IMG from PREVIEWS where SEQ = ?;";

// A new report starts with an empty DATA text, and its model, serial, comment, address and cursor
// are empty or zero until their own updates fill them.
const std::string SQL_INSERT_REPORT =
    std::string("insert into CONTENT(TIMESTAMP,NAME,DATA,NUM,TEMP_SEQ,MODEL,SERIAL,COMMENT,ADDRESS,SHEET_NO,ROW,COL) "
                "values(") +
    NOW + ",?,'',0,?,'','','','',0,0,0);";
constexpr const char* SQL_LAST_REPORT =
    "select SEQ,TIMESTAMP,NAME,NUM,TEMP_SEQ,MODEL,SERIAL,COMMENT,ADDRESS from CONTENT where rowid = ?;";
constexpr const char* SQL_GET_REPORTS =
    "select SEQ,TIMESTAMP,NAME,NUM,TEMP_SEQ,MODEL,SERIAL,COMMENT,ADDRESS from CONTENT order by TEMP_SEQ;";
// DATA stands at column 7 here, which moves COMMENT and ADDRESS to 8 and 9; in the two statements
// above they are 7 and 8. The first seven columns must stay alike for readReportRow.
constexpr const char* SQL_GET_REPORT =
    "select SEQ,TIMESTAMP,NAME,NUM,TEMP_SEQ,MODEL,SERIAL,DATA,COMMENT,ADDRESS from CONTENT where SEQ = ?;";
// The contents alone: the HTTP route asks for nothing else, many times over.
constexpr const char* SQL_GET_CONTENTS = "select DATA from CONTENT where SEQ = ?;";
constexpr const char* SQL_REPORT_NAMED = "select SEQ from CONTENT where NAME = ?;";
// Leaves out the report being renamed, so that only another report's use of the name counts.
constexpr const char* SQL_REPORT_BY_NAME = "select SEQ from CONTENT where NAME = ? and SEQ <> ?;";
const std::string SQL_SET_REPORT_INFO =
    std::string("update CONTENT set TIMESTAMP = ") + NOW + ", MODEL = ?, SERIAL = ?, ADDRESS = ? where SEQ = ?;";
const std::string SQL_RENAME_REPORT =
    std::string("update CONTENT set TIMESTAMP = ") + NOW + ", NAME = ? where SEQ = ?;";
const std::string SQL_SET_COMMENT =
    std::string("update CONTENT set TIMESTAMP = ") + NOW + ", COMMENT = ? where SEQ = ?;";
const std::string SQL_SET_CONTENTS =
    std::string("update CONTENT set TIMESTAMP = ") + NOW + ", DATA = ?, NUM = ? where SEQ = ?;";
constexpr const char* SQL_DELETE_REPORT = "delete from CONTENT where SEQ = ?;";
constexpr const char* SQL_GET_CURSOR = "select SEQ,SHEET_NO,ROW,COL from CONTENT where SEQ = ?;";
// Unlike the other updates of CONTENT, this one leaves TIMESTAMP alone: moving the cursor does not
// count as a change to the report.
constexpr const char* SQL_SET_CURSOR = "update CONTENT set SHEET_NO = ?, ROW = ?, COL = ? where SEQ = ?;";

// DISPCOUNT is written as 0 both for a phrase typed in and for an imported one.
const std::string SQL_INSERT_PHRASE =
    std::string("insert into PHRASE(TIMESTAMP,DISPID,DISPNO,DISPCOUNT,PHRASE) values(") + NOW + ",?,?,0,?);";
constexpr const char* SQL_PHRASES_OF_GROUP = "select SEQ,DISPID,PHRASE from PHRASE where DISPID = ? order by SEQ;";
constexpr const char* SQL_PHRASE = "select SEQ,DISPID,PHRASE from PHRASE where SEQ = ?;";
const std::string SQL_SET_PHRASE = std::string("update PHRASE set TIMESTAMP = ") + NOW + ", PHRASE = ? where SEQ = ?;";
constexpr const char* SQL_DELETE_PHRASE = "delete from PHRASE where SEQ = ?;";
constexpr const char* SQL_EXPORT_PHRASES = "select DISPID,DISPNO,DISPCOUNT,PHRASE from PHRASE order by SEQ;";
constexpr const char* SQL_CLEAR_PHRASES = "delete from PHRASE;";

void logQuery(const SqlStatement& st, const std::string& sql) {
    engine::log("sqlite:[%s]%s\n", st.error().c_str(), sql.c_str());
}
void logWrite(const SqlStatement& st) { engine::log("sqlite:[%s]\n", st.error().c_str()); }

// Reads only the columns that the report queries have in common. COMMENT and ADDRESS are left to
// the callers, because their places differ between the queries.
void readReportRow(const SqlStatement& st, ReaportInfo* info) {
    info->SEQ = static_cast<int>(st.integer(0));
    info->TIMESTAMP = st.text(1);
    info->NAME = st.text(2);
    info->NUM = static_cast<int>(st.integer(3));
    info->TEMP_SEQ = static_cast<int>(st.integer(4));
    info->MODEL = st.text(5);
    info->SERIAL = st.text(6);
}

// A text that decodeBase64 refuses gives no bytes, so a template with an unreadable picture is
// still listed, just without one.
std::vector<std::uint8_t> decodeOrEmpty(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    ReportManager::decodeBase64(text, bytes);
    return bytes;
}

bool isPlainName(const std::string& name) { return BTData::isPlainFileName(name); }

// What subsystem 1 calls: the report rows through the real store.
class ReportStoreLink : public ReportStore {
public:
    // The link keeps a plain pointer back to the manager that owns it, so it must not be used once
    // that manager is gone; the manager's destructor takes it out of ReportStore for this reason.
    explicit ReportStoreLink(ReportManager* store) : manager_(store) {}
    void getReportDataList(engine::RefVector<BTData>* list) override { manager_->getReportDataList(list); }
    void getReport(int seq, ReaportInfo* info) override { manager_->getReport(seq, info); }
    void setReportInfo(int seq, const ReaportInfo& info) override { manager_->setReportInfo(seq, info); }
    void deleteReport(int seq) override { manager_->deleteReport(seq); }

private:
    ReportManager* manager_;
};

// A local static is built at the first call, so the store does not depend on the order in which
// static objects of different source files are set up.
std::unique_ptr<ReportManager>& holder() {
    static std::unique_ptr<ReportManager> instance;
    return instance;
}
std::mutex& instanceLock() {
    static std::mutex m;
    return m;
}

} // namespace

// ---- Instance --------------------------------------------------------------

namespace {

// Imports run on the HTTP server's worker threads, and with glibc each thread
// allocated from a malloc arena of its own, whose trim threshold rose each
// time a large block was freed; after that an arena kept the pages of its
// peak. Every import so left several MiB resident in another arena: ten
// imports of a 150 x 29 form took the app from 16 to 105 MiB, and each
// further one cost 5 MiB more. Set once, when the store is made (before the
// server starts its threads): fixed thresholds (glibc's defaults), so freed
// memory goes back, and two arenas shared by all threads.
void returnFreedMemory() {
#if defined(__GLIBC__)
    // once_flag keeps the settings to a single run per process, even when the store is destroyed
    // and created again.
    static std::once_flag set;
    std::call_once(set, [] {
        // Setting a threshold by hand also turns off glibc's own adjustment of it, which is what
        // keeps the value fixed.
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        mallopt(M_ARENA_MAX, 2);
    });
#endif
}

} // namespace

// The link is made with a half-built manager, which is fine because it only keeps the pointer and
// calls nothing.
ReportManager::ReportManager() : storeLink_(std::make_unique<ReportStoreLink>(this)) {
    returnFreedMemory();
    ReportStore::setInstance(storeLink_.get());
}

// Unregisters only its own link; one that was put in its place in the meantime stays. This comes
// before close, so that callers through ReportStore no longer reach a store that is shutting down.
ReportManager::~ReportManager() {
    if (ReportStore::getInstance() == storeLink_.get()) ReportStore::setInstance(nullptr);
    close();
}

ReportManager* ReportManager::getInstance() {
    // One lock for creating and reopening, so two threads never repair and
    // seed the database at once; the statement lock is not held here.
    std::lock_guard<std::mutex> guard(instanceLock());
    auto& instance = holder();
    if (!instance) instance.reset(new ReportManager());
    // A failed opening is not final: the instance is returned anyway, and each later call tries
    // again until the database opens.
    if (!instance->isOpen()) instance->open(false);
    return instance.get();
}

// Pointers handed out by getInstance dangle after this, so the threads that use the store must
// have ended. A later getInstance makes a new one.
void ReportManager::destroyInstance() {
    std::lock_guard<std::mutex> guard(instanceLock());
    holder().reset();
}

// ---- Database --------------------------------------------------------------

bool ReportManager::isOpen() {
    std::lock_guard<std::mutex> g(lock_);
    return connection_ != nullptr;
}

// Opens the connection and nothing more; tables and seeding belong to open(bool). An open
// connection is kept as it is, and then reset removes no files.
bool ReportManager::open(const std::string& fileName, bool reset) {
    std::lock_guard<std::mutex> g(lock_);
    if (connection_) return true;
    const std::string path = engine::FileUtils::getInstance()->getWritablePath() + fileName;
    if (reset) {
        // The log files of a database that went without closing belong to it.
        for (const char* suffix : {"", "-wal", "-shm"})
            if (engine::FileUtils::getInstance()->isFileExist(path + suffix))
                engine::FileUtils::getInstance()->removeFile(path + suffix);
    }
    sqlite3* db = connect(path, Access::SHARED);
    if (!db) return false;
    // A full or unwritable folder keeps the log's shared index from being
    // made, and then every statement fails, reads included: the store is
    // opened again with the index in memory (its one connection holds the
    // file), or else read-only without the log when there is no log to miss,
    // so the forms and reports stay listed. The failure has already been told
    // (WriteFailureNotice, once); writes then fail and are told with it.
    if (!readable(db)) {
        sqlite3_close(db); // it would keep the file locked for the others
        db = nullptr;
        for (Access fallback : {Access::EXCLUSIVE, Access::READ_ONLY}) {
            // Read-only sees the database file alone: never while the log holds commits.
            if (fallback == Access::READ_ONLY && engine::FileUtils::getInstance()->getFileSize(path + "-wal") > 0)
                break;
            db = connect(path, fallback);
            if (db && readable(db)) {
                engine::log("sqlite: the database cannot be read as usual; opened %s",
                            fallback == Access::EXCLUSIVE ? "with its log index in memory" : "read-only");
                break;
            }
            // db may be null here when connect failed; sqlite3_close accepts that and does
            // nothing.
            sqlite3_close(db);
            db = nullptr;
        }
        // Nothing reads it: the usual connection, which works again once there is room.
        if (!db) db = connect(path, Access::SHARED);
        if (!db) return false;
    }
    // Every write transaction, whatever its statement, commits through here.
    sqlite3_commit_hook(db, &ReportManager::onCommit, this);
    contents_.clear();
    // Set last, after the hook and the empty cache are in place. lock_ is held throughout, so
    // other threads see either no connection or a complete one.
    connection_ = db;
    return true;
}

sqlite3* ReportManager::connect(const std::string& path, Access access) {
    sqlite3* db = nullptr;
    int rc;
    if (access == Access::READ_ONLY) {
        // Immutable: SQLite neither locks the file nor looks for a log.
        rc = sqlite3_open_v2(("file:" + uriPath(path) + "?mode=ro&immutable=1").c_str(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    } else {
        rc = sqlite3_open(path.c_str(), &db);
    }
    if (rc != SQLITE_OK) {
        engine::log("sqlite:[%s]\n", db ? sqlite3_errmsg(db) : "out of memory");
        // A failed open can still leave a handle that holds the message and has to be closed; it
        // is null only when there was no memory for it.
        sqlite3_close(db);
        return nullptr;
    }
    // Before the first read: the log's index then lives in this connection's
    // memory, not in a shared file beside the database.
    if (access == Access::EXCLUSIVE) execPragma(db, "PRAGMA locking_mode=EXCLUSIVE;");
    // Every cell edit is written at once from the main thread: a write-ahead
    // log with normal syncing makes a commit an append without a flush to the
    // disk, and a committed edit still survives a crash of the app.
    if (access != Access::READ_ONLY) {
        // The journal mode comes first. A failure of either is only logged: the connection then
        // stays in its previous mode, and readable decides whether it can be used.
        for (const char* pragma : {"PRAGMA journal_mode=WAL;", "PRAGMA synchronous=NORMAL;"}) execPragma(db, pragma);
    }
    return db;
}

void ReportManager::execPragma(sqlite3* db, const char* pragma) {
    // Not through SqlStatement: a setting of the connection is no write that
    // reached the store, so it must not end a run of failures told to the user.
    if (sqlite3_exec(db, pragma, nullptr, nullptr, nullptr) != SQLITE_OK)
        engine::log("sqlite:[%s]%s\n", sqlite3_errmsg(db), pragma);
}

// sqlite3_open succeeds without reading the file, so trouble with the file or its log shows only
// at the first real read. Counting the schema's rows forces that read and works on an empty
// database too, where the count is 0.
bool ReportManager::readable(sqlite3* db) {
    constexpr const char* PROBE = "select count(*) from sqlite_master;";
    SqlStatement st(db, PROBE);
    if (st.prepared() && st.step()) return true;
    engine::log("sqlite:[%s]%s\n", st.error().c_str(), PROBE);
    return false;
}

// Percent itself is escaped as well, or SQLite would decode a "%41" in a folder name to "A". A
// path "a#1?" becomes "a%231%3F", which SQLite turns back into the same name.
std::string ReportManager::uriPath(const std::string& path) {
    // The characters that a URI's path cannot hold as they are.
    std::string out;
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

// Called by SQLite in the middle of a commit, on the thread that holds lock_. It must neither take
// lock_ nor run a statement on the connection; the cache has a lock of its own. A result other
// than 0 would turn the commit into a rollback.
int ReportManager::onCommit(void* store) {
    static_cast<ReportManager*>(store)->contents_.clear();
    return 0; // the commit goes on
}

bool ReportManager::close() {
    std::lock_guard<std::mutex> g(lock_);
    if (!connection_) return true;
    // SQLite refuses to close while statements are unfinished. The SqlStatement objects are locals
    // of methods holding lock_, so none of those is alive at this point.
    const bool ok = sqlite3_close(connection_) == SQLITE_OK;
    connection_ = nullptr;
    contents_.clear();
    return ok;
}

// Opens the file and then brings the tables into shape: missing ones are made, those with another
// column count are remade, and with reset the rest are emptied. That last case arises when the
// connection was already open, because then the file was not removed. The helpers called here take
// lock_ themselves, so it must not be held.
bool ReportManager::open(bool reset) {
    const bool opened = open(DATABASE_FILE, reset);
    if (opened) {
        // Remember the storage root now, on the opening thread.
        getStorageRoot();
        auto* settings = engine::SettingsStore::getInstance();
        // A missing version entry marks the first start, and the forms are then seeded even if the
        // tables exist. The entry is written and flushed at once, so the next start does not add
        // them again.
        bool seed = settings->getStringForKey(APP_VERSION_KEY, "").empty();
        if (seed) {
            settings->setStringForKey(APP_VERSION_KEY, APP_VERSION);
            settings->flush();
        }
        std::vector<std::string> tables;
        getTebleNames(&tables);
        for (const TableSchema& table : SCHEMA) {
            bool changed = false;
            if (std::find(tables.begin(), tables.end(), table.name) == tables.end()) {
                doInsert(table.create);
                changed = true;
            } else {
                const int columns = countColumns(table.name);
                // A count of 0 means that the query failed, not that the table is empty. The table
                // is left alone then, since dropping it would lose its rows over a passing error.
                if (columns != 0 && columns != table.columns) {
                    // For example, a PHRASE table with 5 columns does not match the 6 of the
                    // schema and is replaced by an empty one.
                    doDelete(std::string("DROP TABLE ") + table.name + ";");
                    doInsert(table.create);
                    changed = true;
                } else if (columns == table.columns && reset) {
                    doDelete(table.clear);
                    changed = true;
                }
            }
            // Only TEMPLATE has the seeds flag, so remaking one of the other tables does not add
            // the built-in forms a second time.
            if (changed && table.seeds) seed = true;
        }
        if (seed) seedForms();
    }
    // Runs even when the database did not open, because the folders also serve phrase files and
    // workbooks.
    ensureFolders();
    return opened;
}

void ReportManager::seedForms() {
    auto* files = engine::FileUtils::getInstance();
    // Counts down because getTemplates lists the highest SEQ first: form 3 is inserted first and
    // form 1 last, so form 1 heads the list.
    for (int n = BUILT_IN_FORMS; n >= 1; --n) {
        char file[32];
        std::snprintf(file, sizeof file, "form%d.xlsx", n);
        const std::string f = file;
        const std::string layout = files->getStringFromFile("forms/" + f + ".json");
        const std::string workbook = files->getStringFromFile("forms/" + f + ".base64");
        const std::vector<std::uint8_t> picture = files->getDataFromFile(f + ".png");
        const std::string key = "report." + f;
        const char* name = LocalizedString::getString(key.c_str(), "");
        // The workbook is handed on as the Base64 text it was read as, and templateBytes later
        // decodes it from the XLSX column. No copy is put into the templates folder.
        insertTemplateWithSheetNames(name ? name : "", layout, workbook, picture, 1);
    }
}

void ReportManager::ensureFolders() {
    const std::string root = getStorageRoot();
    auto* files = engine::FileUtils::getInstance();
    for (const char* folder : {"report/", "report/phrases/", ".templates"}) {
        const std::string path = root + folder;
        if (!files->isDirectoryExist(path)) files->createDirectory(path);
    }
}

// Names are appended to the list, which is not cleared. False means the query could not be
// prepared.
bool ReportManager::getTebleNames(std::vector<std::string>* names) {
    std::lock_guard<std::mutex> g(lock_);
    SqlStatement st(connection_, "select name from sqlite_master where type='table';");
    if (!st.prepared()) {
        logWrite(st);
        return false;
    }
    while (st.step()) names->push_back(st.text(0));
    return true;
}

int ReportManager::countColumns(const std::string& table) {
    std::lock_guard<std::mutex> g(lock_);
    // The name comes from the schema table only.
    SqlStatement st(connection_, "PRAGMA table_info('" + table + "');");
    if (!st.prepared()) {
        logWrite(st);
        return 0;
    }
    int count = 0;
    while (st.step()) ++count;
    return count;
}

// The caller holds lock_. The mutex is not recursive, so calling doInsert or doDelete from a
// Locked method or inside a transaction would block the thread on itself.
bool ReportManager::execLocked(const std::string& sql, const SqlValues& values) {
    SqlStatement st(connection_, sql, values);
    if (!st.prepared()) {
        logWrite(st);
        return false;
    }
    return st.run();
}

// Also serves the updates. True means that the statement ran, not that a row matched: an update
// with an unknown SEQ is a success too.
bool ReportManager::doInsert(const std::string& sql, const SqlValues& values) {
    std::lock_guard<std::mutex> g(lock_);
    return execLocked(sql, values);
}

bool ReportManager::doDelete(const std::string& sql, const SqlValues& values) {
    std::lock_guard<std::mutex> g(lock_);
    return execLocked(sql, values);
}

bool ReportManager::insertTemplateLocked(const std::string& name, const std::string& layout, const std::string& xlsx,
                                         const std::vector<std::uint8_t>& img, int enable) {
    // The picture is kept as Base64 text, because the IMG column is text; getTemplates and
    // getTemplate decode it again.
    return execLocked(SQL_INSERT_TEMPLATE, {name, layout, xlsx, encodeBase64(img), int64_t(enable)});
}

bool ReportManager::insertSheetNameLocked(int no, const std::string& name) {
    return execLocked(SQL_INSERT_SHEETNAME, {int64_t(no), name});
}

bool ReportManager::insertTamplate(const std::string& name, const std::string& layout, const std::string& xlsx,
                                   const std::vector<std::uint8_t>& img, int enable) {
    std::lock_guard<std::mutex> g(lock_);
    return insertTemplateLocked(name, layout, xlsx, img, enable);
}

bool ReportManager::insertSheetName(int no, const std::string& name) {
    std::lock_guard<std::mutex> g(lock_);
    return insertSheetNameLocked(no, name);
}

// Gives the new template's SEQ, or -1 with nothing stored. The layout is parsed before lock_ is
// taken, so that other threads do not wait for the parsing.
int ReportManager::insertTemplateWithSheetNames(const std::string& name, const std::string& layout,
                                                const std::string& xlsx, const std::vector<std::uint8_t>& img,
                                                int enable) {
    const std::vector<std::string> sheets = layoutSheetNames(layout);
    std::lock_guard<std::mutex> g(lock_);
    // One transaction: a template row never stays without its sheet names.
    if (!execLocked("begin;", {})) return -1;
    bool ok = insertTemplateLocked(name, layout, xlsx, img, enable);
    // Read inside the transaction and under the same lock, so the highest SEQ is the row just
    // inserted; autoincrement gives each new row a number above the earlier ones.
    const int seq = ok ? lastTemplateSeqLocked() : -1;
    ok = ok && seq > 0;
    // The sheet number is the place in the layout array, from 0. The first failure ends the loop
    // and leads to the rollback.
    for (size_t i = 0; ok && i < sheets.size(); ++i) ok = insertSheetNameLocked(static_cast<int>(i), sheets[i]);
    // A commit that fails, for instance on a full disk, goes on to the rollback. Otherwise the
    // transaction would stay open and the next "begin" would fail.
    if (ok && execLocked("commit;", {})) return seq;
    execLocked("rollback;", {});
    return -1;
}

// -1 stands for a failed query. insertTemplateWithSheetNames accepts only numbers above 0.
int ReportManager::lastTemplateSeqLocked() {
    SqlStatement st(connection_, SQL_LAST_TEMPLATE);
    if (!st.prepared()) {
        logQuery(st, SQL_LAST_TEMPLATE);
        return -1;
    }
    if (st.step()) return static_cast<int>(st.integer(0));
    return st.done() ? 0 : -1;
}

// ---- Base64 ----------------------------------------------------------------

namespace {
constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct DecodeTable {
    std::uint8_t v[256];
    // Builds the inverse of ALPHABET while compiling: 'A' gives 0 and '/' gives 63. The other
    // entries stay 0, among them '=', so padding adds zero bits to the last group.
    constexpr DecodeTable() : v() {
        for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(ALPHABET[i])] = static_cast<std::uint8_t>(i);
    }
};
constexpr DecodeTable DECODE;
} // namespace

std::string ReportManager::encodeBase64(const std::vector<std::uint8_t>& bytes) {
    return encodeBase64(bytes.data(), bytes.size());
}

std::string ReportManager::encodeBase64(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::string out;
    // Each started group of three bytes becomes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    // Reserving them avoids growing the string again and again for large workbooks.
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        // Three bytes form one 24-bit number, which is cut into four 6-bit indexes from the top:
        // "Man" becomes "TWFu".
        const std::uint32_t n = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        out += ALPHABET[n >> 18];
        out += ALPHABET[(n >> 12) & 63];
        out += ALPHABET[(n >> 6) & 63];
        out += ALPHABET[n & 63];
    }
    // One byte left over fills two characters: "M" is 77, its top six bits are 19, 'T', the other
    // two with four zero bits are 16, 'Q', and the result is "TQ==".
    if (size - i == 1) {
        const std::uint32_t n = p[i] << 16;
        out += ALPHABET[n >> 18];
        out += ALPHABET[(n >> 12) & 63];
        out += "==";
    } else if (size - i == 2) {
        const std::uint32_t n = (p[i] << 16) | (p[i + 1] << 8);
        out += ALPHABET[n >> 18];
        out += ALPHABET[(n >> 12) & 63];
        out += ALPHABET[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

// An empty result means success; a length that is not a multiple of 4 gives the error text and
// leaves out untouched. An empty text is valid and gives no bytes.
std::string ReportManager::decodeBase64(const std::string& text, std::vector<std::uint8_t>& out) {
    if (text.size() % 4 != 0) return BASE64_LENGTH_ERROR;
    std::size_t pad = 0;
    if (!text.empty() && text[text.size() - 1] == '=') ++pad;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++pad;
    // "TQ==" has 4 / 4 * 3 = 3 bytes less 2 for the padding, so 1.
    out.resize(text.size() / 4 * 3 - pad);
    std::size_t o = 0;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t n = 0;
        for (int k = 0; k < 4; ++k) n = (n << 6) | DECODE.v[static_cast<unsigned char>(text[i + k])];
        const std::uint8_t b[3] = {static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8),
                                   static_cast<std::uint8_t>(n)};
        // The last group also yields three bytes, but those that stand for padding lie beyond the
        // size computed above and are dropped.
        for (int k = 0; k < 3 && o < out.size(); ++k) out[o++] = b[k];
    }
    return "";
}

// A layout that is not a JSON array gives no names. The parser is told the length, so the text is
// not measured again.
std::vector<std::string> ReportManager::layoutSheetNames(const std::string& layout) {
    std::vector<std::string> names;
    rapidjson::Document doc;
    doc.Parse(layout.c_str(), layout.size());
    if (doc.HasParseError() || !doc.IsArray()) return names;
    for (const auto& sheet : doc.GetArray()) {
        std::string name;
        if (sheet.IsObject()) {
            auto it = sheet.FindMember("name");
            if (it != sheet.MemberEnd() && it->value.IsString())
                name.assign(it->value.GetString(), it->value.GetStringLength());
        }
        // A sheet without a usable name adds an empty one, because the place in this list becomes
        // the sheet number; skipping it would shift the sheets after it.
        names.push_back(std::move(name));
    }
    return names;
}

// The status goes in without escaping, so it has to be free of quotes and backslashes, like the
// status constants passed here.
std::string ReportManager::resultText(const std::string& status) { return "{\"result\" : \"" + status + "\" }"; }

// ---- Import progress -------------------------------------------------------

ReportManager::ImportState ReportManager::getImportState() {
    std::lock_guard<std::mutex> g(importLock_);
    return ImportState{importName, importStatus, importProgress, importResult};
}

bool ReportManager::beginImport(const std::string& name) {
    std::lock_guard<std::mutex> g(importLock_);
    // Progress doubles as the busy mark: -1 means idle, 0 and above means running. Test and claim
    // happen under one lock, so of two simultaneous requests only one gets true. That one must
    // reach endImport, or further imports are refused.
    if (importProgress >= 0) return false;
    importName = name;
    importProgress = 0;
    importResult = 0;
    return true;
}

void ReportManager::setImportProgress(const std::string& status, int progress) {
    std::lock_guard<std::mutex> g(importLock_);
    importStatus = status;
    importProgress = progress;
}

// The result outlives the import, so that a poller can still read it when progress is back at -1;
// the next beginImport sets it to 0.
void ReportManager::endImport(int result) {
    std::lock_guard<std::mutex> g(importLock_);
    importResult = result;
    importName.clear();
    importStatus.clear();
    importProgress = -1;
}

// ---- Templates -------------------------------------------------------------

void ReportManager::getTemplates(std::vector<TemplateInfo>* list) {
    std::lock_guard<std::mutex> g(lock_);
    SqlStatement st(connection_, SQL_GET_TEMPLATES);
    if (!st.prepared()) {
        logQuery(st, SQL_GET_TEMPLATES);
        return;
    }
    while (st.step()) {
        TemplateInfo info;
        info.seq = static_cast<int>(st.integer(0));
        info.timestamp = st.text(1);
        info.name = st.text(2);
        info.img = decodeOrEmpty(st.text(3));
        list->push_back(std::move(info));
    }
}

// An unknown number leaves *info as the caller set it up.
void ReportManager::getTemplate(int seq, TemplateInfo* info) {
    std::lock_guard<std::mutex> g(lock_);
    SqlStatement st(connection_, SQL_GET_TEMPLATE, {int64_t(seq)});
    if (!st.prepared()) {
        logQuery(st, SQL_GET_TEMPLATE);
        return;
    }
    if (st.step()) {
        info->seq = static_cast<int>(st.integer(0));
        info->timestamp = st.text(1);
        info->name = st.text(2);
        info->img = decodeOrEmpty(st.text(3));
    }
}

// Without a matching row *out stays as it was and the result is still true. The three getters
// below start from an empty text, so they give "" in that case.
bool ReportManager::selectText(const std::string& sql, int64_t key, std::string* out) {
    std::lock_guard<std::mutex> g(lock_);
    SqlStatement st(connection_, sql, {key});
    if (!st.prepared()) {
        logQuery(st, sql);
        return false;
    }
    if (st.step()) *out = st.text(0);
    return true;
}

std::string ReportManager::getTemplateName(int seq) {
    std::string out;
    selectText(SQL_TEMPLATE_NAME, seq, &out);
    return out;
}

std::string ReportManager::getTemplateLayout(int seq) {
    std::string out;
    selectText(SQL_TEMPLATE_LAYOUT, seq, &out);
    return out;
}

std::string ReportManager::getTemplateXlsx(int seq) {
    std::string out;
    selectText(SQL_TEMPLATE_XLSX, seq, &out);
    return out;
}

// The number in front keeps templates of the same name apart: number 12 with "a.xlsx" is
// ".templates/12.a.xlsx".
std::string ReportManager::getTemplateFilePath(int seq, const std::string& name) {
    return getStorageRoot() + ".templates/" + std::to_string(seq) + "." + name;
}

// A template's workbook can be in either of two places. createTemplateWithFile copies it into the
// templates folder and leaves the XLSX column empty, while seeding and createTemplateWithConv
// store Base64 in the column. The file is tried first, and only for a plain name, so that a stored
// name cannot lead out of the folder.
bool ReportManager::templateBytes(int seq, std::vector<std::uint8_t>& bytes) {
    const std::string name = getTemplateName(seq);
    auto* files = engine::FileUtils::getInstance();
    const std::string file = getTemplateFilePath(seq, name);
    if (!name.empty() && isPlainName(name) && files->isFileExist(file)) {
        bytes = files->getDataFromFile(file);
        return true;
    }
    const std::string text = getTemplateXlsx(seq);
    return !text.empty() && decodeBase64(text, bytes).empty();
}

bool ReportManager::saveTemplateXlsx(int seq, const std::string& target) {
    std::vector<std::uint8_t> bytes;
    if (!templateBytes(seq, bytes)) return false;
    return engine::FileUtils::getInstance()->writeDataToFile(bytes, target);
}

// Looks up the name and lets the overload below disable every template that bears it, not just
// this number.
std::string ReportManager::deleteTemplate(int seq) {
    std::string name;
    bool found = false;
    {
        // The lock is confined to this block, because deleteTemplate(name) takes it again.
        std::lock_guard<std::mutex> g(lock_);
        SqlStatement st(connection_, SQL_TEMPLATE_NAME, {int64_t(seq)});
        if (!st.prepared()) {
            logQuery(st, SQL_TEMPLATE_NAME);
        } else if (st.step()) {
            name = st.text(0);
            found = true;
        }
    }
    if (found) return deleteTemplate(name);
    return resultText(STATUS_NOT_FOUND);
}

std::string ReportManager::deleteTemplate(const std::string& name) {
    std::lock_guard<std::mutex> g(lock_);
    if (!execLocked(SQL_DELETE_TEMPLATE, {name})) return resultText(STATUS_UPDATE_ERROR);
    // The number of changed rows belongs to the connection's latest write, so it must be read
    // before lock_ is released. Rows that were disabled before match as well and count as found.
    return resultText(sqlite3_changes(connection_) > 0 ? STATUS_OK : STATUS_NOT_FOUND);
}

void ReportManager::getSheetNames(int tempSeq, std::vector<std::string>* names) {
    std::lock_guard<std::mutex> g(lock_);
    SqlStatement st(connection_, SQL_SHEET_NAMES, {int64_t(tempSeq)});
    if (!st.prepared()) {
        logQuery(st, SQL_SHEET_NAMES);
        return;
    }
    while (st.step()) names->push_back(st.text(3));
}

int ReportManager::getLastTemplateSEQ() {
    std::lock_guard<std::mutex> g(lock_);
    return lastTemplateSeqLocked();
}

// Attaches the picture to the template with the highest SEQ, whichever thread inserted that one.
bool ReportManager::insertPreview(int no, const std::vector<std::uint8_t>& img) {
    return doInsert(SQL_INSERT_PREVIEW, {int64_t(no), encodeBase64(img)});
}

// First collects the numbers in sheet order, then reads the pictures row by row. lock_ is held
// over both steps, so the set cannot change in between.
void ReportManager::getSubPreviews(int tempSeq, std::vector<TemplatePreview>* list) {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<int64_t> seqs;
    {
        SqlStatement st(connection_, SQL_PREVIEW_SEQS, {int64_t(tempSeq)});
        if (!st.prepared()) {
            logQuery(st, SQL_PREVIEW_SEQS);
            return;
        }
        while (st.step()) seqs.push_back(st.integer(0));
    }
    for (int64_t seq : seqs) {
        SqlStatement st(connection_, SQL_PREVIEW_ROW, {seq});
        if (!st.prepared()) {
            logQuery(st, SQL_PREVIEW_ROW);
            return;
        }
        if (!st.step()) continue;
        TemplatePreview p;
        p.seq = static_cast<int>(st.integer(0));
        p.no = static_cast<int>(st.integer(2));
        p.img = decodeOrEmpty(st.text(3));
        list->push_back(std::move(p));
    }
}

// ---- Reports ---------------------------------------------------------------

std::string ReportManager::makeReportName(const std::string& templateName, const tm& now, int macroEnabled) {
    std::string name = templateName;
    std::string extension = ".xlsx";
    size_t at = name.rfind(".xlsx");
    if (at == std::string::npos) {
        extension = ".xlsm";
        at = name.rfind(".xlsm");
    }
    if (at != std::string::npos) name.erase(at, 5);
    // The workbook's content, where known, decides: Excel opens a file only
    // when its extension matches the package's content type.
    if (macroEnabled >= 0) extension = macroEnabled ? ".xlsm" : ".xlsx";
    char stamp[64];
    // tm counts years from 1900 and months from 0, hence the two additions.
    std::snprintf(stamp, sizeof stamp, "_%d-%02d-%02d-%02d-%02d-%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                  now.tm_hour, now.tm_min, now.tm_sec);
    return name + stamp + extension;
}

// Answers from the package's content, not from the template's name: the root relationship leads to
// the workbook part, whose content type tells. -1 means that the workbook is absent or unreadable,
// and the name's extension then stands.
int ReportManager::templateMacroEnabled(int seq) {
    std::vector<std::uint8_t> bytes;
    if (!templateBytes(seq, bytes)) return -1;
    xlsx::Package package;
    std::string error;
    if (!package.openBytes(std::string(bytes.begin(), bytes.end()), error)) return -1;
    const auto workbook = xlsx::Package::find(package.relationships(""), "officeDocument");
    if (!workbook) return -1;
    const std::string type = package.contentType(workbook->target);
    return type == xlsx::Package::MACRO_ENABLED_WORKBOOK || type == xlsx::Package::MACRO_ENABLED_TEMPLATE ? 1 : 0;
}

int ReportManager::createReport(int tempSeq) {
    const std::string templateName = getTemplateName(tempSeq);
    const time_t t = time(nullptr);
    tm now{};
    localtime_r(&t, &now);
    // The name and the workbook are read before lock_ is taken, since both calls need it for
    // themselves. It is then held from the name test to the insert, so two threads cannot pick the
    // same name.
    const std::string stamped = makeReportName(templateName, now, templateMacroEnabled(tempSeq));

    std::lock_guard<std::mutex> g(lock_);
    // Two reports made within one second would share one workbook file: the
    // later one gets "_2", "_3" ... before its extension.
    std::string name = stamped;
    for (int n = 2; n < 1000; ++n) {
        SqlStatement taken(connection_, SQL_REPORT_NAMED, {name});
        if (!taken.prepared()) {
            logQuery(taken, SQL_REPORT_NAMED);
            return -1;
        }
        if (!taken.step()) break;
        // The last five characters are the extension: if "a.xlsx" is taken, "a_2.xlsx" is tried,
        // then "a_3.xlsx". Each try starts from stamped, so the counters do not pile up.
        name = stamped.substr(0, stamped.size() - 5) + "_" + std::to_string(n) + stamped.substr(stamped.size() - 5);
    }
    if (!execLocked(SQL_INSERT_REPORT, {name, int64_t(tempSeq)})) return -1;
    // The last row id belongs to the connection, so another thread's insert would change it if the
    // lock were let go. SEQ is the integer primary key and thus the same number as rowid.
    SqlStatement st(connection_, SQL_LAST_REPORT, {int64_t(sqlite3_last_insert_rowid(connection_))});
    if (!st.prepared()) {
        logQuery(st, SQL_LAST_REPORT);
        return -1;
    }
    if (!st.step()) return -1;
    return static_cast<int>(st.integer(0));
}

// Does not fetch DATA, so listing many reports stays cheap; SEQ and COMMENT come along, but the
// contents have to be asked for one by one.
void ReportManager::getReports(std::vector<ReaportInfo>* list) {
    std::lock_guard<std::mutex> g(lock_);
    SqlStatement st(connection_, SQL_GET_REPORTS);
    if (!st.prepared()) {
        logQuery(st, SQL_GET_REPORTS);
        return;
    }
    while (st.step()) {
        ReaportInfo info;
        readReportRow(st, &info);
        info.COMMENT = st.text(7);
        info.ADDRESS = st.text(8);
        list->push_back(std::move(info));
    }
}

void ReportManager::getReportDataList(engine::RefVector<BTData>* list) {
    std::vector<ReaportInfo> rows;
    getReports(&rows);
    for (ReaportInfo& row : rows) {
        if (ReportData* data = ReportData::create(row)) list->pushBack(data);
    }
}

// True also when there is no such report, with the outputs untouched. A caller that must tell sets
// info.SEQ to -1 first and compares it afterwards, as renameReaport and writeWorkbook do.
bool ReportManager::getReportLocked(int seq, ReaportInfo* info, std::string* data) {
    SqlStatement st(connection_, SQL_GET_REPORT, {int64_t(seq)});
    if (!st.prepared()) {
        logQuery(st, SQL_GET_REPORT);
        return false;
    }
    if (!st.step()) return true;
    if (info) {
        readReportRow(st, info);
        info->COMMENT = st.text(8);
        info->ADDRESS = st.text(9);
    }
    if (data) *data = st.text(7);
    return true;
}

void ReportManager::getReport(int seq, ReaportInfo* info) {
    std::lock_guard<std::mutex> g(lock_);
    getReportLocked(seq, info, nullptr);
}

// An unknown report, like one with an unsuitable name, gives the folder's path alone.
std::string ReportManager::getReportPath(int seq) {
    ReaportInfo info;
    getReport(seq, &info);
    // A name that is not a plain file name never becomes a path.
    return getReportsFolder() + (isPlainName(info.NAME) ? info.NAME : std::string());
}

// Writes only model, serial and address; the other members of info are ignored.
void ReportManager::setReportInfo(int seq, const ReaportInfo& info) {
    doInsert(SQL_SET_REPORT_INFO, {info.MODEL, info.SERIAL, info.ADDRESS, int64_t(seq)});
}

// Renames the row and its workbook so that the row names an existing file at each step: copy to
// the new name, update the row, remove the old file. A crash in between leaves a spare file, not a
// lost one.
bool ReportManager::renameReaport(int seq, const std::string& newName) {
    ReaportInfo info;
    info.SEQ = -1;
    getReport(seq, &info);
    if (info.SEQ != seq) return false;
    if (newName == info.NAME) return true;
    if (!isPlainName(newName)) {
        engine::log("ReportManager: \"%s\" is not a file name", newName.c_str());
        return false;
    }
    {
        // Another report's name: its workbook must not be replaced.
        std::lock_guard<std::mutex> g(lock_);
        SqlStatement st(connection_, SQL_REPORT_BY_NAME, {newName, int64_t(seq)});
        if (!st.prepared()) {
            logQuery(st, SQL_REPORT_BY_NAME);
            return false;
        }
        if (st.step()) {
            engine::log("ReportManager: \"%s\" is the name of another report", newName.c_str());
            return false;
        }
    }
    auto* files = engine::FileUtils::getInstance();
    const std::string folder = getReportsFolder();
    // Taken only after the block above released lock_, because doInsert needs that below.
    // writeWorkbook nests the two in the same order, and turning it round in one place could make
    // two threads wait for each other.
    std::lock_guard<std::mutex> fileGuard(fileLock_);
    if (!files->isDirectoryExist(folder)) files->createDirectory(folder);
    std::string oldPath = isPlainName(info.NAME) ? folder + info.NAME : std::string();
    std::string newPath = folder + newName;
    // A report that was not yet saved has no workbook, and then only its row is renamed.
    const bool hadFile = !oldPath.empty() && files->isFileExist(oldPath);
    if (hadFile) {
        // The copy replaces the new path in one step; until the row names it,
        // the old file stays.
        if (!files->writeDataToFile(files->getDataFromFile(oldPath), newPath)) return false;
        NativeInterface::syncFile(newPath);
    }
    if (!doInsert(SQL_RENAME_REPORT, {newName, int64_t(seq)})) {
        // The row still has the old name, so the copy is taken away again and the old file remains
        // the report's workbook.
        if (hadFile) {
            files->removeFile(newPath);
            NativeInterface::syncFile(newPath);
        }
        return false;
    }
    if (hadFile) {
        files->removeFile(oldPath);
        NativeInterface::syncFile(oldPath);
    }
    return true;
}

bool ReportManager::setReaportComment(int seq, const std::string& comment) {
    return doInsert(SQL_SET_COMMENT, {comment, int64_t(seq)});
}

// Makes a copy of the shared text for callers that want a plain string; a failed read becomes "".
std::string ReportManager::getReportContents(int seq) {
    const ReportContentsCache::Text text = getReportContentsShared(seq);
    return text ? *text : std::string();
}

// Looks in the cache without lock_, so a hit does not wait for a running write. On a miss the text
// is read and kept. Null means that the read failed.
ReportContentsCache::Text ReportManager::getReportContentsShared(int seq) {
    if (ReportContentsCache::Text kept = contents_.find(seq)) return kept;
    std::lock_guard<std::mutex> g(lock_);
    SqlStatement st(connection_, SQL_GET_CONTENTS, {int64_t(seq)});
    if (!st.prepared()) {
        logQuery(st, SQL_GET_CONTENTS);
        return nullptr;
    }
    const bool found = st.step();
    if (!found && !st.done()) return nullptr; // failed while stepping: the empty text, not kept
    // An unknown report gives "{}", and this too is kept. Should a report with that number be
    // inserted later, its commit empties the cache and the next read sees it.
    auto text = std::make_shared<const std::string>(found ? st.text(0) : std::string("{}"));
    // Still under the lock: no write has come between the read and this.
    contents_.keep(seq, text);
    return text;
}

// num is stored beside the text as given, without being checked against it. The commit drops the
// cached contents, so the next read fetches the new ones.
void ReportManager::setReportContents(int seq, const std::string& contents, int num) {
    doInsert(SQL_SET_CONTENTS, {contents, int64_t(num), int64_t(seq)});
}

// Removes the row only; the workbook in the reports folder stays.
void ReportManager::deleteReport(int seq) { doDelete(SQL_DELETE_REPORT, {int64_t(seq)}); }

// Each output may be null and is then skipped. For an unknown report none of them is changed.
void ReportManager::getCursor(int seq, int* sheet, int* row, int* col) {
    std::lock_guard<std::mutex> g(lock_);
    SqlStatement st(connection_, SQL_GET_CURSOR, {int64_t(seq)});
    if (!st.prepared()) {
        logQuery(st, SQL_GET_CURSOR);
        return;
    }
    if (!st.step()) return;
    if (sheet) *sheet = static_cast<int>(st.integer(1));
    if (row) *row = static_cast<int>(st.integer(2));
    if (col) *col = static_cast<int>(st.integer(3));
}

void ReportManager::updateCursor(int seq, int sheet, int row, int col) {
    doInsert(SQL_SET_CURSOR, {int64_t(sheet), int64_t(row), int64_t(col), int64_t(seq)});
}

// Puts the bytes under the report's current name. fileLock_ is taken before the name is read, so a
// rename cannot move the report between the look-up and the write.
bool ReportManager::writeWorkbook(int seq, const std::vector<std::uint8_t>& bytes) {
    auto* files = engine::FileUtils::getInstance();
    const std::string folder = getReportsFolder();
    std::lock_guard<std::mutex> fileGuard(fileLock_);
    if (!files->isDirectoryExist(folder)) files->createDirectory(folder);
    ReaportInfo info;
    info.SEQ = -1;
    getReport(seq, &info);
    // SEQ is still -1 when there is no such report, which stops the bytes from being written under
    // an empty name.
    if (info.SEQ != seq || !isPlainName(info.NAME)) return false;
    std::string path = folder + info.NAME;
    // Written beside the old file and renamed over it: a failed write keeps it.
    if (!files->writeDataToFile(bytes, path)) {
        WriteFailureNotice::failed(WriteFailureNotice::Kind::EXPORT, path);
        return false;
    }
    WriteFailureNotice::succeeded(WriteFailureNotice::Kind::EXPORT);
    NativeInterface::syncFile(path);
    return true;
}

// The text is decoded in full before a file is touched, so one of wrong length leaves the old
// workbook in place.
bool ReportManager::saveToFile(int seq, const std::string& base64) {
    std::vector<std::uint8_t> bytes;
    if (!decodeBase64(base64, bytes).empty()) return false;
    return writeWorkbook(seq, bytes);
}

// Copies the content of the given file into the report's workbook; the given file itself stays
// where it is.
bool ReportManager::renameFile(int seq, const std::string& path) {
    auto* files = engine::FileUtils::getInstance();
    if (path.empty() || !files->isFileExist(path)) return false;
    return writeWorkbook(seq, files->getDataFromFile(path));
}

// ---- Phrases ---------------------------------------------------------------

int ReportManager::createPhrase(int group, const std::string& text) {
    doInsert(SQL_INSERT_PHRASE, {int64_t(group), int64_t(0), text});
    return 0;
}

// Either list may be null. When both are given they grow together, so equal places added here
// belong to the same phrase. SEQ order is the order of insertion.
void ReportManager::getPhrase(int group, std::vector<std::string>* texts, std::vector<PhraseInfo>* infos) {
    std::lock_guard<std::mutex> g(lock_);
    SqlStatement st(connection_, SQL_PHRASES_OF_GROUP, {int64_t(group)});
    if (!st.prepared()) {
        logQuery(st, SQL_PHRASES_OF_GROUP);
        return;
    }
    while (st.step()) {
        const std::string text = st.text(2);
        if (texts) texts->push_back(text);
        if (infos) infos->push_back(PhraseInfo{static_cast<int>(st.integer(0)), text});
    }
}

// Takes a phrase's SEQ, while the overload above takes a group; both are plain integers, so only
// the argument list tells them apart.
std::string ReportManager::getPhrase(int seq) {
    std::lock_guard<std::mutex> g(lock_);
    SqlStatement st(connection_, SQL_PHRASE, {int64_t(seq)});
    if (!st.prepared()) {
        logQuery(st, SQL_PHRASE);
        return "";
    }
    return st.step() ? st.text(2) : std::string();
}

bool ReportManager::setPhrase(int seq, const std::string& text) {
    return doInsert(SQL_SET_PHRASE, {text, int64_t(seq)});
}

void ReportManager::deletePhrase(int seq) { doDelete(SQL_DELETE_PHRASE, {int64_t(seq)}); }

std::string ReportManager::exportPhrases() {
    std::lock_guard<std::mutex> g(lock_);
    SqlStatement st(connection_, SQL_EXPORT_PHRASES);
    if (!st.prepared()) {
        logQuery(st, SQL_EXPORT_PHRASES);
        return "";
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartArray();
    while (st.step()) {
        w.StartObject();
        w.Key("dispid");
        w.Int64(st.integer(0));
        w.Key("dispno");
        w.Int64(st.integer(1));
        w.Key("dispcount");
        w.Int64(st.integer(2));
        w.Key("phrase");
        const std::string text = st.text(3);
        w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
        w.EndObject();
    }
    // The loop ends on the last row and on an error alike. Only done tells them apart, and a
    // cut-off list must not pass for a complete export.
    if (!st.done()) {
        logQuery(st, SQL_EXPORT_PHRASES);
        return "";
    }
    w.EndArray();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Replaces the whole phrase table, or changes nothing and gives false. An empty array is refused
// as well, since it would just wipe the phrases.
bool ReportManager::importPhrases(const std::string& json) {
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsArray() || doc.Empty()) return false;
    // Every element is checked before anything changes.
    struct Row {
        int64_t group, number;
        std::string text;
    };
    std::vector<Row> rows;
    for (const auto& e : doc.GetArray()) {
        if (!e.IsObject()) return false;
        auto id = e.FindMember("dispid"), no = e.FindMember("dispno"), count = e.FindMember("dispcount"),
             phrase = e.FindMember("phrase");
        if (id == e.MemberEnd() || no == e.MemberEnd() || count == e.MemberEnd() || phrase == e.MemberEnd())
            return false;
        if (!id->value.IsInt64() || !no->value.IsInt64() || !count->value.IsInt64() || !phrase->value.IsString())
            return false;
        rows.push_back({id->value.GetInt64(), no->value.GetInt64(),
                        std::string(phrase->value.GetString(), phrase->value.GetStringLength())});
    }
    // One transaction: the old phrases go only when every new one is stored.
    std::lock_guard<std::mutex> g(lock_);
    // From here the clearing and the inserts count as one; the first failing insert stops the
    // loop, and the rollback brings the old phrases back.
    if (!execLocked("begin transaction;", {})) return false;
    bool ok = execLocked(SQL_CLEAR_PHRASES, {});
    for (size_t i = 0; ok && i < rows.size(); ++i)
        ok = execLocked(SQL_INSERT_PHRASE, {rows[i].group, rows[i].number, rows[i].text});
    if (ok && execLocked("commit;", {})) return true;
    execLocked("rollback;", {});
    return false;
}

// ---- Folders ---------------------------------------------------------------

std::string ReportManager::getStorageRoot() {
    std::lock_guard<std::mutex> g(rootLock_);
    if (!storageRoot.empty()) return storageRoot;
    std::string root = BTDataManager::getInstance(false)->getStorageRoot();
    // The bare root means the host is not ready: ask again next time.
    if (!NativeInterface::getDocumentDirectory().empty()) storageRoot = root;
    return root;
}

std::string ReportManager::getReportsFolder() { return getStorageRoot() + "report/"; }

// ---- Conversion ------------------------------------------------------------

std::string ReportManager::doConvert(const std::string& path, const std::string& name, const std::string&) {
    // The test for a running conversion and the start are one step.
    if (!beginImport(name)) return "";
    return convertBegun(path, name);
}

// Requires a successful beginImport by the caller; without one its progress reports would mark the
// store as busy.
std::string ReportManager::convertBegun(const std::string& path, const std::string& name) {
    std::string why;
    std::string layout = TemplateConverter::convert(
        path, [this](const std::string& status, int progress) { setImportProgress(status, progress); }, &why);
    if (layout == "error") {
        engine::log("ReportManager: template \"%s\" cannot be converted: %s", name.c_str(), why.c_str());
        return layout;
    }
    // Stops short of 100, which storeTemplate sets once the preview has been dealt with.
    setImportProgress("", 99);
    return layout;
}

// ---- Template creation -----------------------------------------------------

namespace {

// Reached only under previewRendererLock, since it is set and copied on different threads.
ReportManager::PreviewRenderer& previewRenderer() {
    static ReportManager::PreviewRenderer renderer;
    return renderer;
}
std::mutex& previewRendererLock() {
    static std::mutex m;
    return m;
}

// The workbook decoded from Base64 while it is converted, numbered per
// request.
constexpr const char* CONVERSION_FILE = ".cnv.tmp.";

// Ends an import by giving back what lies free inside the malloc arenas;
// declared first in an import, so it runs after every other local is gone
// (see returnFreedMemory).
class ImportMemory {
public:
    ImportMemory() = default;
    ImportMemory(const ImportMemory&) = delete;
    ImportMemory& operator=(const ImportMemory&) = delete;
    // Runs on each way out of an import, early returns included.
    ~ImportMemory() {
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }
};

bool copyFile(const std::string& from, const std::string& to) {
    const std::vector<std::uint8_t> bytes = engine::FileUtils::getInstance()->getDataFromFile(from);
    // No bytes can mean an empty file or a missing one. An existing empty file is copied; a
    // missing one is a failure.
    if (bytes.empty() && !engine::FileUtils::getInstance()->isFileExist(from)) return false;
    return engine::FileUtils::getInstance()->writeDataToFile(bytes, to);
}

} // namespace

void ReportManager::setPreviewRenderer(PreviewRenderer renderer) {
    std::lock_guard<std::mutex> g(previewRendererLock());
    previewRenderer() = std::move(renderer);
}

// Ends running waits and refuses new ones until resumePreviews. The flag and the set change under
// the lock that renderPreview uses to register, so a wait is either cancelled here or not begun.
void ReportManager::stopPreviews() {
    std::set<std::shared_ptr<PreviewHandOff>> waits;
    {
        std::lock_guard<std::mutex> g(previewLock_);
        previewsStopped_ = true;
        waits.swap(previewWaits_);
    }
    // Cancelled outside the lock, so that a woken worker, which needs previewLock_ to take its
    // entry out, is not held up.
    for (const auto& wait : waits) wait->cancel();
}

void ReportManager::resumePreviews() {
    std::lock_guard<std::mutex> g(previewLock_);
    previewsStopped_ = false;
}

// Tries the sheets in order and returns the first picture that gets saved, or "" when none does.
// It blocks until the main thread has answered, so it must run on another thread: on the main
// thread it would wait for a task that cannot start.
std::string ReportManager::renderPreview(const std::string& name, const std::string& layout, bool* stopped) {
    *stopped = false;
    rapidjson::Document doc;
    doc.Parse(layout.c_str(), layout.size());
    if (doc.HasParseError() || !doc.IsArray()) return "";
    PreviewRenderer renderer;
    {
        std::lock_guard<std::mutex> g(previewRendererLock());
        // A copy is taken, so the lock is not held during rendering and the renderer can be
        // exchanged meanwhile.
        renderer = previewRenderer();
    }
    if (!renderer) return "";
    for (rapidjson::SizeType i = 0; i < doc.Size(); ++i) {
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        doc[i].Accept(writer);
        const std::string sheet(text.GetString(), text.GetSize());
        char index[16];
        std::snprintf(index, sizeof index, ".%u.png", static_cast<unsigned>(i));
        // The sheet's place goes into the file name: the first sheet of "a.xlsx" gives
        // "a.xlsx.0.png".
        const std::string fileName = name + index;

        auto handOff = std::make_shared<PreviewHandOff>();
        {
            std::lock_guard<std::mutex> g(previewLock_);
            if (previewsStopped_) {
                *stopped = true;
                return "";
            }
            previewWaits_.insert(handOff);
        }
        // Everything is captured by value, because after a cancel this method returns while the
        // task may still be queued. The shared hand-off lives until its last holder is gone.
        engine::Director::getInstance()->getScheduler()->runOnMainThread([renderer, sheet, fileName, handOff] {
            if (handOff->isDone()) return; // stopped before the main thread came to it
            renderer(sheet, fileName, [handOff](const std::string& path) { handOff->finish(path); });
        });
        std::string path;
        const PreviewHandOff::Outcome outcome = handOff->wait(&path);
        {
            std::lock_guard<std::mutex> g(previewLock_);
            // After stopPreviews has swapped the set out, there is nothing left to erase, and this
            // does no harm.
            previewWaits_.erase(handOff);
        }
        if (outcome == PreviewHandOff::Outcome::Cancelled) {
            *stopped = true;
            return "";
        }
        // NoPicture falls through to the next sheet, for instance when the first one has nothing
        // to draw.
        if (outcome == PreviewHandOff::Outcome::Saved) return path;
    }
    return "";
}

// Renders the preview and stores the template only if a picture exists. *seq is the new number
// with STATUS_OK and -1 otherwise. No lock is held while rendering, which can take long.
std::string ReportManager::storeTemplate(const std::string& name, const std::string& xlsx, const std::string& layout,
                                         int* seq) {
    *seq = -1;
    bool stopped = false;
    const std::string picture = renderPreview(name, layout, &stopped);
    {
        std::lock_guard<std::mutex> g(importLock_);
        // createTemplate comes here without claiming an import. With none running, progress must
        // stay at -1, or the next beginImport would be refused.
        if (importProgress >= 0) {
            importStatus.clear();
            importProgress = 100;
        }
    }
    auto* files = engine::FileUtils::getInstance();
    // A stopped preview ends here too, since its path is empty, so nothing is stored for an import
    // that was broken off.
    if (picture.empty() || !files->isFileExist(picture)) return STATUS_LOAD_ERROR;
    const std::vector<std::uint8_t> bytes = files->getDataFromFile(picture);
    *seq = insertTemplateWithSheetNames(name, layout, xlsx, bytes, 1);
    return *seq > 0 ? STATUS_OK : STATUS_INSERT_ERROR;
}

// Really removes the rows, unlike deleteTemplate, which only disables them. Meant for a template
// that has just been stored and that no report uses yet.
void ReportManager::deleteTemplateRow(int seq) {
    std::lock_guard<std::mutex> g(lock_);
    execLocked("delete from SHEETNAMES where TEMP_SEQ = ?;", {int64_t(seq)});
    execLocked("delete from TEMPLATE where SEQ = ?;", {int64_t(seq)});
}

void ReportManager::finishImport(const std::string& status) { endImport(status == STATUS_OK ? 0 : -1); }

// For a layout that was converted before: nothing is converted here and the import members are not
// claimed.
std::string ReportManager::createTemplate(const std::string& name, const std::string& xlsx, const std::string& layout,
                                          bool) {
    int seq = -1;
    return resultText(storeTemplate(name, xlsx, layout, &seq));
}

// Imports a workbook that is already on disk. The XLSX column stays empty and the file is copied
// afterwards, since its path contains the number that only the insert supplies.
std::string ReportManager::createTemplateWithFile(const std::string& name, const std::string& path, const std::string&,
                                                  bool, const std::string& colWidth) {
    const ImportMemory memory;
    const std::string layout = doConvert(path, name, colWidth);
    // Another conversion runs: its import members stay as they are.
    if (layout.empty()) return resultText(STATUS_LOAD_ERROR);
    if (layout == "error") {
        endImport(-1);
        return resultText(STATUS_LOAD_ERROR);
    }
    int seq = -1;
    std::string status = storeTemplate(name, "", layout, &seq);
    if (status == STATUS_OK && !copyFile(path, getTemplateFilePath(seq, name))) {
        // A template without its workbook cannot be exported: take it back.
        deleteTemplateRow(seq);
        status = STATUS_INSERT_ERROR;
    }
    finishImport(status);
    return resultText(status);
}

// Imports a workbook sent as Base64. The text itself goes into the XLSX column, so the decoded
// file is needed for the conversion only.
std::string ReportManager::createTemplateWithConv(const std::string& name, const std::string& base64, bool,
                                                  const std::string& /*colWidth*/) {
    const ImportMemory memory;
    // Another conversion runs: nothing is done, and no file is written.
    if (!beginImport(name)) return resultText(STATUS_LOAD_ERROR);
    auto* files = engine::FileUtils::getInstance();
    // A file of this request's own, even so.
    static std::atomic<unsigned> conversions{0};
    const std::string file = files->getWritablePath() + CONVERSION_FILE + std::to_string(++conversions);
    std::vector<std::uint8_t> bytes;
    decodeBase64(base64, bytes); // invalid text leaves it empty, which the conversion cannot read
    files->writeDataToFile(bytes, file);
    // Not doConvert: the import was claimed above, and a second beginImport would fail.
    const std::string layout = convertBegun(file, name);
    // Removed before the result is looked at, so the temporary file goes after a failed conversion
    // as well.
    files->removeFile(file);
    if (layout == "error") {
        endImport(-1);
        return resultText(STATUS_LOAD_ERROR);
    }
    int seq = -1;
    const std::string status = storeTemplate(name, base64, layout, &seq);
    // Releases the import only after the template is stored, so a new import cannot start between
    // conversion and insert.
    finishImport(status);
    return resultText(status);
}

} // namespace btframework
