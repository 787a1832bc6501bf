/*
 * Serves the app's Bluetooth, file, location and picture calls from simulated state:
 * registerMethods binds bridge methods to lambdas that unpack the arguments and call a member
 * here. The members share a configuration, a clock, a radio and an action log under mutex_, which
 * is not recursive, so a member has to release it before calling another one that locks it.
 * Picture requests only queue a path, and a later tick passes it to the app. File writes go to
 * AtomicFile directly or through WriteQueue, and readFile and getTimestamp join the queue for
 * their path before they look at the disk. The bridge finds none of this until install() has run.
 */
#include "host/SimulatedHost.h"

#include "engine/AtomicFile.h"
#include "engine/Image.h"
#include "engine/WriteQueue.h"
#include "host/Base64.h"
#include "host/SjisConverter.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace simhost {

using bridge::Bytes;
using bridge::Value;
using Args = std::vector<Value>;

namespace {

// Waits for a queued write of the same path first, so the caller gets the newest content. An empty
// file gives an empty buffer, while nullopt means that there is no regular file or that reading
// failed.
std::optional<Bytes> readFile(const std::string& path) {
    if (path.empty()) return std::nullopt;
    engine::WriteQueue::getInstance().join(path);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return data;
}

bool isFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// Six decimals, so 35.5 becomes "35.500000". A value that is missing, NaN or infinite becomes "-".
std::string coordinate(const std::optional<double>& value) {
    if (!value || !std::isfinite(*value)) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", *value);
    return buf;
}

// Strips repeated slashes too, so "/data//" gives "/data". The size check keeps the root "/"
// whole, and an empty string stays empty.
std::string withoutTrailingSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// The picture re-encoded as PNG or JPEG, in Base64; "" when it cannot be read.
std::string encodePicture(const std::string& path, bool jpeg) {
    std::optional<Bytes> file = readFile(path);
    if (!file) return std::string();
    engine::Image image;
    if (!image.initWithImageData(file->data(), file->size())) return std::string();
    std::vector<unsigned char> out;
    bool ok = jpeg ? image.encodeJPEG(out, 90) : image.encodePNG(out, image.hasAlpha());
    if (!ok) return std::string();
    return Base64::encode(out.data(), out.size());
}

// A free name in dir for fileName: "a.png", then "a-1.png", "a-2.png"...
fs::path freeName(const fs::path& dir, const fs::path& fileName) {
    // Only the last extension is split off, so a taken "a.tar.gz" becomes "a.tar-1.gz". If the
    // existence check itself fails it reports false, which ends the loop with the current
    // candidate instead of throwing.
    fs::path candidate = dir / fileName;
    std::error_code ec;
    for (int i = 1; fs::exists(candidate, ec); ++i) {
        candidate = dir / (fileName.stem().string() + "-" + std::to_string(i) + fileName.extension().string());
    }
    return candidate;
}

} // namespace

// Arguments are joined without quoting, so an argument that contains ", " looks like two. The text
// is for people to read, not for parsing back.
std::string HostAction::toString() const {
    std::string text = method + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) text += ", ";
        text += args[i];
    }
    return text + ")";
}

// Keeps a reference to the registry, which must outlive the host because the destructor still uses
// it. Nothing is registered until install() is called.
SimulatedHost::SimulatedHost(HostConfig config, bridge::Registry& registry)
    : registry_(registry), config_(std::move(config)) {}

// The classes leave the registry before the pending writes are joined; in the other order a call
// through the bridge could queue another write after the wait.
SimulatedHost::~SimulatedHost() {
    uninstall();
    // The files the app handed over are on disk before the host goes.
    engine::WriteQueue::getInstance().joinAll();
}

// A second call does nothing. The flag is tested and set under one lock, so of two threads
// installing at once only one goes on to register the methods.
void SimulatedHost::install() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (installed_) return;
        installed_ = true;
    }
    registerMethods();
}

