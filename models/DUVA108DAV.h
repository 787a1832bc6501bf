#pragma once
// Instrument model R108U; its link speaks the short framed protocol.

#include "models/ModelBase.h"

class DUVA108DAV : public ModelBase {
public:
    static DUVA108DAV* create() { return createModel<DUVA108DAV>(); }
    bool init();

    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
    bool isWiringTester() override { return true; }
};
