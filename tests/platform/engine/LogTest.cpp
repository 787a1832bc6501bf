/*
 * Checks what the log stores, what it passes on to stderr, how many lines it keeps and that
 * threads can write to it together. The log is shared static state, so the fixture silences and
 * empties it before each test, then empties it and restores the quiet flag afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"

using engine::Log;

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        wasQuiet_ = Log::isQuiet();
        Log::setQuiet(true);
        Log::clear();
    }
    void TearDown() override {
        Log::clear();
        Log::setQuiet(wasQuiet_);
    }
    bool wasQuiet_ = false;
};

TEST_F(LogTest, KeepsEngineLinesAsFormattedLessOneTrailingNewline) {
    engine::log("sqlite:[%s]%s\n", "SELECT 1", "no such table");
    engine::log("progress %d%%:%f", 50, 0.5);
    // Only one newline is taken off the end, so the second one stays in the stored line.
    engine::log("two\n\n");
    EXPECT_EQ(Log::lines(),
              (std::vector<std::string>{"sqlite:[SELECT 1]no such table", "progress 50%:0.500000", "two\n"}));
}

TEST_F(LogTest, PlatformLinesCarryLevelAndTag) {
    engine::platformLog(Log::INFO, "main", "start %d", 1);
    engine::platformLog(Log::ERROR, nullptr, "x");
    EXPECT_EQ(Log::lines(), (std::vector<std::string>{"I/main: start 1", "E/: x"}));
}

TEST_F(LogTest, ByteTracesReachStderrOnlyWhenAsked) {
    // The fixture restores the quiet flag but not this one, so the test puts it back itself.
    const bool tracing = Log::tracesOn();
    Log::setQuiet(false);
    Log::setTraces(false);
    testing::internal::CaptureStderr();
    engine::log("[DEBUG] r: A(1bytes)");
    engine::log("BTDevice: connected");
    // The prefix holds back engine lines only; a platform line starting the same way is still
    // printed.
    engine::platformLog(Log::DEBUG, "ble", "[DEBUG] kept as the platform's");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[engine] BTDevice: connected\nD/ble: [DEBUG] kept as the platform's\n");
    // A trace kept from stderr is stored all the same.
    EXPECT_TRUE(Log::contains("[DEBUG] r: A(1bytes)"));
    Log::setTraces(true);
    testing::internal::CaptureStderr();
    engine::log("[DEBUG] r: B(1bytes)");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[engine] [DEBUG] r: B(1bytes)\n");
    Log::setTraces(tracing);
    Log::setQuiet(true);
}

TEST_F(LogTest, LongLinesAreNotCut) {
    std::string big(5000, 'a');
    engine::log("%s!", big.c_str());
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_EQ(Log::lines()[0], big + "!");
}

TEST_F(LogTest, RingKeepsOnlyTheNewestLinesAndClearEmptiesIt) {
    for (std::size_t i = 0; i < Log::CAPACITY + 5; ++i) engine::log("%zu", i);
    std::vector<std::string> lines = Log::lines();
    ASSERT_EQ(lines.size(), Log::CAPACITY);
    EXPECT_EQ(lines.front(), "5");
    EXPECT_EQ(lines.back(), std::to_string(Log::CAPACITY + 4));
    EXPECT_TRUE(Log::contains("1004"));
    Log::clear();
    EXPECT_TRUE(Log::lines().empty());
}

TEST_F(LogTest, LinesFromManyThreadsAreAllKeptWhole) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) engine::log("thread %d line %d", t, i);
        });
    for (auto& th : threads) th.join();
    std::vector<std::string> lines = Log::lines();
    ASSERT_EQ(lines.size(), 400u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    for (const auto& l : lines) EXPECT_EQ(l.rfind("thread ", 0), 0u) << l;
}

} // namespace
