/*
 * Gives the shared tester code this model's identity, column header and record tables, and creates
 * its link. When a transaction begins, one table of member pointers starts all five limits through
 * the same call.
 */
#include "models/OVKQ113BT.h"

#include "models/OVKQ113BTRecords.h"

namespace {

// Each limit's range code and the ceiling its bound must stay below.
struct LimitRow {
    RangeLimit OVKQ113BT::*limit;
    int code;
    double ceiling;
};
constexpr LimitRow LIMITS[] = {
    {&OVKQ113BT::insuLimit100V, 120, 209.95},  {&OVKQ113BT::insuLimit250V, 140, 209.95},
    {&OVKQ113BT::insuLimit500V, 150, 1049.05}, {&OVKQ113BT::insuLimit1000V, 160, 2099.05},
    {&OVKQ113BT::earthLimit, 200, 2099.05},
};

} // namespace

OVKQ113BT::OVKQ113BT()
    : InstallationTester(
          {"Q113", "OVKQ113BT", "Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Status"},
          OVKQ113BTRecords::tables()) {}

// --- Model core ------------------------------------------------------------------------

btframework::BTDevice* OVKQ113BT::createDevice(std::string& serialNo, std::string& address) {
    return createBT10Link(serialNo, address);
}

// The flag goes to begin() unchanged, so one loop serves measuring and report transactions. A
// limit missing from LIMITS would not be started here.
void OVKQ113BT::onBeginTransaction(bool notReport) {
    for (const LimitRow& row : LIMITS) (this->*row.limit).begin(notReport, row.code, row.ceiling);
}
