#include "sim/OVKQ113BTSimulator.h"

#include "sim/InstallationSession.h"

namespace sim {

namespace {

constexpr const char* TAG = "OVKQ113BT,";

// Fields 2 to 15 of an RCD line: mains, wiring, UL, mode, IΔn, type, phase,
// remaining time and a spare field.
std::string rcdHead(const char* mode, const char* type, const char* phase) {
    return std::string("230,V,50.0,Hz,OK,OK,OK,50,") + mode + ",30mA," + type + "," + phase + ",0,";
}

// An automatic-sequence line: the first `done` results of the steps with
// their units, the unit of the running step, the others empty. The short
// form (28 to 33 fields) has the six x-steps; the long form adds the two
// DC 6 mA steps, which run first, in fields 30 to 33.
std::string autoLine(int done, bool longForm) {
    struct Step {
        int field;
        const char* value;
        const char* unit;
    };
    static const Step STEPS[] = {{30, "8", "ms"},  {32, "9", "ms"},  {16, "12", "ms"}, {18, "14", "ms"},
                                 {20, "16", "ms"}, {22, "17", "ms"}, {24, "21", "ms"}, {26, "22", "ms"}};
    std::vector<std::string> f(longForm ? 34 : 30);
    const int first = longForm ? 0 : 2;
    for (int i = first, n = 0; i < 8; ++i, ++n) {
        if (n < done) f[std::size_t(STEPS[i].field)] = STEPS[i].value;
        if (n <= done) f[std::size_t(STEPS[i].field + 1)] = STEPS[i].unit;
    }
    std::string out = rcdHead("AUTO", longForm ? "TYPE EV" : "TYPE AC", "0°/180°");
    for (std::size_t i = 16; i < f.size(); ++i) out += "," + f[i];
    return out;
}

std::vector<std::string> autoLines(bool longForm) {
    std::vector<std::string> lines;
    for (int done = 0; done <= (longForm ? 8 : 6); ++done) lines.push_back(autoLine(done, longForm));
    return lines;
}

const std::vector<InstallationSession::Test>& liveTests() {
    static const std::vector<InstallationSession::Test> tests = {
        {"VOLTS", {"229,V,50.0,Hz,229,V,0,V", "231,V,50.0,Hz,230,V,1,V"}, true},
        {"PHASE", {"400,V,50.0,Hz,401,V,399,V,1.2.3"}, true},
        {"EARTH", {"2W,12.5,Ω,0.0,V"}, false},
        {"CONT", {"OFF,ON,2.00,200mA,PASS,0.12,Ω,0.0,V", "OFF,ON,2.00,200mA,FAIL,3.40,Ω,0.0,V"}, false},
        {"INSU",
         {"500V,1.0,PASS,---,MΩ,0,V,0:00,,MΩ,,", "500V,1.0,PASS,520,MΩ,515,V,0:30,,MΩ,,",
          "500V,1.0,PASS,540,MΩ,516,V,1:00,540,MΩ,1.08,"},
         false},
        {"SPD", {"512,V,230,V"}, false},
        {"HIGH", {"230,V,50.0,Hz,OK,OK,OK,PASS,B16,L-PE,3P,1.44,L-PE,NO TRIP,0.35,Ω,1.25,A,0"}, false},
        {"ATT", {"230,V,50.0,Hz,OK,OK,OK,,B16,L-N,3P,,L-N,PULSE,0.41,Ω,560,A,0.57,kA,0.40,Ω,1"}, false},
        {"RCD", {rcdHead("x1", "TYPE AC", "0°(+)") + ",18,ms,"}, false},
        {"RCD", {rcdHead("RAMP", "TYPE A", "180°(-)") + ",21,mA,"}, false},
        {"RCD", {rcdHead("Uc", "TYPE AC", "0°(+)") + ",12.0,V,"}, false},
        {"RCD", autoLines(false), false},
        {"RCD", autoLines(true), false},
    };
    return tests;
}

} // namespace

OVKQ113BTSimulator::OVKQ113BTSimulator(std::string serial, std::string address)
    : OVKQ113BTSimulator(std::move(serial), std::move(address), defaultScript()) {}

OVKQ113BTSimulator::OVKQ113BTSimulator(std::string serial, std::string address, Script script)
    : LengthFramedInstrument(NAME_KEY, std::move(serial), std::move(address), std::move(script)) {}

std::vector<std::string> OVKQ113BTSimulator::liveLines(std::size_t shortenBy) {
    return InstallationSession::lines(TAG, liveTests(), shortenBy);
}

Script OVKQ113BTSimulator::script(const Faults& faults) {
    return InstallationSession::script(liveLines(faults.shortenBy), faults.dropAtLine, faults.dropSeconds);
}

} // namespace sim
