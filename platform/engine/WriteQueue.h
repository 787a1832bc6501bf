#pragma once
// Atomic whole-file writes (AtomicFile) done by one worker thread, in the order
// they were asked for, so that the caller (the app's main thread) never waits
// for the disk's syncs.
//
// Readers never see a write half-way or out of order:
//   - writes run one at a time in call order, so a later write of a path
//     always lands after an earlier one (the last one asked for is on disk);
//   - join(path) waits until every write of path asked for so far has landed;
//     FileUtils' read, query, write, rename and remove functions call it
//     before they touch a path, and listFiles/removeDirectory the writes in
//     the folder, so what a reader sees after write() returned is the new
//     content;
//   - each write is AtomicFile's (temp file, sync, rename), so a crash or a
//     power cut leaves the old or the new file.
// A write's result is known when it lands: whenWritten() hands it to a
// function (on the worker thread) for the last pending write of a path.
// joinAll() waits for every pending write (going to the background, the end
// of the process); the destructor joins too.
//
// Thread-safe. Paths are compared as given, after lexical normalisation.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/AtomicFile.h"

namespace engine {

class WriteQueue {
public:
    // ok, and the reason when not.
    using Done = std::function<void(bool ok, const std::string& error)>;

    static WriteQueue& getInstance();

    WriteQueue();
    ~WriteQueue();
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    // Queues an atomic write of data to path; returns at once.
    void write(const std::string& path, std::string data, const AtomicFile::Options& options = {});
    // Calls done when the last write of path asked for so far has landed;
    // false (done not kept) when no write of path is pending.
    bool whenWritten(const std::string& path, Done done);
    // True while a write of path is queued or running.
    bool isPending(const std::string& path) const;
    // True while a write of a file in folder (or its subfolders) is queued
    // or running: the write makes the folder if it is missing.
    bool isPendingUnder(const std::string& folder) const;
    // Waits until the writes of path asked for so far have landed.
    void join(const std::string& path) const;
    // Waits until the writes of the files in folder (and its subfolders)
    // asked for so far have landed.
    void joinUnder(const std::string& folder) const;
    // Waits until every write asked for so far has landed.
    void joinAll() const;

private:
    struct Job {
        std::string path;
        std::string data;
        AtomicFile::Options options;
        std::vector<Done> done;
        bool finished = false; // its results are being told
    };

    void run();
    static std::string keyOf(const std::string& path);
    bool pendingUnder(const std::string& folderKey) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<std::shared_ptr<Job>> jobs_;      // the front one is running once taken
    std::map<std::string, std::size_t> pending_; // path -> writes queued or running
    std::size_t pendingTotal_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace engine
