#pragma once
// Says aloud that something the user made could not be stored.
//
// The stores themselves stay as they are when a write fails (the old file is
// whole, nothing in memory is dropped, the next write writes everything);
// what they lacked is a word to the user. Each failed write calls failed():
// a log line every time, and the first failure of a run shows a short notice
// (a toast, through the sink the screens install). Later failures of the same
// kind stay quiet until a write of that kind succeeds again (succeeded()),
// so 1,000 failed automatic saves give one notice, not 1,000.
//
// Kinds, each with its own run and text:
//   SAVE      data files and drawings   "notice.savefailed"
//   EXPORT    report workbooks           "notice.exportfailed"
//   DATABASE  the report database        "notice.databasefailed"
//
// Thread-safe: export workers and HTTP threads fail too; the sink is always
// called on the engine's main thread (queued through its scheduler), or
// directly when there is no scheduler.

#include <functional>
#include <string>

namespace btframework {

class WriteFailureNotice {
public:
    enum class Kind { SAVE, EXPORT, DATABASE };

    // Logs the failure of what (a path or a statement); a notice when it
    // starts a run of failures of this kind.
    static void failed(Kind kind, const std::string& what);
    // A write of this kind reached its store: the next failure is said again.
    static void succeeded(Kind kind);

    // Where notices go (the screens' toast); an empty sink drops them.
    static void setSink(std::function<void(const std::string& text)> sink);
    // The text of a kind's notice, in the current language.
    static std::string text(Kind kind);
    // Forgets the runs (tests, and a new start).
    static void reset();
};

} // namespace btframework
