/*
 * Works out the default folders of the simulated host from the environment. The documents and
 * gallery folders both hang below defaultDataDir().
 */
#include "host/HostConfig.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace simhost {

namespace {

std::string homeDir() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset and leads to the user database.
    if (home && *home) return home;
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    // pw_dir points into buf, so it is copied into the returned string before buf goes.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir) return found->pw_dir;
    return ".";
}

// "/data//" becomes "/data", but "/" alone stays.
std::string withoutTrailingSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

} // namespace

std::string HostConfig::defaultDataDir() {
    // XDG asks that a relative XDG_DATA_HOME be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return withoutTrailingSlash(xdg) + "/meterapp";
    return withoutTrailingSlash(homeDir()) + "/.local/share/meterapp";
}

std::string HostConfig::defaultDocumentsDir() { return defaultDataDir() + "/Documents"; }

std::string HostConfig::defaultGalleryDir() { return defaultDataDir() + "/Gallery"; }

} // namespace simhost
