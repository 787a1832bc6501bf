#pragma once
// Instrument model Q106; its link speaks the short framed protocol.

#include "models/ModelBase.h"

class OVKQ106BT : public ModelBase {
public:
    static OVKQ106BT* create() { return createModel<OVKQ106BT>(); }
    bool init();

    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
};
