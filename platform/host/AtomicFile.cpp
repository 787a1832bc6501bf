/*
 * Replaces a file's content in one step, so a reader finds either the old bytes or the new ones.
 * AtomicFile::write() runs checks, temp file, permissions, data, sync and rename in that order,
 * and the target changes only at the rename. Failures travel through errno: each failing step
 * leaves its code there, and fail() turns it into the caller's text.
 */
#include "host/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace simhost {

namespace {

// Reads errno, so no other system call may come between the failure and this call.
bool fail(std::string* error, const std::string& what)
{
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    // One ::write may take fewer bytes than asked, so the rest is offered again; a signal (EINTR)
    // only repeats the round.
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The rename is an entry in the folder, which needs its own sync. Errors are passed over because
// the target is already replaced.
void syncFolder(const fs::path& dir)
{
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool AtomicFile::write(const std::string& path, std::string_view data,
                       std::optional<std::size_t> crashAfter, std::string* error)
{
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
    if (dir.empty())
        dir = ".";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        errno = ec.value();
        return fail(error, "cannot create " + dir.string());
    }

    // Same folder as the target because rename cannot cross file systems.
    std::string tmpl = (dir / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    std::vector<char> tmpName(tmpl.begin(), tmpl.end());
    tmpName.push_back('\0');
    int fd = ::mkostemp(tmpName.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(error, "cannot create a temp file in " + dir.string());

    struct stat st {};
    mode_t mode = 0644;
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            ::close(fd);
            ::unlink(tmpName.data());
            // Set after close and unlink, which could overwrite it.
            errno = EISDIR;
            return fail(error, path);
        }
        // Drops the file type bits and keeps the permission bits; mkostemp itself creates the file
        // as 0600.
        mode = st.st_mode & 07777;
    }
    ::fchmod(fd, mode);

    if (crashAfter) {
        writeAll(fd, data.data(), std::min(*crashAfter, data.size()));
        ::close(fd);
        errno = EIO;
        return fail(error, "simulated crash while writing " + path);
    }

    bool ok = writeAll(fd, data.data(), data.size()) && ::fsync(fd) == 0;
    // Kept because close may change errno.
    int savedErrno = errno;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(tmpName.data(), path.c_str()) == 0) {
        syncFolder(dir);
        return true;
    }
    if (!ok)
        errno = savedErrno;
    fail(error, "cannot write " + path);
    ::unlink(tmpName.data());
    return false;
}

} // namespace simhost
