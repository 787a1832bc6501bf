#pragma once
// File access of the drawing classes: resolving asset names and reading
// whole files. Kept in one place so the drawing classes share the engine's
// search paths.

#include <string>
#include <vector>

namespace engine {

class ResourceFile {
public:
    // Full path of an asset name through the search paths; "" when not found.
    static std::string fullPath(const std::string& name);
    // Reads a whole file; false when it cannot be read.
    static bool readBytes(const std::string& path, std::vector<unsigned char>& out);
    // The folder where the app may write files, ending in "/".
    static std::string writablePath();
};

} // namespace engine
