#pragma once
// What the three protocol links share: the framing of what they send, the
// hand-shake and goodbye sequencer, and the Shift-JIS reading lines.
//
// Protocol states:
//   10 idle; 1 send the opening command, 2 wait for its reply; 3 send "B1",
//   4 wait; 5 connected; 6 send "B2", 7 wait; 8 send the closing command,
//   9 wait; then idle again.
// Framing with length: opening "10", closing "11", replies recognised by
// "007" + the command ("00710", "007B1", ...). Short framing: "Z1" and "Z2",
// replies recognised by the command itself. Steps are taken on the polls at or
// after the next-step time, the first one 1,000 ms after doConnect.
// Every frame sent sets the sent time; every accepted reply clears it. What a
// time-out does is each protocol's own.

#include <cstdint>
#include <string>

#include "core/BTDevice.h"

namespace btframework {

class BTHandshakeDevice : public BTDevice {
public:
    enum class Framing { Length, Short };
    enum State : int {
        HANDSHAKE_SEND_OPEN = 1,
        HANDSHAKE_WAIT_OPEN = 2,
        HANDSHAKE_SEND_B1 = 3,
        HANDSHAKE_WAIT_B1 = 4,
        CONNECTED_STATE = 5,
        GOODBYE_SEND_B2 = 6,
        GOODBYE_WAIT_B2 = 7,
        GOODBYE_SEND_CLOSE = 8,
        GOODBYE_WAIT_CLOSE = 9,
        IDLE = 10,
    };
    static constexpr uint64_t STEP_DELAY_MS = 1000;
    static constexpr uint64_t REPLY_TIMEOUT_MS = 3000;

    // The received frame goes to doCommand.
    void onReceivedStxEtx(const char* payload, int length) override;
    // Converted from Shift-JIS and handed to appendData.
    void onReceivedCrlf(const char* line, int length) override;
    // Connected: true. Idle: the hand-shake begins 1,000 ms later.
    bool doConnect() override;
    // Idle: true. Connected: the goodbye begins.
    bool doDisconnect() override;
    void reset() override;
    bool doDownloadData(BTDeviceDownloadDelegate* delegate) override;
    virtual bool doDeleteData(BTDeviceCommandDelegate* delegate);
    // While connected, "B2" (or "B1") goes out at once, outside the sequencer.
    void doBackgraund() override;
    void doFourgraund() override;
    void applyDevSettings() override;
    void clearSettings() override;

    using BTDevice::send;
    // Frames and writes a payload; false (nothing sent) when it does not fit
    // in a frame (BTFrame::MAX_LENGTH_PAYLOAD / MAX_SHORT_PAYLOAD).
    bool send(const char* payload, int length);
    // The sequencer: a received frame (or the text to send, for the settings
    // writer), or null for a step.
    virtual void doCommand(const char* frame, int length) = 0;

    int getState() const { return state; }

protected:
    BTHandshakeDevice(Framing framing, bool pauseAfterB1) : framing_(framing), pauseAfterB1_(pauseAfterB1) {}

    bool init(BTDeviceDelegate* delegate, std::string& serial, std::string& address);
    // The step of a hand-shake or goodbye sending state; false in other states.
    bool handshakeStep();
    // A reply in a hand-shake or goodbye waiting state (ignored unless it is
    // the expected one); false in other states.
    bool handshakeReply(const char* frame, int length);
    // True when the frame answers the command.
    bool isReply(const char* frame, int length, const char* command) const;
    bool replyOverdue() const { return sentTime != 0 && tick - sentTime >= REPLY_TIMEOUT_MS; }

    uint64_t nextStep = 0;
    uint64_t sentTime = 0;
    int state = IDLE;

private:
    const char* openCommand() const { return framing_ == Framing::Length ? "10" : "Z1"; }
    const char* closeCommand() const { return framing_ == Framing::Length ? "11" : "Z2"; }

    Framing framing_;
    // The framing with length waits 1,000 ms after the "B1" reply before
    // the first data-mode command.
    bool pauseAfterB1_;
};

} // namespace btframework
