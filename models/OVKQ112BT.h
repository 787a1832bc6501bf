#pragma once
// Instrument model Q112; its link speaks the framed protocol with length.

#include "models/ModelBase.h"

class OVKQ112BT : public ModelBase {
public:
    static OVKQ112BT* create() { return createModel<OVKQ112BT>(); }
    bool init();

    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
};
