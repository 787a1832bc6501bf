// The host face over the bridge: calls reach the simulated host with their
// arguments in order, and a missing host gives the defaults.

#include <gtest/gtest.h>

#include "bridge/Registry.h"
#include "core/DataTestFixture.h"
#include "core/NativeInterface.h"
#include "engine/Log.h"

using btframework::NativeInterface;

TEST(NativeInterfaceTimestamp, ParsesDateAndTimeFieldsSeparately) {
    // The numbers are what struct tm should hold: years count from 1900 and months from 0, so
    // 2024/3/5 becomes 124, 2, 5. A -1 stands for a field left as it was preset.
    struct Case {
        const char* answer;
        int year, mon, mday, hour, min, sec;
    } cases[] = {
        {"2024/3/5 7:08:09", 124, 2, 5, 7, 8, 9},
        {"2024/03/05", -1, -1, -1, -1, -1, -1},         // no space: untouched
        {"2024-03-05 07:08:09", -1, -1, -1, 7, 8, 9},   // date untouched
        {"2024/03/05 07-08-09", 124, 2, 5, -1, -1, -1}, // time untouched
        {"2024/x3/05 07:08:09", 124, -1, 5, 7, 8, 9},   // no digits give 0
        {"", -1, -1, -1, -1, -1, -1},
        {"a b c", -1, -1, -1, -1, -1, -1},
    };
    for (const auto& c : cases) {
        tm t{};
        // Presets the six fields so that an untouched one shows. In the "x3" row the month reads
        // as 0 and, less one, is -1 as well.
        t.tm_year = t.tm_mon = t.tm_mday = t.tm_hour = t.tm_min = t.tm_sec = -1;
        // The weekday is not part of the text; the parser must leave it alone in every row.
        t.tm_wday = 77;
        NativeInterface::parseTimestamp(c.answer, &t);
        EXPECT_EQ(t.tm_year, c.year) << c.answer;
        EXPECT_EQ(t.tm_mon, c.mon) << c.answer;
        EXPECT_EQ(t.tm_mday, c.mday) << c.answer;
        EXPECT_EQ(t.tm_hour, c.hour) << c.answer;
        EXPECT_EQ(t.tm_min, c.min) << c.answer;
        EXPECT_EQ(t.tm_sec, c.sec) << c.answer;
        EXPECT_EQ(t.tm_wday, 77) << c.answer;
    }
}

TEST(NativeInterfaceWithoutHost, AnswersTheDefaultsAndLogsTheLookup) {
    bridge::Registry::getInstance().removeClass(NativeInterface::CLASS_PATH);
    // Emptied first, so that the class path found at the end can only come from the calls in
    // between.
    engine::Log::clear();
    EXPECT_FALSE(NativeInterface::isReady());
    EXPECT_EQ(NativeInterface::getCurrentLocation(), "");
    EXPECT_EQ(NativeInterface::getDocumentDirectory(), "");
    EXPECT_FALSE(NativeInterface::canExcel());
    EXPECT_EQ(NativeInterface::sjis2utf8("\x82\xa0", 2), "");
    std::string path = "/nowhere/file.csv";
    tm t{};
    // With no host to answer, the struct must come back as it went in; 99 makes an overwrite
    // visible.
    t.tm_year = 99;
    NativeInterface::getTimestamp(path, &t);
    EXPECT_EQ(t.tm_year, 99);
    NativeInterface::writeToFile("text", path); // nothing happens, nothing fails
    EXPECT_TRUE(engine::Log::contains("meterapp/host/NativeInterface"));
}

using NativeInterfaceOnSimulatedHost = coretest::DataFolderTest;

TEST_F(NativeInterfaceOnSimulatedHost, PassesTextThenPathAndReadsTheFileTime) {
    EXPECT_EQ(NativeInterface::getDocumentDirectory(), documents);
    std::string path = documents + "/OVK-BT/Q103/a.csv";
    // Text and path are both strings, so swapped arguments would compile; reading the file back at
    // that path proves the order. The CR LF line ends must survive unchanged.
    NativeInterface::writeToFile("one\r\ntwo\r\n", path);
    EXPECT_EQ(readFile(path), "one\r\ntwo\r\n");
    setFileTime(path, 3 * 3600 + 4 * 60 + 5); // 2024/03/05 15:04:05 UTC
    tm t{};
    NativeInterface::getTimestamp(path, &t);
    // Only year and month are compared: a time zone can move the hour or the day, but 5 March
    // stays in March 2024 everywhere.
    EXPECT_EQ(t.tm_year, 124);
    EXPECT_EQ(t.tm_mon, 2);
    NativeInterface::syncFile(path);
    EXPECT_EQ(host->syncedFiles().back(), path);
    NativeInterface::openOtherApps(path, 1.0f, 2.0f);
    auto actions = host->actions();
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions.back().method, "openOtherApps");
    // The path comes first, followed by the two numbers.
    ASSERT_EQ(actions.back().args.size(), 3u);
    EXPECT_EQ(actions.back().args[0], path);
}
