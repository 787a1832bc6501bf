/*
 * Forwards picture, coding and log requests to static host methods through HostBridge, with text
 * arguments wrapped as bridge values. A chosen picture travels the other way: registerNatives
 * stores a lambda under the native method's name, the lambda calls the global function at the end,
 * and that logs the path and passes it to EventListenerSendSelectedSprite. The host can reach the
 * method by name through the registry only after registerNatives has run.
 */
#include "core/DrawViewNativeInterface.h"

#include "bridge/Registry.h"
#include "core/EventListenerSendSelectedSprite.h"
#include "core/HostBridge.h"

namespace btframework {

namespace {} // namespace

void DrawViewNativeInterface::showImageUI(bool) { HostBridge::callVoid(bridge::host::dv::showImageUI); }
void DrawViewNativeInterface::showCameraUI(bool) { HostBridge::callVoid(bridge::host::dv::showCameraUI); }

std::string DrawViewNativeInterface::encodeToJpegBase64(std::string path) {
    return HostBridge::callString(bridge::host::dv::encodeToJpegBase64, {bridge::Value(std::move(path))});
}

std::string DrawViewNativeInterface::encodeToPngBase64(std::string path) {
    return HostBridge::callString(bridge::host::dv::encodeToPngBase64, {bridge::Value(std::move(path))});
}

void DrawViewNativeInterface::decodeByBase64(std::string base64, std::string path) {
    HostBridge::callVoid(bridge::host::dv::decodeByBase64,
                         {bridge::Value(std::move(base64)), bridge::Value(std::move(path))});
}

void DrawViewNativeInterface::imageSave(std::string path) {
    HostBridge::callVoid(bridge::host::dv::imageSave, {bridge::Value(std::move(path))});
}

void DrawViewNativeInterface::log(std::string line) {
    HostBridge::callVoid(bridge::host::dv::log, {bridge::Value(std::move(line))});
}

void DrawViewNativeInterface::sendImageData(std::string, bool) {}
void DrawViewNativeInterface::removeImageFiles() {}

void DrawViewNativeInterface::registerNatives() {
    // The lambda captures nothing, so it depends on no object's lifetime; the two platform
    // arguments are null because the function does not read them.
    bridge::Registry::getInstance().registerNative(SEND_IMAGE_DATA, [](const std::string& path) {
        Java_meterapp_host_DrawView_sendImageData(nullptr, nullptr, path);
    });
}

} // namespace btframework

void Java_meterapp_host_DrawView_sendImageData(void*, void*, const std::string& path) {
    // A local string that outlives the dispatch, during which listeners may use the path.
    std::string copy = path;
    btframework::DrawViewNativeInterface::log("sendImageData\xEF\xBC\x9A" + copy);
    btframework::EventListenerSendSelectedSprite::sendImageData(copy);
}
