/*
 * Reads the system clocks in whole microseconds unless a fake time is switched on, which the
 * readers check first and return instead.
 */
#include "engine/Clock.h"

#include <atomic>
#include <sys/time.h>
#include <time.h>

namespace engine {

namespace {
std::atomic<bool> fakeOn{false};
std::atomic<std::int64_t> fakeUs{0};
} // namespace

std::int64_t Clock::realtimeUs() {
    if (fakeOn) return fakeUs;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

std::int64_t Clock::wallClockUs() {
    if (fakeOn) return fakeUs;
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return static_cast<std::int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

std::tm Clock::localTime() {
    std::int64_t us = wallClockUs();
    // Whole seconds only; the microseconds are dropped.
    time_t seconds = static_cast<time_t>(us / 1000000);
    std::tm out{};
    localtime_r(&seconds, &out);
    return out;
}

void Clock::setFakeUs(std::int64_t us) {
    // The time is stored before the switch, so a thread that sees the fake clock on also sees its
    // new time.
    fakeUs = us;
    fakeOn = true;
}

void Clock::advanceFakeUs(std::int64_t us) { fakeUs += us; }

void Clock::clearFake() { fakeOn = false; }

bool Clock::isFake() { return fakeOn; }

} // namespace engine
