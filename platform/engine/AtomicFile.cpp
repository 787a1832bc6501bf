/*
 * Replaces files through a synced temp file and a rename, and finds and deletes temp files left
 * behind. The name pattern is built in write() and temporaryPath() and checked in
 * isTemporaryName() and removeStale(), so these have to change together. Errors travel through
 * errno: each failing path leaves the reason there, or sets it by hand, before fail() turns it
 * into text. Writers share the rename locks and the sync hook, each guarded for use from several
 * threads.
 */
#include "engine/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace engine {

namespace {

// Reads errno, so no call that may change it can come between the failure and this one. It returns
// false so that callers can return its result directly.
bool fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

// write() may take fewer bytes than asked: if 4 of 10 are taken, the loop goes on with the
// remaining 6. A signal's interruption is retried. Empty data succeeds at once and gives an empty
// file.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void syncFolder(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Renames of one path are serialised; paths share one of these by hash.
std::mutex& renameLockFor(const std::string& path) {
    // A fixed pool, so memory does not grow with the number of paths. Two paths that hash to the
    // same slot merely wait for each other.
    static std::array<std::mutex, 32> locks;
    return locks[std::hash<std::string>{}(path) % locks.size()];
}

std::mutex& syncHookLock() {
    static std::mutex lock;
    return lock;
}

std::function<void(const std::string&)>& syncHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

void beforeSync(const std::string& path) {
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard<std::mutex> lock(syncHookLock());
        // Copied under the lock but called outside it, so a slow hook does not hold up other
        // writes and a hook may call setSyncHook itself.
        hook = syncHook();
    }
    if (hook) hook(path);
}

bool isTempLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

} // namespace

void AtomicFile::setSyncHook(std::function<void(const std::string& path)> hook) {
    std::lock_guard<std::mutex> lock(syncHookLock());
    syncHook() = std::move(hook);
}

bool AtomicFile::isTemporaryName(std::string_view name) {
    auto slash = name.rfind('/');
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    // "." + at least one character + ".tmp-" + six letters or digits
    const std::size_t tail = TEMP_MARK.size() + TEMP_RANDOM_LENGTH;
    // The tail is 5 + 6 = 11 characters, so the shortest match has 13, as in ".a.tmp-a8Zk3Q". The
    // length test must come first, since the subtractions below would wrap around on a shorter
    // name.
    if (name.size() < 1 + 1 + tail || name[0] != '.') return false;
    const std::string_view mark = name.substr(name.size() - tail, TEMP_MARK.size());
    const std::string_view random = name.substr(name.size() - TEMP_RANDOM_LENGTH);
    return mark == TEMP_MARK && std::all_of(random.begin(), random.end(), isTempLetter);
}

std::string AtomicFile::temporaryPath(const std::string& target) {
    static constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // One generator per thread, so no lock is needed here.
    thread_local std::mt19937 random{std::random_device{}()};
    // sizeof counts the closing zero byte: 62 characters make 63, and the highest index is 61.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof LETTERS - 2);
    std::string tail(TEMP_MARK);
    for (std::size_t i = 0; i < TEMP_RANDOM_LENGTH; ++i) tail += LETTERS[pick(random)];
    const fs::path path(target);
    return (path.parent_path() / ("." + path.filename().string() + tail)).string();
}

std::size_t AtomicFile::removeStale(const std::string& folder, bool recursive, std::string_view target) {
    // For the target "set1.csv" this is ".set1.csv.tmp-"; without a target it is empty and matches
    // every name.
    const std::string prefix = target.empty() ? std::string() : "." + std::string(target) + std::string(TEMP_MARK);
    std::vector<fs::path> stale;
    std::error_code ec;
    auto take = [&](const fs::directory_entry& entry) {
        std::error_code typeEc;
        const std::string name = entry.path().filename().string();
        // is_regular_file follows links, so links are ruled out separately. The exact length
        // matters with a target: for "a", the name ".a.tmp-b.tmp-a8Zk3Q" has the right prefix but
        // belongs to "a.tmp-b".
        if (entry.is_regular_file(typeEc) && !entry.is_symlink(typeEc) && isTemporaryName(name) &&
            name.compare(0, prefix.size(), prefix) == 0 &&
            (prefix.empty() || name.size() == prefix.size() + TEMP_RANDOM_LENGTH))
            stale.push_back(entry.path());
    };
    if (recursive) {
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec))
            take(*it);
    } else {
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) take(*it);
    }
    std::size_t removed = 0;
    // Deletion waits until the walk is over, so the folder is not changed while it is being read.
    // A missing folder ends the walk at once and gives 0.
    for (const fs::path& p : stale) {
        if (::unlink(p.c_str()) == 0) ++removed;
    }
    return removed;
}

bool AtomicFile::write(const std::string& path, std::string_view data, const Options& options, std::string* error) {
    if (path.empty()) {
        errno = ENOENT;
        return fail(error, "empty path");
    }
    const fs::path target(path);
    if (!target.has_filename()) {
        errno = EISDIR;
        return fail(error, path);
    }
    fs::path dir = target.parent_path();
    // A bare name such as "set1.csv" has no parent; the folder must still have a name that
    // syncFolder can open.
    if (dir.empty()) dir = ".";
    if (options.createFolders) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) {
            errno = ec.value();
            return fail(error, "cannot create " + dir.string());
        }
    }

    // 1. A temp file of this write's own.
    std::string tmpl =
        (dir / ("." + target.filename().string() + std::string(TEMP_MARK) + std::string(TEMP_RANDOM_LENGTH, 'X')))
            .string();
    // mkostemp writes the chosen letters over the X's, so it needs a writable buffer ending in a
    // zero byte.
    std::vector<char> tmpName(tmpl.begin(), tmpl.end());
    tmpName.push_back('\0');
    int fd = ::mkostemp(tmpName.data(), O_CLOEXEC);
    if (fd < 0) return fail(error, "cannot create a temp file in " + dir.string());

    struct stat st {};
    mode_t mode = 0644;
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            ::close(fd);
            ::unlink(tmpName.data());
            errno = EISDIR;
            return fail(error, path);
        }
        // Drops the file type and keeps the permission bits: 0100600 becomes 0600. The mode has to
        // be set explicitly because mkostemp creates its file as 0600.
        mode = st.st_mode & 07777;
    }
    ::fchmod(fd, mode);

    if (options.crashAfter) {
        // A limit beyond the data's size writes all of it, and the call still reports failure.
        writeAll(fd, data.data(), std::min(*options.crashAfter, data.size()));
        ::close(fd);
        errno = EIO;
        return fail(error, "simulated crash while writing " + path);
    }

    // 2. The bytes, synced.
    bool ok = writeAll(fd, data.data(), data.size());
    if (ok) beforeSync(path);
    ok = ok && ::fsync(fd) == 0;
    int savedErrno = errno;
    // close() stands first in the expression so that the descriptor is closed even when the write
    // or sync failed.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        errno = savedErrno;
        // The message is made before unlink, which could change errno.
        fail(error, "cannot write " + path);
        ::unlink(tmpName.data());
        return false;
    }

    // 3. The rename, and the folder's sync for a new name.
    std::lock_guard<std::mutex> lock(renameLockFor(path));
    // Has to be asked before the rename, after which the name exists either way, and under the
    // lock, so that another write of this path in this process cannot create it in between.
    const bool newName = ::access(path.c_str(), F_OK) != 0;
    if (::rename(tmpName.data(), path.c_str()) != 0) {
        fail(error, "cannot write " + path);
        ::unlink(tmpName.data());
        return false;
    }
    if (newName) syncFolder(dir);
    return true;
}

} // namespace engine
