/*
 * Turns measurement records into the CSV text of a data file. writeBody walks the records once,
 * remembers the Function of the last header row it wrote and asks headerRow for another when that
 * changes; headerRow joins the common head with the value columns found in TAILS.
 */
#include "models/OVKQ112BTCsvHeaders.h"

#include "core/StringUtils.h"

namespace {

struct Tail {
    const char* function;
    // Names from record field 9 on; a dash keeps the place of an unnamed column so that later
    // names stay above their fields.
    const char* columns;
};

// Value columns by Function (record field 7, compared whole).
constexpr Tail TAILS[] = {
    {"VOLTS", "L-PE[V],L-PE[Hz],L-N[V],N-PE[V]"},
    {"EV/VOLTS", "L1-L2[V],L1-L2[Hz],L2-L3[V],L3-L1[V]"},
    {"PHASE", "Mode,PHASE,L1-L2[V],L1-L2[Hz],L2-L3[V],L3-L1[V]"},
    {"EARTH", "EARTH[Ω],MODE,Buzzer,COMP,LIVE[V]"},
    {"CONT", "CONT[Ω],0ADJ,Buzzer,COMP,LIVE[V]"},
    {"INSU", "INSU[MΩ],Out[V],TIME,1min[MΩ],DAR,PI,Range,Buzzer,COMP,LIVE[V]"},
    {"EV/INSU", "INSU[MΩ],Out[V],TIME,1min[MΩ],DAR,PI,Range,Buzzer,COMP,LIVE[V]"},
    {"SPD", "SPD[DCV],SPD[ACV]"},
    {"LOOP HIGH", "LOOP[Ω],PFC/PSC[A],-,-,Noise,Mains[V],Mains[Hz],L-PE,L-N,Wiring,Limit,Prot.,-,Mode,-"},
    {"LOOP ATT", "LOOP[Ω],PFC[A],PSC[A],L-N[Ω],Noise,Mains[V],Mains[Hz],L-PE,L-N,Wiring,Limit,Prot.,-,Mode,Pulse"},
    {"ELB", "RCD[ms],-,-,-,-,-,L-PE[V],L-PE[Hz],L-PE,L-N,Wiring,-,Mode,Idn,Phase"},
    {"ELB RAMP", "RCD[mA],-,-,-,-,-,L-PE[V],L-PE[Hz],L-PE,L-N,Wiring,-,Mode,Idn,Phase"},
    {"ELB AUTO", "x1/2_0[ms],x1/2_180[ms],x1_0[ms],x1_180[ms],Ramp_0[mA],Ramp_180[mA],L-PE[V],L-PE[Hz],L-PE,L-N,"
                 "Wiring,-,Mode,Idn,Phase"},
    {"ELB Uc", "Uc[V],-,-,-,-,-,-,-,-,L-PE[V],L-PE[Hz],L-PE,L-N,Wiring,-,Mode,Idn,-,-"},
    {"EV/ELB", "AC_0[ms],AC_180[ms],-,-,Ramp[mA],-,L-PE[V],L-PE[Hz],L-PE,L-N,Wiring,-,Mode,Idn,Phase"},
    {"EV/CPLT", "Vtop[V],Vbase[V],DUTY[%],Freq[Hz],Max charge[A],CP State"},
    {"EV/LOCK", "LOCK[Ω],LOCK,UNLOCK[Ω],UNLOCK"},
};
// EARTH records with E-CHECK in field 10 carry mains and wiring values from field 11 on, so they
// need this row instead of the EARTH entry.
constexpr const char* EARTH_E_CHECK = "EARTH[Ω],MODE,Mains[V],Mains[Hz],L-PE,L-N,Wiring,COMP,COMP";
constexpr std::size_t MIN_FIELDS = 8;
constexpr const char* CRLF = "\r\n";

} // namespace

std::string OVKQ112BTCsvHeaders::headerRow(const std::string& function, const std::string& field10) {
    const std::string head = COMMON_HEAD;
    if (function == "EARTH" && field10 == "E-CHECK") return head + "," + EARTH_E_CHECK;
    for (const Tail& t : TAILS)
        if (function == t.function) return head + "," + t.columns;
    return head;
}

void OVKQ112BTCsvHeaders::writeBody(std::ostream& out, const std::vector<std::string>& records) {
    std::string function; // of the last header row written
    std::size_t n = 0;
    std::vector<std::string> f;
    for (const std::string& record : records) {
        ++n;
        f.clear();
        btframework::StringUtils::split(record, ",", f);
        // Field 7 is read next, so eight fields are the least a record needs.
        if (f.size() < MIN_FIELDS) continue;
        // Compared with the previous block only: VOLTS, CONT, VOLTS gives three header rows, the
        // last repeating the first.
        if (f[7] != function) {
            out << CRLF << headerRow(f[7], f.size() > 10 ? f[10] : "") << CRLF;
            function = f[7];
        }
        // The number goes in front, so record field 7 lands in the ninth column, under Function.
        out << n << "," << record << CRLF;
    }
}
