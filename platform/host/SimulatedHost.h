#pragma once
// The simulated phone host. install() registers the three host classes on the
// bridge, "meterapp/host/BLE", "meterapp/host/NativeInterface" and
// "meterapp/host/DrawView", with every static method the app calls, under the
// exact JNI signatures; each forwards to the public member of the same name,
// which tests and the runner may also call directly.
//
// Time is simulated: tick(dt), called once per frame by the runner and by
// tests, advances the host and the peripherals in range, completes scans,
// connections and disconnections, notices dropped links and delivers picked
// pictures. Nothing runs between ticks, so delays are deterministic.
//
// - Files: writeToFile replaces the whole file atomically (engine::AtomicFile:
//   a temp file of its own in the same folder, fsync, rename), with
//   queueWrites on the write queue's worker (engine::WriteQueue: in call
//   order; readers of the path wait until it landed; the destructor joins
//   every pending write), creating
//   missing folders; a crash mid-write leaves the old file as it was and the
//   dead write's ".<name>.tmp-XXXXXX" beside it (crashNextWriteAfter simulates
//   one).
//   getTimestamp answers the modification time as "Y/MM/DD hh:mm:ss" in local
//   time, "" for a missing file.
// - Pictures: showImageUI/showCameraUI answer with the configured file through
//   the app's native method "Java_meterapp_host_DrawView_sendImageData" during
//   the next tick (a missing file counts as cancelled: no answer).
//   encodeTo*Base64 decode a PNG or JPEG file and re-encode it ("" when the
//   file is missing or undecodable); decodeByBase64 writes nothing for text
//   that is not Base64 (or is empty).
// - Bluetooth LE: see BleRadio.h.
// - Rotation locks, syncs, openMapApp/openOtherApps/openExcel/canExcel,
//   imageSave, the picker, log lines and the picture answer are recorded in
//   the action log, which tests read and the runner prints via a listener.
//
// Thread-safe: every member may be called from any thread (the app's export
// threads sync files); callbacks and the native method run outside the lock.
// One host is installed on a registry at a time; the destructor uninstalls.

#include "bridge/Registry.h"
#include "host/BleRadio.h"
#include "host/HostConfig.h"
#include "host/Peripheral.h"

