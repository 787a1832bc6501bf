// Report writes on a full disk: the workbook export and the report database
// keep what they had, say so once per run of failures (a log line each time),
// and speak again after a write has succeeded. A store opened on a full
// folder still lists its forms and reports, and says once that reports cannot
// be stored. Also: the export's temp files follow the one temp-name rule, so
// a killed export leaves nothing the start-up clean-up does not know.

#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "core/WriteFailureNotice.h"
#include "engine/AtomicFile.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "report/ReportFixture.h"
#include "report/XlsxBuilder.h"
#include "support/FileSizeLimit.h"
#include "xlsx/Builder.h"

using btframework::ReportManager;
using btframework::WriteFailureNotice;
using btframework::XlsxBuilder;
using reporttest::ReportFixture;

namespace {

// While alive, SQLite's default file system cannot make a database's log
// ("-wal"), as a folder with no room left for a new file; files that exist
// open as usual. The one registered before is the default again afterwards.
class NoRoomForNewLogs {
public:
    NoRoomForNewLogs() : base_(sqlite3_vfs_find(nullptr)) {
        vfs_ = *base_;
        vfs_.zName = "no-room-for-new-logs";
        vfs_.pAppData = base_;
        vfs_.xOpen = &open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~NoRoomForNewLogs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(base_, 1);
    }
    NoRoomForNewLogs(const NoRoomForNewLogs&) = delete;
    NoRoomForNewLogs& operator=(const NoRoomForNewLogs&) = delete;

private:
    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        auto* base = static_cast<sqlite3_vfs*>(vfs->pAppData);
        if (name && (flags & SQLITE_OPEN_WAL) && ::access(name, F_OK) != 0) return SQLITE_CANTOPEN;
        return base->xOpen(base, name, file, flags, outFlags);
    }
    sqlite3_vfs* base_;
    sqlite3_vfs vfs_{};
};

class WriteFailureTest : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        scheduler()->clearMainThreadQueue();
        WriteFailureNotice::reset();
        WriteFailureNotice::setSink([this](const std::string& text) { notices.push_back(text); });
    }
    void TearDown() override {
        WriteFailureNotice::setSink(nullptr);
        WriteFailureNotice::reset();
        ReportFixture::TearDown();
    }
    static engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }

    // Prepares and exports as the sheet screen does, until the builder is idle.
    static void exportReport(int tpl, int report) {
        XlsxBuilder builder;
        builder.init(tpl, report);
        builder.doExport();
        for (int i = 0; i < 5000 && (builder.isBusy() || builder.getPendingCount() > 0); ++i) {
            scheduler()->runMainThreadQueue();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(builder.isBusy());
        scheduler()->runMainThreadQueue();
    }

    // A template with a one-sheet workbook of its own and one report of it.
    void makeReport(int& tpl, int& report) {
        xlsx::Builder book;
        const int sheet = book.addSheet("Sheet1");
        book.setText(sheet, 1, 1, "x");
        const std::string bytes = book.bytes();
        ASSERT_FALSE(bytes.empty());
        tpl = store()->insertTemplateWithSheetNames(
            "book.xlsx", R"([{"version":"1.1.0","name":"Sheet1"}])",
            btframework::ReportManager::encodeBase64(bytes.data(), bytes.size()), {}, 1);
        ASSERT_GT(tpl, 0);
        report = store()->createReport(tpl);
        ASSERT_GT(report, 0);
    }
    std::string workbookPath(int report) {
        btframework::ReaportInfo info;
        store()->getReport(report, &info);
        return root() + "report/" + info.NAME;
    }

    std::vector<std::string> notices;
};

TEST_F(WriteFailureTest, ExportTempFilesFollowTheTempRule) {
    int tpl = 0, report = 0;
    ASSERT_NO_FATAL_FAILURE(makeReport(tpl, report));
    const std::string folder = root() + "report";
    std::filesystem::create_directories(folder);
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_GE(inotify_add_watch(fd, folder.c_str(), IN_CREATE | IN_MOVED_TO), 0);
    ASSERT_NO_FATAL_FAILURE(exportReport(tpl, report));
    const std::string final = std::filesystem::path(workbookPath(report)).filename().string();

    std::vector<std::string> made;
    alignas(inotify_event) char buffer[16384];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + n;) {
            auto* event = reinterpret_cast<inotify_event*>(p);
            if (event->len) made.emplace_back(event->name);
            p += sizeof(inotify_event) + event->len;
        }
    }
    close(fd);
    ASSERT_FALSE(made.empty());
    int temps = 0;
    for (const std::string& name : made) {
        SCOPED_TRACE(name);
        if (name == final) continue;
        EXPECT_TRUE(engine::AtomicFile::isTemporaryName(name));
        ++temps;
    }
    EXPECT_GT(temps, 0); // the work file, the workbook writer's own and the copy's
}