// The registered lambdas hold a plain pointer to this host, so they must leave the registry before
// the host is destroyed. Calling this again, as the destructor does after an explicit uninstall,
// has no effect.
void SimulatedHost::uninstall() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!installed_) return;
        installed_ = false;
    }
    registry_.removeClass(BLE_CLASS);
    registry_.removeClass(NATIVE_INTERFACE_CLASS);
    registry_.removeClass(DRAW_VIEW_CLASS);
}

bool SimulatedHost::installed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return installed_;
}

void SimulatedHost::registerMethods() {
    // Class, name and signature come from the shared HostMethod constants. The lambdas below index
    // and convert their arguments without checking them, so the count and types each one uses must
    // agree with the signature it is registered under.
    auto add = [this](const bridge::HostMethod& method, bridge::Method fn) {
        registry_.registerMethod(method.classPath, method.name, method.signature, std::move(fn));
    };
    namespace ble = bridge::host::ble;
    add(ble::isEnable, [this](Args&) { return Value(isEnable()); });
    add(ble::clearScan, [this](Args&) { return Value(clearScan()); });
    add(ble::startScan, [this](Args&) { return Value(startScan()); });
    add(ble::stopScan, [this](Args&) { return Value(stopScan()); });
    add(ble::getDeviceCount, [this](Args&) { return Value(getDeviceCount()); });
    add(ble::getDeviceName, [this](Args& a) { return Value(getDeviceName(a[0].toInt())); });
    add(ble::getDeviceAddress, [this](Args& a) { return Value(getDeviceAddress(a[0].toInt())); });
    add(ble::connect, [this](Args& a) { return Value(connect(a[0].toString())); });
    add(ble::disconnect, [this](Args& a) { return Value(disconnect(a[0].toString())); });
    add(ble::getStatus, [this](Args&) { return Value(getStatus()); });
    add(ble::write, [this](Args& a) { return Value(write(*a[0].bytes())); });
    // The array inside the argument is passed by reference and filled in place, and the returned
    // int says how much of it counts.
    add(ble::read, [this](Args& a) { return Value(read(*a[0].bytes())); });

    namespace ni = bridge::host::ni;
    add(ni::isReady, [this](Args&) { return Value(isReady()); });
    add(ni::getDocumentDirectory, [this](Args&) { return Value(getDocumentDirectory()); });
    add(ni::writeToFile, [this](Args& a) {
        writeToFile(a[0].takeString(), a[1].toString());
        // The bridge expects a Value from each method, so those without a result return an empty
        // one.
        return Value();
    });
    add(ni::syncFile, [this](Args& a) {
        syncFile(a[0].toString());
        return Value();
    });
    add(ni::getTimestamp, [this](Args& a) { return Value(getTimestamp(a[0].toString())); });
    add(ni::lockRotation, [this](Args& a) {
        lockRotation(a[0].toInt());
        return Value();
    });
    add(ni::unlockRotation, [this](Args&) {
        unlockRotation();
        return Value();
    });
    add(ni::sjis2utf8, [this](Args& a) { return Value(sjis2utf8(*a[0].bytes())); });
    add(ni::getCurrentLocation, [this](Args&) { return Value(getCurrentLocation()); });
    add(ni::getLocationName, [this](Args& a) { return Value(getLocationName(a[0].toString())); });
    add(ni::openMapApp, [this](Args& a) { return Value(openMapApp(a[0].toString())); });
    add(ni::openOtherApps, [this](Args& a) {
        openOtherApps(a[0].toString(), a[1].toString(), a[2].toString());
        return Value();
    });
    add(ni::openExcel, [this](Args& a) {
        openExcel(a[0].toString(), a[1].toString(), a[2].toString());
        return Value();
    });
    add(ni::canExcel, [this](Args&) { return Value(canExcel()); });
    add(ni::getVersionNo, [this](Args&) { return Value(getVersionNo()); });

    namespace dv = bridge::host::dv;
    add(dv::showImageUI, [this](Args&) {
        showImageUI();
        return Value();
    });
    add(dv::showCameraUI, [this](Args&) {
        showCameraUI();
        return Value();
    });
    add(dv::encodeToJpegBase64, [this](Args& a) { return Value(encodeToJpegBase64(a[0].toString())); });
    add(dv::encodeToPngBase64, [this](Args& a) { return Value(encodeToPngBase64(a[0].toString())); });
    add(dv::decodeByBase64, [this](Args& a) {
        decodeByBase64(a[0].toString(), a[1].toString());
        return Value();
    });
    add(dv::imageSave, [this](Args& a) {
        imageSave(a[0].toString());
        return Value();
    });
    add(dv::log, [this](Args& a) {
        log(a[0].toString());
        return Value();
    });
}

