#pragma once
// The settings side of the voltage, earth and insulation tester DEDA111ZO
// (model Q111) on the framed protocol with length.
//
// Setting commands, one frame each: the code and a value text of the code's
// fixed length, e.g. "BA01" (STX "009BA01" + checksum ETX). The instrument
// keeps the value and acknowledges with a frame that repeats the command,
// whose first five characters the app matches ("009BA"). "BM" (no value)
// resets the settings and is acknowledged as "007BM".
//
//   code  value length      code  value length
//   BA-BD 2                 BI    6
//   BE    6                 BJ    3
//   BF    5                 BK    2
//   BG    5                 BL    3
//   BH    8                 BM    0
//
// A command whose value has the wrong length is still acknowledged (the
// instrument ignores its value), as the real one does.
//
// Fault switches, besides the base's (ignoreCommand: no answer to a code):
//   answerWrongly(code)    the acknowledgement of that code carries another
//                          code, so the app never sees its reply prefix;
//   dropLinkAfter(n, s)    the link falls for s seconds as the n-th setting
//                          command of this connection arrives (a drop during
//                          a write); once.
// As script steps ("fault ..."): noanswer CODE, wronganswer CODE,
// dropwrite N [SECONDS], and clear (clearFaults).

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sim/LengthFramedInstrument.h"

namespace sim {

class DEDA111ZOSimulator : public LengthFramedInstrument {
public:
    static constexpr const char* NAME_KEY = "DEDA111ZO";

    explicit DEDA111ZOSimulator(std::string serial = "1911001", std::string address = "C4:7F:51:11:10:01",
                                Script script = defaultScript());

    // A session of every function: per measurement a start line, the
    // panel-state lines (test voltage, LED, comparator, buzzer, warning), the
    // readings and an end line: an insulation test at 500V closed by a save
    // line, one over range with a failed comparator ("FAIL"), an earth test
    // with its earth-voltage check and the yellow warning, and AC and DC
    // voltage readings.
    static Script defaultScript();

    // The values received per code, in order of arrival (every command heard,
    // also one answered wrongly; an ignored command is not heard).
    const std::map<std::string, std::vector<std::string>>& settings() const { return settings_; }
    // Setting commands received on this connection.
    std::size_t settingCommands() const { return commandsThisLink_; }

    void answerWrongly(const std::string& code) { wrong_.insert(code); }
    void dropLinkAfter(std::size_t n, double seconds = 2.0) {
        dropAfter_ = n;
        dropSeconds_ = seconds;
    }
    void clearFaults();
    bool setFault(const std::vector<std::string>& words, bool apply = true) override;

    // The fixed value length of a setting code, or -1 for no setting code.
    static int valueLength(const std::string& code);

    void onConnected() override;

protected:
    void onCommand(const std::string& command, const std::string& data) override;

private:
    std::map<std::string, std::vector<std::string>> settings_;
    std::set<std::string> wrong_;
    std::size_t dropAfter_ = 0; // 0: never
    double dropSeconds_ = 2.0;
    std::size_t commandsThisLink_ = 0;
};

} // namespace sim
