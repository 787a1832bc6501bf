#pragma once
// Helpers of the runner tests: the scripts' screenshots and the files they check.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace runnertest {

// The file's lines without their line ends (CR LF or LF).
inline std::vector<std::string> lines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// The whole file, "" when it cannot be read.
inline std::string text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Points each "screenshot NAME" of a script at the file prefix + NAME.
inline void placeScreenshots(std::string& script, const std::vector<std::string>& names, const std::string& prefix) {
    for (const std::string& shot : names) {
        const std::string step = "screenshot " + shot;
        const size_t at = script.find(step);
        if (at != std::string::npos) script.replace(at, step.size(), "screenshot " + prefix + shot);
    }
}

} // namespace runnertest
