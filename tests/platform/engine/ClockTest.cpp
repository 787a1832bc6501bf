/*
 * Checks that both microsecond readings follow system time when no fake is set, and that one fake
 * value drives them and the local calendar time until it is cleared.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "engine/Clock.h"

using engine::Clock;

namespace {

TEST(ClockTest, RealClocksFollowSystemTimeInMicroseconds) {
    Clock::clearFake();
    // time() drops the fraction of a second, so the reading may already be almost one second ahead
    // of this; hence the two-second bound.
    std::int64_t before = static_cast<std::int64_t>(std::time(nullptr)) * 1000000;
    std::int64_t real = Clock::realtimeUs();
    std::int64_t wall = Clock::wallClockUs();
    EXPECT_GE(real, before);
    EXPECT_LT(real - before, 2000000);
    EXPECT_GE(wall, real);
    EXPECT_LT(wall - real, 1000000);
}

TEST(ClockTest, FakeClockDrivesAllClocksUntilCleared) {
    std::tm base{};
    base.tm_year = 2024 - 1900;
    base.tm_mon = 4;
    base.tm_mday = 6;
    base.tm_hour = 7;
    base.tm_min = 8;
    base.tm_sec = 9;
    // Lets mktime decide on daylight saving, so the fields survive the round trip through
    // localTime.
    base.tm_isdst = -1;
    std::int64_t t = static_cast<std::int64_t>(std::mktime(&base)) * 1000000 + 250;
    Clock::setFakeUs(t);
    EXPECT_TRUE(Clock::isFake());
    EXPECT_EQ(Clock::realtimeUs(), t);
    Clock::advanceFakeUs(1000000);
    EXPECT_EQ(Clock::wallClockUs(), t + 1000000);
    std::tm local = Clock::localTime();
    EXPECT_EQ(local.tm_year, 2024 - 1900);
    EXPECT_EQ(local.tm_mday, 6);
    EXPECT_EQ(local.tm_sec, 10);
    Clock::clearFake();
    EXPECT_FALSE(Clock::isFake());
    EXPECT_GT(Clock::realtimeUs(), t + 1000000);
}

} // namespace
