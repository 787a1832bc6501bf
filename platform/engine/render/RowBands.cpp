#include "engine/render/RowBands.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace engine {

namespace {

// One call's parts: taken one at a time, by the caller or a helper.
struct Job {
    const std::function<void(int, int)>* band = nullptr;
    int count = 0, parts = 0;
    int next = 0;  // the next part not taken
    int ended = 0; // parts done (or failed)
    std::exception_ptr failure;

    void part(int i, int& first, int& end) const {
        first = int((long long)count * i / parts);
        end = int((long long)count * (i + 1) / parts);
    }
};

// The helpers and the calls waiting for them. Never destroyed: helpers wait
// on it until the process ends.
struct Pool {
    std::mutex mutex;
    std::condition_variable work, ended;
    std::deque<Job*> jobs; // with parts not taken, oldest first

    Pool() {
        const unsigned cores = std::max(1u, std::min(RowBands::MAX_WORKERS, std::thread::hardware_concurrency()));
        for (unsigned i = 1; i < cores; ++i) {
            try {
                std::thread([this] { serve(); }).detach();
            } catch (const std::system_error&) {
                break; // no thread to be had: the callers do the parts
            }
        }
    }

    // Takes the next part of the job (under the lock); -1 when none is left.
    int take(Job& job) {
        if (job.next >= job.parts) return -1;
        const int i = job.next++;
        if (job.next == job.parts) jobs.erase(std::remove(jobs.begin(), jobs.end(), &job), jobs.end());
        return i;
    }

    // Does part i of the job (without the lock) and counts it ended.
    void perform(Job& job, int i, std::unique_lock<std::mutex>& lock) {
        int first, end;
        job.part(i, first, end);
        lock.unlock();
        std::exception_ptr failure;
        try {
            (*job.band)(first, end);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !job.failure) job.failure = failure;
        if (++job.ended == job.parts) ended.notify_all();
    }

    void serve() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            work.wait(lock, [this] { return !jobs.empty(); });
            Job& job = *jobs.front();
            perform(job, take(job), lock);
        }
    }
};

Pool& pool() {
    static Pool* instance = new Pool();
    return *instance;
}

} // namespace

int RowBands::workersFor(long long work, long long perWorker, int count) {
    const long long cores = std::max(1u, std::min(MAX_WORKERS, std::thread::hardware_concurrency()));
    return int(std::max(1LL, std::min({cores, perWorker > 0 ? work / perWorker : 1LL, (long long)count})));
}

void RowBands::run(int count, int workers, const std::function<void(int first, int end)>& band) {
    if (count <= 0) return;
    workers = std::clamp(workers, 1, count);
    if (workers == 1) {
        band(0, count);
        return;
    }
    Pool& p = pool();
    Job job;
    job.band = &band;
    job.count = count;
    job.parts = workers;
    std::unique_lock<std::mutex> lock(p.mutex);
    p.jobs.push_back(&job);
    p.work.notify_all();
    // The caller takes parts too, until none is left; then it waits only for
    // the parts helpers are doing.
    for (int i; (i = p.take(job)) >= 0;) p.perform(job, i, lock);
    p.ended.wait(lock, [&] { return job.ended == job.parts; });
    if (job.failure) std::rethrow_exception(job.failure);
}

} // namespace engine
