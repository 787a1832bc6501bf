/*
 * Writes a parameter set to the instrument one command at a time, as a state machine driven by
 * polling. While a write is pending and no reply is awaited, a poll turns the parameter at
 * stepIndex_ into a value text and sends it through doCommand, which moves from the send state to
 * the waiting state. The reply comes back through doCommand too and clears settingWait_, which
 * releases the next parameter. States outside the setting range go to the inherited hand-shake. A
 * write ends in finishWrite, in the reply to BM, or in failWrite.
 */
#include "core/BT10SettingDevice.h"

#include "core/BLE.h"
#include "core/BTFrame.h"
#include "core/SettingData.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"

namespace btframework {

// One row per setting code, read for sending, for the length check and for recognising the reply.
// A new code also needs a place in commandForState's list, at the position its send state implies.
struct BT10SettingDevice::Command {
    const char* code;
    int sendState; // the wait state follows it
    int width;     // of the value text; 0: no value (BM)
    const char* defaultText;
    const char* replyPrefix;
};

namespace {

// Index of the set's own parameter that chooses full-scale values.
constexpr std::size_t FULL_SCALE_PARAM = 23;
// The step index at which BL's reply completes the write.
constexpr int LAST_STEP = 23;

std::string withoutFirstDot(std::string value) {
    auto dot = value.find('.');
    if (dot != std::string::npos) value.erase(dot, 1);
    return value;
}

// "25" at width 5 becomes "00025". A longer text is not cut, which lets sendSetting notice the
// wrong length.
std::string filled(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), '0') + text;
}

std::string onOff(const std::string& value, const char* on, const char* off, const std::string& other) {
    if (value == "on") return on;
    if (value == "off") return off;
    return other;
}

// BJ and BL: the entry of the code's on/off list at a position.
std::string switchText(const SettingData& set, const std::string& code, int position, const std::string& v) {
    SettingDataRepository list = set.params.getByCode(code);
    if (position < 0 || static_cast<std::size_t>(position) >= list.size()) return v;
    const SettingParam& entry = list[static_cast<std::size_t>(position)];
    // Number 2 with "on" gives "021", the 3 characters BJ and BL need; a two-digit number would
    // give 4 and lead to the default text.
    return "0" + std::to_string(entry.number) + onOff(entry.value, "1", "0", v);
}

} // namespace

const BT10SettingDevice::Command* BT10SettingDevice::commandForCode(const std::string& code) {
    // A reply prefix starts with the whole frame length in hexadecimal: 3 length characters, 2 of
    // code, the value width and 2 checksum digits. BE has width 6, which makes 13, so "00D". The
    // row without a code ends the search.
    static const Command commands[] = {
        {"BA", 301, 2, "99", "009BA"},    {"BB", 303, 2, "99", "009BB"},       {"BC", 305, 2, "99", "009BC"},
        {"BD", 307, 2, "99", "009BD"},    {"BE", 309, 6, "909999", "00DBE"},   {"BF", 311, 5, "99999", "00CBF"},
        {"BG", 313, 5, "99999", "00CBG"}, {"BH", 315, 8, "90999999", "00FBH"}, {"BI", 317, 6, "999999", "00DBI"},
        {"BJ", 319, 3, "909", "00ABJ"},   {"BK", 321, 2, "99", "009BK"},       {"BL", 323, 3, "909", "00ABL"},
        {"BM", 325, 0, nullptr, "007BM"}, {nullptr, 0, 0, nullptr, nullptr},
    };
    if (code.empty()) return nullptr;
    for (const Command* c = commands; c->code; ++c) {
        if (code == c->code) return c;
    }
    return nullptr;
}

const BT10SettingDevice::Command* BT10SettingDevice::commandForState(int s) {
    if (s < SETTING_FIRST || s > SETTING_LAST) return nullptr;
    static const char* const codes[] = {"BA", "BB", "BC", "BD", "BE", "BF", "BG", "BH", "BI", "BJ", "BK", "BL", "BM"};
    // Integer division brings a send state and its waiting state to the same entry: 309 and 310
    // both give 4, "BE".
    return commandForCode(codes[(s - SETTING_FIRST) / 2]);
}

BT10SettingDevice* BT10SettingDevice::create(BTDeviceDelegate* delegate, std::string& serial, std::string& address) {
    return engine::createAutoreleased<BT10SettingDevice>(delegate, serial, address);
}

bool BT10SettingDevice::init(BTDeviceDelegate* model, std::string& serial, std::string& address) {
    return BTHandshakeDevice::init(model, serial, address);
}

BT10SettingDevice::~BT10SettingDevice() { forgetSettings(); }

bool BT10SettingDevice::getWait() { return settingWait_; }

void BT10SettingDevice::setSettings(SettingData* set) {
    if (!set || !set->params.hasAtLeast(SETTING_COUNT)) {
        engine::log("BT10SettingDevice: settings refused: %zu parameters, %zu needed",
                    set ? set->params.size() : static_cast<std::size_t>(0), SETTING_COUNT);
        return;
    }
    engine::assignRetained(settings, set);
    clearSettings();
    writeResult_ = WRITE_WRITING;
}

// Leaves the kept set and writeResult_ alone, so calling it by itself starts a set that is still
// kept again from its first parameter.
void BT10SettingDevice::clearSettings() {
    stepIndex_ = 0;
    settingWait_ = false;
    applyPending_ = true;
}

void BT10SettingDevice::forgetSettings() {
    engine::safeRelease(settings);
    settings = nullptr;
}

