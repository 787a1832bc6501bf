/*
 * Runs the short framed link from a periodic poll: a due step goes through doCommand without a
 * frame and moves the hand-shake on, while a received frame takes the same entry as a reply.
 */
#include "core/BTZ1Device.h"

#include "core/BLE.h"

namespace btframework {

BTZ1Device* BTZ1Device::create(BTDeviceDelegate* delegate, std::string& serial, std::string& address) {
    return engine::createAutoreleased<BTZ1Device>(delegate, serial, address);
}

bool BTZ1Device::init(BTDeviceDelegate* model, std::string& serial, std::string& address) {
    return BTHandshakeDevice::init(model, serial, address);
}

void BTZ1Device::doCommand(const char* frame, int length) {
    if (frame) {
        handshakeReply(frame, length);
    } else {
        handshakeStep();
    }
}

void BTZ1Device::polling(float dt) {
    BTDevice::polling(dt);
    // Overdue replies are looked for only on a due step, so a timeout can be noticed later than it
    // happens.
    if (tick < nextStep) return;
    doCommand(nullptr, 0);
    if (!replyOverdue()) return;
    if (state != CONNECTED_STATE) {
        BLE::Disconnect(_address);
        state = IDLE;
    }
    sentTime = 0;
}

} // namespace btframework
