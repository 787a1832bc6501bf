#pragma once
// Device link of model Q111: the framed protocol with length (hand-shake and
// goodbye as in BTHandshakeDevice.h; the "B1" reply enters the connected state
// without a pause) with a settings writer in place of a command queue.
//
// setSettings(set) arms the writer; from the next poll on it sends one setting
// command per parameter, in list order, each in its send state (odd, 301-325)
// and then waiting for its reply (even, 302-326). A parameter of no setting
// code is skipped. The reply to BL with the step index at 23 or more ends the
// write (connected state, "EVENT_STOP_WAIT"); a BM parameter ends it wherever
// it stands ("EVENT_STOP_WAIT", then the goodbye). A command unanswered for
// more than 2,999 ms drops the link and abandons the write.
//
// Value texts (V = the value with its first "." removed; "filled" = zeros on
// the left up to the width, a longer text kept whole; a text of the wrong
// length is replaced by the code's default):
//   BA-BD  "on" 01, "off" 00, else V filled to 2         default "99"
//   BE     "0", index-4, V filled to 4 (p23 "off": 2000) default "909999"
//   BF     V filled to 5 (p23 "off": 2000)               default "99999"
//   BG     V filled to 5 (p23 "off": 4500)               default "99999"
//   BH     "0", index-10, V filled to 6                  default "90999999"
//   BI     V filled to 6                                 default "999999"
//   BJ/BL  of getByCode's entry index-15 / index-19: "0", its number, "1" on
//          or "0" off                                    default "909"
//   BK     "on" 1, "off" 0, else V; filled to 2          default "99"
//   BM     no value: the fixed frame "007BM26"
// (p23 is the set's 24th parameter, an app setting that chooses full-scale
// values.)
//
// The device keeps a reference to the set while it writes, so the owner may
// replace its own set meanwhile. A set of fewer than 24 parameters is refused.
//
// The outcome of the last write is kept (getWriteResult, atomic, so that the
// range-setup view's connect waiter may read it): Writing from setSettings
// on, Done when "EVENT_STOP_WAIT" is posted, Failed when the write was
// abandoned (a command unanswered, or the link lost while writing). A failed
// write posts no "EVENT_STOP_WAIT": the views show the failure from here.

#include <atomic>
#include <cstddef>
#include <string>

#include "core/BTHandshakeDevice.h"

namespace btframework {

class SettingData;

class BT10SettingDevice : public BTHandshakeDevice {
public:
    // 301 (send BA), 302 (wait for BA), ... 325 (send BM), 326.
    static constexpr int SETTING_FIRST = 301;
    static constexpr int SETTING_LAST = 326;
    // Parameters the writer reads: the last one (index 23) is the app's own.
    static constexpr std::size_t SETTING_COUNT = 24;
    static constexpr const char* EVENT_STOP_WAIT = "EVENT_STOP_WAIT";

    enum WriteResult { WRITE_NONE = 0, WRITE_WRITING, WRITE_DONE, WRITE_FAILED };

    BT10SettingDevice() : BTHandshakeDevice(Framing::Length, false) {}
    static BT10SettingDevice* create(BTDeviceDelegate* delegate, std::string& serial, std::string& address);
    bool init(BTDeviceDelegate* delegate, std::string& serial, std::string& address);
    ~BT10SettingDevice() override;

    // Sends the command of the parameter at the step index.
    void applyDevSettings() override;
    // Keeps the set (a reference is taken) and arms the writer; a null set or
    // one of fewer than 24 parameters is refused and changes nothing.
    void setSettings(SettingData* settings) override;
    // Step index 0, wait flag clear, write pending.
    void clearSettings() override;
    void polling(float dt) override;
    bool getWait() override;
    // In a send state the text is the value text to send, in a waiting state
    // a received frame; with none it takes a hand-shake or goodbye step.
    void doCommand(const char* text, int length) override;
    // A lost link abandons a write in progress (Failed).
    void reset() override;

    // The value text of the parameter at index of a set (before the length check).
    static std::string buildValueText(const SettingData& settings, std::size_t index);

    int getStepIndex() const { return stepIndex_; }
    bool isApplyPending() const { return applyPending_; }
    SettingData* getSettings() const { return settings; }
    WriteResult getWriteResult() const { return static_cast<WriteResult>(writeResult_.load()); }

private:
    struct Command;
    static const Command* commandForCode(const std::string& code);
    static const Command* commandForState(int state);
    void sendSetting(const Command& cmd, const char* text, int length);
    void settingReply(const Command& cmd, const char* frame, int length);
    void abandonWrite();
    // Clears the write (index 0, flags, the set), Failed when one was pending.
    void failWrite();
    void finishWrite();
    void forgetSettings();

    int stepIndex_ = 0;
    bool settingWait_ = false;
    bool applyPending_ = false;
    SettingData* settings = nullptr; // retained while kept
    std::atomic<int> writeResult_{WRITE_NONE};
};

} // namespace btframework
