/*
 * Turns file names into full paths, and reads, lists, writes, renames and deletes files. A
 * relative name is tried in the search paths and then under the resource root, and the answer,
 * found or not, is remembered until the lookups are forgotten; an absolute name bypasses that
 * memory. Work on a file's contents or name first waits for queued writes to its path, and
 * whatever may have changed the disk forgets the lookups afterwards. One mutex guards the search
 * paths, both root folders and the remembered lookups, and it is released before files are
 * searched, read or written.
 */
#include "engine/FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/WriteQueue.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// An empty dir leaves the name as it is, so it stays relative; "a" and "a/" both give "a/b" for
// the name "b".
std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// An empty path stays empty instead of becoming "/", which getWritablePath relies on to see that
// no folder was set.
std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// Stops at one character, so "a//" becomes "a" but "///" becomes "/", the form removeDirectory
// refuses.
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// stat follows symbolic links, so a link counts as what it points to and a dangling one as absent.
bool statPath(const std::string& path, struct stat& st) { return !path.empty() && ::stat(path.c_str(), &st) == 0; }

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return statPath(path, st) && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

bool pathExists(const std::string& path) {
    struct stat st {};
    return statPath(path, st);
}

// A variable that is unset, empty or holds a relative path is passed over, so the result is
// absolute in every case.
std::string defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return joinPath(xdg, "meterapp/");
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return joinPath(home, ".local/share/meterapp/");
    return "/tmp/meterapp/";
}

std::string currentDirectory() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return ec ? std::string("/") : withTrailingSlash(cwd.string());
}

} // namespace

// The working directory is read once here; a later change of it does not move the root.
FileUtils::FileUtils() : resourceRoot_(currentDirectory()) {}

FileUtils* FileUtils::getInstance() {
    static FileUtils* instance = new FileUtils(); // lives for the whole process
    return instance;
}

bool FileUtils::isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_ = paths;
    forgetLookupsLocked();
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A path already listed keeps its place, even when front is asked for. The comparison is by
    // text, so "img" and "img/" count as two paths.
    if (std::find(searchPaths_.begin(), searchPaths_.end(), path) != searchPaths_.end()) return;
    if (front)
        searchPaths_.insert(searchPaths_.begin(), path);
    else
        searchPaths_.push_back(path);
    forgetLookupsLocked();
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    resourceRoot_ = path.empty() ? currentDirectory() : withTrailingSlash(path);
    forgetLookupsLocked();
}

void FileUtils::purgeCachedEntries() { forgetLookups(); }

// For callers that do not hold mutex_; it is not recursive, so code already under the lock must
// use forgetLookupsLocked.
void FileUtils::forgetLookups() const {
    std::lock_guard<std::mutex> lock(mutex_);
    forgetLookupsLocked();
}

void FileUtils::forgetLookupsLocked() const {
    lookups_.clear();
    // Clearing alone would not stop a search already running without the lock from storing its
    // outdated answer; the new number makes resolve drop it.
    ++lookupGeneration_;
}

std::string FileUtils::getDefaultResourceRootPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return resourceRoot_;
}

std::string FileUtils::search(const std::string& name, Kind kind, const std::vector<std::string>& paths,
                              const std::string& root) {
    auto fits = [kind](const std::string& p) {
        switch (kind) {
        case Kind::File: return isRegularFile(p);
        case Kind::Directory: return isDirectory(p);
        case Kind::Any: break;
        }
        return pathExists(p);
    };
    // With Kind::Any an absolute name comes back unchecked, even if nothing is there, whereas a
    // missing relative name gives an empty string.
    if (isAbsolutePath(name)) return kind == Kind::Any || fits(name) ? name : std::string();
    // The first fit wins, and an entry of the wrong kind does not hide a later one. With root
    // "/app/", search path "img" and name "a.png", "/app/img/a.png" is tried first, then
    // "/app/a.png".
    for (const auto& sp : paths) {
        std::string base = isAbsolutePath(sp) ? sp : joinPath(root, sp);
        std::string candidate = joinPath(base, name);
        if (fits(candidate)) return candidate;
    }
    std::string candidate = joinPath(root, name);
    return fits(candidate) ? candidate : std::string();
}