#include "bridge/HostMethods.h"
#include "engine/AtomicFile.h"
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace simhost {

// One recorded host action: the host method's name and its text arguments.
struct HostAction {
    std::string method;
    std::vector<std::string> args;

    // "method(arg1, arg2)"
    std::string toString() const;
    bool operator==(const HostAction&) const = default;
};

class SimulatedHost {
public:
    static constexpr const char* BLE_CLASS = bridge::host::BLE_CLASS;
    static constexpr const char* NATIVE_INTERFACE_CLASS = bridge::host::NATIVE_INTERFACE_CLASS;
    static constexpr const char* DRAW_VIEW_CLASS = bridge::host::DRAW_VIEW_CLASS;
    static constexpr const char* PICTURE_CALLBACK = "Java_meterapp_host_DrawView_sendImageData";

    explicit SimulatedHost(HostConfig config = {}, bridge::Registry& registry = bridge::Registry::getInstance());
    ~SimulatedHost();
    SimulatedHost(const SimulatedHost&) = delete;
    SimulatedHost& operator=(const SimulatedHost&) = delete;

    // Registers (or removes) the three host classes on the registry.
    void install();
    void uninstall();
    bool installed() const;

    // Advances simulated time by dt seconds (negative counts as 0).
    void tick(double dt);
    double time() const;

    // --- configuration ---
    HostConfig config() const;
    void setConfig(HostConfig config);
    // Changes the configuration in place, under the host's lock.
    void updateConfig(const std::function<void(HostConfig&)>& change);
    void setDocumentsDir(const std::string& dir);
    void setGalleryDir(const std::string& dir);
    void setReadyDelay(double seconds);
    void setVersionText(const std::string& text);
    void setLocation(std::optional<double> latitude, std::optional<double> longitude);
    void setPictureFile(const std::string& path);
    void setCameraFile(const std::string& path);
    void setScanDelay(double seconds);
    void setConnectDelay(double seconds);
    void setReadLimit(std::size_t bytes);
    void setRotationCallbacks(std::function<void(int)> onLock, std::function<void()> onUnlock);

    // --- peripherals (simulated instruments) ---
    void addPeripheral(std::shared_ptr<Peripheral> peripheral, bool inRange = true);
    bool removePeripheral(const std::string& address);
    bool setInRange(const std::string& address, bool inRange);
    std::string linkedAddress() const;

    // --- records ---
    std::vector<HostAction> actions() const;
    // Arguments of the recorded "log" lines and "syncFile" paths, in order.
    std::vector<std::string> logLines() const;
    std::vector<std::string> syncedFiles() const;
    void clearActions();
    // Called (outside the lock) for every action as it is recorded.
    void setActionListener(std::function<void(const HostAction&)> listener);

    // Test hook: the next writeToFile or decodeByBase64 dies after writing this
    // many bytes of its temp file, as if the process crashed (no rename, no
    // clean-up).
    void crashNextWriteAfter(std::size_t bytes);

    // --- "meterapp/host/BLE" ---
    bool isEnable() const;
    bool clearScan();
    bool startScan();
    bool stopScan();
    int getDeviceCount() const;
    std::string getDeviceName(int index) const;
    std::string getDeviceAddress(int index) const;
    bool connect(const std::string& address);
    bool disconnect(const std::string& address);
    int getStatus() const;
    int write(const std::vector<uint8_t>& bytes);
    // Fills the start of the array; returns the count, 0 when nothing waits,
    // -1 when no link is up.
    int read(std::vector<uint8_t>& bytes);

    // --- "meterapp/host/NativeInterface" ---
    bool isReady() const;
    std::string getDocumentDirectory() const;
    // With queueWrites, hands the write to engine::WriteQueue and returns at once.
    void writeToFile(std::string text, const std::string& path);
    void syncFile(const std::string& path);
    std::string getTimestamp(const std::string& path) const;
    void lockRotation(int orientation);
    void unlockRotation();
    std::string sjis2utf8(const std::vector<uint8_t>& bytes) const;
    std::string getCurrentLocation() const;
    // Registered as "getCurrentLocation" "(Ljava/lang/String;)Ljava/lang/String;".
    std::string getLocationName(const std::string& text) const;
    bool openMapApp(const std::string& position);
    void openOtherApps(const std::string& path, const std::string& title, const std::string& error);
    void openExcel(const std::string& path, const std::string& title, const std::string& error);
    bool canExcel();
    std::string getVersionNo() const;

    // --- "meterapp/host/DrawView" ---
    void showImageUI();
    void showCameraUI();
    // The user picks a picture in the host's picker (or takes one with its
    // camera) without the app asking: handed in during the next tick as the
    // picker's answer is (a missing file counts as cancelled).
    void pickPicture(const std::string& path);
    std::string encodeToJpegBase64(const std::string& path) const;
    std::string encodeToPngBase64(const std::string& path) const;
    void decodeByBase64(const std::string& base64, const std::string& path);
    void imageSave(const std::string& path);
    void log(const std::string& line);

private:
    void record(HostAction action);
    void registerMethods();
    bool writeFile(const std::string& path, const std::string& data);
    // The options of the next write (taking an armed crash).
    engine::AtomicFile::Options writeOptions();

    bridge::Registry& registry_;
    mutable std::mutex mutex_;
    HostConfig config_;
    bool installed_ = false;
    double time_ = 0.0;
    BleRadio radio_;
    std::vector<std::string> pendingPictures_;
    std::optional<std::size_t> crashAfter_;
    std::deque<HostAction> actions_;
    std::function<void(const HostAction&)> listener_;
};

} // namespace simhost
