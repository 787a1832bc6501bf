#pragma once
// The host contract: every static method of the three host classes that the app
// calls, with its class path and JNI signature, written once. The app's callers
// (core's host faces) and the simulated host that answers them both take the
// method from here, so a name or signature cannot drift between the two sides.
//
// The names are fixed by the host side, spelling included: the location-name
// lookup really is a second "getCurrentLocation" that takes the position.

namespace bridge {

// One static method of a host class.
struct HostMethod {
    const char* classPath;
    const char* name;
    const char* signature;
};

namespace host {

inline constexpr const char* BLE_CLASS = "meterapp/host/BLE";
inline constexpr const char* NATIVE_INTERFACE_CLASS = "meterapp/host/NativeInterface";
inline constexpr const char* DRAW_VIEW_CLASS = "meterapp/host/DrawView";

// The Bluetooth LE radio.
namespace ble {
inline constexpr HostMethod isEnable{BLE_CLASS, "isEnable", "()Z"};
inline constexpr HostMethod clearScan{BLE_CLASS, "clearScan", "()Z"};
inline constexpr HostMethod startScan{BLE_CLASS, "startScan", "()Z"};
inline constexpr HostMethod stopScan{BLE_CLASS, "stopScan", "()Z"};
inline constexpr HostMethod getDeviceCount{BLE_CLASS, "getDeviceCount", "()I"};
inline constexpr HostMethod getDeviceName{BLE_CLASS, "getDeviceName", "(I)Ljava/lang/String;"};
inline constexpr HostMethod getDeviceAddress{BLE_CLASS, "getDeviceAddress", "(I)Ljava/lang/String;"};
inline constexpr HostMethod connect{BLE_CLASS, "connect", "(Ljava/lang/String;)Z"};
inline constexpr HostMethod disconnect{BLE_CLASS, "disconnect", "(Ljava/lang/String;)Z"};
inline constexpr HostMethod getStatus{BLE_CLASS, "getStatus", "()I"};
inline constexpr HostMethod write{BLE_CLASS, "write", "([B)I"};
inline constexpr HostMethod read{BLE_CLASS, "read", "([B)I"};
} // namespace ble

// Files, time, rotation, text conversion, location and other apps.
namespace ni {
inline constexpr HostMethod isReady{NATIVE_INTERFACE_CLASS, "isReady", "()Z"};
inline constexpr HostMethod getDocumentDirectory{NATIVE_INTERFACE_CLASS, "getDocumentDirectory",
                                                 "()Ljava/lang/String;"};
inline constexpr HostMethod writeToFile{NATIVE_INTERFACE_CLASS, "writeToFile",
                                        "(Ljava/lang/String;Ljava/lang/String;)V"};
inline constexpr HostMethod syncFile{NATIVE_INTERFACE_CLASS, "syncFile", "(Ljava/lang/String;)V"};
inline constexpr HostMethod getTimestamp{NATIVE_INTERFACE_CLASS, "getTimestamp",
                                         "(Ljava/lang/String;)Ljava/lang/String;"};
inline constexpr HostMethod lockRotation{NATIVE_INTERFACE_CLASS, "lockRotation", "(I)V"};
inline constexpr HostMethod unlockRotation{NATIVE_INTERFACE_CLASS, "unlockRotation", "()V"};
inline constexpr HostMethod sjis2utf8{NATIVE_INTERFACE_CLASS, "sjis2utf8", "([B)Ljava/lang/String;"};
inline constexpr HostMethod getCurrentLocation{NATIVE_INTERFACE_CLASS, "getCurrentLocation", "()Ljava/lang/String;"};
// The location-name lookup, declared under the location's method name.
inline constexpr HostMethod getLocationName{NATIVE_INTERFACE_CLASS, "getCurrentLocation",
                                            "(Ljava/lang/String;)Ljava/lang/String;"};
inline constexpr HostMethod openMapApp{NATIVE_INTERFACE_CLASS, "openMapApp", "(Ljava/lang/String;)Z"};
inline constexpr HostMethod openOtherApps{NATIVE_INTERFACE_CLASS, "openOtherApps",
                                          "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"};
inline constexpr HostMethod openExcel{NATIVE_INTERFACE_CLASS, "openExcel",
                                      "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"};
inline constexpr HostMethod canExcel{NATIVE_INTERFACE_CLASS, "canExcel", "()Z"};
inline constexpr HostMethod getVersionNo{NATIVE_INTERFACE_CLASS, "getVersionNo", "()Ljava/lang/String;"};
} // namespace ni

// Pictures: the image picker and camera, Base64 coding, the gallery and the log.
namespace dv {
inline constexpr HostMethod showImageUI{DRAW_VIEW_CLASS, "showImageUI", "()V"};
inline constexpr HostMethod showCameraUI{DRAW_VIEW_CLASS, "showCameraUI", "()V"};
inline constexpr HostMethod encodeToJpegBase64{DRAW_VIEW_CLASS, "encodeToJpegBase64",
                                               "(Ljava/lang/String;)Ljava/lang/String;"};
inline constexpr HostMethod encodeToPngBase64{DRAW_VIEW_CLASS, "encodeToPngBase64",
                                              "(Ljava/lang/String;)Ljava/lang/String;"};
inline constexpr HostMethod decodeByBase64{DRAW_VIEW_CLASS, "decodeByBase64",
                                           "(Ljava/lang/String;Ljava/lang/String;)V"};
inline constexpr HostMethod imageSave{DRAW_VIEW_CLASS, "imageSave", "(Ljava/lang/String;)V"};
inline constexpr HostMethod log{DRAW_VIEW_CLASS, "log", "(Ljava/lang/String;)V"};
} // namespace dv

// Every method above, for tables that walk the whole contract.
inline constexpr HostMethod ALL[] = {
    ble::isEnable,
    ble::clearScan,
    ble::startScan,
    ble::stopScan,
    ble::getDeviceCount,
    ble::getDeviceName,
    ble::getDeviceAddress,
    ble::connect,
    ble::disconnect,
    ble::getStatus,
    ble::write,
    ble::read,
    ni::isReady,
    ni::getDocumentDirectory,
    ni::writeToFile,
    ni::syncFile,
    ni::getTimestamp,
    ni::lockRotation,
    ni::unlockRotation,
    ni::sjis2utf8,
    ni::getCurrentLocation,
    ni::getLocationName,
    ni::openMapApp,
    ni::openOtherApps,
    ni::openExcel,
    ni::canExcel,
    ni::getVersionNo,
    dv::showImageUI,
    dv::showCameraUI,
    dv::encodeToJpegBase64,
    dv::encodeToPngBase64,
    dv::decodeByBase64,
    dv::imageSave,
    dv::log,
};

} // namespace host
} // namespace bridge