// --- time ---

void SimulatedHost::tick(double dt) {
    // Written as a negated comparison so that NaN also counts as 0. With dt < 0.0 a NaN would
    // pass, and time_ would stay NaN from then on.
    if (!(dt > 0.0)) dt = 0.0;
    std::vector<std::string> pictures;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        time_ += dt;
        radio_.advance(dt, config_);
        // Taking the whole list out under the lock lets the loop below run without it. A picture
        // requested while the app handles this one goes into the emptied list and waits for the
        // next tick.
        pictures.swap(pendingPictures_);
    }
    for (const std::string& path : pictures) {
        if (!isFile(path)) continue; // nothing picked: the user cancelled
        // Recorded before the native call, so the log shows the answer ahead of whatever the app
        // does in response.
        record({"sendImageData", {path}});
        registry_.callNative(PICTURE_CALLBACK, path);
    }
}

double SimulatedHost::time() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return time_;
}

// --- configuration ---

HostConfig SimulatedHost::config() const {
    // Returns a copy, which the caller can use without the lock and which later changes do not
    // touch.
    std::lock_guard<std::mutex> lock(mutex_);
    return config_;
}

void SimulatedHost::setConfig(HostConfig config) {
    std::lock_guard<std::mutex> lock(mutex_);
    config_ = std::move(config);
}

// The change runs while mutex_ is held, so it must work only on the configuration it is given;
// calling a member of the host that locks would deadlock. The single-value setters below go
// through here.
void SimulatedHost::updateConfig(const std::function<void(HostConfig&)>& change) {
    std::lock_guard<std::mutex> lock(mutex_);
    change(config_);
}

void SimulatedHost::setDocumentsDir(const std::string& dir) {
    updateConfig([&](HostConfig& c) { c.documentsDir = dir; });
}

void SimulatedHost::setGalleryDir(const std::string& dir) {
    updateConfig([&](HostConfig& c) { c.galleryDir = dir; });
}

void SimulatedHost::setReadyDelay(double seconds) {
    updateConfig([&](HostConfig& c) { c.readyDelay = seconds; });
}

void SimulatedHost::setVersionText(const std::string& text) {
    updateConfig([&](HostConfig& c) { c.versionText = text; });
}

// Both coordinates change under one lock, so getCurrentLocation cannot pair a new latitude with an
// old longitude.
void SimulatedHost::setLocation(std::optional<double> latitude, std::optional<double> longitude) {
    updateConfig([&](HostConfig& c) {
        c.latitude = latitude;
        c.longitude = longitude;
    });
}

void SimulatedHost::setPictureFile(const std::string& path) {
    updateConfig([&](HostConfig& c) { c.pictureFile = path; });
}

void SimulatedHost::setCameraFile(const std::string& path) {
    updateConfig([&](HostConfig& c) { c.cameraFile = path; });
}

void SimulatedHost::setScanDelay(double seconds) {
    updateConfig([&](HostConfig& c) { c.scanDelay = seconds; });
}

void SimulatedHost::setConnectDelay(double seconds) {
    updateConfig([&](HostConfig& c) { c.connectDelay = seconds; });
}

