#pragma once
// The system's face of the host class "meterapp/host/NativeInterface":
// readiness, the documents folder, writing and syncing files, file time
// stamps, rotation lock, Shift-JIS conversion, the current position, opening
// other apps and the version text. Each operation calls one static host method
// through the native bridge; a missing method gives the default (false, "",
// nothing) and a platform log line.

#include <ctime>
#include <string>

#include "bridge/HostMethods.h"
#include "core/LockRotation.h"

namespace btframework {

class NativeInterface {
public:
    static constexpr const char* CLASS_PATH = bridge::host::NATIVE_INTERFACE_CLASS;

    static bool isReady();
    // The documents folder, without a trailing "/".
    static std::string getDocumentDirectory();
    // The host writes the text as the whole file at path.
    static void writeToFile(std::string text, std::string& path);
    // Makes a written or removed file visible in shared storage.
    static void syncFile(std::string& path);
    // Parses the host's "year/month/day hour:minute:second" of the file into
    // time; fields it cannot parse are left as they were.
    static void getTimestamp(std::string& path, tm* time);
    static void lockRotation(LockRotation rotation);
    static void unlockRotation();
    // One instrument text line in Shift-JIS to UTF-8.
    static std::string sjis2utf8(const char* bytes, int length);
    // "latitude,longitude".
    static std::string getCurrentLocation();
    static std::string getLocationName(const std::string& text);
    static bool openMapApp(const std::string& position);
    // Offers the file to other apps (the two numbers are not passed on).
    static void openOtherApps(const std::string& path, float x, float y);
    static void openExcel(const std::string& path);
    static bool canExcel();
    static std::string getVersionNo();

    // The time stamp parse on its own, for a host answer already in hand.
    static void parseTimestamp(const std::string& answer, tm* time);
};

} // namespace btframework
