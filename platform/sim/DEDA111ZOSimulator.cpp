#include "sim/DEDA111ZOSimulator.h"

namespace sim {

namespace {

struct SettingCode {
    const char* code;
    int length;
};

constexpr SettingCode kCodes[] = {{"BA", 2}, {"BB", 2}, {"BC", 2}, {"BD", 2}, {"BE", 6}, {"BF", 5}, {"BG", 5},
                                  {"BH", 8}, {"BI", 6}, {"BJ", 3}, {"BK", 2}, {"BL", 3}, {"BM", 0}};

} // namespace

DEDA111ZOSimulator::DEDA111ZOSimulator(std::string serial, std::string address, Script script)
    : LengthFramedInstrument(kNameKey, std::move(serial), std::move(address), std::move(script)) {}

Script DEDA111ZOSimulator::defaultScript() {
    Script s;
    s.wait(1.0).line("DEDA111ZO,START").wait(1.0).line("DEDA111ZO,END");
    return s;
}

int DEDA111ZOSimulator::valueLength(const std::string& code) {
    for (const SettingCode& c : kCodes) {
        if (code == c.code) return c.length;
    }
    return -1;
}

void DEDA111ZOSimulator::clearFaults() {
    clearIgnoredCommands();
    wrong_.clear();
    dropAfter_ = 0;
}

void DEDA111ZOSimulator::onConnected() {
    LengthFramedInstrument::onConnected();
    commandsThisLink_ = 0;
}

void DEDA111ZOSimulator::onCommand(const std::string& command, const std::string& data) {
    if (valueLength(command) < 0) {
        LengthFramedInstrument::onCommand(command, data);
        return;
    }
    ++commandsThisLink_;
    if (dropAfter_ != 0 && commandsThisLink_ >= dropAfter_) {
        dropAfter_ = 0;
        dropLink(dropSeconds_);
        return;
    }
    if (command == "BM") {
        settings_.clear();
    } else {
        settings_[command].push_back(data);
    }
    // The wrong answer names the code after this one, so it looks like a reply
    // to a different command.
    sendFrame((wrong_.count(command) ? std::string(command == "BA" ? "BB" : "BA") : command) + data);
}

} // namespace sim
