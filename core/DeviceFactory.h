#pragma once
// Seam between the models and the device link classes: each model's
// createDevice asks here for the link object its instrument speaks. The
// definitions live beside the link classes (BT10Device, BTZ1Device,
// BT10SettingDevice); each returns the link auto-released, with the given
// delegate, serial number and address, or null when it cannot be made.

#include <string>

namespace btframework {

class BTDevice;
class BTDeviceDelegate;

namespace DeviceFactory {

// Framed protocol with length.
BTDevice* createBT10Device(BTDeviceDelegate* delegate, std::string& serialNo, std::string& address);
// Short framed protocol.
BTDevice* createBTZ1Device(BTDeviceDelegate* delegate, std::string& serialNo, std::string& address);
// Framed protocol with length that also writes instrument settings.
BTDevice* createBT10SettingDevice(BTDeviceDelegate* delegate, std::string& serialNo, std::string& address);

} // namespace DeviceFactory
} // namespace btframework
