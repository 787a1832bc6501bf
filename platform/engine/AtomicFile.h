#pragma once
// Whole-file replacement that a crash cannot tear, safe from any thread.
//
// One write, in steps:
//   1. a temp file of its own beside the target, ".<name>.tmp-XXXXXX" (six
//      letters or digits that mkostemp picks), so that writes of one path from
//      several threads or processes never share a temp file;
//   2. the bytes, then fsync of the temp file (a power cut after the rename
//      must not find an empty or partial file under the name);
//   3. under a lock per path (within this process), rename over the target,
//      and fsync of the folder when the write made a new name (so that the
//      name survives a power cut; a replaced file is the old or the new one
//      after a power cut, as after a crash, so it needs no second sync).
// The rename is the write's last step and is serialised per path, so the
// write that finished last is the one on disk ("the last complete write
// wins"), and each one is whole. On failure the temp file is removed and the
// old file stays as it was. An existing file's permissions are kept; a new file
// gets 0644.
//
// Example: writing "set1.csv" in "Q106/" goes through "Q106/.set1.csv.tmp-a8Zk3Q".
// isTemporaryName() recognises exactly that pattern, so that readers skip
// temp files and removeStale() cleans up the ones a dead process left, and
// never touches another file.
//
// crashAfter simulates the process dying mid-write: only that many bytes reach
// the temp file, which is left behind as a dead process would leave it, and
// the target is not touched.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class AtomicFile {
public:
    struct Options {
        // Make missing parent folders first.
        bool createFolders = false;
        std::optional<std::size_t> crashAfter;
    };

    static constexpr std::string_view TEMP_MARK = ".tmp-";
    static constexpr std::size_t TEMP_RANDOM_LENGTH = 6;

    // True when the file now holds exactly data. error receives the reason.
    static bool write(const std::string& path, std::string_view data, const Options& options,
                      std::string* error = nullptr);
    static bool write(const std::string& path, std::string_view data) { return write(path, data, Options{}); }

    // True for a file name, or a path's last part, of write's temp files:
    // ".", a name of at least one character, ".tmp-", six letters or digits.
    static bool isTemporaryName(std::string_view name);
    // A path of the temp-file form for target, beside it (".<name>.tmp-" and
    // six random letters or digits), for a work file that is written by other
    // means but must be cleaned up as the temp files are. Nothing is made.
    static std::string temporaryPath(const std::string& target);

    // Removes the temp files that dead writes left in folder (and its
    // subfolders when recursive; symbolic links are not followed). Only files
    // whose names isTemporaryName() accepts are removed, and with a target
    // name only the temp files of that target. Call at start, before any write
    // of the folder (or of the target) can be in flight. Answers how many were
    // removed.
    static std::size_t removeStale(const std::string& folder, bool recursive, std::string_view target = {});

    // Called with the target's path just before each write syncs its temp
    // file (tests make the disk slow with it); empty: none.
    static void setSyncHook(std::function<void(const std::string& path)> hook);
};

} // namespace engine
