#pragma once
// Device link for the instruments of the short framed protocol (frame format
// in BTFrame.h; hand-shake "Z1" then "B1", goodbye "B2" then "Z2", see
// BTHandshakeDevice.h). There is no data mode and no resend: once connected
// the instrument only sends reading lines, and frames are ignored. A frame
// unanswered for more than 2,999 ms outside the connected state drops the link.

#include <string>

#include "core/BTHandshakeDevice.h"

namespace btframework {

class BTZ1Device : public BTHandshakeDevice {
public:
    BTZ1Device() : BTHandshakeDevice(Framing::Short, false) {}
    static BTZ1Device* create(BTDeviceDelegate* delegate, std::string& serial, std::string& address);
    bool init(BTDeviceDelegate* delegate, std::string& serial, std::string& address);

    void polling(float dt) override;
    void doCommand(const char* frame, int length) override;
};

} // namespace btframework
