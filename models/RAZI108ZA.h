#pragma once
// Instrument model Q108; its link speaks the short framed protocol.

#include "models/ModelBase.h"

class RAZI108ZA : public ModelBase {
public:
    static RAZI108ZA* create() { return createModel<RAZI108ZA>(); }
    bool init();

    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
    bool isWiringTester() override { return true; }
};
