// The simulated "meterapp/host/NativeInterface", called through the bridge.
#include "host/SimulatedHost.h"

#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

using bridge::Bytes;
using bridge::Value;
using hosttest::readText;
using simhost::HostConfig;
using simhost::SimulatedHost;
using testsupport::TempFolder;
namespace fs = std::filesystem;

namespace {

// The registry looks a method up by class, name and signature together, so the same name can be
// called under two signatures, as getCurrentLocation is below.
const char* NI = SimulatedHost::NATIVE_INTERFACE_CLASS;
const char* WRITE = "(Ljava/lang/String;Ljava/lang/String;)V";
const char* STR_TO_STR = "(Ljava/lang/String;)Ljava/lang/String;";

// Gives each test its own temp folder, registry and installed host, so no written file, recorded
// action or changed setting carries over to the next test.
class NativeInterfaceTest : public ::testing::Test {
protected:
    // The trailing slash on documentsDir is deliberate:
    // DocumentDirectoryHasNoTrailingSlashAndExists expects it to be gone from the answer. The
    // one-second readyDelay is what ReadyOnlyAfterTheConfiguredDelay ticks through.
    NativeInterfaceTest() {
        HostConfig cfg;
        cfg.documentsDir = dir.file("Documents") + "/";
        cfg.readyDelay = 1.0;
        host.setConfig(cfg);
        host.install();
    }

    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void. A failed call marks the test as failed, hands back a default Value and lets
    // the test run on.
    Value call(const char* name, const char* sig, std::vector<Value> args = {}) {
        auto r = reg.call(NI, name, sig, args);
        EXPECT_TRUE(r) << name << " " << sig;
        if (!r) return Value();
        return std::move(*r);
    }

    void writeToFile(const std::string& text, const std::string& path) {
        call("writeToFile", WRITE, {Value(text), Value(path)});
    }