void SimulatedHost::setReadLimit(std::size_t bytes) {
    updateConfig([&](HostConfig& c) { c.readLimit = bytes; });
}

void SimulatedHost::setRotationCallbacks(std::function<void(int)> onLock, std::function<void()> onUnlock) {
    updateConfig([&](HostConfig& c) {
        c.onLockRotation = std::move(onLock);
        c.onUnlockRotation = std::move(onUnlock);
    });
}

// --- peripherals ---

void SimulatedHost::addPeripheral(std::shared_ptr<Peripheral> peripheral, bool inRange) {
    std::lock_guard<std::mutex> lock(mutex_);
    radio_.addPeripheral(std::move(peripheral), inRange);
}

bool SimulatedHost::removePeripheral(const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex_);
    return radio_.removePeripheral(address);
}

bool SimulatedHost::setInRange(const std::string& address, bool inRange) {
    std::lock_guard<std::mutex> lock(mutex_);
    return radio_.setInRange(address, inRange);
}

std::string SimulatedHost::linkedAddress() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return radio_.linkedAddress();
}

// --- records ---

void SimulatedHost::record(HostAction action) {
    // The listener is copied under the lock and called after it is released, so it may call
    // actions() or other members, and replacing it meanwhile does not disturb the running call.
    std::function<void(const HostAction&)> listener;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copied rather than moved, since the listener still needs the action below. Once the log
        // exceeds its limit the oldest entries go: with a limit of 3, a fourth action pushes out
        // the first. The listener is told even when the limit is 0 and nothing is kept.
        actions_.push_back(action);
        while (actions_.size() > config_.actionLogLimit && !actions_.empty()) actions_.pop_front();
        listener = listener_;
    }
    if (listener) listener(action);
}

std::vector<HostAction> SimulatedHost::actions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {actions_.begin(), actions_.end()};
}

std::vector<std::string> SimulatedHost::logLines() const {
    std::vector<std::string> lines;
    // Works on a snapshot, so the lock is not held while filtering. Lines that the log limit has
    // already dropped are missing here too.
    for (const HostAction& a : actions()) {
        // Matches the name that log() records, always with one argument, so at(0) finds it.
        // Renaming the action there would empty this list.
        if (a.method == "log") lines.push_back(a.args.at(0));
    }
    return lines;
}

std::vector<std::string> SimulatedHost::syncedFiles() const {
    std::vector<std::string> paths;
    for (const HostAction& a : actions()) {
        if (a.method == "syncFile") paths.push_back(a.args.at(0));
    }
    return paths;
}

void SimulatedHost::clearActions() {
    std::lock_guard<std::mutex> lock(mutex_);
    actions_.clear();
}

void SimulatedHost::setActionListener(std::function<void(const HostAction&)> listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    listener_ = std::move(listener);
}

void SimulatedHost::crashNextWriteAfter(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    crashAfter_ = bytes;
}

// Takes the armed crash by swapping it with an empty optional, so it hits one write only. It is
// spent when the options are built, which for a queued write is at the call and not when the
// worker gets to it.
engine::AtomicFile::Options SimulatedHost::writeOptions() {
    std::optional<std::size_t> crashAfter;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        crashAfter.swap(crashAfter_);
    }
    return {.createFolders = true, .crashAfter = crashAfter};
}

bool SimulatedHost::writeFile(const std::string& path, const std::string& data) {
    // Without this wait an older queued write to the same path could land after this one and
    // replace the newer content, for example when queueWrites was switched off between the two.
    engine::WriteQueue::getInstance().join(path);
    return engine::AtomicFile::write(path, data, writeOptions());
}

// --- BLE ---

bool SimulatedHost::isEnable() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return config_.bluetoothEnabled;
}

// Like the other Bluetooth calls here, this runs under the lock that tick() holds while it
// advances the radio, so it sees the radio before or after a step and not in the middle of one.
bool SimulatedHost::clearScan() {
    std::lock_guard<std::mutex> lock(mutex_);
    return radio_.clearScan(config_);
}

