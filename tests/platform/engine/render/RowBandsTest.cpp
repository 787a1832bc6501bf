// Rows shared out among threads: every row done once, whatever the split,
// on helpers kept for the process.

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/render/RowBands.h"

namespace {

using engine::RowBands;

TEST(RowBandsTest, DoesEveryRowOnceForAnyNumberOfWorkers) {
    struct Case {
        int count, workers;
    };
    for (const Case c : {Case{1, 1}, Case{7, 3}, Case{1536, 4}, Case{3, 8}, Case{5, 0}, Case{0, 4}}) {
        SCOPED_TRACE(testing::Message() << c.count << " rows, " << c.workers << " workers");
        std::vector<std::atomic<int>> done(std::size_t(c.count));
        RowBands::run(c.count, c.workers, [&](int first, int end) {
            for (int row = first; row < end; ++row) ++done[std::size_t(row)];
        });
        for (const std::atomic<int>& d : done) EXPECT_EQ(d.load(), 1);
    }
}

TEST(RowBandsTest, ReusesItsThreadsFromCallToCall) {
    // Kernel thread ids: a thread made per call has a new one each time.
    std::mutex mutex;
    std::set<long> threads;
    for (int call = 0; call < 30; ++call) {
        RowBands::run(64, int(RowBands::MAX_WORKERS), [&](int, int) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            std::lock_guard<std::mutex> lock(mutex);
            threads.insert(long(syscall(SYS_gettid)));
        });
    }
    EXPECT_LE(threads.size(), std::size_t(RowBands::MAX_WORKERS));
}

TEST(RowBandsTest, CallsAtOnceAndFromWithinABandEachDoEveryRowOnce) {
    // Eight callers share the helpers; each band of theirs calls again, so
    // every helper may be busy when a call wants one.
    constexpr int CALLERS = 8, ROWS = 40, INNER = 12;
    std::vector<std::atomic<int>> done(std::size_t(CALLERS * ROWS * INNER));
    std::vector<std::thread> callers;
    for (int c = 0; c < CALLERS; ++c) {
        callers.emplace_back([&, c] {
            RowBands::run(ROWS, 4, [&](int first, int end) {
                for (int row = first; row < end; ++row)
                    RowBands::run(INNER, 4, [&](int f, int e) {
                        for (int i = f; i < e; ++i) ++done[std::size_t((c * ROWS + row) * INNER + i)];
                    });
            });
        });
    }
    for (std::thread& t : callers) t.join();
    for (const std::atomic<int>& d : done) EXPECT_EQ(d.load(), 1);
}

TEST(RowBandsTest, AFailingBandIsToldAfterEveryPartHasEnded) {
    std::atomic<int> ended{0};
    EXPECT_THROW(RowBands::run(8, 4,
                               [&](int first, int) {
                                   if (first == 0) throw std::runtime_error("band failed");
                                   std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                   ++ended;
                               }),
                 std::runtime_error);
    EXPECT_EQ(ended.load(), 3);
}

TEST(RowBandsTest, UsesAsManyWorkersAsTheWorkKeepsBusy) {
    EXPECT_EQ(RowBands::workersFor(10, 100, 50), 1);
    EXPECT_GE(RowBands::workersFor(1000, 100, 50), 1);
    EXPECT_LE(RowBands::workersFor(1000, 100, 50), int(RowBands::MAX_WORKERS));
    EXPECT_EQ(RowBands::workersFor(1000, 100, 1), 1); // no more than the rows
}

} // namespace