    // Directory iteration has no defined order, so the names are sorted to make indexes and
    // comparisons stable. Hidden files are listed too, which the crash test needs to find the temp
    // file.
    std::vector<std::string> filesIn(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members are built in this order and destroyed in reverse: the host goes before the registry
    // it was given, and the folder goes last.
    TempFolder dir;
    bridge::Registry reg;
    SimulatedHost host{HostConfig{}, reg};
};

// The test itself never creates Documents/OVK-BT, so the first write has to. The second text is
// shorter on purpose: writing over the old bytes without cutting the file would leave a tail of
// the first version. The listing shows that no temp file stays behind.
TEST_F(NativeInterfaceTest, WriteToFileReplacesTheWholeFileAndCreatesFolders) {
    const std::string path = dir.file("Documents/OVK-BT/set1.csv");
    writeToFile("a long first version\n", path);
    EXPECT_EQ(readText(path), "a long first version\n");
    writeToFile("short\n", path);
    EXPECT_EQ(readText(path), "short\n");
    EXPECT_EQ(filesIn(dir.file("Documents/OVK-BT")), std::vector<std::string>{"set1.csv"});
}

TEST_F(NativeInterfaceTest, CrashMidWriteLeavesTheOldFileIntact) {
    const std::string path = dir.file("data.csv");
    writeToFile("old,content\n", path);

    // The count is in bytes: 4 lets "new," through and stops there, which is the content checked
    // in the temp file below.
    host.crashNextWriteAfter(4);
    writeToFile("new,content,that,is,longer\n", path);
    EXPECT_EQ(readText(path), "old,content\n");
    // Only the dead write's hidden temp file is left beside it, cut short.
    auto names = filesIn(dir.path());
    // Two entries also means that installing the host has not created the Documents folder in
    // here. The temp name comes first because a dot sorts before letters.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], "data.csv");
    EXPECT_EQ(names[0].rfind(".data.csv.tmp-", 0), 0u) << names[0];
    EXPECT_EQ(readText(dir.file(names[0])), "new,");

    // A crash while writing a new file leaves no file under its name.
    host.crashNextWriteAfter(2);
    writeToFile("abc", dir.file("fresh.csv"));
    EXPECT_FALSE(testsupport::landedExists(dir.file("fresh.csv")));

    // The hook is spent: the next write goes through.
    writeToFile("new\n", path);
    EXPECT_EQ(readText(path), "new\n");
}

// A write that cannot be done stays silent towards the caller: call() still expects each of these
// calls to succeed, and the checks at the end look only at what is on disk.
TEST_F(NativeInterfaceTest, WriteToFileThatCannotBeDoneWritesNothing) {
    fs::create_directories(dir.file("folder"));
    hosttest::writeText(dir.file("plain"), "x");
    writeToFile("text", dir.file("folder"));       // a folder
    writeToFile("text", dir.file("plain/inside")); // a file as a folder
    writeToFile("text", "");
    call("writeToFile", WRITE, {Value("text"), Value::nullString()});
    EXPECT_TRUE(fs::is_directory(dir.file("folder")));
    EXPECT_TRUE(fs::is_empty(dir.file("folder")));
    EXPECT_EQ(readText(dir.file("plain")), "x");
}

TEST_F(NativeInterfaceTest, KeepsFilePermissionsOnReplace) {
    const std::string path = dir.file("keep.csv");
    writeToFile("1", path);
    // Writes are queued, and fs::status reads the disk directly, so the file must have landed
    // before its mode is looked at.
    testsupport::waitForWrites(path);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    // Narrowed from 0644 to 0600, so a replacement that took the mode of a fresh file would show
    // up as 0644.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    writeToFile("2", path);
    testsupport::waitForWrites(path);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// Neither path has to exist; the calls are recorded in the order they were made.
TEST_F(NativeInterfaceTest, SyncFileIsRecorded) {
    call("syncFile", "(Ljava/lang/String;)V", {Value("/a/b.csv")});
    call("syncFile", "(Ljava/lang/String;)V", {Value("/a/c.csv")});
    EXPECT_EQ(host.syncedFiles(), (std::vector<std::string>{"/a/b.csv", "/a/c.csv"}));
}

TEST_F(NativeInterfaceTest, TimestampIsTheLocalModificationTime) {
    const char* oldTz = std::getenv("TZ");
    // Copied at once, because the setenv below may invalidate the pointer getenv returned.
    std::string savedTz = oldTz ? oldTz : "";
    // POSIX writes the offset with the sign reversed, so JST-9 is nine hours ahead of UTC.
    setenv("TZ", "JST-9", 1);
    tzset();

    const std::string path = dir.file("t.csv");
    writeToFile("x", path);
    // Without this wait the queued write could land after utimensat and give the file the current
    // time again.
    testsupport::waitForWrites(path);
    // 2024-03-04 22:08:09 UTC is 2024-03-05 07:08:09 at UTC+9.
    timespec times[2] = {{1709590089, 0}, {1709590089, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(call("getTimestamp", STR_TO_STR, {Value(path)}).toString(), "2024/03/05 07:08:09");
    EXPECT_EQ(call("getTimestamp", STR_TO_STR, {Value(dir.file("missing.csv"))}).toString(), "");
    EXPECT_EQ(call("getTimestamp", STR_TO_STR, {Value("")}).toString(), "");

    // A variable that was unset is removed again, not set to an empty string, since the two can
    // mean different time zones to the C library.
    if (oldTz)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(NativeInterfaceTest, DocumentDirectoryHasNoTrailingSlashAndExists) {
    std::string docs = call("getDocumentDirectory", "()Ljava/lang/String;").toString();
    EXPECT_EQ(docs, dir.file("Documents"));
    EXPECT_TRUE(fs::is_directory(docs));
}

// Needs no fixture because the defaults come from static functions that read the environment. The
// slash at the end of the variable must not be doubled in the result.
TEST(HostConfigTest, DefaultDocumentsFolderFollowsXdgDataHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    std::string saved = oldXdg ? oldXdg : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";

    setenv("XDG_DATA_HOME", "/srv/data/", 1);
    EXPECT_EQ(HostConfig::defaultDocumentsDir(), "/srv/data/meterapp/Documents");
    if (!home.empty()) {
        // The XDG rules say a relative path is to be ignored, so this takes the same fallback
        // under HOME as an unset variable does.
        setenv("XDG_DATA_HOME", "relative/ignored", 1);
        EXPECT_EQ(HostConfig::defaultDocumentsDir(), home + "/.local/share/meterapp/Documents");
        unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(HostConfig::defaultGalleryDir(), home + "/.local/share/meterapp/Gallery");
    }

    if (oldXdg)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

// Readiness follows the ticked time, not the real clock: 0.6 s is short of the configured 1.0 s,
// and 0.6 + 0.4 reaches it.
TEST_F(NativeInterfaceTest, ReadyOnlyAfterTheConfiguredDelay) {
    EXPECT_FALSE(call("isReady", "()Z").toBool());
    host.tick(0.6);
    EXPECT_FALSE(call("isReady", "()Z").toBool());
    host.tick(0.4);
    EXPECT_TRUE(call("isReady", "()Z").toBool());
}

TEST_F(NativeInterfaceTest, ShiftJisLinesBecomeUtf8AndBadBytesAreReplaced) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        Bytes in;
        std::string out;
    };
    // A bad byte costs only itself: after 0xFF the A survives, and because 0x20 cannot be a trail
    // byte, the blank after 0x81 is kept and only the lead byte is replaced.
    const Case cases[] = {
        {{0x91, 0xAA, 0x92, 0xE8}, "測定"},
        {{'V', '=', '1', '.', '5', 0x91, 0xAA, 0x92, 0xE8, '\r', '\n'}, "V=1.5測定\r\n"},
        {{0xB1, 0xB2}, "ｱｲ"}, // half-width katakana
        {{}, ""},
        {{0xFF, 'A'}, fffd + "A"},
        {{'A', 0x91}, "A" + fffd},        // a character cut off at the end
        {{0x81, 0x20, 'B'}, fffd + " B"}, // a lead byte without its trail
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call("sjis2utf8", "([B)Ljava/lang/String;", {Value(c.in)}).toString(), c.out);
    }
}

// The noise comes from a fixed seed, so a failure can be repeated. Each character takes at most
// two input bytes and gives at least one output byte, hence the lower bound of 10000 bytes for
// 20000.
TEST_F(NativeInterfaceTest, ShiftJisConversionOfNoiseEnds) {
    Bytes noise(20000);
    uint32_t x = 12345;
    for (auto& b : noise) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    std::string out = host.sjis2utf8(noise);
    EXPECT_GE(out.size(), noise.size() / 2);
}

// A missing coordinate becomes a dash on its own side of the comma, so text split at the comma
// still gives two parts, even with no position at all.
TEST_F(NativeInterfaceTest, LocationAlwaysHoldsExactlyOneComma) {
    host.setLocation(35.5, -139.25);
    EXPECT_EQ(call("getCurrentLocation", "()Ljava/lang/String;").toString(), "35.500000,-139.250000");
    host.setLocation(std::nullopt, 139.25);
    EXPECT_EQ(call("getCurrentLocation", "()Ljava/lang/String;").toString(), "-,139.250000");
    host.setLocation(std::nullopt, std::nullopt);
    EXPECT_EQ(call("getCurrentLocation", "()Ljava/lang/String;").toString(), "-,-");

    // The location-name lookup shares the name, under its own signature.
    host.updateConfig([](HostConfig& c) { c.locationName = "Chiyoda"; });
    EXPECT_EQ(call("getCurrentLocation", STR_TO_STR, {Value("35,139")}).toString(), "Chiyoda");
}

// Queries and refused requests are recorded like the rest: canExcel appears twice, and
// openMapApp(-,-) is listed although it returned false.
TEST_F(NativeInterfaceTest, OtherAppsAndRotationLocksAreRecorded) {
    std::vector<int> locks;
    int unlocks = 0;
    host.setRotationCallbacks([&](int o) { locks.push_back(o); }, [&] { ++unlocks; });
    std::vector<std::string> heard;
    host.setActionListener([&](const simhost::HostAction& a) { heard.push_back(a.toString()); });

    const char* three = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
    EXPECT_TRUE(call("openMapApp", "(Ljava/lang/String;)Z", {Value("35.1,139.2")}).toBool());
    call("openOtherApps", three, {Value("/d/a.csv"), Value("Open with"), Value("Cannot open")});
    EXPECT_TRUE(call("canExcel", "()Z").toBool());
    call("openExcel", three, {Value("/d/r.xlsx"), Value("Excel"), Value("Cannot open")});
    call("lockRotation", "(I)V", {Value(2)});
    call("unlockRotation", "()V");
    host.updateConfig([](HostConfig& c) {
        c.excelInstalled = false;
        c.mapAppInstalled = false;
    });
    EXPECT_FALSE(call("canExcel", "()Z").toBool());
    EXPECT_FALSE(call("openMapApp", "(Ljava/lang/String;)Z", {Value("-,-")}).toBool());

    EXPECT_EQ(heard, (std::vector<std::string>{
                         "openMapApp(35.1,139.2)",
                         "openOtherApps(/d/a.csv, Open with, Cannot open)",
                         "canExcel()",
                         "openExcel(/d/r.xlsx, Excel, Cannot open)",
                         "lockRotation(2)",
                         "unlockRotation()",
                         "canExcel()",
                         "openMapApp(-,-)",
                     }));
    // The host's own list and the listener must agree, so no action may reach one without the
    // other.
    EXPECT_EQ(host.actions().size(), heard.size());
    EXPECT_EQ(locks, std::vector<int>{2});
    EXPECT_EQ(unlocks, 1);
}

TEST_F(NativeInterfaceTest, VersionText) {
    host.setVersionText("2.3.1");
    EXPECT_EQ(call("getVersionNo", "()Ljava/lang/String;").toString(), "2.3.1");
}

} // namespace
