#pragma once
// Instrument model Q113; its link speaks the framed protocol with length.

#include "models/ModelBase.h"
#include "models/OVKQ113BTDisplay.h"

class OVKQ113BT : public ModelBase {
public:
    static OVKQ113BT* create() { return createModel<OVKQ113BT>(); }
    bool init();

    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;

    // Instrument face (OVKQ113BTDisplay): the face of one record, rebuilt on
    // every frame; its animation state lives in display_ for the model's life.
    engine::Node* createDisplay(const std::string& record, bool, float dt) override {
        return display_.create(record, dt);
    }
    OVKQ113BTDisplay& display() { return display_; }

private:
    OVKQ113BTDisplay display_;
};
