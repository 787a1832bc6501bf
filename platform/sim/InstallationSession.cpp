/*
 * Turns test descriptions into text lines, then text lines into a timed script. The steps are
 * separate, so a caller can inspect or change the lines before script() adds waits and the
 * optional link drop.
 */
#include "sim/InstallationSession.h"

namespace sim {

namespace {

// The line without its last n fields.
std::string shorten(const std::string& line, std::size_t n) {
    // Cuts at the last comma n times: "a,b,c" with n = 1 gives "a,b". A line that runs out of
    // commas keeps its first field.
    std::string out = line;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t comma = out.rfind(',');
        if (comma == std::string::npos) break;
        out.erase(comma);
    }
    return out;
}

} // namespace

std::vector<std::string> InstallationSession::lines(const char* tag, const std::vector<Test>& tests,
                                                    std::size_t shortenBy) {
    std::vector<std::string> out;
    for (const Test& test : tests) {
        const std::string head = std::string(tag) + test.word + ",";
        // Each test needs at least one reading, as front() on an empty vector is undefined.
        const std::string& first = test.readings.front();
        if (test.word == std::string("INSU")) out.push_back(head + "STBY," + first);
        out.push_back(head + "START," + first);
        for (const std::string& reading : test.readings) out.push_back(shorten(head + "MEAS," + reading, shortenBy));
        out.push_back(test.endsWithReading ? head + "END," + test.readings.back() : head + "END");
    }
    return out;
}

Script InstallationSession::script(const std::vector<std::string>& lines, std::size_t dropAtLine, double dropSeconds) {
    Script script;
    script.wait(1.0);
    std::size_t n = 0;
    for (const std::string& line : lines) {
        // Counting starts at 1, so 0 never matches. The drop precedes the line, which is therefore
        // played after the link returns rather than lost.
        if (++n == dropAtLine) script.drop(dropSeconds);
        script.line(line);
        script.wait(line.find(",MEAS,") != std::string::npos ? 0.6 : 0.3);
    }
    return script;
}

} // namespace sim
