#pragma once
// File utilities: asset search paths, the writable folder and whole-file I/O.
//
// Resolving a name (fullPathForFilename):
//   - "" gives "";
//   - an absolute name ("/...") is returned as it is;
//   - otherwise each search path is tried in order (a relative search path is
//     taken relative to the default resource root), and the first one where the
//     name exists (file or folder) wins; then the resource root itself;
//   - a name found nowhere gives "".
// Results for relative names (found or not) are remembered, as a frame looks
// up the same fonts and pictures again and again. They are forgotten when
// the search paths or the resource root change, and whenever a file or folder
// is written, created, removed or renamed through FileUtils; whoever changes
// files under a search path another way calls purgeCachedEntries().
// The read and query functions (getDataFromFile, getStringFromFile, isFileExist,
// isDirectoryExist, getFileSize, getFileStamp, listFiles) resolve relative names this way.
// The write, create, remove and rename functions take paths as given.
//
// Writable folder: setWritablePath(path), or by default "$XDG_DATA_HOME/meterapp/"
// (else "~/.local/share/meterapp/"); getWritablePath() always ends in "/" and
// creates the folder when it is missing.
//
// writeStringToFile / writeDataToFile replace a file atomically (AtomicFile):
// the bytes go to a temporary file of their own in the same folder, are synced
// to disk, and the temporary file is renamed over the target, so a crash leaves
// either the old or the new file, never a partial one, and of writes of one
// path from several threads the last complete one is on disk. They do not
// create missing folders.
//
// Writes on the write queue (WriteQueue) are waited for: the read and query
// functions, writes, renames and removes of a path first wait until its
// pending writes have landed, listFiles and removeDirectory those in the
// folder; isDirectoryExist answers true for a folder that a queued write
// will make, without waiting for it.
//
// listFiles(dir) returns full paths sorted by name; folders end in "/".
// Failures are results: "" / empty vector / false / -1. Thread-safe.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();

    // Search paths and resource root.
    void setSearchPaths(const std::vector<std::string>& paths);
    std::vector<std::string> getSearchPaths() const;
    void addSearchPath(const std::string& path, bool front = false);
    void setDefaultResourceRootPath(const std::string& path);
    std::string getDefaultResourceRootPath() const;
    std::string fullPathForFilename(const std::string& name) const;
    // Forgets every remembered lookup.
    void purgeCachedEntries();

    // Writable folder.
    void setWritablePath(const std::string& path);
    std::string getWritablePath() const;

    // Reading (relative names resolved).
    std::vector<std::uint8_t> getDataFromFile(const std::string& name) const;
    std::string getStringFromFile(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    bool isDirectoryExist(const std::string& name) const;
    long long getFileSize(const std::string& name) const;
    // A file's version as the file system tells it, without reading it: size
    // (-1 for no file), modification time, and device and inode (which a
    // whole-file replacement changes).
    struct Stamp {
        long long size = -1;
        long long modifiedNs = 0;
        unsigned long long device = 0;
        unsigned long long inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp getFileStamp(const std::string& name) const;
    // Up to length bytes of the file from offset; "" when unreadable or past its end.
    std::string getStringFromFile(const std::string& name, long long offset, std::size_t length) const;
    std::vector<std::string> listFiles(const std::string& dir) const;

    // Writing (paths as given).
    bool writeStringToFile(const std::string& text, const std::string& fullPath) const;
    bool writeDataToFile(const std::vector<std::uint8_t>& data, const std::string& fullPath) const;
    // Writes the bytes to a temporary file beside fullPath, syncs and renames it over.
    bool writeFileAtomically(const void* bytes, std::size_t size, const std::string& fullPath) const;
    bool createDirectory(const std::string& path) const;
    bool removeFile(const std::string& path) const;
    bool removeDirectory(const std::string& path) const;
    bool renameFile(const std::string& path, const std::string& oldName, const std::string& newName) const;
    bool renameFile(const std::string& oldFullPath, const std::string& newFullPath) const;

    static bool isAbsolutePath(const std::string& path);

private:
    FileUtils();
    enum class Kind { Any, File, Directory };
    std::string resolve(const std::string& name, Kind kind) const;
    // The lookup itself, over the given search paths and root.
    static std::string search(const std::string& name, Kind kind, const std::vector<std::string>& paths,
                              const std::string& root);
    void forgetLookups() const;
    void forgetLookupsLocked() const;

    mutable std::mutex mutex_;
    // Relative name and kind -> resolved path ("" = found nowhere).
    mutable std::map<std::pair<std::string, Kind>, std::string> lookups_;
    // Bumped whenever lookups_ is cleared.
    mutable unsigned long lookupGeneration_ = 0;
    std::vector<std::string> searchPaths_;
    std::string resourceRoot_;
    mutable std::string writablePath_;
};

} // namespace engine
