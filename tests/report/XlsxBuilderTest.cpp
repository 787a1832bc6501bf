// The export builder's bookkeeping: requests during preparation or an export
// become one further export; disposal waits for a running worker and drops
// later hand-backs; the work file's name, and its removal at the next start
// when an export was killed.

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "core/BTDataManager.h"
#include "engine/AtomicFile.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "report/ReportFixture.h"
#include "report/XlsxBuilder.h"

using btframework::XlsxBuilder;
using reporttest::ReportFixture;

namespace {

class XlsxBuilderTest : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        scheduler()->clearMainThreadQueue();
    }
    static engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }

    // Runs the main-thread queue until one hand-back has run.
    static bool handBack(XlsxBuilder& builder) {
        const bool wasBusy = builder.isBusy();
        const int pending = builder.getPendingCount();
        for (int i = 0; i < 2000; ++i) {
            scheduler()->runMainThreadQueue();
            if (builder.isBusy() != wasBusy || builder.getPendingCount() != pending) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // A template without a workbook: preparation opens nothing, so every
    // export only hands back.
    int emptyTemplate(const std::string& name) { return store()->insertTemplateWithSheetNames(name, "[]", "", {}, 1); }
};

TEST_F(XlsxBuilderTest, RequestsDuringPreparationBecomeOneExport) {
    const int tpl = emptyTemplate("none.xlsx");
    const int report = store()->createReport(tpl);
    XlsxBuilder builder;
    ASSERT_TRUE(builder.init(tpl, report));
    EXPECT_TRUE(builder.isBusy());
    builder.doExport();
    builder.doExport();
    builder.doExport();
    EXPECT_EQ(builder.getPendingCount(), 3);
    ASSERT_TRUE(handBack(builder)); // preparation: one export starts for all three
    EXPECT_TRUE(builder.isBusy());
    EXPECT_EQ(builder.getPendingCount(), 0);
    ASSERT_TRUE(handBack(builder));
    EXPECT_FALSE(builder.isBusy());
    // Idle: no further export.
    scheduler()->runMainThreadQueue();
    EXPECT_FALSE(builder.isBusy());

    builder.doExport();
    builder.doExport(); // during an export: exactly one more follows
    EXPECT_EQ(builder.getPendingCount(), 1);
    ASSERT_TRUE(handBack(builder));
    EXPECT_TRUE(builder.isBusy());
    ASSERT_TRUE(handBack(builder));
    EXPECT_FALSE(builder.isBusy());
}

TEST_F(XlsxBuilderTest, WorkFileNamedByTheTemplateUntilItsContentIsKnown) {
    struct Case {
        const char* name;
        const char* file; // then ".tmp-" and six letters or digits
    };
    const Case cases[] = {
        {"survey.xlsx", "report/.temp.xlsx"},
        {"macro.xlsm", "report/.temp.xlsm"},
        {"CAPS.XLSX", "report/.temp.xlsm"},
        {nullptr, "report/.temp.xlsm"}, // no such template
    };
    std::set<std::string> paths;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "missing");
        const int tpl = c.name ? emptyTemplate(c.name) : 999;
        XlsxBuilder builder;
        builder.init(tpl, 1);
        const std::string path = builder.getWorkFilePath();
        const std::string stem = root() + c.file + ".tmp-";
        EXPECT_EQ(path.compare(0, stem.size(), stem), 0) << path;
        EXPECT_EQ(path.size(), stem.size() + engine::AtomicFile::TEMP_RANDOM_LENGTH) << path;
        EXPECT_TRUE(engine::AtomicFile::isTemporaryName(path)) << path;
        paths.insert(path);
        ASSERT_TRUE(handBack(builder));
    }
    EXPECT_EQ(paths.size(), std::size(cases)) << "each builder has a work file of its own";
}

// A kill during an export leaves the work file; the next start removes it
// with the other temp files of the storage root.
TEST_F(XlsxBuilderTest, AWorkFileThatAKillLeftIsRemovedAtTheNextStart) {
    const int tpl = 3; // a built-in form, with a workbook
    XlsxBuilder builder;
    builder.init(tpl, store()->createReport(tpl));
    ASSERT_TRUE(handBack(builder)); // prepared: the work file is written and open
    const std::string workFile = builder.getWorkFilePath();
    ASSERT_TRUE(exists(workFile));
    ASSERT_EQ(workFile.compare(0, root().size() + 7, root() + "report/"), 0) << workFile;

    // The process dies here; the next one starts with a fresh catalogue.
    btframework::BTDataManager::destroyInstance();
    btframework::BTDataManager::getInstance(false);
    EXPECT_FALSE(exists(workFile));
}

TEST_F(XlsxBuilderTest, DisposalWaitsForTheWorkerAndDropsItsHandBack) {
    const int tpl = emptyTemplate("none.xlsx");
    auto builder = std::make_unique<XlsxBuilder>();
    builder->init(tpl, store()->createReport(tpl));
    builder->doExport();
    builder->disposeTemplate();
    EXPECT_FALSE(builder->isBusy());
    builder->doExport(); // disposed: nothing starts
    EXPECT_FALSE(builder->isBusy());
    builder.reset();
    // The queued hand-backs find no builder to touch.
    scheduler()->runMainThreadQueue();
    for (const auto& entry : std::filesystem::directory_iterator(root() + "report"))
        EXPECT_FALSE(engine::AtomicFile::isTemporaryName(entry.path().filename().string())) << entry.path();
}

TEST_F(XlsxBuilderTest, DisposalWhileTheWorkerIsBusyNeedsNoMainThread) {
    // The worker is held inside the host's file sync (after its save) until
    // another thread lets it go; meanwhile this thread, the main thread,
    // disposes and runs no main-thread queue: the worker never waits for it.
    const int tpl = 3; // a built-in form, with a workbook
    const int report = store()->createReport(tpl);
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, released = false;
    host->setActionListener([&](const simhost::HostAction& action) {
        if (action.method != "syncFile") return;
        std::unique_lock<std::mutex> g(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(g, [&] { return released; });
    });
    XlsxBuilder builder;
    builder.init(tpl, report);
    ASSERT_TRUE(handBack(builder)); // prepared
    const std::string workFile = builder.getWorkFilePath();
    ASSERT_TRUE(exists(workFile));
    builder.doExport();
    {
        std::unique_lock<std::mutex> g(mutex);
        ASSERT_TRUE(changed.wait_for(g, std::chrono::seconds(20), [&] { return entered; }));
    }
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::lock_guard<std::mutex> g(mutex);
        released = true;
        changed.notify_all();
    });
    auto disposal = std::async(std::launch::async, [&] { builder.disposeTemplate(); });
    const bool returned = disposal.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    releaser.join();
    host->setActionListener(nullptr);
    ASSERT_TRUE(returned) << "disposal waited for the main thread";
    EXPECT_FALSE(exists(workFile));
    EXPECT_TRUE(exists(store()->getReportPath(report))) << "the running export was finished";
    // The export's hand-back, queued meanwhile, finds the builder disposed.
    scheduler()->runMainThreadQueue();
    EXPECT_FALSE(builder.isBusy());
    EXPECT_EQ(builder.getPendingCount(), 0);
}

} // namespace
