#pragma once
// The system's face of the host class "meterapp/host/DrawView": picture picker
// and camera, Base64 picture coding, saving to the gallery and the host's
// action log. Each operation calls one static host method through the native
// bridge; a missing method gives the default ("" or nothing) and a platform
// log line.
//
// The host answers a picked or taken picture by calling the native method
// Java_meterapp_host_DrawView_sendImageData, which posts
// "EVENT_SELECTED_PICTURE" with the path (a std::string*, valid during the
// dispatch only). registerNatives() makes the method reachable through the
// bridge's native registry; the app-init entry calls it.

#include "bridge/HostMethods.h"
#include <string>

namespace btframework {

class DrawViewNativeInterface {
public:
    static constexpr const char* CLASS_PATH = bridge::host::DRAW_VIEW_CLASS;
    static constexpr const char* SEND_IMAGE_DATA = "Java_meterapp_host_DrawView_sendImageData";

    // The flag is not passed on; the answer comes through the native method.
    static void showImageUI(bool flag);
    static void showCameraUI(bool flag);
    static std::string encodeToJpegBase64(std::string path);
    static std::string encodeToPngBase64(std::string path);
    // Base64 text first, then the target path.
    static void decodeByBase64(std::string base64, std::string path);
    static void imageSave(std::string path);
    // One line of the app's action log.
    static void log(std::string line);
    // Nothing to do on this platform.
    static void sendImageData(std::string path, bool flag);
    static void removeImageFiles();

    // Registers the native method with the bridge (again: replaces it).
    static void registerNatives();
};

} // namespace btframework

// Called by the host on the main thread with the chosen picture's path. The
// environment and class arguments are the platform's and unused here.
void Java_meterapp_host_DrawView_sendImageData(void* env, void* clazz, const std::string& path);
