// Interim definitions, in place until the device link classes exist: no link
// can be made yet, so every model's createDevice answers null (a transaction
// then runs without a device). The device link replaces this file with
// definitions that return BT10Device::create, BTZ1Device::create and
// BT10SettingDevice::create with the same arguments.
#include "core/DeviceFactory.h"

#include "engine/Log.h"

namespace btframework {
namespace DeviceFactory {

namespace {
BTDevice* unavailable(const char* kind) {
    engine::log("DeviceFactory: no %s link available", kind);
    return nullptr;
}
} // namespace

BTDevice* createBT10Device(BTDeviceDelegate*, std::string&, std::string&) { return unavailable("BT10Device"); }
BTDevice* createBTZ1Device(BTDeviceDelegate*, std::string&, std::string&) { return unavailable("BTZ1Device"); }
BTDevice* createBT10SettingDevice(BTDeviceDelegate*, std::string&, std::string&) {
    return unavailable("BT10SettingDevice");
}

} // namespace DeviceFactory
} // namespace btframework
