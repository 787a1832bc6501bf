/*
 * Simulates an instrument that has settings, a measurement memory and a clock besides its live
 * readings. onCommand() answers setting commands from data_ and memory commands from memory_, and
 * passes commands it does not know to the base class. Fault members set beforehand replace or
 * shorten those replies, and what the app asked for or wrote is logged along the way. The live
 * readings take a separate path: the test table becomes lines through InstallationSession, and
 * those become the default script.
 */
#include "sim/OVKQ112BTSimulator.h"

#include <cstdio>
#include <cstdlib>

#include "sim/InstallationSession.h"

namespace sim {

// Writes change data_, this simulator's own copy, while factoryData() stays fixed and keeps giving
// the lengths that writes are checked against.
OVKQ112BTSimulator::OVKQ112BTSimulator(std::string serial, std::string address, Script script)
    : LengthFramedInstrument(NAME_KEY, std::move(serial), std::move(address), std::move(script)), data_(factoryData()),
      memory_(sampleMemory()) {}

std::string OVKQ112BTSimulator::memoryRecord(int number, const std::string& function, const std::string& setting,
                                             const std::vector<std::string>& values) {
    std::vector<std::string> f(24); // fields 1 to 24
    f[0] = std::to_string(number);
    f[1] = f[2] = "0";
    f[3] = "01";
    f[4] = "20260315";
    char time[8];
    // Derives a distinct time from the number: 1 gives 100100 and 75 gives 111500. The hour stays
    // within 10 to 19, so times repeat after 600 records.
    std::snprintf(time, sizeof time, "%02d%02d%02d", 10 + number / 60 % 10, number % 60, 0);
    f[5] = time;
    f[6] = function;
    f[7] = setting;
    // Sixteen places remain after the first eight fields; values beyond them are dropped, and
    // missing ones stay empty.
    for (std::size_t i = 0; i < values.size() && 8 + i < f.size(); ++i) f[8 + i] = values[i];
    std::string record;
    // A comma goes before every field, the first too, so the record can follow the index in a B6
    // reply directly.
    for (const std::string& field : f) record += "," + field;
    return record;
}

std::vector<std::string> OVKQ112BTSimulator::sampleMemory() {
    return {
        memoryRecord(1, "5", "00", {"0.25"}),
        memoryRecord(2, "6", "05", {"550", "", "552", "", "1.00", "1.20"}),
        memoryRecord(3, "7", "00", {"230", "229", "1", "50.0"}),
        memoryRecord(4, "9", "00", {"12.5"}),
        memoryRecord(5, "3", "01", {"22", "", "", "", "", "", "231", "50.0", "", "", "30", "", "00"}),
    };
}

namespace {

constexpr const char* TAG = "OVKQ112BT,";

// The line fields 2 to 15 of an RCD line: mains, wiring, mode, IΔn, type, phase.
std::string rcdHead(const char* mode, const char* phase) {
    // Ends in an empty field with no comma after it, so whatever is appended must begin with a
    // comma.
    return std::string("230,V,50.0,Hz,OK,OK,OK,-,") + mode + ",30mA,AC," + phase + ",,";
}

// An auto-sequence line: the first `steps` results with their units, the
// unit of the running step, the rest empty; then line fields 28 and 29.
std::string autoLine(int steps) {
    static const char* const VALUES[6] = {"12", "14", "16", "17", "21", "22"};
    static const char* const UNITS[6] = {"ms", "ms", "ms", "ms", "mA", "mA"};
    std::string out = rcdHead("AUTO", "0°/180°");
    for (int i = 0; i < 6; ++i) {
        // The unit runs one step ahead of the results: autoLine(2) adds 12,ms,14,ms and then an
        // empty value with ms, followed by three empty pairs.
        out += std::string(",") + (i < steps ? VALUES[i] : "") + "," + (i <= steps ? UNITS[i] : "");
    }
    return out + ",,";
}

const std::vector<InstallationSession::Test>& liveTests() {
    static const std::vector<InstallationSession::Test> tests = {
        {"VOLTS", {"229,V,50.0,Hz,229,V,0,V", "231,V,50.0,Hz,230,V,1,V"}, true},
        {"PHASE", {"400,V,50.0,Hz,401,V,399,V,1.2.3,NORMAL"}, true},
        {"EARTH", {"2W,12.5,Ω,0.0,V,ON,100,PASS"}, false},
        {"EARTH", {"E-CHECK,25.3,Ω,230,V,50.0,Hz,OK,OK,OK,PASS,100"}, false},
        {"CONT", {"OFF,ON,2.00,PASS,0.12,Ω,0.0", "OFF,ON,2.00,FAIL,3.40,Ω,0.0"}, false},
        {"INSU",
         {"500V,ON,1.0,,---,MΩ,0,V,0:00,,,,", "500V,ON,1.0,PASS,520,MΩ,515,V,0:30,,MΩ,,",
          "500V,ON,1.0,PASS,540,MΩ,516,V,1:00,540,MΩ,1.08,"},
         false},
        {"SPD", {"512,V,0,V,0.0,V"}, false},
        {"ELB", {rcdHead("x1", "0°(+)") + ",18,ms,"}, false},
        {"ELB", {rcdHead("RAMP", "180°(-)") + ",21,mA,"}, false},
        {"ELB", {autoLine(0), autoLine(1), autoLine(2), autoLine(3), autoLine(4), autoLine(5), autoLine(6)}, false},
        {"EV/VOLTS", {"400,V,50.0,Hz,401,V,399,V"}, true},
        {"EV/EARTH", {"2W,8.4,Ω,0.0,V,ON,100,PASS"}, false},
        {"EV/INSU", {"500V,ON,1.0,PASS,>1000,MΩ,520,V,0:10,,MΩ,,"}, false},
        {"EV/ELB", {rcdHead("x1", "0°") + ",19,ms,23,ms,,,,,24,mA,,,,"}, false},
        {"EV/CPLT", {"9.0,V,-12.0,V,26.7,%,1000,Hz,16,A,B", "6.0,V,-12.0,V,26.7,%,1000,Hz,16,A,C"}, true},
        {"EV/LOCK", {"0.85,Ω,PASS,1.20,Ω,PASS,"}, false},
    };
    return tests;
}

} // namespace

const std::vector<std::string>& OVKQ112BTSimulator::liveLines() {
    static const std::vector<std::string> lines = InstallationSession::lines(TAG, liveTests());
    return lines;
}

Script OVKQ112BTSimulator::defaultScript() { return InstallationSession::script(liveLines()); }

// The keys decide which commands onCommand() treats as settings, and the length of each text is
// the length a write must have.
const std::map<std::string, std::string>& OVKQ112BTSimulator::factoryData() {
    static const std::map<std::string, std::string> texts = {
        {"BA", "0409"},
        {"BC", "050"},
        {"BD", "050"},
        {"BK", "1"},
        {"BE", "1111111111"},
        {"BF", "0000011"},
        {"BG", "00200002000200002000020001000020000"},
        {"BH", "00001000010000100001000020000400060"},
        {"BI", "11111111111111111111"},
        {"BJ", "02000"},
        {"BL", "111"},
        {"BM", "010000100001000"},
        {"BN", "00500"},
        {"BO", "0"},
        {"BP", "00000000000000000000"},
    };
    return texts;
}

// Also empties the request log, but leaves settings, memory, the write and clock logs and the base
// class's timing faults as they are. An announced_ of -1 means the real record count is reported.
void OVKQ112BTSimulator::clearFaults() {
    clearIgnoredCommands();
    short_.clear();
    shortOnRead_.clear();
    odd_.clear();
    dropAfter_ = 0;
    badEchoes_ = 0;
    announced_ = -1;
    requests_.clear();
}

bool OVKQ112BTSimulator::setFault(const std::vector<std::string>& words, bool apply) {
    if ((words.size() == 2 || words.size() == 3) && words[0] == "shortreply") {
        // Zero stands for an absent count. An explicit count below 1 is refused, which includes
        // text that is no number, since atoi turns that into 0.
        const int nth = words.size() == 3 ? std::atoi(words[2].c_str()) : 0;
        if (words.size() == 3 && nth < 1) return false;
        if (apply) nth == 0 ? shortReply(words[1]) : shortReply(words[1], nth);
        return true;
    }
    return LengthFramedInstrument::setFault(words, apply);
}

void OVKQ112BTSimulator::onConnected() {
    LengthFramedInstrument::onConnected();
    // Makes dropAfter_ count commands within one connection.
    commandsThisLink_ = 0;
}

void OVKQ112BTSimulator::onCommand(const std::string& command, const std::string& data) {
    const bool settings = data_.count(command) != 0;
    const bool memory = command == "B5" || command == "B6";
    if (!settings && !memory && command != "B3" && command != "BB") {
        LengthFramedInstrument::onCommand(command, data);
        return;
    }
    ++commandsThisLink_;
    // The drop takes the place of the reply: with dropAfter_ at 3, two commands are handled and
    // the third cuts the link. Resetting it first makes this happen once, not again after a
    // reconnection.
    if (dropAfter_ != 0 && commandsThisLink_ >= dropAfter_) {
        dropAfter_ = 0;
        dropLink(dropSeconds_);
        return;
    }
    if (odd_.count(command)) {
        sendFrame(command + "E");
        return;
    }
    if (command == "B3") {
        sendFrame("B30");
        return;
    }
    if (command == "B5") {
        sendFrame("B5" + std::to_string(announced_ >= 0 ? announced_ : int(memory_.size())));
        return;
    }
    if (command == "B6") {
        // Logged before any fault applies, so garbled requests are in the list too.
        requests_.push_back(data);
        const int index = std::atoi(data.c_str());
        if (badEchoes_ > 0) {
            --badEchoes_;
            char wrong[8];
            // Answers with the next index instead of the requested one: 004 is answered as 005,
            // and 999 wraps to 000 to keep three digits.
            std::snprintf(wrong, sizeof wrong, "%03d", (index + 1) % 1000);
            sendFrame(std::string("B6") + wrong + "garbled");
            return;
        }
        // The index counts from 0 while sample records are numbered from 1. An index past the end
        // gets a reply with no record after it.
        const std::string record = index < int(memory_.size()) ? memory_[std::size_t(index)] : "";
        sendFrame("B6" + data + record);
        return;
    }
    if (command == "BB") {
        // The clock text is kept as received and acknowledged without a check.
        clock_.push_back(data);
        sendFrame("BB0");
        return;
    }
    // Data 9 reads a setting: BC is answered with BC9050 while it holds its factory text.
    if (data == "9") {
        std::string text = data_[command];
        bool cut = short_.count(command) != 0;
        // Counts down the reads of this command; a count of 2 lets the first through whole and
        // cuts the second, then the entry goes. Commands in short_ are cut on every read.
        if (auto nth = shortOnRead_.find(command); nth != shortOnRead_.end() && --nth->second == 0) {
            cut = true;
            shortOnRead_.erase(nth);
        }
        // Shortens the local copy, so the stored setting stays whole.
        if (cut && !text.empty()) text.pop_back();
        sendFrame(command + "9" + text);
        return;
    }
    if (!data.empty() && data[0] == '0') {
        const std::string value = data.substr(1);
        // Refused values are logged as well, since this comes before the length check.
        writes_[command].push_back(value);
        // Length is the one thing checked. For BC, data 0100 stores 100 and returns BC0, while 010
        // leaves two characters, returns BC1 and changes nothing.
        if (value.size() != factoryData().at(command).size()) {
            sendFrame(command + "1");
            return;
        }
        data_[command] = value;
        sendFrame(command + "0");
        return;
    }
    // Data that is neither a read nor a write, empty data included, gets the same refusal as a
    // wrong length.
    sendFrame(command + "1");
}

} // namespace sim
