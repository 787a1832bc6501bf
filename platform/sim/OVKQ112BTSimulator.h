#pragma once
// The installation tester OVKQ112BT (model Q112) on the framed protocol with
// length: its settings, kept as the data texts of the settings commands.
//
//   request          reply payload
//   B3 "1" / "0"     "B30"                   (transfer framing; reply ignored)
//   <code> "9"       <code> "9" + data       read: data of the code's layout
//   <code> "0" data  <code> "0"              write: data kept when its length is right
//   BB "0" clock     "BB0"                   clock set (text kept)
// e.g. "BJ9" -> "BJ902000" (STX "00DBJ902000" + checksum ETX).
// A write whose data has the wrong length is answered "<code>1" (refused).
// The memory: B5 "" -> "B5" + the number of stored records; B6 "nnn" ->
// "B6" + nnn + the record text (an index beyond the memory: "B6" + nnn alone).
//
// Reading lines of a live session (defaultScript): "OVKQ112BT," then the
// function code, the status and the values with their units, e.g.
//   OVKQ112BT,VOLTS,MEAS,230,V,50.0,Hz,230,V,0,V
//   OVKQ112BT,CONT,MEAS,OFF,ON,2.00,PASS,0.12,Ω,0.0
//   OVKQ112BT,ELB,MEAS,230,V,50.0,Hz,OK,OK,OK,-,x1,30mA,AC,0°(+),,,18,ms,
// Every test opens with a START line and closes with an END line (VOLTS,
// EV/VOLTS and PHASE close with their last reading under the status END).
//
// Fault switches, besides the base's (ignoreCommand: no reply at all):
//   shortReply(code)       the read reply lacks its last character;
//   shortReply(code, n)    only the n-th read of the code from now on does;
//   oddReply(code)         the reply is "<code>E": neither data nor "0";
//   setData(code, text)    the instrument holds that text (e.g. "70000");
//   badEchoes(n)           the next n B6 replies echo a wrong index;
//   dropLinkAfter(n, s)    the link falls for s seconds as the n-th command
//                          of this connection arrives; once.

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sim/LengthFramedInstrument.h"

namespace sim {

class OVKQ112BTSimulator : public LengthFramedInstrument {
public:
    static constexpr const char* NAME_KEY = "OVKQ112BT";

    explicit OVKQ112BTSimulator(std::string serial = "2212001", std::string address = "C4:7F:51:12:B0:01",
                                Script script = {});

    // A live session: every test function once (voltage, phase, earth, E-CHECK,
    // continuity, insulation, surge protector, RCD, ramp, auto sequence, the
    // charger's voltage, earth, insulation, RCD, control pilot and lock).
    static Script defaultScript();
    // The reading lines of defaultScript, in order.
    static const std::vector<std::string>& liveLines();

    // The instrument's factory data text of each settings code.
    static const std::map<std::string, std::string>& factoryData();

    const std::string& data(const std::string& code) const { return data_.at(code); }
    void setData(const std::string& code, const std::string& text) { data_[code] = text; }
    // Writes received, per code, in order.
    const std::map<std::string, std::vector<std::string>>& writes() const { return writes_; }
    const std::vector<std::string>& clockTexts() const { return clock_; }
    std::size_t commandsThisLink() const { return commandsThisLink_; }

    void setMemory(std::vector<std::string> records) { memory_ = std::move(records); }
    // A stored result as the B6 reply carries it after the echoed index: 24
    // fields, each led by ",": data number, two unused, the flag "01", date
    // YYYYMMDD, time hhmmss, function code, setting code, then values from
    // field 9 on (missing ones empty), e.g. ",3,0,0,01,20260315,101500,5,00,0.25,...".
    static std::string memoryRecord(int number, const std::string& function, const std::string& setting,
                                    const std::vector<std::string>& values);
    // The memory a new instrument holds: one continuity, insulation, voltage,
    // earth and RCD result.
    static std::vector<std::string> sampleMemory();
    // Announces a count other than the memory's size (e.g. above 999).
    void announceCount(int count) { announced_ = count; }
    void badEchoes(int n) { badEchoes_ = n; }
    // B6 requests received, as their index texts.
    const std::vector<std::string>& recordRequests() const { return requests_; }
    void shortReply(const std::string& code) { short_.insert(code); }
    void shortReply(const std::string& code, int nthRead) { shortOnRead_[code] = nthRead; }
    // Script faults besides the base's: "shortreply CODE [N]" (shortReply).
    bool setFault(const std::vector<std::string>& words, bool apply = true) override;
    void oddReply(const std::string& code) { odd_.insert(code); }
    void dropLinkAfter(std::size_t n, double seconds = 2.0) {
        dropAfter_ = n;
        dropSeconds_ = seconds;
    }
    void clearFaults();

    void onConnected() override;

protected:
    void onCommand(const std::string& command, const std::string& data) override;

private:
    std::map<std::string, std::string> data_;
    std::map<std::string, std::vector<std::string>> writes_;
    std::vector<std::string> clock_;
    std::set<std::string> short_, odd_;
    std::map<std::string, int> shortOnRead_; // reads to go until the short one
    std::vector<std::string> memory_, requests_;
    int announced_ = -1;
    int badEchoes_ = 0;
    std::size_t dropAfter_ = 0; // 0: never
    double dropSeconds_ = 2.0;
    std::size_t commandsThisLink_ = 0;
};

} // namespace sim
