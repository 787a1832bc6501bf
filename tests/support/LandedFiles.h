#pragma once
// Files as another program sees them once the app's writes have landed. The
// app's host queues its writes (engine::WriteQueue), so a test that reads or
// replaces a file behind the app's back first waits for that file's pending
// writes, as FileUtils does for the app itself.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/WriteQueue.h"

namespace testsupport {

// Waits for every write asked for so far of path.
inline void waitForWrites(const std::string& path) { engine::WriteQueue::getInstance().join(path); }

// Waits for every write asked for so far under folder.
inline void waitForWritesUnder(const std::string& folder) { engine::WriteQueue::getInstance().joinUnder(folder); }

// The whole file once its writes have landed ("" when it is missing).
inline std::string readLanded(const std::string& path) {
    waitForWrites(path);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool landedExists(const std::string& path) {
    waitForWrites(path);
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Another program's write of the whole file, after the app's writes of it.
inline void writeOver(const std::string& path, const std::string& text) {
    waitForWrites(path);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace testsupport
