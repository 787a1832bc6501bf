// Whole-file replacement: the temp-name pattern, cleaning up after dead
// writes, and many threads writing one path.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/AtomicFile.h"
#include "engine/FileUtils.h"
#include "support/TempFolder.h"

using engine::AtomicFile;
using engine::FileUtils;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

TEST(AtomicFileTest, TemporaryNamesAreExactlyThoseOfDeadWrites) {
    struct Row {
        const char* name;
        bool temporary;
    };
    const Row rows[] = {
        {".set1.csv.tmp-a8Zk3Q", true},
        {"/data/Q106/.set1.csv.tmp-000000", true},
        {".x.tmp-ABCDEF", true},
        {".set1.csv.tmp-a8Zk3", false},   // five letters
        {".set1.csv.tmp-a8Zk3Q7", false}, // seven
        {".set1.csv.tmp-a8Z-3Q", false},  // not a letter or digit
        {"set1.csv.tmp-a8Zk3Q", false},   // no leading dot
        {"..tmp-a8Zk3Q", false},          // an empty name
        {".tmp-a8Zk3Q", false},
        {".set1.csv.tmp.a8Zk3Q", false},
        {".set1.csv", false},
        {"", false},
    };
    for (const Row& row : rows) EXPECT_EQ(AtomicFile::isTemporaryName(row.name), row.temporary) << row.name;
}

TEST(AtomicFileTest, CrashLeavesItsTempFileWhichRemoveStaleTakesAndNothingElse) {
    testsupport::TempFolder dir;
    const std::string path = dir.path() + "sub/set.csv";
    ASSERT_TRUE(AtomicFile::write(path, "old", {.createFolders = true, .crashAfter = std::nullopt}));
    EXPECT_FALSE(AtomicFile::write(path, "new content", {.createFolders = false, .crashAfter = 3}));
    EXPECT_EQ(readText(path), "old");
    std::vector<std::string> names = namesIn(dir.path() + "sub");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(AtomicFile::isTemporaryName(names[0])) << names[0];
    EXPECT_EQ(readText(dir.path() + "sub/" + names[0]), "new");

    // Strangers that only look like temp files, in the folder and above it.
    const std::vector<std::string> strangers = {"sub/.set.csv.tmp-abc", "sub/set.csv.tmp-abcdef", ".notes.tmp",
                                                "sub/.set.csv.tmp-abcdefg-"};
    for (const std::string& s : strangers) std::ofstream(dir.path() + s) << "theirs";
    std::ofstream(dir.path() + ".other.csv.tmp-QWERTY") << "dead write above";

    EXPECT_EQ(AtomicFile::removeStale(dir.path(), false, "set.csv"), 0u); // only the folder itself
    EXPECT_EQ(AtomicFile::removeStale(dir.path() + "sub", false, "other.csv"), 0u);
    EXPECT_EQ(AtomicFile::removeStale(dir.path(), true), 2u);
    for (const std::string& s : strangers) EXPECT_TRUE(fs::exists(dir.path() + s)) << s;
    EXPECT_FALSE(fs::exists(dir.path() + ".other.csv.tmp-QWERTY"));
    EXPECT_EQ(readText(path), "old");
}

// Writers of one path from several threads: every write answers true, the
// file ends as one whole write, and no temp file is left.
TEST(AtomicFileTest, ConcurrentWritesOfOnePathEachArriveWhole) {
    testsupport::TempFolder dir;
    const std::string path = dir.path() + "shared.txt";
    constexpr int THREADS = 4, WRITES = 40;
    // Thread t writes its letter, 20,000 * (t + 1) times after a line with the write's number.
    auto content = [](int thread, int write) {
        return std::to_string(write) + "\n" +
               std::string(20000u * static_cast<unsigned>(thread + 1), char('a' + thread));
    };
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int w = 0; w < WRITES; ++w) {
                if (!FileUtils::getInstance()->writeStringToFile(content(t, w), path)) ++failures;
            }
        });
    }
    for (auto& th : threads) th.join();

    EXPECT_EQ(failures.load(), 0);
    const std::string text = readText(path);
    const auto lf = text.find('\n');
    ASSERT_NE(lf, std::string::npos);
    const int thread = text.back() - 'a';
    ASSERT_TRUE(thread >= 0 && thread < THREADS) << text.substr(0, 20);
    EXPECT_EQ(text, content(thread, std::stoi(text.substr(0, lf))));
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"shared.txt"});

    // The last write is the one on disk.
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile("final", path));
    EXPECT_EQ(readText(path), "final");
}
