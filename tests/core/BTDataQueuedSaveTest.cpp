// Saving through a host that writes on the write queue (as the runner's app
// does): a save returns before the disk's sync ends, the file then holds what
// the set answers, rapid saves land in order, a save that does not land is
// told when it lands, and a rename still waits for the disk.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/BTData.h"
#include "core/DataTestFixture.h"
#include "core/WriteFailureNotice.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/WriteQueue.h"
#include "support/SlowDisk.h"

using btframework::BTData;
using btframework::WriteFailureNotice;

namespace {

std::string reading(int n) { return "2024/03/05,07:08:" + std::to_string(10 + n) + ",AC," + std::to_string(n) + ",V"; }

class QueuedSaveTest : public coretest::DataFolderTest {
protected:
    simhost::HostConfig hostConfig() const override {
        simhost::HostConfig config;
        config.queueWrites = true;
        return config;
    }
    void SetUp() override {
        DataFolderTest::SetUp();
        WriteFailureNotice::reset();
        WriteFailureNotice::setSink([this](const std::string& text) { notices.push_back(text); });
        scheduler()->clearMainThreadQueue();
    }
    void TearDown() override {
        engine::WriteQueue::getInstance().joinAll();
        WriteFailureNotice::setSink(nullptr);
        WriteFailureNotice::reset();
        DataFolderTest::TearDown();
    }
    static engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }
    // Lets the queued writes land and their results reach the main thread.
    static void landAll() {
        engine::WriteQueue::getInstance().joinAll();
        scheduler()->runMainThreadQueue();
    }
    BTData* q103(std::string file) {
        std::string id = "Q103", name = "RIRO103VU", r = root();
        return BTData::create(id, name, file, r);
    }
    // The text a fresh set reads from the file, and its record count.
    int recordsOnDisk(const std::string& file) { return q103(file)->getRecordCount(); }

    std::vector<std::string> notices;
};

} // namespace

TEST_F(QueuedSaveTest, SavesReturnBeforeTheSyncAndLandInOrder) {
    BTData* data = q103("set.csv");
    const std::string path = data->getCsvFilePath();
    {
        testsupport::SlowDisk disk;
        for (int i = 1; i <= 5; ++i) {
            data->getRepogitory()->push_back(reading(i));
            ASSERT_TRUE(data->flash());
            // Answered from the text written, without waiting for the disk.
            EXPECT_EQ(data->getRecordCount(), i);
        }
        disk.awaitSyncing();
        EXPECT_EQ(disk.synced(), 0) << "a save waited for the disk's sync";
        EXPECT_TRUE(engine::WriteQueue::getInstance().isPending(path));
    }
    // A reader sees the last save, as the set answers it.
    EXPECT_EQ(recordsOnDisk("set.csv"), 5);
    tm savedTime{}, freshTime{};
    long savedSize = 0, freshSize = 0;
    data->getFileInfo(&savedTime, &savedSize);
    q103("set.csv")->getFileInfo(&freshTime, &freshSize);
    EXPECT_EQ(savedSize, freshSize);
    EXPECT_NEAR(static_cast<double>(mktime(&savedTime)), static_cast<double>(mktime(&freshTime)), 2.0);
    const std::string text = readFile(path);
    EXPECT_NE(text.find("\r\n5," + reading(5) + "\r\n"), std::string::npos) << text;
    landAll();
    EXPECT_TRUE(notices.empty());
}

TEST_F(QueuedSaveTest, ASaveThatDoesNotLandIsToldThenAndTheNextSaveWritesEverything) {
    BTData* data = q103("set.csv");
    data->getRepogitory()->push_back(reading(1));
    ASSERT_TRUE(data->flash());
    landAll();
    const std::string before = readFile(data->getCsvFilePath());

    data->getRepogitory()->push_back(reading(2));
    host->crashNextWriteAfter(10);
    data->flash();
    EXPECT_TRUE(notices.empty()); // not known yet
    landAll();
    EXPECT_EQ(notices, std::vector<std::string>{WriteFailureNotice::text(WriteFailureNotice::Kind::SAVE)});
    EXPECT_EQ(readFile(data->getCsvFilePath()), before);
    // The set answers from the file again; nothing in memory is dropped.
    EXPECT_EQ(data->getRecordCount(), 1);
    EXPECT_EQ(data->getRepogitory()->size(), 2u);

    data->getRepogitory()->push_back(reading(3));
    ASSERT_TRUE(data->flash());
    landAll();
    EXPECT_EQ(recordsOnDisk("set.csv"), 3);
}