bool SimulatedHost::startScan() {
    std::lock_guard<std::mutex> lock(mutex_);
    return radio_.startScan(config_);
}

bool SimulatedHost::stopScan() {
    std::lock_guard<std::mutex> lock(mutex_);
    return radio_.stopScan(config_);
}

int SimulatedHost::getDeviceCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return radio_.deviceCount();
}

std::string SimulatedHost::getDeviceName(int index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return radio_.deviceName(index);
}

std::string SimulatedHost::getDeviceAddress(int index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return radio_.deviceAddress(index);
}

bool SimulatedHost::connect(const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex_);
    return radio_.connect(address, config_);
}

bool SimulatedHost::disconnect(const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex_);
    return radio_.disconnect(address, config_);
}

int SimulatedHost::getStatus() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return radio_.status();
}

int SimulatedHost::write(const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    return radio_.write(bytes);
}

int SimulatedHost::read(std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The limit is taken from the configuration at each call, so setReadLimit applies from the
    // next read on.
    return radio_.read(bytes, config_.readLimit);
}

// --- NativeInterface ---

bool SimulatedHost::isReady() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // With a delay of 2.0 this is false at 1.9 and true from 2.0 on. A delay of 0 is ready before
    // the first tick, and raising the delay later can turn the answer back to false.
    return time_ >= config_.readyDelay;
}

std::string SimulatedHost::getDocumentDirectory() const {
    std::string dir;
    {
        // Only the path is copied under the lock; creating the folder touches the disk and is done
        // after the lock is released.
        std::lock_guard<std::mutex> lock(mutex_);
        dir = withoutTrailingSlash(config_.documentsDir);
    }
    // A phone's documents folder always exists.
    std::error_code ec;
    // Errors are ignored, so the path is returned even when the folder could not be created. An
    // unconfigured directory is answered as "".
    if (!dir.empty()) fs::create_directories(dir, ec);
    return dir;
}

void SimulatedHost::writeToFile(std::string text, const std::string& path) {
    bool queued = false;
    {
        // The lock covers only the reading of the flag, because both branches reach
        // writeOptions(), which locks mutex_ again.
        std::lock_guard<std::mutex> lock(mutex_);
        queued = config_.queueWrites;
    }
    if (queued) {
        // The text is taken by value so that it can be moved into the queue, which needs it after
        // this call has returned.
        engine::WriteQueue::getInstance().write(path, std::move(text), writeOptions());
    } else {
        writeFile(path, text);
    }
}

// Only recorded; nothing is flushed here.
void SimulatedHost::syncFile(const std::string& path) { record({"syncFile", {path}}); }

std::string SimulatedHost::getTimestamp(const std::string& path) const {
    // Makes the answer the time of the finished write rather than that of the file it replaces.
    engine::WriteQueue::getInstance().join(path);
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::string();
    std::tm local{};
    time_t seconds = st.st_mtime;
    // Fills the local struct, where plain localtime would share a static buffer between threads.
    if (!localtime_r(&seconds, &local)) return std::string();
    char buf[64];
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 print as "2024/03".
    std::snprintf(buf, sizeof buf, "%d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return buf;
}

void SimulatedHost::lockRotation(int orientation) {
    // config() returns a copy and releases the lock, so the callback runs unlocked and may call
    // the host. The action is recorded first and is in the log by the time the callback runs.
    std::function<void(int)> callback = config().onLockRotation;
    record({"lockRotation", {std::to_string(orientation)}});
    if (callback) callback(orientation);
}

void SimulatedHost::unlockRotation() {
    std::function<void()> callback = config().onUnlockRotation;
    record({"unlockRotation", {}});
    if (callback) callback();
}

// Uses no host state, so it takes no lock.
std::string SimulatedHost::sjis2utf8(const std::vector<uint8_t>& bytes) const {
    return SjisConverter::toUtf8(bytes.data(), bytes.size());
}

std::string SimulatedHost::getCurrentLocation() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // With only a latitude of 35.5 set this gives "35.500000,-", and with neither coordinate
    // "-,-".
    return coordinate(config_.latitude) + "," + coordinate(config_.longitude);
}

