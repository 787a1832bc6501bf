#pragma once
// Instrument model Q101; its link speaks the short framed protocol.

#include "models/ModelBase.h"

class OVKQ101RBT : public ModelBase {
public:
    static OVKQ101RBT* create() { return createModel<OVKQ101RBT>(); }
    bool init();

    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
};
