/*
 * Callers put jobs in a queue and one worker thread takes them from the front, writes each to disk
 * and reports its result. The job deque, the per-path counts and the total change together under
 * one mutex. One condition variable serves both directions: it wakes the worker for new jobs and
 * wakes joining threads when a job has landed.
 */
#include "engine/WriteQueue.h"

#include <filesystem>
#include <utility>

namespace engine {

WriteQueue& WriteQueue::getInstance() {
    static WriteQueue queue;
    return queue;
}

WriteQueue::WriteQueue() = default;

WriteQueue::~WriteQueue() {
    {
        // Waits for the queue to drain before stopping_ is set, and joins the thread outside the
        // lock because run() needs the mutex to return.
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return pendingTotal_ == 0; });
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

std::string WriteQueue::keyOf(const std::string& path) {
    // Purely textual, so "save/./a.txt" and "save//a.txt" both give "save/a.txt"; the disk is not
    // consulted and links are not resolved.
    return std::filesystem::path(path).lexically_normal().string();
}

void WriteQueue::write(const std::string& path, std::string data, const AtomicFile::Options& options) {
    auto job = std::make_shared<Job>();
    job->path = path;
    job->data = std::move(data);
    job->options = options;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(job);
        ++pending_[keyOf(path)];
        ++pendingTotal_;
        // The thread starts with the first write; it blocks on mutex_ until this scope ends.
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    }
    changed_.notify_all();
}

bool WriteQueue::whenWritten(const std::string& path, Done done) {
    const std::string key = keyOf(path);
    std::lock_guard<std::mutex> lock(mutex_);
    // Searched from the newest job back: with writes A, B, A queued, a callback for A goes to the
    // third.
    for (auto it = jobs_.rbegin(); it != jobs_.rend(); ++it) {
        Job& job = **it;
        if (keyOf(job.path) != key) continue;
        // The worker has already taken this job's callbacks, so one added now would never be
        // called.
        if (job.finished) return false;
        job.done.push_back(std::move(done));
        return true;
    }
    return false;
}

bool WriteQueue::isPending(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pendingTotal_ > 0 && pending_.count(keyOf(path)) > 0;
}

void WriteQueue::join(const std::string& path) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // The worker itself (a Done reading a file) never waits for its own job.
    if (pendingTotal_ == 0 || std::this_thread::get_id() == worker_.get_id()) return;
    const std::string key = keyOf(path);
    changed_.wait(lock, [&] { return pending_.count(key) == 0; });
}

// Call with mutex_ held and a key ending in '/', so that "save/" does not match "saves/a.txt".
bool WriteQueue::pendingUnder(const std::string& folderKey) const {
    // Keys sort by path: the folder's files follow "folder/" directly.
    auto it = pending_.lower_bound(folderKey);
    return it != pending_.end() && it->first.compare(0, folderKey.size(), folderKey) == 0;
}

bool WriteQueue::isPendingUnder(const std::string& folder) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string key = keyOf(folder);
    if (key.empty() || key.back() != '/') key += '/';
    return pendingTotal_ > 0 && pendingUnder(key);
}

void WriteQueue::joinUnder(const std::string& folder) const {
    std::unique_lock<std::mutex> lock(mutex_);
    if (pendingTotal_ == 0 || std::this_thread::get_id() == worker_.get_id()) return;
    std::string key = keyOf(folder);
    if (key.empty() || key.back() != '/') key += '/';
    changed_.wait(lock, [&] { return !pendingUnder(key); });
}

void WriteQueue::joinAll() const {
    std::unique_lock<std::mutex> lock(mutex_);
    if (std::this_thread::get_id() == worker_.get_id()) return;
    changed_.wait(lock, [this] { return pendingTotal_ == 0; });
}

void WriteQueue::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        // The job stays at the front while it runs, so that whenWritten finds it.
        std::shared_ptr<Job> job = jobs_.front();
        // The disk write runs unlocked, so other threads can keep queueing and adding callbacks
        // meanwhile.
        lock.unlock();
        std::string error;
        const bool ok = AtomicFile::write(job->path, job->data, job->options, &error);
        lock.lock();
        job->finished = true;
        // Callbacks run without the lock, so they may call write() without deadlocking.
        std::vector<Done> done = std::move(job->done);
        lock.unlock();
        // Before the write counts as landed, so that a join sees its results told.
        for (Done& tell : done) tell(ok, error);
        lock.lock();
        jobs_.pop_front();
        const std::string key = keyOf(job->path);
        // Entries at zero must go, since the waits test for a key's presence, not its count.
        if (--pending_[key] == 0) pending_.erase(key);
        --pendingTotal_;
        changed_.notify_all();
    }
}

} // namespace engine