std::string BT10SettingDevice::buildValueText(const SettingData& set, std::size_t index) {
    const SettingParam* param = set.getParam(index);
    if (!param) return std::string();
    const std::string v = withoutFirstDot(param->value);
    const SettingParam* scale = set.getParam(FULL_SCALE_PARAM);
    // Only the exact text "off" selects the fixed values; with the parameter missing, the set's
    // own values are used.
    const bool fixedScale = scale && scale->value == "off";
    const int i = static_cast<int>(index);
    const std::string& code = param->code;
    if (code == "BA" || code == "BB" || code == "BC" || code == "BD")
        return onOff(param->value, "01", "00", filled(v, 2));
    // Index 6 with "12.5" gives "0", "2" and "0125", together "020125".
    if (code == "BE") return "0" + std::to_string(i - 4) + filled(fixedScale ? "2000" : v, 4);
    if (code == "BF") return filled(fixedScale ? "2000" : v, 5);
    if (code == "BG") return filled(fixedScale ? "4500" : v, 5);
    if (code == "BH") return "0" + std::to_string(i - 10) + filled(v, 6);
    if (code == "BI") return filled(v, 6);
    if (code == "BJ") return switchText(set, "BJ", i - 15, v);
    if (code == "BK") return filled(onOff(param->value, "1", "0", v), 2);
    if (code == "BL") return switchText(set, "BL", i - 19, v);
    return std::string();
}

void BT10SettingDevice::applyDevSettings() {
    if (!settings) return;
    const SettingParam* param = settings->getParam(static_cast<std::size_t>(stepIndex_));
    if (!param) {
        // A set whose last BL command does not stand where the writer expects
        // it: the end of the set ends the write.
        finishWrite();
        return;
    }
    const Command* cmd = commandForCode(param->code);
    if (cmd) {
        std::string text = buildValueText(*settings, static_cast<std::size_t>(stepIndex_));
        state = cmd->sendState;
        settingWait_ = true;
        // For BM the text is empty but data() is still not null, and doCommand sends nothing on a
        // null pointer.
        doCommand(text.data(), static_cast<int>(text.size()));
    }
    // Moves on before the reply comes, so the reply to BL at index 22 finds 23 here, which is
    // LAST_STEP. A parameter without a command also passes through here, with the wait flag left
    // clear for the next poll.
    ++stepIndex_;
}

void BT10SettingDevice::sendSetting(const Command& cmd, const char* text, int length) {
    std::string payload = cmd.code;
    if (cmd.width > 0) {
        if (text && length == cmd.width) {
            payload.append(text, static_cast<std::size_t>(length));
        } else {
            // "123456" for BF has 6 characters instead of 5, so "BF99999" is sent.
            payload += cmd.defaultText;
        }
    }
    send(payload.data(), static_cast<int>(payload.size()));
}

void BT10SettingDevice::finishWrite() {
    state = CONNECTED_STATE;
    applyPending_ = false;
    // Set before the event goes out, so that a listener asking for the result finds it done.
    writeResult_ = WRITE_DONE;
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_STOP_WAIT);
}

void BT10SettingDevice::settingReply(const Command& cmd, const char* frame, int length) {
    // A frame that does not match leaves sentTime as it is, so the time-out for the awaited reply
    // keeps running.
    if (!BTFrame::startsWith(frame, length, cmd.replyPrefix)) return;
    sentTime = 0;
    const std::string code = cmd.code;
    if (code == "BM") {
        settingWait_ = false;
        applyPending_ = false;
        writeResult_ = WRITE_DONE;
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_STOP_WAIT);
        // This state lies outside the setting range, so the next poll reaches handshakeStep and
        // the goodbye begins.
        state = GOODBYE_SEND_B2;
        return;
    }
    if (code == "BL" && stepIndex_ >= LAST_STEP) {
        finishWrite(); // the wait flag stays set until the next clearSettings()
        return;
    }
    // The state stays at its waiting value; the cleared flag is what lets a later poll send the
    // next parameter.
    settingWait_ = false;
}

void BT10SettingDevice::doCommand(const char* text, int length) {
    if (const Command* cmd = commandForState(state)) {
        // The empty call from polling ends here, so no hand-shake step is taken in the middle of a
        // write.
        if (!text) return;
        if (state == cmd->sendState) {
            sendSetting(*cmd, text, length);
            state = cmd->sendState + 1;
        } else {
            settingReply(*cmd, text, length);
        }
        return;
    }
    if (text) {
        handshakeReply(text, length);
    } else {
        handshakeStep();
    }
}

void BT10SettingDevice::abandonWrite() {
    BLE::Disconnect(_address);
    failWrite();
}

void BT10SettingDevice::failWrite() {
    // Tested before the flag is cleared. A time-out in the goodbye after BM finds it already
    // clear, so the result stays Done.
    if (applyPending_) writeResult_ = WRITE_FAILED;
    settingWait_ = false;
    state = IDLE;
    stepIndex_ = 0;
    applyPending_ = false;
    forgetSettings();
}

void BT10SettingDevice::reset() {
    // After abandonWrite the flag is clear, so a reset that follows does not fail the same write
    // twice. The log line comes before failWrite because that sets the step index to 0.
    if (applyPending_) {
        engine::log("BT10SettingDevice: link lost at step %d; write abandoned", stepIndex_);
        failWrite();
    }
    BTHandshakeDevice::reset();
}

void BT10SettingDevice::polling(float dt) {
    BTDevice::polling(dt);
    if (tick < nextStep) return;
    if (!settingWait_ && settings && applyPending_) applyDevSettings();
    doCommand(nullptr, 0);
    if (!replyOverdue()) return;
    // In the connected state an overdue frame only has its timer stopped; the link is kept.
    if (state != CONNECTED_STATE) {
        engine::log("BT10SettingDevice: no reply in state %d; link dropped", state);
        abandonWrite();
    }
    sentTime = 0;
}

} // namespace btframework