std::string FileUtils::resolve(const std::string& name, Kind kind) const {
    if (name.empty()) return {};
    // A file being written by the write queue is read once it has landed; a
    // folder that a queued write will make is there already (without waiting
    // for the disk).
    WriteQueue& writes = WriteQueue::getInstance();
    if (isAbsolutePath(name)) {
        writes.join(name);
        std::string found = search(name, kind, {}, {});
        if (found.empty() && kind == Kind::Directory && writes.isPendingUnder(name)) found = name;
        return found;
    }
    // The kind is part of the key because one name can fit as a folder and fail as a file.
    const auto key = std::make_pair(name, kind);
    std::vector<std::string> paths;
    std::string root;
    unsigned long generation = 0;
    std::optional<std::string> known;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = lookups_.find(key);
        if (found != lookups_.end()) {
            known = found->second;
        } else {
            // Paths, root and generation are copied under one lock so that they belong together.
            // If the generation is 7 here and a write elsewhere makes it 8 during the search, the
            // answer is still returned but not stored.
            paths = searchPaths_;
            root = resourceRoot_;
            generation = lookupGeneration_;
        }
    }
    if (known) {
        // A remembered path needs the wait too, as a new write to it may have been queued since it
        // was stored.
        if (!known->empty()) writes.join(*known);
        return *known;
    }
    std::string path = search(name, kind, paths, root);
    if (!path.empty()) writes.join(path);
    std::lock_guard<std::mutex> lock(mutex_);
    // Not remembered when the paths or the files changed meanwhile.
    if (generation == lookupGeneration_) lookups_.emplace(key, path);
    return path;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const { return resolve(name, Kind::Any); }

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_ = withTrailingSlash(path);
}

std::string FileUtils::getWritablePath() const {
    // The lock must end before createDirectory, which takes the same mutex through forgetLookups.
    std::string path;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (writablePath_.empty()) writablePath_ = defaultWritablePath();
        path = writablePath_;
    }
    // Checked at every call, so a folder deleted meanwhile is made again. On failure the path is
    // still returned, and writes into it will then fail.
    if (!isDirectory(path) && !createDirectory(path))
        log("FileUtils: cannot create the writable folder %s", path.c_str());
    return path;
}

// A missing, unreadable or empty file all give an empty result; callers that must tell them apart
// need isFileExist or getFileSize.
std::vector<std::uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
    std::vector<std::uint8_t> data;
    std::string path = resolve(name, Kind::File);
    if (path.empty()) return data;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return data;
    // Read in heap chunks: the HTTP server's workers run on small stacks.
    constexpr std::size_t CHUNK = 65536;
    std::size_t n = 0;
    do {
        // Grows by a full chunk, then shrinks to what arrived: a file of 70000 bytes is read as
        // 65536, 4464 and 0, leaving a size of 70000. No size is asked beforehand, so a file that
        // grows meanwhile is read to its current end.
        const std::size_t at = data.size();
        data.resize(at + CHUNK);
        n = std::fread(data.data() + at, 1, CHUNK, f);
        data.resize(at + n);
    } while (n > 0);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    // A read error discards the part already read, so a truncated file is never passed off as
    // whole.
    if (failed) data.clear();
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::vector<std::uint8_t> data = getDataFromFile(name);
    return std::string(data.begin(), data.end());
}

bool FileUtils::isFileExist(const std::string& name) const { return !resolve(name, Kind::File).empty(); }

bool FileUtils::isDirectoryExist(const std::string& name) const { return !resolve(name, Kind::Directory).empty(); }

// Gives -1 when there is no such regular file, which keeps 0 for an empty one.
long long FileUtils::getFileSize(const std::string& name) const {
    std::string path = resolve(name, Kind::File);
    struct stat st {};
    if (!statPath(path, st)) return -1;
    return static_cast<long long>(st.st_size);
}

FileUtils::Stamp FileUtils::getFileStamp(const std::string& name) const {
    Stamp stamp;
    std::string path = resolve(name, Kind::File);
    struct stat st {};
    if (!statPath(path, st)) return stamp;
    stamp.size = static_cast<long long>(st.st_size);
    // Whole seconds and the remainder become one number: 5 s and 250 ns give 5000000250.
    stamp.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    // Device and inode help to notice a file put in place of another when size and time agree.
    stamp.device = static_cast<unsigned long long>(st.st_dev);
    stamp.inode = static_cast<unsigned long long>(st.st_ino);
    return stamp;
}

