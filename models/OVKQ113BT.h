#pragma once
// Instrument model Q113, the installation tester with loop and RCD tests.
// Its link speaks the framed protocol with length (BT10Device); it sends no
// commands, has no settings view and no memory download. Its records, data
// file body, data lists and drawing records come from the installation
// testers' shared code with Q113's tables (OVKQ113BTRecords.h, whose Field
// names the record fields).

#include "models/InstallationTester.h"
#include "models/RangeLimit.h"

class OVKQ113BT : public InstallationTester {
public:
    static OVKQ113BT* create() { return createModel<OVKQ113BT>(); }
    OVKQ113BT();
    bool init();

    // --- Model core ----------------------------------------------------------------
    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
    // A measuring transaction (notReport) switches the five limits off; a
    // report transaction reads them from the range settings.
    void onBeginTransaction(bool notReport) override;
    void onEndTransaction() override {}
    void onSuspendTransaction() override {}
    void onResumeTransaction() override {}
    bool isMinMaxEnabled() override { return true; }

    // User limits of the insulation ranges 100 V to 1000 V and of earth resistance.
    RangeLimit insuLimit100V;
    RangeLimit insuLimit250V;
    RangeLimit insuLimit500V;
    RangeLimit insuLimit1000V;
    RangeLimit earthLimit;
};
