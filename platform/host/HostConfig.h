#pragma once
// Settings of the simulated host: folders, delays, the answers it gives and
// the callbacks through which it reaches the runner. Delays are in seconds of
// simulated time, counted by SimulatedHost::tick().

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace simhost {

struct HostConfig {
    // Folder answered by "getDocumentDirectory" (a trailing "/" is dropped).
    std::string documentsDir = defaultDocumentsDir();
    // Folder into which "imageSave" copies pictures.
    std::string galleryDir = defaultGalleryDir();

    // "isReady" answers true once this much time has passed since start.
    double readyDelay = 0.5;
    // "getVersionNo".
    std::string versionText = "1.0.0";
    // "getCurrentLocation" answers "lat,lon"; an unknown coordinate is "-".
    std::optional<double> latitude = 35.681236;
    std::optional<double> longitude = 139.767125;
    // Answer of "getCurrentLocation" "(Ljava/lang/String;)Ljava/lang/String;".
    std::string locationName;

    // The file the picture picker answers with, and the camera's ("" = the
    // picker's). When the file is missing the user is taken to have cancelled.
    std::string pictureFile;
    std::string cameraFile;

    // "canExcel" and "openMapApp" answers.
    bool excelInstalled = true;
    bool mapAppInstalled = true;

    // Bluetooth LE: "isEnable"; a scan lists in-range peripherals once it has
    // run for scanDelay; a link comes up connectDelay after "connect"; while
    // disconnectDelay runs after "disconnect" the status is 3.
    bool bluetoothEnabled = true;
    double scanDelay = 0.3;
    double connectDelay = 0.5;
    double disconnectDelay = 0.0;
    // Most bytes one "read" hands over, whatever the array's length.
    std::size_t readLimit = 244;

    // The runner turns its frame: 1 portrait, 2 landscape, 0 as the host sees fit.
    std::function<void(int orientation)> onLockRotation;
    std::function<void()> onUnlockRotation;

    // "writeToFile" hands its write to engine::WriteQueue and returns before
    // the disk's syncs, as the phone's host and the runner's app do; false
    // writes before returning (only for a test that needs the bytes at once).
    bool queueWrites = true;

    // Oldest entries of the action log are dropped beyond this many.
    std::size_t actionLogLimit = 10000;

    // $XDG_DATA_HOME/meterapp, else ~/.local/share/meterapp.
    static std::string defaultDataDir();
    // defaultDataDir() + "/Documents" and + "/Gallery".
    static std::string defaultDocumentsDir();
    static std::string defaultGalleryDir();
};

} // namespace simhost
