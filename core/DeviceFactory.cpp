// The device link classes behind the models' createDevice.
#include "core/DeviceFactory.h"

#include "core/BT10Device.h"
#include "core/BT10SettingDevice.h"
#include "core/BTZ1Device.h"

namespace btframework {
namespace DeviceFactory {

// Converting the link to BTDevice needs its full class definition, which callers that see only the
// forward declaration do not have.
BTDevice* createBT10Device(BTDeviceDelegate* delegate, std::string& serialNo, std::string& address) {
    return BT10Device::create(delegate, serialNo, address);
}

// The link comes back auto-released, so a caller that keeps it must retain it.
BTDevice* createBTZ1Device(BTDeviceDelegate* delegate, std::string& serialNo, std::string& address) {
    return BTZ1Device::create(delegate, serialNo, address);
}

BTDevice* createBT10SettingDevice(BTDeviceDelegate* delegate, std::string& serialNo, std::string& address) {
    return BT10SettingDevice::create(delegate, serialNo, address);
}

} // namespace DeviceFactory
} // namespace btframework
