#pragma once
// The named-sets dialog of Q112's settings: the three slots of
// OVKQ112BTSetupStore in the dialog of widgets' SettingsEditor (heading,
// back buttons, three slot buttons, a title box and the confirmations).
// Yes in save mode stores the model's edited block under the slot with the
// typed title (the toast "Q112.message7"); Yes in load mode loads the slot
// into the model, which rebuilds the setup view with the notice
// "Q112.message6". A slot without a title cannot be loaded. The model is
// retained while the dialog lives.

#include "widgets/SettingsEditor.h"

class OVKQ112BT;

class OVKQ112BTSetupFileManager : public btframework::SettingsEditor {
public:
    static constexpr int SLOTS = 3;

    static OVKQ112BTSetupFileManager* create(bool saveMode, int slotCount, OVKQ112BT* model);
    ~OVKQ112BTSetupFileManager() override;

    std::string slotTitle(int slot) override;
    void saveParam(int slot) override;
    void loadParam(int slot) override;

private:
    OVKQ112BT* model_ = nullptr;
};
