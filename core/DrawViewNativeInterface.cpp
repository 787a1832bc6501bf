#include "core/DrawViewNativeInterface.h"

#include "bridge/Registry.h"
#include "core/EventListenerSendSelectedSprite.h"
#include "core/HostBridge.h"

namespace btframework {

namespace {
const char* const CLS = DrawViewNativeInterface::CLASS_PATH;
const char* const STRING_TO_STRING = "(Ljava/lang/String;)Ljava/lang/String;";
} // namespace

void DrawViewNativeInterface::showImageUI(bool) { HostBridge::callVoid(CLS, "showImageUI", "()V"); }
void DrawViewNativeInterface::showCameraUI(bool) { HostBridge::callVoid(CLS, "showCameraUI", "()V"); }

std::string DrawViewNativeInterface::encodeToJpegBase64(std::string path) {
    return HostBridge::callString(CLS, "encodeToJpegBase64", STRING_TO_STRING, {bridge::Value(std::move(path))});
}

std::string DrawViewNativeInterface::encodeToPngBase64(std::string path) {
    return HostBridge::callString(CLS, "encodeToPngBase64", STRING_TO_STRING, {bridge::Value(std::move(path))});
}

void DrawViewNativeInterface::decodeByBase64(std::string base64, std::string path) {
    HostBridge::callVoid(CLS, "decodeByBase64", "(Ljava/lang/String;Ljava/lang/String;)V",
                         {bridge::Value(std::move(base64)), bridge::Value(std::move(path))});
}

void DrawViewNativeInterface::imageSave(std::string path) {
    HostBridge::callVoid(CLS, "imageSave", "(Ljava/lang/String;)V", {bridge::Value(std::move(path))});
}

void DrawViewNativeInterface::log(std::string line) {
    HostBridge::callVoid(CLS, "log", "(Ljava/lang/String;)V", {bridge::Value(std::move(line))});
}

void DrawViewNativeInterface::sendImageData(std::string, bool) {}
void DrawViewNativeInterface::removeImageFiles() {}

void DrawViewNativeInterface::registerNatives() {
    bridge::Registry::getInstance().registerNative(
        SEND_IMAGE_DATA, [](const std::string& path) { Java_meterapp_host_DrawView_sendImageData(nullptr, nullptr, path); });
}

} // namespace btframework

void Java_meterapp_host_DrawView_sendImageData(void*, void*, const std::string& path) {
    std::string copy = path;
    btframework::DrawViewNativeInterface::log("sendImageData\xEF\xBC\x9A" + copy);
    btframework::EventListenerSendSelectedSprite::sendImageData(copy);
}
