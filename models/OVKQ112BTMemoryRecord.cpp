/*
 * Turns the split fields of an instrument reply into one line of text, either a CSV record or a
 * line of an .mrv2 file, and builds that file's header and name. Field 7 selects a pattern from a
 * constant table, and expand() fills in fields, localised texts and texts chosen for the record.
 * RCD records take a separate route because their layout depends on test mode and phase as well.
 * An unrecognised code gives an empty body, and both public converters then return an empty text.
 * No state is kept between calls.
 */
#include "models/OVKQ112BTMemoryRecord.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "core/LocalizedString.h"
#include "core/StringUtils.h"

namespace {

using Fields = std::vector<std::string>;

// Fields of a reply (see the header); the values stand in the patterns.
enum Field : std::size_t {
    NUMBER = 1,
    FLAG = 4,
    DATE = 5,
    TIME = 6,
    CODE = 7,
    // What this field means depends on CODE: "01" is 50V for an insulation record, 2W for earth,
    // MOTOR for phase and x1 for an RCD record.
    SETTING = 8,
    ROTATION = 16, // a phase record's result
    RATED_CURRENT = 19,
    RCD_PHASE = 21,
};

// Bodies are patterns: "{9}" is field 9, "{T:key}" the key's localised text,
// "{X}" (one capital letter) a text the converter chose for this record; every
// other character stands as it is.
struct Pattern {
    // Compared as exact text, not as a number, so "7" and "07" are different codes and "1B" needs
    // no conversion.
    const char* code;
    const char* body;
};

// An index past the end gives a shared empty string, so patterns may name fields that a short
// reply lacks. The result is a reference: it stays valid only while the field list is unchanged.
const std::string& field(const Fields& f, std::size_t i) {
    static const std::string none;
    return i < f.size() ? f[i] : none;
}

// Makes a single pass: inserted text is not scanned again, so braces in a field value come out
// unchanged. It also means a variable whose text holds "{...}" must be expanded before it is
// passed in. With field 9 = "0.25", "{9}Ω" gives "0.25Ω".
std::string expand(const char* pattern, const Fields& f, const std::map<char, std::string>& vars = {}) {
    std::string out;
    for (const char* p = pattern; *p; ++p) {
        if (*p != '{') {
            out += *p;
            continue;
        }
        const char* close = std::strchr(p, '}');
        // An opening brace without a closing one ends the output here; the text before it is kept.
        if (!close) break;
        const std::string token(p + 1, close);
        if (token.rfind("T:", 0) == 0) {
            out += btframework::LocalizedString::getString(token.c_str() + 2, "");
        } else if (token.size() == 1 && token[0] >= 'A' && token[0] <= 'Z') {
            // A letter without an entry adds nothing, which lets a caller set only the variables
            // its pattern uses.
            auto it = vars.find(token[0]);
            if (it != vars.end()) out += it->second;
        } else {
            out += field(f, std::size_t(std::atoi(token.c_str())));
        }
        // Leaves p on the closing brace; the loop's increment then steps past it.
        p = close;
    }
    return out;
}

// Returns null for an unknown code, so callers can tell "no row" from a row and decide whether to
// drop the record or fall back.
const char* lookup(const Pattern* table, std::size_t n, const std::string& code) {
    for (std::size_t i = 0; i < n; ++i)
        if (code == table[i].code) return table[i].body;
    return nullptr;
}
template <std::size_t N>
const char* lookup(const Pattern (&table)[N], const std::string& code) {
    return lookup(table, N, code);
}
// For optional parts: an unknown code becomes empty text instead of a null pointer, which must not
// be turned into a std::string.
template <std::size_t N>
std::string pick(const Pattern (&table)[N], const std::string& code) {
    const char* s = lookup(table, N, code);
    return s ? s : "";
}

// Test voltage of an insulation record (field 8).
constexpr Pattern VOLTAGES[] = {{"00", "25V"},  {"01", "50V"},  {"02", "100V"}, {"03", "125V"},
                                {"04", "250V"}, {"05", "500V"}, {"06", "1000V"}};

// --- CSV -----------------------------------------------------------------------------------------

constexpr Pattern CSV_BODIES[] = {
    {"7", "VOLTS,STBY,{9},{12},{10},{11}"},
    {"17", "EV/VOLTS,STBY,{9},{12},{10},{11}"},
    {"8", "PHASE,STBY,{M},{16},{9},{10},{11},{12}"},
    {"9", "EARTH,STBY,{9},{X},,,,,,,"},
    {"19", "EV/EARTH,STBY,{9},{X},,,,,,,"},
    {"5", "CONT,STBY,{9},,,"},
    {"6", "INSU,STBY,{9},,,{11},{13},{14},{V},,,"},
    {"16", "EV/INSU,STBY,{9},,,{11},{13},{14},{V},,,"},
    {"A", "SPD,STBY,{9},{10}"},
    {"1B", "EV/CPLT,STBY,{9},{10},{11},{12},{13},{14}"},
    {"1C", "EV/LOCK,STBY,{9},{11},{10},{12}"},
};
constexpr Pattern CSV_EARTH_METHODS[] = {{"00", "3W"}, {"01", "2W"}, {"02", "E-CHECK"}};

// RCD mode parts by setting code (field 8); auto mode by function and phase.
constexpr Pattern CSV_RCD_MODES[] = {
    {"00", ",STBY,{9}ms,,,,,,{15},{16},,,,,x1/2,"},
    {"01", ",STBY,{9}ms,,,,,,{15},{16},,,,,x1,"},
    {"10", " RAMP,STBY,{9}mA,,,,,,{15},{16},,,,,RAMP,"},
};
// Each row starts with the suffix of the function name, hence the leading blank or comma. Results
// at 0° come from fields 9, 11 and 13, those at 180° from 10, 12 and 14. The empty columns keep
// each result in its own place whichever phase was tested.
constexpr Pattern CSV_ELB_AUTO[] = {
    {"00", " AUTO,STBY,{9}ms,,{11}ms,,{13}mA,,{15},{16},,,,,AUTO,"},
    {"01", " AUTO,STBY,,{10}ms,,{12}ms,,{14}mA,{15},{16},,,,,AUTO,"},
    {"10", " AUTO,STBY,{9}ms,{10}ms,{11}ms,{12}ms,{13}mA,{14}mA,{15},{16},,,,,AUTO,"},
};
// The x1 times, reply fields 11 and 12, move to the first two value columns here, while the ramp
// current stays in the fifth.
constexpr Pattern CSV_EV_ELB_AUTO[] = {
    {"00", ",STBY,{11}ms,,,,{13}mA,,{15},{16},,,,,AUTO,"},
    {"10", ",STBY,{11}ms,{12}ms,,,{13}mA,,{15},{16},,,,,AUTO,"},
};
constexpr Pattern CSV_RCD_PHASES[] = {{"00", "0°,"}, {"01", "180°,"}, {"10", "0°/180°,"}};

// Joins name, mode part, rated current and phase. Mode "01" with field 9 = "25", 15 = "230", 16 =
// "50", 19 = "30" and phase "00" gives "ELB,STBY,25ms,,,,,,230,50,,,,,x1,30mA,0°,".
std::string csvRcd(const Fields& f, bool ev) {
    const std::string& mode = field(f, SETTING);
    const std::string& phase = field(f, RCD_PHASE);
    std::string part;
    if (mode == "20") {
        part = ev ? pick(CSV_EV_ELB_AUTO, phase) : pick(CSV_ELB_AUTO, phase);
    } else {
        part = pick(CSV_RCD_MODES, mode);
    }
    // An unknown mode (or auto phase) has no mode part: the name runs into the current.
    return (ev ? "EV/ELB" : "ELB") + expand(part.c_str(), f) + field(f, RATED_CURRENT) + "mA," +
           pick(CSV_RCD_PHASES, phase);
}

std::string csvBody(const Fields& f) {
    const std::string& code = field(f, CODE);
    if (code == "3" || code == "13") return csvRcd(f, code == "13");
    // The patterns reorder the reply to suit the CSV columns: a voltage record has its frequency
    // in field 12, yet "{12}" stands second among the values.
    const char* body = lookup(CSV_BODIES, code);
    if (!body) return "";
    std::map<char, std::string> vars;
    if (code == "9" || code == "19") {
        const char* method = lookup(CSV_EARTH_METHODS, field(f, SETTING));
        // An earth record with an unknown method is dropped, whereas an unknown insulation voltage
        // only leaves its column blank.
        if (!method) return "";
        vars['X'] = method;
    }
    vars['M'] = field(f, SETTING) == "01" ? "MOTOR" : "";
    vars['V'] = pick(VOLTAGES, field(f, SETTING));
    return expand(body, f, vars);
}

// Date and time cut from the joined date and time fields (short texts give short parts).
std::string cut(const std::string& s, std::size_t from, std::size_t n) {
    // The check is needed because substr throws when the start lies beyond the end of the text.
    return from < s.size() ? s.substr(from, n) : "";
}
// Joining first makes the result independent of where the reply splits the digits: "20240131" and
// "142530" give "2024/01/31" here and "14:25:30" in timeOf(). With both fields empty only the
// separators remain.
std::string dateOf(const Fields& f) {
    const std::string j = field(f, DATE) + field(f, TIME);
    return cut(j, 0, 4) + "/" + cut(j, 4, 2) + "/" + cut(j, 6, 2);
}
std::string timeOf(const Fields& f) {
    const std::string j = field(f, DATE) + field(f, TIME);
    return cut(j, 8, 2) + ":" + cut(j, 10, 2) + ":" + cut(j, 12, 2);
}

// --- .mrv2 ---------------------------------------------------------------------------------------

constexpr Pattern MRV2_BODIES[] = {
    {"5", "{T:mrv2.Q112.cont},,{9}Ω,,,,,,"},
    {"6", "{T:mrv2.Q112.insu}{V},{9}MΩ,1min:{11}MΩ,DAR:{13},PI:{14},,,"},
    {"16", "EV/{T:mrv2.Q112.insu}{V},{9}MΩ,1min:{11}MΩ,DAR:{13},PI:{14},,,"},
    {"7", "{T:mrv2.Q112.volt},,{9}V,L-N:{10}V,N-PE:{11}V,,{12}Hz,,"},
    {"17", "EV/{T:mrv2.Q112.volt},,{9}V,L2(N)-PE:{10}V,L1-L2:{11}V,,{12}Hz,,"},
    {"9", "{T:mrv2.Q112.earth}{M},,{9}Ω,,,,,,"},
    {"19", "EV/{T:mrv2.Q112.earth}{M},,{9}Ω,,,,,,"},
    {"A", "{T:mrv2.Q112.spd},,DC {9}V,AC {10}V,,,,,"},
    {"1B", "EV/{T:mrv2.Q112.CP},,CP STATE:{14},{T:mrv2.Q112.CP.maxc}:{13}A,Duty:{11}%,{12}Hz,Vtop:{9}V,"
           "Vbase:{10}V,"},
    {"1C", "EV/{T:mrv2.Q112.lock},,\"{T:mrv2.Q112.lock.lock}:{11},{T:mrv2.Q112.lock.unlock}:{12}\","
           "\"{T:mrv2.Q112.lock.lock}:{9}Ω,{T:mrv2.Q112.lock.unlock}:{10}Ω\",,,,,"},
};
constexpr const char* MRV2_PHASE_MOTOR = "{T:mrv2.Q112.phase.motor},,{R},,,,,,";
constexpr const char* MRV2_PHASE = "{T:mrv2.Q112.phase},,{R},L1-L2:{9}V,L2-L3:{10}V,L3-L1:{11}V,{12}Hz,,";
constexpr Pattern MRV2_VOLTAGES[] = {{"00", " 25V"},  {"01", " 50V"},  {"02", " 100V"}, {"03", " 125V"},
                                     {"04", " 250V"}, {"05", " 500V"}, {"06", " 1000V"}};
constexpr Pattern MRV2_EARTH_METHODS[] = {
    {"00", " {T:mrv2.Q112.earth.3W}"}, {"01", " {T:mrv2.Q112.earth.2W}"}, {"02", " {T:mrv2.Q112.earth.E-CHECK}"}};

constexpr Pattern MRV2_RCD_MODES[] = {{"00", " x1/2"}, {"01", " x1"}, {"10", " Ramp"}, {"20", " AUTO"}};
constexpr Pattern MRV2_RCD_PHASES[] = {{"00", "PHASE 0°"}, {"01", "PHASE 180°"}, {"10", "PHASE 0°/180°"}};
// Tails of the RCD family: single tests by mode, the rest by phase (field 21).
constexpr Pattern MRV2_ELB_SINGLE[] = {{"00", "{9}ms,,,,,,"}, {"01", "{9}ms,,,,,,"}, {"10", "{9}mA,,,,,,"}};
// Each RCD tail holds six commas outside quotes, so the column count is the same for every mode
// and phase. Commas inside a label such as "x1,0°" are quoted so that they do not split the
// column.
constexpr Pattern MRV2_ELB_AUTO[] = {
    {"00", "\"x1,0°:{11}ms\",,\"x1/2,0°:{9}ms\",,\"Ramp,0°:{13}mA\",,"},
    {"01", ",\"x1,180°:{12}ms\",,\"x1/2,180°:{10}ms\",,\"Ramp,0°:{14}mA\","},
};
constexpr const char* MRV2_ELB_AUTO_BOTH = "\"x1,0°:{11}ms\",\"x1,180°:{12}ms\",\"x1/2,0°:{9}ms\",\"x1/2,180°:{10}ms\","
                                           "\"Ramp,0°:{13}mA\",\"Ramp,0°:{14}mA\",";
constexpr Pattern MRV2_EV_ELB[] = {
    {"00", "\"x1,0°:{11}ms\",,,,\"Ramp,0°:{13}mA\",,"},
    {"10", "\"x1,0°:{11}ms\",\"x1,180°:{12}ms\",,,\"Ramp,0°:{13}mA\",,"},
};

// The tail is joined to the pattern before expand() runs, because its own placeholders would stay
// unexpanded if it were passed as a variable. EV records choose the tail by phase alone.
std::string mrv2Rcd(const Fields& f, bool ev) {
    const std::string& mode = field(f, SETTING);
    const std::string& phase = field(f, RCD_PHASE);
    std::string tail;
    if (ev) {
        tail = pick(MRV2_EV_ELB, phase);
    } else if (const char* single = lookup(MRV2_ELB_SINGLE, mode)) {
        tail = single;
    } else {
        const char* byPhase = lookup(MRV2_ELB_AUTO, phase);
        // Reached by phase "10" and by any other phase without a row; all six results are then
        // listed.
        tail = byPhase ? byPhase : MRV2_ELB_AUTO_BOTH;
    }
    const std::map<char, std::string> vars = {
        {'F', std::string(ev ? "EV/" : "") + btframework::LocalizedString::getString("mrv2.Q112.rcd", "")},
        {'M', pick(MRV2_RCD_MODES, mode)},
        {'P', pick(MRV2_RCD_PHASES, phase)}};
    return expand(("{F}{M},\"{19}mA, {P}\"," + tail).c_str(), f, vars);
}

// Searches for the sequence anywhere in the text, so surrounding characters do not matter. Text
// with neither sequence is passed on as received.
std::string phaseRotation(const std::string& f16) {
    if (f16.find("1.2.3") != std::string::npos) return btframework::LocalizedString::getString("Q112.phase.normal", "");
    if (f16.find("3.2.1") != std::string::npos)
        return btframework::LocalizedString::getString("Q112.phase.reversed", "");
    return f16;
}

std::string mrv2Body(const Fields& f) {
    const std::string& code = field(f, CODE);
    if (code == "3" || code == "13") return mrv2Rcd(f, code == "13");
    std::map<char, std::string> vars;
    // Phase records are handled apart from the table because the rotation must be translated first
    // and the motor test has a shorter layout without voltages.
    if (code == "8") {
        vars['R'] = phaseRotation(field(f, ROTATION));
        return expand(field(f, SETTING) == "01" ? MRV2_PHASE_MOTOR : MRV2_PHASE, f, vars);
    }
    const char* body = lookup(MRV2_BODIES, code);
    if (!body) return "";
    vars['V'] = pick(MRV2_VOLTAGES, field(f, SETTING));
    // The method row itself holds a "{T:...}" token, so it is expanded here before it goes in as a
    // variable. An unknown method leaves the plain earth title, and the record is still written,
    // unlike in csvBody().
    vars['M'] = expand(pick(MRV2_EARTH_METHODS, field(f, SETTING)).c_str(), f);
    return expand(body, f, vars);
}

} // namespace

