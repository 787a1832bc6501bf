// The write queue: a write returns before its sync, readers through FileUtils
// see the new content, writes land in call order, a failure is told when it
// lands, and removes and renames of a path wait for its writes.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/AtomicFile.h"
#include "engine/FileUtils.h"
#include "engine/WriteQueue.h"
#include "support/SlowDisk.h"
#include "support/TempFolder.h"

using engine::AtomicFile;
using engine::FileUtils;
using engine::WriteQueue;
using testsupport::SlowDisk;

namespace {

namespace fs = std::filesystem;

} // namespace

TEST(WriteQueueTest, AWriteReturnsBeforeItsSyncAndAReaderSeesTheNewContent) {
    testsupport::TempFolder dir;
    const std::string path = dir.file("set.csv");
    ASSERT_TRUE(AtomicFile::write(path, "old"));
    auto& queue = WriteQueue::getInstance();
    SlowDisk disk;

    queue.write(path, "new");
    disk.awaitSyncing(); // the call returned while its sync is held
    EXPECT_TRUE(queue.isPending(path));
    // A reader waits for the write instead of seeing the old file.
    auto read = std::async(std::launch::async, [&] { return FileUtils::getInstance()->getStringFromFile(path); });
    EXPECT_EQ(read.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    disk.release();
    EXPECT_EQ(read.get(), "new");
    EXPECT_FALSE(queue.isPending(path));
    EXPECT_EQ(FileUtils::getInstance()->getFileSize(path), 3);
}

TEST(WriteQueueTest, RapidWritesLandInCallOrderAndTheLastOneStays) {
    testsupport::TempFolder dir;
    const std::vector<std::string> paths = {dir.file("a.csv"), dir.file("b.csv")};
    auto& queue = WriteQueue::getInstance();
    std::mutex mutex;
    std::vector<std::string> landed;
    {
        SlowDisk disk;
        for (int i = 0; i < 40; ++i) {
            const std::string& path = paths[static_cast<std::size_t>(i % 2)];
            // Longer texts first, so that a torn or reordered write shows.
            queue.write(path, std::string(static_cast<std::size_t>(100 - i), 'x') + std::to_string(i));
            ASSERT_TRUE(queue.whenWritten(path, [&, i](bool ok, const std::string&) {
                std::lock_guard<std::mutex> lock(mutex);
                landed.push_back((ok ? "" : "failed ") + std::to_string(i));
            }));
        }
        disk.awaitSyncing();
    }
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) expected.push_back(std::to_string(i));
    EXPECT_EQ(landed, expected);
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(paths[0]), std::string(62, 'x') + "38");
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(paths[1]), std::string(61, 'x') + "39");
    EXPECT_EQ(FileUtils::getInstance()->listFiles(dir.path()), paths); // no temp file left
}

