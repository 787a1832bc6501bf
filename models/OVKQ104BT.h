#pragma once
// Instrument model Q104; its link speaks the framed protocol with length.

#include "models/ModelBase.h"

class OVKQ104BT : public ModelBase {
public:
    static OVKQ104BT* create() { return createModel<OVKQ104BT>(); }
    bool init();

    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
};
