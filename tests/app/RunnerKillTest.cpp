// The runner killed (SIGKILL) at random moments of a session that saves a
// reading every frame, and started again on the same documents folder, a few
// times: a save that completed (its file renamed into place) is never lost,
// every data file is whole at every moment, and the temp files of the killed
// saves are gone after the next start and never become data sets.
//
// Half the cases kill at a random moment of the saving, half the moment a
// save's temp file appears (so that the process dies in the middle of that
// save; started again on the same folder until one kill did). Each case has a
// documents folder of its own and starts cleanly after its kills; its seed is
// fixed, so a failure replays the same way.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/AtomicFile.h"
#include "support/TempFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The runner beside the assets in the build folder.
std::string runnerPath() { return (fs::path(METER_ASSET_DIR).parent_path() / "app" / "meterapp").string(); }

// The clamp shows a new reading about every frame, for a minute.
std::string clampScript() {
    std::string s = "wait 1\nline OVKQ102RBT,START\n";
    for (int i = 0; i < 3000; ++i)
        s += "line OVKQ102RBT,40mA, " + std::to_string(i % 10) + "." + std::to_string(10 + i % 90) +
             ",mA,WIDE,RMS\nwait 0.02\n";
    return s;
}

// Connect the clamp (its row on the 1080 x 1920 screen), then press the save
// button on every other frame.
std::string touchScript(int saves) {
    std::string s = "wait 3\ntap 527 227\nwait 5\n";
    for (int i = 0; i < saves; ++i) s += "tap 540 1833\n";
    return s + "quit\n";
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The record count of a whole data file: three header lines, then records
// numbered from 1, every line ended by CR LF; -1 for anything else.
long wholeRecordCount(const std::string& text) {
    long lines = 0;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = text.find("\r\n", begin);
        if (end == std::string::npos) return -1;
        if (lines >= 3 &&
            text.compare(begin, std::to_string(lines - 2).size() + 1, std::to_string(lines - 2) + ",") != 0)
            return -1;
        ++lines;
        begin = end + 2;
    }
    return lines >= 3 ? lines - 3 : -1;
}

class RunnerKillTest : public ::testing::TestWithParam<int> {
protected:
    // Starts of a kill-at-temp-file case until one kill leaves a temp file.
    static constexpr int MID_SAVE_ATTEMPTS = 3;
    // A run is killed after this long at the latest.
    static constexpr int LONGEST_RUN_S = 15;

    void SetUp() override {
        ASSERT_TRUE(fs::exists(runnerPath())) << runnerPath();
        std::ofstream(dir.path() + "clamp.txt") << clampScript();
        std::ofstream(dir.path() + "touches.txt") << touchScript(4000);
        std::ofstream(dir.path() + "quit.txt") << "wait 1\nquit\n";
        fs::create_directories(dataFolder());
    }

    std::string dataFolder() const { return dir.path() + "docs/OVK-BT/Q102"; }

    pid_t start(const std::string& script) {
        const std::vector<std::string> args = {
            runnerPath(),   "--fast",
            "--assets",     METER_ASSET_DIR,
            "--documents",  dir.path() + "docs",
            "--writable",   dir.path() + "writable",
            "--instrument", "OVKQ102RBT:OVKQ102RBT-2310452:" + dir.path() + "clamp.txt",
            "--script",     dir.path() + script};
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0 ? pid : -1;
    }

    // Every data file is whole and holds at least what a completed save put there.
    void checkDataFiles(const std::string& when) {
        for (const auto& entry : fs::directory_iterator(dataFolder())) {
            const std::string name = entry.path().filename().string();
            if (engine::AtomicFile::isTemporaryName(name)) continue;
            const long count = wholeRecordCount(readText(entry.path()));
            EXPECT_GE(count, 0) << name << " is torn " << when;
            EXPECT_GE(count, saved[name]) << name << " lost records " << when;
            saved[name] = std::max(saved[name], count);
        }
    }

    std::vector<std::string> tempFiles() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path() + "docs")) {
            if (engine::AtomicFile::isTemporaryName(entry.path().filename().string()))
                found.push_back(entry.path().filename().string());
        }
        return found;
    }

    testsupport::TempFolder dir;
    // The most records each data file was seen with after a completed save.
    std::map<std::string, long> saved;
};

} // namespace

TEST_P(RunnerKillTest, KilledSavesLoseNoSavedRecordAndLeaveNoTempFileBehind) {
    // Odd cases kill as a save's temp file appears, and start again (on the
    // same folder) until one kill has left a save half done.
    const bool atTempFile = GetParam() % 2 == 1;
    const int attempts = atTempFile ? MID_SAVE_ATTEMPTS : 1;
    std::mt19937 random(20261227 + GetParam());
    std::uniform_int_distribution<int> killAfterFirstSaveMs(50, 700), killAtTempFile(5, 60);
    int kills = 0, midSaveKills = 0;

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dataFolder().c_str(), IN_CREATE | IN_MOVED_TO), 0);

    for (int run = 0; run < attempts && midSaveKills == 0; ++run) {
        // A random kill comes a random time after the run's first completed
        // save, so that a slow start still leaves it inside the session.
        auto deadline = Clock::now() + std::chrono::seconds(LONGEST_RUN_S);
        const int killAfterMs = killAfterFirstSaveMs(random);
        bool sawSave = false;
        int tempFilesToWait = killAtTempFile(random);
        const pid_t pid = start("touches.txt");
        ASSERT_GT(pid, 0);
        bool killed = false;
        while (!killed && Clock::now() < deadline) {
            pollfd p{watch, POLLIN, 0};
            ::poll(&p, 1, 5);
            alignas(inotify_event) char buffer[8192];
            for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
                for (char* at = buffer; at < buffer + n;) {
                    auto* event = reinterpret_cast<inotify_event*>(at);
                    at += sizeof(inotify_event) + event->len;
                    const std::string name = event->len ? event->name : "";
                    const bool temp = engine::AtomicFile::isTemporaryName(name);
                    if (temp && (event->mask & IN_CREATE) && atTempFile && !killed && --tempFilesToWait == 0) {
                        ::kill(pid, SIGKILL);
                        killed = true;
                    }
                    // A save completed: the file must hold it from now on.
                    if (!temp && (event->mask & IN_MOVED_TO)) {
                        const long count = wholeRecordCount(readText(dataFolder() + "/" + name));
                        saved[name] = std::max(saved[name], count);
                        if (!sawSave && !atTempFile) deadline = Clock::now() + std::chrono::milliseconds(killAfterMs);
                        sawSave = true;
                    }
                }
            }
        }
        if (!killed) ::kill(pid, SIGKILL);
        ++kills;
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status)) << "run " << run << " ended before it was killed";
        if (!tempFiles().empty()) ++midSaveKills;
        checkDataFiles("after kill " + std::to_string(run));
    }
    ::close(watch);

    // A clean start and stop: the dead saves' temp files are gone.
    const pid_t pid = start("quit.txt");
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(tempFiles(), std::vector<std::string>{});
    checkDataFiles("after the last start");

    long records = 0;
    for (const auto& [name, count] : saved) records += count;
    if (atTempFile) {
        EXPECT_GE(midSaveKills, 1) << "no kill came in the middle of a save";
    }
    EXPECT_GT(records, 0) << "nothing was saved";
    std::cout << kills << " kills, " << midSaveKills << " mid-save, " << saved.size() << " data files, " << records
              << " records kept\n";
}

// Six kills, three of them at a temp file.
INSTANTIATE_TEST_SUITE_P(Cases, RunnerKillTest, ::testing::Range(0, 6));
