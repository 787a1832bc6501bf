/*
 * Runs a command queue on top of the hand-shake: a poll sends at most one queued command, received
 * frames come in through doCommand, and a matching reply goes to the delegate and makes room for
 * the next command. command_ holds the command in flight and is empty otherwise; with sentTime and
 * resendCount_ it decides between waiting, resending and dropping the link. polling must be called
 * regularly, since it drives both the sending and the time-outs.
 */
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

void BT10Device::send(const std::string& code, const std::string& data) {
    givenUp_.clear();
    commands_.push_back(code + data);
}

void BT10Device::doCommand(const char* frame, int length) {
    if (!frame) {
        if (handshakeStep() || state != DATA_MODE) return;
        if (!commands_.empty() && command_.empty()) {
            command_ = commands_.front();
            commands_.pop_front();
            // If the frame cannot be sent the command is forgotten, so that a later poll goes on
            // to the one behind it.
            if (!send(command_.data(), static_cast<int>(command_.size()))) command_.clear();
        }
        return;
    }
    if (handshakeReply(frame, length)) return;
    if (state == DATA_MODE) dataModeReply(frame, length);
}

void BT10Device::dataModeReply(const char* frame, int length) {
    if (command_.empty() || length < 5) return;
    // A reply with another code (an echo of "B1" after a return from the
    // background, say) is no answer to the command in flight.
    if (frame[3] != command_[0] || (command_.size() > 1 && frame[4] != command_[1])) return;
    if (auto* model = getDelegate()) {
        std::string code(frame + 3, 2);
        // Three characters before the code, 2 of code and 2 of checksum make 7: a 12-character
        // frame carries 5 characters of data, a 7-character frame none.
        std::string data = length > 7 ? std::string(frame + 5, static_cast<size_t>(length - 7)) : std::string();
        model->onReceived(code, data);
    }
    command_.clear();
    sentTime = 0;
    resendCount_ = 0;
}

void BT10Device::cancelCommands() {
    givenUp_.clear();
    commands_.clear();
    command_.clear();
    sentTime = 0;
    resendCount_ = 0;
}

void BT10Device::reset() {
    BTHandshakeDevice::reset();
    commands_.clear();
    command_.clear();
    resendCount_ = 0;
}

void BT10Device::dropLink() {
    BLE::Disconnect(_address);
    commands_.clear();
    command_.clear();
    state = IDLE;
}

void BT10Device::polling(float dt) {
    BTDevice::polling(dt);
    if (tick < nextStep) return;
    doCommand(nullptr, 0);
    if (commands_.empty() && command_.empty()) resendCount_ = 0;
    if (!replyOverdue()) return;
    if (state != DATA_MODE) dropLink();
    sentTime = 0;
    if (command_.empty()) return;
    // The count is compared before it grows: 0, 1 and 2 lead to a resend, 3 gives up.
    if (resendCount_++ >= MAX_RESENDS) {
        engine::log("[HAKI!!!]");
        resendCount_ = 0;
        // Taken before dropLink, which clears command_.
        givenUp_ = command_.substr(0, 2);
        dropLink();
    } else {
        engine::log("[RETRY!!!]");
        // Put back at the front so that it keeps its turn ahead of commands queued meanwhile.
        commands_.push_front(command_);
    }
    command_.clear();
}

} // namespace btframework