TEST_F(QueuedSaveTest, ARenameWaitsForTheDiskAndKeepsTheOldFileWhenTheNewOneDidNotLand) {
    BTData* data = q103("old.csv");
    data->getRepogitory()->push_back(reading(1));
    ASSERT_TRUE(data->flash());
    landAll();

    host->crashNextWriteAfter(10);
    EXPECT_FALSE(data->setName("new.csv", "a comment"));
    EXPECT_TRUE(std::filesystem::exists(root() + "Q103/old.csv"));
    EXPECT_FALSE(std::filesystem::exists(root() + "Q103/new.csv"));

    ASSERT_TRUE(data->setName("new.csv", "a comment"));
    EXPECT_FALSE(std::filesystem::exists(root() + "Q103/old.csv"));
    EXPECT_EQ(q103("new.csv")->getComment(), "a comment");
}

// A record holding NUL bytes (as a line from the link once could) is written
// without them: the reader stops at a NUL, so a relaunch would see the
// records before it only, and the next save would write that loss for good.
TEST_F(QueuedSaveTest, RecordsHoldingNulBytesAreWrittenWithoutThem) {
    BTData* data = q103("set.csv");
    for (int i = 1; i <= 15; ++i) {
        std::string record = reading(i);
        if (i == 10 || i == 12) record.insert(record.find(",AC,") + 1, 1, '\0');
        data->getRepogitory()->push_back(record);
        ASSERT_TRUE(data->flash());
    }
    landAll();
    EXPECT_EQ(readFile(data->getCsvFilePath()).find('\0'), std::string::npos);
    BTData* relaunched = q103("set.csv");
    relaunched->load();
    ASSERT_EQ(relaunched->getRepogitory()->size(), 15u);
    EXPECT_EQ((*relaunched->getRepogitory())[9], reading(10));
    // The next save of the set read back keeps every record.
    relaunched->getRepogitory()->push_back(reading(16));
    ASSERT_TRUE(relaunched->flash());
    landAll();
    EXPECT_EQ(recordsOnDisk("set.csv"), 16);
    EXPECT_TRUE(notices.empty());
}

TEST_F(QueuedSaveTest, ASavesOwnResultIsKnownOnceItHasLanded) {
    // Nothing to write: nothing failed.
    EXPECT_TRUE(q103("empty.csv")->lastSaveLanded());

    BTData* data = q103("set.csv");
    data->getRepogitory()->push_back(reading(1));
    {
        testsupport::SlowDisk disk;
        ASSERT_TRUE(data->flash());
        EXPECT_TRUE(engine::WriteQueue::getInstance().isPending(data->getCsvFilePath()));
    }
    EXPECT_TRUE(data->lastSaveLanded());
    EXPECT_FALSE(engine::WriteQueue::getInstance().isPending(data->getCsvFilePath())) << "it waited for the write";

    host->crashNextWriteAfter(10);
    data->getRepogitory()->push_back(reading(2));
    data->flash(); // false at once when the write failed before it was handed over
    EXPECT_FALSE(data->lastSaveLanded());
    ASSERT_TRUE(data->flash());
    EXPECT_TRUE(data->lastSaveLanded());
    landAll();
}

TEST_F(QueuedSaveTest, PaddingAddsEmptyRecordsAfterTheOnesOnDisk) {
    BTData* data = q103("set.csv");
    for (int i = 1; i <= 2; ++i) data->getRepogitory()->push_back(reading(i));
    ASSERT_TRUE(data->flash());
    landAll();

    // A set that has not read its records yet keeps them.
    BTData* fresh = q103("set.csv");
    ASSERT_TRUE(fresh->padRecords(4));
    landAll();
    BTData* reread = q103("set.csv");
    reread->load();
    EXPECT_EQ(*reread->getRepogitory(), (std::vector<std::string>{reading(1), reading(2), "", ""}));

    // Enough records already: nothing is written.
    const std::string before = readFile(data->getCsvFilePath());
    ASSERT_TRUE(reread->padRecords(3));
    EXPECT_FALSE(engine::WriteQueue::getInstance().isPending(data->getCsvFilePath()));
    EXPECT_EQ(readFile(data->getCsvFilePath()), before);
}