TEST_F(WriteFailureTest, FailedExportKeepsTheWorkbookAndSaysSoOnce) {
    int tpl = 0, report = 0;
    ASSERT_NO_FATAL_FAILURE(makeReport(tpl, report));
    ASSERT_NO_FATAL_FAILURE(exportReport(tpl, report));
    const std::string path = workbookPath(report);
    const std::string before = readFile(path);
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(notices.empty());

    engine::Log::clear();
    {
        testsupport::FileSizeLimit full;
        ASSERT_NO_FATAL_FAILURE(exportReport(tpl, report));
        ASSERT_NO_FATAL_FAILURE(exportReport(tpl, report));
    }
    scheduler()->runMainThreadQueue();
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(notices, std::vector<std::string>{WriteFailureNotice::text(WriteFailureNotice::Kind::EXPORT)});
    EXPECT_TRUE(engine::Log::contains("write failed (export)"));
    for (const auto& name : std::filesystem::directory_iterator(root() + "report"))
        EXPECT_FALSE(engine::AtomicFile::isTemporaryName(name.path().filename().string())) << name.path();

    // Space again: the export writes, and the next failure is said again.
    ASSERT_NO_FATAL_FAILURE(exportReport(tpl, report));
    EXPECT_EQ(notices.size(), 1u);
    {
        testsupport::FileSizeLimit full;
        EXPECT_FALSE(store()->renameFile(report, path));
    }
    scheduler()->runMainThreadQueue();
    EXPECT_EQ(notices.size(), 2u);
    EXPECT_EQ(readFile(path), before);
}

TEST_F(WriteFailureTest, FullDatabaseKeepsItsRowsAndSaysSoOnce) {
    const int tpl = store()->insertTemplateWithSheetNames("t.xlsx", "[]", "", {}, 1);
    ASSERT_GT(tpl, 0);
    const int first = store()->createReport(tpl);
    ASSERT_GT(first, 0);
    scheduler()->runMainThreadQueue();
    ASSERT_TRUE(notices.empty());

    engine::Log::clear();
    {
        testsupport::FileSizeLimit full;
        // A report the size of a few pages cannot be stored, twice.
        const std::string big(64 * 1024, 'x');
        EXPECT_LT(store()->createReport(tpl), 0);
        store()->setReportContents(first, "[{\"styles\":[{\"text\":\"" + big + "\",\"r\":1,\"c\":1}]}]", 1);
    }
    scheduler()->runMainThreadQueue();
    EXPECT_EQ(notices, std::vector<std::string>{WriteFailureNotice::text(WriteFailureNotice::Kind::DATABASE)});
    EXPECT_TRUE(engine::Log::contains("write failed (database)"));
    EXPECT_EQ(rows("select count(*) from CONTENT;"), std::vector<std::string>{"1"});

    EXPECT_GT(store()->createReport(tpl), 0);
    EXPECT_EQ(rows("select count(*) from CONTENT;"), std::vector<std::string>{"2"});
    EXPECT_EQ(notices.size(), 1u);
}

// The app starts on a full writable folder: the store's log index cannot be
// made, which once failed every statement, reads included, without a word.
// The forms and reports stay listed, the user hears once that reports cannot
// be stored, and nothing stored is lost. Two ways the folder is full: files
// cannot grow (the log's index is then kept in memory), or no new file can be
// made (the store is then read without the log).
TEST_F(WriteFailureTest, AStoreOpenedOnAFullFolderKeepsItsFormsListedAndSaysSoOnce) {
    struct Case {
        const char* label;
        bool newFilesFail; // else no file may grow
        const char* opened;
    } cases[] = {{"files cannot grow", false, "opened with its log index in memory"},
                 {"no file can be made", true, "opened read-only"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<btframework::TemplateInfo> forms;
        store()->getTemplates(&forms);
        ASSERT_EQ(forms.size(), 3u);
        const int report = store()->createReport(forms.front().seq);
        ASSERT_GT(report, 0);
        ASSERT_TRUE(store()->setReaportComment(report, "kitchen"));
        // The run ends cleanly: the database file holds everything, no log is left.
        ReportManager::destroyInstance();
        ASSERT_LE(std::filesystem::exists(dbPath() + "-wal") ? std::filesystem::file_size(dbPath() + "-wal") : 0u, 0u);
        scheduler()->runMainThreadQueue();
        notices.clear();
        WriteFailureNotice::reset();
        engine::Log::clear();

        std::vector<btframework::TemplateInfo> listed;
        btframework::ReaportInfo info;
        int created = 0;
        {
            std::unique_ptr<testsupport::FileSizeLimit> noGrowth;
            std::unique_ptr<NoRoomForNewLogs> noNewFiles;
            if (c.newFilesFail) {
                noNewFiles = std::make_unique<NoRoomForNewLogs>();
            } else {
                noGrowth = std::make_unique<testsupport::FileSizeLimit>();
            }
            store()->getTemplates(&listed);
            store()->getReport(report, &info);
            created = store()->createReport(forms.front().seq);
            ReportManager::destroyInstance();
        }
        scheduler()->runMainThreadQueue();
        EXPECT_EQ(listed.size(), forms.size()) << "the forms stay listed";
        EXPECT_EQ(info.COMMENT, "kitchen");
        EXPECT_LT(created, 0);
        EXPECT_TRUE(engine::Log::contains(c.opened));
        EXPECT_EQ(notices, std::vector<std::string>{WriteFailureNotice::text(WriteFailureNotice::Kind::DATABASE)});

        // Room again: the usual store, with every row it had.
        EXPECT_EQ(rows("select SEQ, COMMENT from CONTENT;"),
                  std::vector<std::string>{std::to_string(report) + "|kitchen"});
        EXPECT_GT(store()->createReport(forms.front().seq), 0);
        TearDown();
        SetUp();
    }
}

} // namespace
