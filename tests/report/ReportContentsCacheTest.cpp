// The contents JSON kept in memory between writes: its bounds, every kind of
// write showing in the next reply of the HTTP route and of the store, and
// replies during a run of writes that are always whole and never older than
// the last write that returned.

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "report/ReportContentsCache.h"
#include "report/ServerFixture.h"

namespace reporttest {
namespace {

using btframework::ReportContentsCache;

// Tests the in-memory contents cache by itself and then behind the store and its HTTP route. The
// first test fills a cache past its two bounds, number of reports and bytes. The second goes
// through a chain of writes, asking before each so that an old reply could be kept, and then
// checks that the new one is served. The last has readers on threads of their own while the main
// thread writes numbered versions, which show whether a reply is torn or out of date.
ReportContentsCache::Text textOf(const std::string& s) { return std::make_shared<const std::string>(s); }

TEST(ReportContentsCacheTest, KeepsTheNewestWithinItsBounds) {
    ReportContentsCache cache;
    EXPECT_EQ(cache.find(1), nullptr);
    cache.keep(1, textOf("a"));
    cache.keep(1, textOf("b")); // replaces, not a second entry
    ASSERT_NE(cache.find(1), nullptr);
    EXPECT_EQ(*cache.find(1), "b");
    EXPECT_EQ(cache.size(), 1u);

    // One report more than the bound: the oldest goes.
    for (int seq = 2; seq <= static_cast<int>(ReportContentsCache::MAX_REPORTS) + 1; ++seq)
        cache.keep(seq, textOf(std::to_string(seq)));
    // Report 1 and the loop's MAX_REPORTS further ones make one too many, so exactly one is
    // dropped: 1 is gone and 2 is still found.
    EXPECT_EQ(cache.size(), ReportContentsCache::MAX_REPORTS);
    EXPECT_EQ(cache.find(1), nullptr);
    EXPECT_EQ(*cache.find(2), "2");

    // A text over the byte bound is not kept and pushes nothing out; one of
    // half the bound twice over pushes out what came before it.
    cache.keep(100, textOf(std::string(ReportContentsCache::MAX_BYTES + 1, 'x')));
    EXPECT_EQ(cache.find(100), nullptr);
    EXPECT_EQ(cache.size(), ReportContentsCache::MAX_REPORTS);
    // Two halves come to MAX_BYTES at most, so both fit together, but not with the small texts
    // kept before them. Those go, and two entries remain.
    const std::string half(ReportContentsCache::MAX_BYTES / 2, 'y');
    cache.keep(101, textOf(half));
    cache.keep(102, textOf(half));
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_NE(cache.find(101), nullptr);
    EXPECT_NE(cache.find(102), nullptr);

    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.find(102), nullptr);
}

class ReportContentsFollowTest : public ServerFixture {
protected:
    std::string served(int seq) {
        const auto reply = http->get("/api/v1/getReportContents?report_seq=" + std::to_string(seq));
        // An EXPECT and not an ASSERT, because an ASSERT can't be used in a function that returns
        // a value.
        EXPECT_EQ(reply.status, 200);
        return reply.body;
    }
    // The SEQ the next report will get.
    int nextReportSeq() {
        // SQLite keeps the highest number given out here and has no row for a table before its
        // first insert, hence the 1.
        const auto seqs = rows("select seq from sqlite_sequence where name = 'CONTENT';");
        return seqs.empty() ? 1 : std::stoi(seqs[0]) + 1;
    }
};

TEST_F(ReportContentsFollowTest, EveryWriteShowsInTheNextReply) {
    const int seq = reportWith("[\"first\"]");
    const int other = reportWith("[\"other\"]");
    // Set by the watch of the new-report step and read by the steps after it, so the lambdas
    // capture it by reference.
    int made = -1;
    struct Write {
        const char* name;
        std::function<int()> watch; // the report asked for, before and after
        std::function<void()> write;
        std::function<std::string()> expected;
    };
    const auto watched = [&] { return seq; };
    // The steps depend on their order, each starting from what the last one left. The first and
    // third replace the text of the watched report, the others around them must leave it alone.
    // Note the two empty replies: "{}" when there is no such report, and an empty text for a
    // report that exists but has no contents yet.
    const std::vector<Write> writes = {
        {"contents set", watched, [&] { store()->setReportContents(seq, "[\"second\"]", 2); },
         [] { return "[\"second\"]"; }},
        {"contents of another report", watched, [&] { store()->setReportContents(other, "[\"x\"]", 1); },
         [] { return "[\"second\"]"; }},
        {"the same report's other columns", watched,
         [&] {
             store()->updateCursor(seq, 0, 3, 4);
             store()->setReaportComment(seq, "checked");
         },
         [] { return "[\"second\"]"; }},
        {"a statement of the store's own", watched,
         [&] {
             // Changes the contents through a plain SQL statement, past setReportContents, and the
             // kept text must still give way.
             ASSERT_TRUE(store()->doInsert("update CONTENT set DATA = ? where SEQ = ?;",
                                           {std::string("[\"third\"]"), int64_t(seq)}));
         },
         [] { return "[\"third\"]"; }},
        {"a transaction of phrases", watched,
         [&] {
             ASSERT_TRUE(store()->importPhrases("[{\"dispid\":1,\"dispno\":0,\"dispcount\":0,\"phrase\":\"OK\"}]"));
         },
         [] { return "[\"third\"]"; }},
        {"the report deleted", watched, [&] { store()->deleteReport(seq); }, [] { return "{}"; }},
        {"a new report under a SEQ served as none", [&] { return made = nextReportSeq(); },
         [&] { ASSERT_EQ(store()->createReport(store()->getLastTemplateSEQ()), made); }, [] { return ""; }},
        {"its first contents", [&] { return made; }, [&] { store()->setReportContents(made, "[{}]", 0); },
         [] { return "[{}]"; }},
        {"the table cleared outside the report calls", [&] { return made; },
         [&] { ASSERT_TRUE(store()->doDelete("delete from CONTENT;")); }, [] { return "{}"; }},
        {"a reset, and a new row under a SEQ served as none", [] { return 1; },
         [&] {
             // Opening with true starts the numbering again, so the new report gets SEQ 1, for
             // which the reply just before was a different one.
             auto* reports = store();
             reports->close();
             ASSERT_TRUE(reports->open(true));
             ASSERT_EQ(reportWith("[\"after reset\"]"), 1);
         },
         [] { return "[\"after reset\"]"; }},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.name);
        // Asked before the write, as one watch works out the number of a report that the write
        // then creates.
        const int asked = w.watch();
        // This request gives the cache the state before the write, including "{}" for a number
        // without a report. Without it there would be nothing old to serve, and a missed
        // invalidation would go unseen.
        const std::string before = served(asked);
        EXPECT_EQ(served(asked), before); // the second reply is the kept one
        w.write();
        EXPECT_EQ(served(asked), w.expected());
        EXPECT_EQ(store()->getReportContents(asked), w.expected());
    }
}

