#pragma once
// Instrument model Q102; its link speaks the framed protocol with length.

#include "models/ModelBase.h"

class OVKQ102RBT : public ModelBase {
public:
    static OVKQ102RBT* create() { return createModel<OVKQ102RBT>(); }
    bool init();

    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
};
