#include "core/BT10Device.h"

#include "core/BLE.h"
#include "core/BTDeviceDelegate.h"
#include "engine/Log.h"

namespace btframework {

BT10Device* BT10Device::create(BTDeviceDelegate* delegate, std::string& serial, std::string& address) {
    return engine::createAutoreleased<BT10Device>(delegate, serial, address);
}

bool BT10Device::init(BTDeviceDelegate* model, std::string& serial, std::string& address) {
    return BTHandshakeDevice::init(model, serial, address);
}

void BT10Device::send(const std::string& code, const std::string& data) { commands.push_back(code + data); }

void BT10Device::doCommand(const char* frame, int length) {
    if (!frame) {
        if (handshakeStep() || state != DATA_MODE) return;
        if (!commands.empty() && command.empty()) {
            command = commands.front();
            commands.pop_front();
            if (!send(command.data(), static_cast<int>(command.size()))) command.clear();
        }
        return;
    }
    if (handshakeReply(frame, length)) return;
    if (state == DATA_MODE) dataModeReply(frame, length);
}

void BT10Device::dataModeReply(const char* frame, int length) {
    if (command.empty() || length < 5) return;
    // A reply with another code (an echo of "B1" after a return from the
    // background, say) is no answer to the command in flight.
    if (frame[3] != command[0] || (command.size() > 1 && frame[4] != command[1])) return;
    if (auto* model = getDelegate()) {
        std::string code(frame + 3, 2);
        std::string data = length > 7 ? std::string(frame + 5, static_cast<size_t>(length - 7)) : std::string();
        model->onReceived(code, data);
    }
    command.clear();
    sentTime = 0;
    resendCount = 0;
}

void BT10Device::reset() {
    BTHandshakeDevice::reset();
    commands.clear();
    command.clear();
    resendCount = 0;
}

void BT10Device::dropLink() {
    BLE::Disconnect(_address);
    commands.clear();
    command.clear();
    state = IDLE;
}

void BT10Device::polling(float dt) {
    BTDevice::polling(dt);
    if (tick < nextStep) return;
    doCommand(nullptr, 0);
    if (commands.empty() && command.empty()) resendCount = 0;
    if (!replyOverdue()) return;
    if (state != DATA_MODE) dropLink();
    sentTime = 0;
    if (command.empty()) return;
    if (resendCount++ >= MAX_RESENDS) {
        engine::log("[HAKI!!!]");
        resendCount = 0;
        dropLink();
    } else {
        engine::log("[RETRY!!!]");
        commands.push_front(command);
    }
    command.clear();
}

} // namespace btframework