// Texts of one version each, long enough that a torn reply cannot pass for
// a whole one.
std::string versionText(int version) {
    // The number stands at both ends with 8000 equal letters between. The letter repeats after 26
    // versions, 1 and 27 both giving 'b', but the numbers then differ.
    return "{\"v\":" + std::to_string(version) + ",\"pad\":\"" +
           std::string(8000, static_cast<char>('a' + version % 26)) + "\",\"w\":" + std::to_string(version) + "}";
}
// Only the front is read, atoi stopping at the comma, and other text gives -1. Whether the rest
// belongs to that version is for the caller to compare.
int versionOf(const std::string& text) {
    const std::string head = "{\"v\":";
    if (text.compare(0, head.size(), head) != 0) return -1;
    return std::atoi(text.c_str() + head.size());
}

TEST_F(ReportContentsFollowTest, RepliesDuringWritesAreWholeAndNeverOlderThanTheLastWrite) {
    constexpr int WRITES = 150;
    const int seq = reportWith(versionText(0));
    std::atomic<int> written{0};
    std::atomic<bool> finished{false};
    std::atomic<int> replies{0};
    std::atomic<int> duringWrites{0};
    std::mutex faultLock;
    std::vector<std::string> faults;
    // Readers only note their faults, under the lock, and the main thread checks them after the
    // join. Five are enough to see what went wrong.
    const auto fault = [&](const std::string& what) {
        std::lock_guard<std::mutex> g(faultLock);
        if (faults.size() < 5) faults.push_back(what);
    };
    // Two readers through HTTP, one through the store itself.
    const auto reader = [&](bool overHttp) {
        const simhost::LoopbackHttp client(server.port());
        while (true) {
            // Both values are read before the request. A true flag means that all writes had
            // returned, so the round that follows is the last and must bring the final version.
            // The floor is the newest write known to be done by then; read after the reply, it
            // could have moved on and blame a reply that was right when sent.
            const bool last = finished.load();
            const int floor = written.load();
            const std::string body =
                overHttp ? client.get("/api/v1/getReportContents?report_seq=" + std::to_string(seq)).body
                         : store()->getReportContents(seq);
            const int version = versionOf(body);
            if (version < 0 || body != versionText(version)) {
                // A reply newer than the floor is no fault, since a write can show before its
                // number is published.
                fault("a reply that is no whole version: " + body.substr(0, 40));
            } else if (version < floor) {
                fault("version " + std::to_string(version) + " after write " + std::to_string(floor) + " returned");
            }
            ++replies;
            if (!last) ++duringWrites;
            if (last) break;
        }
    };
    std::vector<std::thread> readers;
    readers.emplace_back(reader, true);
    readers.emplace_back(reader, true);
    readers.emplace_back(reader, false);
    for (int v = 1; v <= WRITES; ++v) {
        store()->setReportContents(seq, versionText(v), v);
        // Published only after the call has returned; set earlier, it would demand a version that
        // may not be stored yet.
        written = v;
        // The pauses stretch the 150 writes over at least 75 ms, so that the readers get their
        // turns in between.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    finished = true;
    // After the join no reader is left, so the faults can be read without the lock.
    for (std::thread& t : readers) t.join();
    EXPECT_TRUE(faults.empty()) << faults.front();
    // Guards against an empty success: with hardly any replies during the writes, the checks above
    // would have proved nothing.
    EXPECT_GT(duringWrites.load(), 20) << "the readers hardly ran while the writes did";
    EXPECT_EQ(served(seq), versionText(WRITES));
}

} // namespace
} // namespace reporttest
