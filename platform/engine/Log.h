#pragma once
// Engine log and platform log.
//
//   engine::log("csvpath:%s", path.c_str());            // engine log, printf-style
//   engine::platformLog(Log::INFO, "main", "start");     // platform log with a tag
//
// Every line goes to stderr (engine lines prefixed "[engine] ", platform lines as
// "<level letter>/<tag>: ") unless output is silenced, and into an in-memory ring
// of the last Log::CAPACITY lines that tests read with Log::lines(). Engine lines
// are kept exactly as formatted, less one trailing "\n"; platform lines are kept
// as "I/main: start". Setting METER_QUIET=1 in the environment, or calling
// Log::setQuiet(true), silences stderr; the ring is always filled. Engine
// lines that begin "[DEBUG] " (the byte traces of the instrument links, a
// line per byte while an instrument streams) go to stderr only when traces
// are on: METER_DEBUG=1 in the environment, or Log::setTraces(true).
// Thread-safe.

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void platformLog(int level, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

class Log {
public:
    // Platform log levels (the phone's numbering).
    enum Level { VERBOSE = 2, DEBUG = 3, INFO = 4, WARN = 5, ERROR = 6, FATAL = 7 };
    static constexpr std::size_t CAPACITY = 1000;

    // The last lines logged, oldest first.
    static std::vector<std::string> lines();
    static void clear();
    // True when some kept line contains `text`.
    static bool contains(const std::string& text);

    static void setQuiet(bool quiet);
    static bool isQuiet();
    static void setTraces(bool on);
    static bool tracesOn();

    // Adds one finished line (used by log and platformLog).
    static void write(const std::string& line, const std::string& stderrPrefix);
};

} // namespace engine