// The fixed columns put the function name at index 7 and "STBY" at index 8, matching the record
// layout the display reads. The serial number comes from the caller, not from the reply.
std::string OVKQ112BTMemoryRecord::toCsv(const Fields& f, const std::string& serialNo) {
    if (f.size() < MIN_FIELDS) return "";
    const std::string body = csvBody(f);
    if (body.empty()) return "";
    return dateOf(f) + "," + timeOf(f) + ",-,-,DATA No." + field(f, NUMBER) + ",," + serialNo + "," + body;
}

std::string OVKQ112BTMemoryRecord::toMrv2(const Fields& f) {
    if (f.size() < MIN_FIELDS) return "";
    const std::string body = mrv2Body(f);
    if (body.empty()) return "";
    // A line break inside a field is written as a blank, as in the CSV files:
    // the file holds one line per record after "[DATA]".
    return btframework::StringUtils::oneLine(field(f, NUMBER) + "," + (field(f, FLAG) == "01" ? "ON" : "OFF") + "," +
                                             dateOf(f) + " " + timeOf(f) + "," + body);
}

// Builds everything up to and including "[DATA]", so record lines must follow directly. The same
// localised header text fills both header sections.
std::string OVKQ112BTMemoryRecord::mrv2Header(const std::tm& t) {
    const std::string header = btframework::LocalizedString::getString("mrv2.header", "");
    std::string out;
    auto line = [&out](const std::string& s) { out += s + CRLF; };
    line("[Model]");
    line(MODEL_NAME);
    line("");
    line("[Date]");
    // std::tm counts years from 1900 and months from 0, so tm_year 124 and tm_mon 0 print as
    // "2024/01".
    line(btframework::StringUtils::format("%d/%02d/%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                                          t.tm_hour, t.tm_min, t.tm_sec));
    line("");
    line("[Operator]");
    line("OVK Lumbo Advanced");
    line("");
    for (const char* section : {"[Header]", "[Custom_Header]"}) {
        line(section);
        // A text of several lines gives several lines, each with CR LF.
        std::vector<std::string> lines;
        btframework::StringUtils::split(header, "\n", lines);
        for (const std::string& l : lines) line(l);
        line("");
    }
    line("[DATA]");
    return out;
}

// Uses hyphens where the header has slashes and colons, since those cannot appear in a Windows
// file name. Names differ only by the second, so two files made within the same second get the
// same name.
std::string OVKQ112BTMemoryRecord::mrv2FileName(const std::tm& t) {
    return btframework::StringUtils::format("%s_%d-%02d-%02d-%02d-%02d-%02d.mrv2", MODEL_NAME, t.tm_year + 1900,
                                            t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}
