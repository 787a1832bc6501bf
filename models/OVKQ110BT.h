#pragma once
// Instrument model Q110; its link speaks the framed protocol with length.

#include "models/ModelBase.h"

class OVKQ110BT : public ModelBase {
public:
    static OVKQ110BT* create() { return createModel<OVKQ110BT>(); }
    bool init();

    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
};
