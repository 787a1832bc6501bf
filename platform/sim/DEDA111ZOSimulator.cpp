/*
 * Plays the settings dialogue of an instrument: a setting command that arrives is stored and
 * echoed back as its acknowledgement, and a command with another code goes to the base class.
 * Faults are armed beforehand, by direct calls or as words through setFault, and take effect
 * inside onCommand, which checks the drop count before it stores or answers anything. The count
 * belongs to one connection, while stored values and armed faults outlast it.
 */
#include "sim/DEDA111ZOSimulator.h"

#include <cstdlib>
#include <initializer_list>

namespace sim {

namespace {

struct SettingCode {
    const char* code;
    int length;
};

// BM has the valid length 0, so a lookup result must be tested for being negative, not for being
// zero.
constexpr SettingCode CODES[] = {{"BA", 2}, {"BB", 2}, {"BC", 2}, {"BD", 2}, {"BE", 6}, {"BF", 5}, {"BG", 5},
                                 {"BH", 8}, {"BI", 6}, {"BJ", 3}, {"BK", 2}, {"BL", 3}, {"BM", 0}};

} // namespace

DEDA111ZOSimulator::DEDA111ZOSimulator(std::string serial, std::string address, Script script)
    : LengthFramedInstrument(NAME_KEY, std::move(serial), std::move(address), std::move(script)) {}

Script DEDA111ZOSimulator::defaultScript() {
    Script s;
    const auto tagged = [](const char* payload) { return std::string("DEDA111ZO,") + payload; };
    // The gap in seconds follows each line. With a first wait of 1.0 and six state lines at 0.2,
    // the first DATA line plays 2.2 s into the script.
    const auto lines = [&](std::initializer_list<const char*> payloads, double gap) {
        for (const char* p : payloads) s.line(tagged(p)).wait(gap);
    };
    s.wait(1.0);
    // A start line clears the panel state, so the state lines follow it.
    lines({"START,MEGG,", "VRNG,500V,", "COMP,ON,", "BZR,OFF,", "WARNING,OFF,", "LED,ON,"}, 0.2);
    lines({"DATA,MEGG,MEGG,,512.0", "DATA,MEGG,MEGG,,498.5", "DATA,MEGG,MEGG,,501.2,SAVE"}, 0.8);
    lines({"LED,OFF,", "END"}, 1.0);
    lines({"START,MEGG,", "VRNG,250V,", "COMP,ON,", "DATA,MEGG,MEGG,>,2000", "DATA,MEGG,MEGG,,0.150",
           "WARNING,RED,FAIL", "END", "WARNING,OFF,"},
          0.8);
    lines({"START,EARTH,", "DATA,EARTH,VOLT,AC,,12", "WARNING,YELLOW,", "DATA,EARTH,EARTH,,21.5,ON",
           "DATA,EARTH,EARTH,,21.3,H,ON", "WARNING,OFF,", "END"},
          0.8);
    lines({"START,VOLT,", "DATA,VOLT,VOLT,AC,,102", "DATA,VOLT,VOLT,DC,,-5.2", "END"}, 0.8);
    return s;
}

int DEDA111ZOSimulator::valueLength(const std::string& code) {
    for (const SettingCode& c : CODES) {
        if (code == c.code) return c.length;
    }
    return -1;
}

void DEDA111ZOSimulator::clearFaults() {
    clearIgnoredCommands();
    wrong_.clear();
    dropAfter_ = 0;
}

// Words are checked in full before anything changes, so apply = false only tells whether a step is
// valid. "clear" is taken here rather than left to the base, because wrong answers and the armed
// drop must go too.
bool DEDA111ZOSimulator::setFault(const std::vector<std::string>& words, bool apply) {
    if (words.size() == 1 && words[0] == "clear") {
        if (apply) clearFaults();
        return true;
    }
    if (words.size() == 2 && words[0] == "wronganswer") {
        if (apply) answerWrongly(words[1]);
        return true;
    }
    if ((words.size() == 2 || words.size() == 3) && words[0] == "dropwrite") {
        char* end = nullptr;
        const unsigned long n = std::strtoul(words[1].c_str(), &end, 10);
        // strtoul would wrap a negative number into a huge count, hence the test for '-'. An empty
        // word parses as 0 and is refused with it.
        if (*end != '\0' || n == 0 || words[1][0] == '-') return false;
        double seconds = 2.0;
        if (words.size() == 3) {
            seconds = std::strtod(words[2].c_str(), &end);
            // The negated range also refuses NaN, which strtod reads from "nan" and which fails
            // both comparisons.
            if (*end != '\0' || !(seconds >= 0 && seconds <= 3600)) return false;
        }
        if (apply) dropLinkAfter(n, seconds);
        return true;
    }
    return LengthFramedInstrument::setFault(words, apply);
}

void DEDA111ZOSimulator::onConnected() {
    LengthFramedInstrument::onConnected();
    // An armed drop stays armed across connections, and its n then counts from the first setting
    // command of the new one.
    commandsThisLink_ = 0;
}

void DEDA111ZOSimulator::onCommand(const std::string& command, const std::string& data) {
    if (valueLength(command) < 0) {
        LengthFramedInstrument::onCommand(command, data);
        return;
    }
    ++commandsThisLink_;
    // With n = 3 the third setting command is lost: neither stored nor acknowledged. The >=
    // matters when the fault is armed late: after five commands, n = 3 strikes at the sixth.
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