// Returns fewer bytes than asked when the file ends first: offset 90 and length 50 in a 100-byte
// file give 10. An error also ends the reading, but here the bytes read so far are kept.
std::string FileUtils::getStringFromFile(const std::string& name, long long offset, std::size_t length) const {
    std::string text;
    std::string path = resolve(name, Kind::File);
    if (path.empty() || offset < 0) return text;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    text.resize(length);
    std::size_t got = 0;
    while (got < length) {
        ssize_t n = ::pread(fd, text.data() + got, length - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
        // A signal can interrupt the read before any byte arrives; that is no end of file, so the
        // same range is asked again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    return text;
}

std::vector<std::string> FileUtils::listFiles(const std::string& dir) const {
    std::vector<std::string> out;
    // New names (and the folders a write makes) appear once their writes have landed.
    if (isAbsolutePath(dir)) WriteQueue::getInstance().joinUnder(dir);
    std::string base = resolve(dir, Kind::Directory);
    if (base.empty()) return out;
    WriteQueue::getInstance().joinUnder(base);
    base = withTrailingSlash(base);
    std::vector<std::pair<std::string, bool>> entries;
    std::error_code ec;
    // An error ends the loop and leaves the entries gathered up to then; an entry whose type
    // cannot be read is listed as a file.
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        entries.emplace_back(it->path().filename().string(), it->is_directory(typeEc));
    }
    // Sorted before the slash is added, so folder "a" comes before "a.txt"; as "a/" it would come
    // after, since '.' is less than '/'.
    std::sort(entries.begin(), entries.end());
    out.reserve(entries.size());
    for (const auto& [name, folder] : entries) out.push_back(base + name + (folder ? "/" : ""));
    return out;
}

bool FileUtils::writeFileAtomically(const void* bytes, std::size_t size, const std::string& fullPath) const {
    if (fullPath.empty() || fullPath.back() == '/') return false;
    // Without this wait an older queued write could land later and replace these bytes.
    WriteQueue::getInstance().join(fullPath);
    const bool ok = AtomicFile::write(fullPath, std::string_view(static_cast<const char*>(bytes), size));
    // Needed for new files as well: the name may be remembered as not found.
    forgetLookups();
    return ok;
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) const {
    return writeFileAtomically(text.data(), text.size(), fullPath);
}

bool FileUtils::writeDataToFile(const std::vector<std::uint8_t>& data, const std::string& fullPath) const {
    // An empty vector may give a null pointer here, which is allowed with size 0 and writes an
    // empty file.
    return writeFileAtomically(data.data(), data.size(), fullPath);
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    if (isDirectory(path)) return true;
    std::error_code ec;
    fs::create_directories(withoutTrailingSlashes(path), ec);
    forgetLookups();
    // Judged by the folder's presence rather than by ec, so it also succeeds when someone else
    // made the folder at the same moment.
    return isDirectory(path);
}

bool FileUtils::removeFile(const std::string& path) const {
    if (path.empty()) return false;
    // A write still queued would otherwise bring the file back after its removal.
    WriteQueue::getInstance().join(path);
    if (isDirectory(path)) return false;
    const bool removed = ::unlink(path.c_str()) == 0;
    forgetLookups();
    return removed;
}

bool FileUtils::removeDirectory(const std::string& path) const {
    std::string dir = withoutTrailingSlashes(path);
    // The slashes are stripped first, so "//" is refused just like "/".
    if (dir.empty() || dir == "/") return false;
    WriteQueue::getInstance().joinUnder(dir);
    if (!isDirectory(dir)) return false;
    std::error_code ec;
    fs::remove_all(dir, ec);
    forgetLookups();
    // remove_all may stop partway: false can mean that some of the contents are already gone.
    return !ec && !pathExists(dir);
}

bool FileUtils::renameFile(const std::string& path, const std::string& oldName, const std::string& newName) const {
    return renameFile(joinPath(path, oldName), joinPath(path, newName));
}

bool FileUtils::renameFile(const std::string& oldFullPath, const std::string& newFullPath) const {
    if (oldFullPath.empty() || newFullPath.empty()) return false;
    // Both names are waited for: a pending write to the old name must land to be moved along, and
    // one to the new name would overwrite the renamed file.
    WriteQueue::getInstance().join(oldFullPath);
    WriteQueue::getInstance().join(newFullPath);
    if (!pathExists(oldFullPath)) return false;
    // On POSIX an existing file at the new name is replaced, and a move to another file system
    // fails instead of copying.
    const bool renamed = std::rename(oldFullPath.c_str(), newFullPath.c_str()) == 0;
    forgetLookups();
    return renamed;
}

} // namespace engine
