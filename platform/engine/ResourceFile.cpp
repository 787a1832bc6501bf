/*
 * Finds and reads files directly through the C library, with relative names taken from the working
 * directory.
 */
#include "engine/ResourceFile.h"

#include <cstdio>
#include <sys/stat.h>

namespace engine {

std::string ResourceFile::fullPath(const std::string& name) {
    if (name.empty()) return "";
    // Only a regular file counts as found, so a folder's name gives "" too.
    struct stat st;
    if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return name;
    return "";
}

bool ResourceFile::readBytes(const std::string& path, std::vector<unsigned char>& out) {
    out.clear();
    if (path.empty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
    // An empty file is a success with no bytes; after a read error, out still holds what was read
    // before it.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

std::string ResourceFile::writablePath() { return "./"; }

} // namespace engine
