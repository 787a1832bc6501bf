#pragma once
// Instrument model Q113; its link speaks the framed protocol with length.

#include "models/ModelBase.h"

class OVKQ113BT : public ModelBase {
public:
    static OVKQ113BT* create() { return createModel<OVKQ113BT>(); }
    bool init();

    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
};
