/*
 * Tracks per kind whether writes are currently failing and passes a notice to the sink when a run
 * of failures begins. failed sets a kind's flag, while succeeded and reset clear it. One mutex
 * guards the flags and the sink, since callers may be on different threads.
 */
#include "core/WriteFailureNotice.h"

#include <array>
#include <mutex>

#include "core/LocalizedString.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"

namespace btframework {

namespace {

struct KindInfo {
    const char* name;
    const char* key;
    const char* fallback;
};

// Indexed by the numeric value of Kind, so the entries must stay in the order of that enum.
constexpr std::array<KindInfo, 3> KINDS = {{
    {"save", "notice.savefailed", "Data not saved: the storage may be full."},
    {"export", "notice.exportfailed", "Report file not written: the storage may be full."},
    {"database", "notice.databasefailed", "Report not stored: the storage may be full."},
}};

struct State {
    std::mutex mutex;
    std::array<bool, KINDS.size()> failing{};
    std::function<void(const std::string&)> sink;
};

State& state() {
    static State s;
    return s;
}

const KindInfo& info(WriteFailureNotice::Kind kind) { return KINDS[static_cast<std::size_t>(kind)]; }

} // namespace

void WriteFailureNotice::failed(Kind kind, const std::string& what) {
    engine::log("write failed (%s): %s", info(kind).name, what.c_str());
    std::function<void(const std::string&)> sink;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        bool& failing = s.failing[static_cast<std::size_t>(kind)];
        if (failing) return;
        failing = true;
        // The sink is copied under the lock and used after its release, so a sink that itself
        // calls into this class does not deadlock.
        sink = s.sink;
    }
    // The run is already marked by now, so a sink installed later hears nothing of it.
    if (!sink) return;
    const std::string message = text(kind);
    if (engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler()) {
        // Captured by value, because the task may run after this call has returned.
        scheduler->runOnMainThread([sink, message] { sink(message); });
    } else {
        sink(message);
    }
}

void WriteFailureNotice::succeeded(Kind kind) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    s.failing[static_cast<std::size_t>(kind)] = false;
}

void WriteFailureNotice::setSink(std::function<void(const std::string&)> sink) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    s.sink = std::move(sink);
}

std::string WriteFailureNotice::text(Kind kind) {
    const KindInfo& k = info(kind);
    return LocalizedString::getString(k.key, k.fallback);
}

void WriteFailureNotice::reset() {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    // Only the flags are cleared; the sink stays installed.
    s.failing = {};
}

} // namespace btframework
