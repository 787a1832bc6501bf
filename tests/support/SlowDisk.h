#pragma once
// A disk whose syncs are held: every atomic write (engine::AtomicFile) waits
// before syncing its temp file until release(), or until the hold runs out
// (so that a caller that waits for the sync ends the test instead of hanging
// it). The destructor releases, waits for the write queue and removes the hold.
//
//   testsupport::SlowDisk disk;
//   queue.write(path, text);   disk.awaitSyncing();   ...   disk.release();

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "engine/AtomicFile.h"
#include "engine/WriteQueue.h"

namespace testsupport {

class SlowDisk {
public:
    explicit SlowDisk(std::chrono::milliseconds hold = std::chrono::seconds(5)) {
        engine::AtomicFile::setSyncHook([this, hold](const std::string&) {
            std::unique_lock<std::mutex> lock(mutex_);
            ++syncing_;
            changed_.notify_all();
            changed_.wait_for(lock, hold, [this] { return released_; });
            ++synced_;
        });
    }
    ~SlowDisk() {
        release();
        engine::WriteQueue::getInstance().joinAll();
        engine::AtomicFile::setSyncHook(nullptr);
    }
    SlowDisk(const SlowDisk&) = delete;
    SlowDisk& operator=(const SlowDisk&) = delete;

    // Waits until count writes have reached their sync.
    void awaitSyncing(int count = 1) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return syncing_ >= count; });
    }
    // Syncs that have ended.
    int synced() {
        std::lock_guard<std::mutex> lock(mutex_);
        return synced_;
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int syncing_ = 0;
    int synced_ = 0;
    bool released_ = false;
};

} // namespace testsupport
