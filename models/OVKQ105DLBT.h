#pragma once
// Instrument model Q105; its link speaks the framed protocol with length.

#include "models/ModelBase.h"

class OVKQ105DLBT : public ModelBase {
public:
    static OVKQ105DLBT* create() { return createModel<OVKQ105DLBT>(); }
    bool init();

    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
};
