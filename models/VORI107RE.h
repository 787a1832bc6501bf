#pragma once
// Instrument model Q107; its link speaks the short framed protocol.

#include "models/ModelBase.h"

class VORI107RE : public ModelBase {
public:
    static VORI107RE* create() { return createModel<VORI107RE>(); }
    bool init();

    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
    bool isWiringTester() override { return true; }
};
