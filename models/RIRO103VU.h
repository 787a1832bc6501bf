#pragma once
// Instrument model Q103; its link speaks the framed protocol with length.

#include "models/ModelBase.h"

class RIRO103VU : public ModelBase {
public:
    static RIRO103VU* create() { return createModel<RIRO103VU>(); }
    bool init();

    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
};
