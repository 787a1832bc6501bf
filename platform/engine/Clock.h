#pragma once
// Clocks in microseconds, with a fake clock for tests.
//
//   Clock::realtimeUs()   CLOCK_REALTIME as seconds * 10^6 + nanoseconds / 1000
//   Clock::wallClockUs()  wall clock (gettimeofday) in microseconds
//   Clock::localTime()    local broken-down time of the current wall clock
//
// Clock::setFakeUs(t) makes all three report t (and t advances only through
// advanceFakeUs); Clock::clearFake() returns to the real clocks. Thread-safe.

#include <cstdint>
#include <ctime>

namespace engine {

class Clock {
public:
    static std::int64_t realtimeUs();
    static std::int64_t wallClockUs();
    static std::tm localTime();

    static void setFakeUs(std::int64_t us);
    static void advanceFakeUs(std::int64_t us);
    static void clearFake();
    static bool isFake();
};

} // namespace engine
