#pragma once
// Instrument model Q109; its link speaks the short framed protocol.

#include "models/ModelBase.h"

class OVKQ109BT : public ModelBase {
public:
    static OVKQ109BT* create() { return createModel<OVKQ109BT>(); }
    bool init();

    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
};