TEST(WriteQueueTest, AFailureIsToldWhenTheWriteLandsAndTheOldFileStays) {
    testsupport::TempFolder dir;
    const std::string path = dir.file("set.csv");
    ASSERT_TRUE(AtomicFile::write(path, "old,content"));
    auto& queue = WriteQueue::getInstance();
    struct Case {
        const char* name;
        std::string path;
        AtomicFile::Options options;
    };
    const std::vector<Case> cases = {
        {"a crash half-way", path, {.crashAfter = 4}},
        {"a missing folder", dir.file("missing/set.csv"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::promise<std::pair<bool, std::string>> told;
        {
            SlowDisk disk;
            // A write held in its sync keeps the failing one queued behind it.
            queue.write(dir.file("held.csv"), "held");
            disk.awaitSyncing();
            queue.write(c.path, "new,content,longer", c.options);
            ASSERT_TRUE(queue.whenWritten(c.path, [&](bool ok, const std::string& error) {
                told.set_value({ok, error});
            }));
        }
        const auto [ok, error] = told.get_future().get();
        EXPECT_FALSE(ok);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(path), "old,content");
    }
    // Nothing pending: nothing to be told.
    EXPECT_FALSE(queue.whenWritten(path, [](bool, const std::string&) { ADD_FAILURE() << "told"; }));
}

TEST(WriteQueueTest, RemovesRenamesAndListingsWaitForThePendingWrites) {
    testsupport::TempFolder dir;
    auto* files = FileUtils::getInstance();
    auto& queue = WriteQueue::getInstance();
    const std::string removed = dir.file("removed.csv"), from = dir.file("from.csv"), to = dir.file("to.csv");
    const std::string listed = dir.file("listed.csv"), synced = dir.file("synced.csv");

    // Each is asked for while the writes wait for the disk; done on another
    // thread, as it waits.
    auto whileHeld = [&](const std::function<void()> ask) {
        SlowDisk disk;
        queue.write(removed, "1");
        queue.write(from, "22");
        queue.write(listed, "333");
        queue.write(synced, "4444");
        disk.awaitSyncing();
        auto asked = std::async(std::launch::async, ask);
        EXPECT_EQ(asked.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
        disk.release();
        asked.get();
    };
    whileHeld([&] { EXPECT_TRUE(files->removeFile(removed)); });
    EXPECT_FALSE(fs::exists(removed)); // not written again after the remove
    whileHeld([&] { EXPECT_TRUE(files->renameFile(from, to)); });
    EXPECT_EQ(files->getStringFromFile(to), "22");
    whileHeld([&] {
        const std::vector<std::string> names = files->listFiles(dir.path());
        EXPECT_NE(std::find(names.begin(), names.end(), listed), names.end());
    });
    // A synchronous write of a path lands after the queued one.
    whileHeld([&] { EXPECT_TRUE(files->writeStringToFile("sync", synced)); });
    EXPECT_EQ(files->getStringFromFile(synced), "sync");
}

// A folder that a queued write will make is there for whoever asks after
// the write was asked for, without waiting for the disk.
TEST(WriteQueueTest, AFolderAQueuedWriteMakesExistsOnceAskedFor) {
    testsupport::TempFolder dir;
    auto* files = FileUtils::getInstance();
    auto& queue = WriteQueue::getInstance();
    SlowDisk disk;
    // The first write holds the worker, so the second one has not started.
    queue.write(dir.file("first.csv"), "1");
    disk.awaitSyncing();
    queue.write(dir.file("fresh/set.csv"), "2", {.createFolders = true, .crashAfter = std::nullopt});
    EXPECT_TRUE(files->isDirectoryExist(dir.file("fresh")));
    EXPECT_FALSE(files->isDirectoryExist(dir.file("other")));
    EXPECT_EQ(disk.synced(), 0) << "waited for the disk";
}

TEST(WriteQueueTest, OtherFoldersAndFilesDoNotWaitForAPendingWrite) {
    testsupport::TempFolder dir;
    auto* files = FileUtils::getInstance();
    fs::create_directories(dir.file("other"));
    ASSERT_TRUE(AtomicFile::write(dir.file("other/kept.csv"), "kept"));
    SlowDisk disk;
    WriteQueue::getInstance().write(dir.file("busy/set.csv"), "new",
                                    {.createFolders = true, .crashAfter = std::nullopt});
    disk.awaitSyncing();
    EXPECT_EQ(files->listFiles(dir.file("other")), std::vector<std::string>{dir.file("other/kept.csv")});
    EXPECT_EQ(files->getStringFromFile(dir.file("other/kept.csv")), "kept");
    EXPECT_TRUE(files->removeDirectory(dir.file("other")));
    EXPECT_EQ(disk.synced(), 0) << "waited for a write elsewhere";
    // The busy folder's listing waits, and shows the new file.
    disk.release();
    EXPECT_EQ(files->listFiles(dir.file("busy")), std::vector<std::string>{dir.file("busy/set.csv")});
}

// The process dies while a queued write syncs: the file is the last write
// that landed, never torn, and the dead write's temp file goes at the next start.
TEST(WriteQueueTest, AProcessKilledDuringAQueuedSyncLeavesTheLastLandedWrite) {
    testsupport::TempFolder dir;
    const std::string path = dir.file("set.csv");
    ASSERT_TRUE(AtomicFile::write(path, "old"));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        // The second write's sync tells the parent and never ends.
        int syncs = 0;
        AtomicFile::setSyncHook([&](const std::string&) {
            if (++syncs < 2) return;
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
            for (;;) ::pause();
        });
        WriteQueue queue; // the parent's worker thread is not in this process
        queue.write(path, "first");
        queue.write(path, "second, longer");
        queue.joinAll();
        ::_exit(3);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(path), "first");
    EXPECT_EQ(AtomicFile::removeStale(dir.path(), false), 1u);
    EXPECT_EQ(FileUtils::getInstance()->listFiles(dir.path()), std::vector<std::string>{path});
}
