#pragma once
// The contents JSON of the reports read last, kept in memory so that the
// HTTP route answers a repeated request without a database read: the same
// text is handed out as a shared, immutable string, never copied per request.
//
// Kept current by the report store, which owns it:
//   - a read that misses takes the text from the database and keeps it while
//     still holding the store's lock, so no write can come in between;
//   - every write transaction of the store's connection clears it as it
//     commits (SQLite's commit hook, which runs under the store's lock), and
//     so do opening and closing the database. A write that has returned is
//     therefore seen by the next read; a read that runs during the write may
//     still get the whole text of before, never a part of either.
// The database is the app's own, written only through the store's one
// connection, so no other writer can leave a kept text behind.
//
// Bounded: at most MAX_REPORTS texts and MAX_BYTES in all, the oldest going
// first; a text longer than MAX_BYTES is not kept.

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace btframework {

class ReportContentsCache {
public:
    using Text = std::shared_ptr<const std::string>;

    static constexpr std::size_t MAX_REPORTS = 16;
    static constexpr std::size_t MAX_BYTES = 16u * 1024u * 1024u;

    // The kept text of the report, or null.
    Text find(int seq) const;
    // Keeps the text read for the report, in place of an older one.
    void keep(int seq, Text text);
    // Forgets every text.
    void clear();
    std::size_t size() const;

private:
    mutable std::mutex lock_;
    std::vector<std::pair<int, Text>> entries_; // oldest first
    std::size_t bytes_ = 0;
};

} // namespace btframework
