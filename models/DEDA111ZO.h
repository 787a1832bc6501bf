#pragma once
// Instrument model Q111; its link speaks the framed protocol with length, with instrument settings written by the app.

#include "models/ModelBase.h"

class DEDA111ZO : public ModelBase {
public:
    static DEDA111ZO* create() { return createModel<DEDA111ZO>(); }
    bool init();

    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
};
