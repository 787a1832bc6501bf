/*
 * Formats printf-style messages into single lines, keeps the latest ones in memory and echoes them
 * to stderr. Both log() and platformLog() format with formatV(), drop one newline and end in
 * record(), the one place that prints and fills the ring. The state is shared by all threads: a
 * mutex guards the ring, while the two switches are atomics.
 */
#include "engine/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

namespace engine {

namespace {

// A variable set to anything but "" or "0".
bool envFlag(const char* name) {
    const char* env = std::getenv(name);
    return env && std::strcmp(env, "0") != 0 && *env != '\0';
}

constexpr const char TRACE_PREFIX[] = "[DEBUG] ";

// Keeps the line in the ring and, when shown and not quiet, writes it to stderr.
void record(const std::string& line, const std::string& stderrPrefix, bool shown);

struct LogState {
    std::mutex mutex;
    std::deque<std::string> ring;
    std::atomic<bool> quiet{envFlag("METER_QUIET")};
    std::atomic<bool> traces{envFlag("METER_DEBUG")};
};

LogState& state() {
    static LogState* s = new LogState(); // never destroyed: logging may run during exit
    return *s;
}

std::string formatV(const char* fmt, va_list args) {
    if (!fmt) return {};
    // The first pass uses up the copy, so args is still unread if a second pass is needed.
    va_list copy;
    va_copy(copy, args);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return {};
    // n leaves out the closing zero: 511 characters fit in the buffer, 512 take the second pass.
    if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, args);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Only one newline goes: "a\n\n" is kept as "a\n".
void stripOneNewline(std::string& s) {
    if (!s.empty() && s.back() == '\n') s.pop_back();
}

char levelLetter(int level) {
    switch (level) {
    case Log::VERBOSE: return 'V';
    case Log::DEBUG: return 'D';
    case Log::INFO: return 'I';
    case Log::WARN: return 'W';
    case Log::ERROR: return 'E';
    case Log::FATAL: return 'F';
    // An unknown level is logged as information.
    default: return 'I';
    }
}

} // namespace

void log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string line = formatV(fmt, args);
    va_end(args);
    stripOneNewline(line);
    // A trace is kept, and shown only when asked for.
    record(line, "[engine] ", state().traces || line.rfind(TRACE_PREFIX, 0) != 0);
}

void platformLog(int level, const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = formatV(fmt, args);
    va_end(args);
    stripOneNewline(text);
    std::string line;
    line += levelLetter(level);
    line += '/';
    // Appending a null pointer to a string is undefined, so a missing tag becomes empty, as in
    // "I/: text".
    line += tag ? tag : "";
    line += ": ";
    line += text;
    Log::write(line, "");
}

void Log::write(const std::string& line, const std::string& stderrPrefix) { record(line, stderrPrefix, true); }

namespace {

void record(const std::string& line, const std::string& stderrPrefix, bool shown) {
    LogState& s = state();
    // Held over both the write and the push, so lines from several threads reach stderr and the
    // ring in the same order.
    std::lock_guard<std::mutex> lock(s.mutex);
    if (shown && !s.quiet) {
        std::string out = stderrPrefix + line + "\n";
        std::fwrite(out.data(), 1, out.size(), stderr);
    }
    s.ring.push_back(line);
    while (s.ring.size() > Log::CAPACITY) s.ring.pop_front();
}

} // namespace

std::vector<std::string> Log::lines() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The caller gets a copy, which later logging cannot change and which needs no lock to read.
    return {s.ring.begin(), s.ring.end()};
}

void Log::clear() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.ring.clear();
}

bool Log::contains(const std::string& text) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (const auto& line : s.ring)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// The switches are read and set without the mutex, which their atomic type allows.
void Log::setQuiet(bool quiet) { state().quiet = quiet; }
bool Log::isQuiet() { return state().quiet; }
void Log::setTraces(bool on) { state().traces = on; }
bool Log::tracesOn() { return state().traces; }

} // namespace engine
