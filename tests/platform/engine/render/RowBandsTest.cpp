// Rows shared out among threads: every row done once, whatever the split.

#include <gtest/gtest.h>

#include <atomic>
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

TEST(RowBandsTest, UsesAsManyWorkersAsTheWorkKeepsBusy) {
    EXPECT_EQ(RowBands::workersFor(10, 100, 50), 1);
    EXPECT_GE(RowBands::workersFor(1000, 100, 50), 1);
    EXPECT_LE(RowBands::workersFor(1000, 100, 50), int(RowBands::MAX_WORKERS));
    EXPECT_EQ(RowBands::workersFor(1000, 100, 1), 1); // no more than the rows
}

} // namespace
