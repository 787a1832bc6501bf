#pragma once
// Whole-file replacement that a crash cannot tear: the bytes go to a temp file
// in the target's folder (".<name>.tmp-XXXXXX"), are synced to disk, and the
// temp file is renamed over the target; the folder is synced too. Missing
// parent folders are created. On failure the temp file is removed and the old
// file stays as it was. An existing file's permissions are kept; a new file
// gets 0644.
//
// crashAfter simulates the process dying mid-write: only that many bytes reach
// the temp file, which is left behind as a dead process would leave it, and
// the target is not touched.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace simhost {

class AtomicFile {
public:
    // True when the file now holds exactly data. error receives the reason.
    static bool write(const std::string& path, std::string_view data,
                      std::optional<std::size_t> crashAfter = std::nullopt,
                      std::string* error = nullptr);
};

} // namespace simhost
