#include "models/OVKQ112BTCsvHeaders.h"

namespace {

constexpr const char* HEAD = "No,Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Status";

// A record with no header column for one of its fields (SPD field 11,
// EV/LOCK field 13, the RCD kinds' field 24, every value of EV/EARTH) is
// written all the same; its extra fields stand under no column.
const InstallationCsvBody::HeaderRow ROWS[] = {
    {"VOLTS", -1, nullptr, "L-PE[V],L-PE[Hz],L-N[V],N-PE[V]"},
    {"EV/VOLTS", -1, nullptr, "L1-L2[V],L1-L2[Hz],L2-L3[V],L3-L1[V]"},
    {"PHASE", -1, nullptr, "Mode,PHASE,L1-L2[V],L1-L2[Hz],L2-L3[V],L3-L1[V]"},
    {"EARTH", 10, "E-CHECK", "EARTH[Ω],MODE,Mains[V],Mains[Hz],L-PE,L-N,Wiring,COMP,COMP"},
    {"EARTH", -1, nullptr, "EARTH[Ω],MODE,Buzzer,COMP,LIVE[V]"},
    {"CONT", -1, nullptr, "CONT[Ω],0ADJ,Buzzer,COMP,LIVE[V]"},
    {"INSU", -1, nullptr, "INSU[MΩ],Out[V],TIME,1min[MΩ],DAR,PI,Range,Buzzer,COMP,LIVE[V]"},
    {"EV/INSU", -1, nullptr, "INSU[MΩ],Out[V],TIME,1min[MΩ],DAR,PI,Range,Buzzer,COMP,LIVE[V]"},
    {"SPD", -1, nullptr, "SPD[DCV],SPD[ACV]"},
    {"LOOP HIGH", -1, nullptr, "LOOP[Ω],PFC/PSC[A],-,-,Noise,Mains[V],Mains[Hz],L-PE,L-N,Wiring,Limit,Prot.,-,Mode,-"},
    {"LOOP ATT", -1, nullptr,
     "LOOP[Ω],PFC[A],PSC[A],L-N[Ω],Noise,Mains[V],Mains[Hz],L-PE,L-N,Wiring,Limit,Prot.,-,Mode,Pulse"},
    {"ELB", -1, nullptr, "RCD[ms],-,-,-,-,-,L-PE[V],L-PE[Hz],L-PE,L-N,Wiring,-,Mode,Idn,Phase"},
    {"ELB RAMP", -1, nullptr, "RCD[mA],-,-,-,-,-,L-PE[V],L-PE[Hz],L-PE,L-N,Wiring,-,Mode,Idn,Phase"},
    {"ELB AUTO", -1, nullptr,
     "x1/2_0[ms],x1/2_180[ms],x1_0[ms],x1_180[ms],Ramp_0[mA],Ramp_180[mA],L-PE[V],L-PE[Hz],L-PE,L-N,Wiring,-,Mode,Idn,"
     "Phase"},
    {"ELB Uc", -1, nullptr, "Uc[V],-,-,-,-,-,-,-,-,L-PE[V],L-PE[Hz],L-PE,L-N,Wiring,-,Mode,Idn,-,-"},
    {"EV/ELB", -1, nullptr, "AC_0[ms],AC_180[ms],-,-,Ramp[mA],-,L-PE[V],L-PE[Hz],L-PE,L-N,Wiring,-,Mode,Idn,Phase"},
    {"EV/CPLT", -1, nullptr, "Vtop[V],Vbase[V],DUTY[%],Freq[Hz],Max charge[A],CP State"},
    {"EV/LOCK", -1, nullptr, "LOCK[Ω],LOCK,UNLOCK[Ω],UNLOCK"},
};

const InstallationCsvBody::HeaderTable TABLE{HEAD, HEAD, ROWS};

} // namespace

const InstallationCsvBody::HeaderTable& OVKQ112BTCsvHeaders::table() { return TABLE; }
