/*
 * Steps a link through its opening and closing exchange. doConnect and doDisconnect only start the
 * sequence; handshakeStep then sends the command of the current state, and handshakeReply moves on
 * when the matching answer arrives. Neither of those two looks at nextStep, so the caller must
 * hold a step back until tick has reached it. Received frames go to the protocol's doCommand,
 * while reading lines go straight to appendData.
 */
#include "core/BTHandshakeDevice.h"

#include <cstring>

#include "core/BTFrame.h"
#include "core/NativeInterface.h"
#include "engine/Log.h"

namespace btframework {

bool BTHandshakeDevice::init(BTDeviceDelegate* model, std::string& serial, std::string& address) {
    if (!BTDevice::init(model, serial, address)) return false;
    state = IDLE;
    return true;
}

void BTHandshakeDevice::onReceivedStxEtx(const char* payload, int length) { doCommand(payload, length); }

void BTHandshakeDevice::onReceivedCrlf(const char* line, int length) {
    appendData(NativeInterface::sjis2utf8(line, length));
}

bool BTHandshakeDevice::doConnect() {
    if (state == CONNECTED_STATE) return true;
    // The base calls this on each poll until it returns true. Leaving IDLE at once means the delay
    // is set a single time and not pushed back by every call.
    if (state == IDLE) {
        state = HANDSHAKE_SEND_OPEN;
        nextStep = tick + STEP_DELAY_MS;
    }
    return false;
}

bool BTHandshakeDevice::doDisconnect() {
    if (state == IDLE) return true;
    // Later calls return false while the goodbye runs; the reply to the closing command brings the
    // state back to IDLE, which ends it.
    if (state == CONNECTED_STATE) state = GOODBYE_SEND_B2;
    return false;
}

void BTHandshakeDevice::reset() {
    BTDevice::reset();
    // Back at IDLE, the next doConnect starts again from the opening command.
    state = IDLE;
}

bool BTHandshakeDevice::doDownloadData(BTDeviceDownloadDelegate*) { return false; }
bool BTHandshakeDevice::doDeleteData(BTDeviceCommandDelegate*) { return false; }

void BTHandshakeDevice::doBackgraund() {
    // The sequencer state does not move, so handshakeReply does not wait for this answer.
    if (status == CONNECTED) send("B2", 2);
}

void BTHandshakeDevice::doFourgraund() {
    if (status == CONNECTED) send("B1", 2);
}

void BTHandshakeDevice::applyDevSettings() {}
void BTHandshakeDevice::clearSettings() {}

bool BTHandshakeDevice::send(const char* payload, int length) {
    std::string frame;
    const bool framed = framing_ == Framing::Length ? BTFrame::lengthFrame(payload, length, frame)
                                                    : BTFrame::shortFrame(payload, length, frame);
    if (!framed) {
        engine::log("BTDevice: payload of %d characters refused (at most %d fit in a frame)", length,
                    framing_ == Framing::Length ? BTFrame::MAX_LENGTH_PAYLOAD : BTFrame::MAX_SHORT_PAYLOAD);
        return false;
    }
    BTDevice::send(reinterpret_cast<const unsigned char*>(frame.data()), static_cast<int>(frame.size()));
    // Starts the reply clock that replyOverdue reads: a frame sent at tick 5000 is overdue from
    // tick 8000 unless a reply clears it.
    sentTime = tick;
    return true;
}

bool BTHandshakeDevice::isReply(const char* frame, int length, const char* command) const {
    if (framing_ == Framing::Short) return BTFrame::startsWith(frame, length, command);
    // "0", the two length digits of a two-character payload, the command.
    const std::string prefix = std::string("007") + command;
    return BTFrame::startsWith(frame, length, prefix.c_str());
}

bool BTHandshakeDevice::handshakeStep() {
    const char* command = nullptr;
    switch (state) {
    case HANDSHAKE_SEND_OPEN: command = openCommand(); break;
    case HANDSHAKE_SEND_B1: command = "B1"; break;
    case GOODBYE_SEND_B2: command = "B2"; break;
    case GOODBYE_SEND_CLOSE: command = closeCommand(); break;
    default: return false;
    }
    // Every command here has two characters, which the fixed "007" in isReply relies on: 2 + 5 =
    // 7.
    send(command, 2);
    ++state; // to the state that waits for the reply
    return true;
}

bool BTHandshakeDevice::handshakeReply(const char* frame, int length) {
    const char* expected = nullptr;
    int next = state;
    switch (state) {
    case HANDSHAKE_WAIT_OPEN:
        expected = openCommand();
        next = HANDSHAKE_SEND_B1;
        break;
    case HANDSHAKE_WAIT_B1:
        expected = "B1";
        next = CONNECTED_STATE;
        break;
    case GOODBYE_WAIT_B2:
        expected = "B2";
        next = GOODBYE_SEND_CLOSE;
        break;
    case GOODBYE_WAIT_CLOSE:
        expected = closeCommand();
        next = IDLE;
        break;
    default: return false;
    }
    // An unexpected frame is used up without moving the state. sentTime stays set, so the wait can
    // still become overdue.
    if (!isReply(frame, length, expected)) return true;
    state = next;
    sentTime = 0;
    if (next == CONNECTED_STATE && pauseAfterB1_) nextStep = tick + STEP_DELAY_MS;
    return true;
}

} // namespace btframework