// The argument is ignored: the configured name is the answer for whatever text is passed.
std::string SimulatedHost::getLocationName(const std::string&) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return config_.locationName;
}

bool SimulatedHost::openMapApp(const std::string& position) {
    // Recorded even when the answer is false. It has to come before the lock below, since record()
    // locks the same mutex; canExcel, showImageUI and showCameraUI follow the same order.
    record({"openMapApp", {position}});
    std::lock_guard<std::mutex> lock(mutex_);
    return config_.mapAppInstalled;
}

void SimulatedHost::openOtherApps(const std::string& path, const std::string& title, const std::string& error) {
    record({"openOtherApps", {path, title, error}});
}

void SimulatedHost::openExcel(const std::string& path, const std::string& title, const std::string& error) {
    record({"openExcel", {path, title, error}});
}

bool SimulatedHost::canExcel() {
    record({"canExcel", {}});
    std::lock_guard<std::mutex> lock(mutex_);
    return config_.excelInstalled;
}

std::string SimulatedHost::getVersionNo() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return config_.versionText;
}

// --- DrawView ---

void SimulatedHost::showImageUI() {
    record({"showImageUI", {}});
    std::lock_guard<std::mutex> lock(mutex_);
    // The path is fixed at the moment of the request, so a later setPictureFile does not change a
    // pending answer. An empty path is queued as well and is dropped by the next tick as a
    // cancelled pick.
    pendingPictures_.push_back(config_.pictureFile);
}

void SimulatedHost::showCameraUI() {
    record({"showCameraUI", {}});
    std::lock_guard<std::mutex> lock(mutex_);
    // Without a camera file of its own, the camera answers with the picker's file.
    pendingPictures_.push_back(config_.cameraFile.empty() ? config_.pictureFile : config_.cameraFile);
}

// Nothing is recorded here; the log gets its "sendImageData" entry when the next tick delivers the
// file.
void SimulatedHost::pickPicture(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    pendingPictures_.push_back(path);
}

std::string SimulatedHost::encodeToJpegBase64(const std::string& path) const { return encodePicture(path, true); }

std::string SimulatedHost::encodeToPngBase64(const std::string& path) const { return encodePicture(path, false); }

void SimulatedHost::decodeByBase64(const std::string& base64, const std::string& path) {
    std::optional<Bytes> data = Base64::decode(base64);
    // Returning before writeFile leaves an existing file untouched and an armed crash waiting for
    // the next real write.
    if (!data || data->empty() || path.empty()) return;
    writeFile(path, std::string(data->begin(), data->end()));
}

void SimulatedHost::imageSave(const std::string& path) {
    // The request is recorded first, so it shows in the log even when the source cannot be read or
    // no gallery is configured and nothing is saved.
    record({"imageSave", {path}});
    std::optional<Bytes> data = readFile(path);
    if (!data) return;
    const fs::path gallery = config().galleryDir;
    if (gallery.empty()) return;
    std::error_code ec;
    fs::create_directories(gallery, ec);
    // Only the last part of the source path is used, so "/docs/pic/a.png" is saved as "a.png" in
    // the gallery, or as "a-1.png" when that name is taken.
    const fs::path target = freeName(gallery, fs::path(path).filename());
    // The options are spelled out instead of coming from writeOptions(), so a gallery copy does
    // not use up a crash armed for writeToFile or decodeByBase64.
    engine::AtomicFile::write(target.string(), std::string(data->begin(), data->end()),
                              {.createFolders = true, .crashAfter = std::nullopt});
}

void SimulatedHost::log(const std::string& line) { record({"log", {line}}); }

} // namespace simhost
