#pragma once
// Device link for the instruments of the framed protocol with length (frame
// format in BTFrame.h; hand-shake "10" then "B1", goodbye "B2" then "11",
// see BTHandshakeDevice.h).
//
// After the hand-shake the link is in data mode: commands the model queues
// with send(code, data) go out one at a time, the first 1,000 ms after the
// "B1" reply; a reply whose characters 4-5 repeat the code goes to the model's
// onReceived(code, data) (data: from character 6, less the 2 checksum digits).
// An unanswered frame times out after more than 2,999 ms: outside data mode
// the link is dropped; a data-mode command is sent again ("[RETRY!!!]") up to
// three times, and the fourth time-out (GIVE_UP_MS after the first sending)
// drops the link ("[HAKI!!!]"); getGivenUpCommand then names the command.
// A reply with another code is no answer: the time-out still runs for the
// command in flight. A lost link clears the queue. A command too long for a frame is dropped with a log line.

#include <deque>
#include <string>

#include "core/BTHandshakeDevice.h"

namespace btframework {

class BT10Device : public BTHandshakeDevice {
public:
    static constexpr int DATA_MODE = CONNECTED_STATE;
    // Resends of one data-mode command before the link is given up.
    static constexpr int MAX_RESENDS = 3;
    // How long a data-mode command may go unanswered, resends included.
    static constexpr uint64_t GIVE_UP_MS = REPLY_TIMEOUT_MS * (MAX_RESENDS + 1);

    BT10Device() : BTHandshakeDevice(Framing::Length, true) {}
    static BT10Device* create(BTDeviceDelegate* delegate, std::string& serial, std::string& address);
    bool init(BTDeviceDelegate* delegate, std::string& serial, std::string& address);

    // Queues code + data as one payload.
    void send(const std::string& code, const std::string& data) override;
    void polling(float dt) override;
    void doCommand(const char* frame, int length) override;
    // A lost link also forgets the commands of that link: one left in flight
    // would otherwise wait for a reply that never comes and hold the queue
    // after the next hand-shake.
    void reset() override;

    using BTHandshakeDevice::send;

    // Forgets every queued command and the one in flight, so that a reply
    // still on its way is no answer to anything: what an abandoned transfer
    // left behind is neither sent nor counted by the next one.
    void cancelCommands();

    int getPendingCount() const { return static_cast<int>(commands_.size()); }
    const std::string& getCommandInFlight() const { return command_; }
    // The code of the command whose time-outs dropped the link; "" when the
    // link was not dropped for that or a command was queued since.
    const std::string& getGivenUpCommand() const { return givenUp_; }

private:
    void dropLink();
    void dataModeReply(const char* frame, int length);

    std::deque<std::string> commands_; // pending data-mode commands
    std::string command_;              // the command in flight
    int resendCount_ = 0;
    std::string givenUp_;
};

} // namespace btframework
