/*
 * Connects the settings dialog's slot actions to the model, which does the saving and loading, and
 * to the store, which supplies the titles.
 */
#include "models/OVKQ112BTSetupFileManager.h"

#include "engine/CreateWith.h"
#include "models/OVKQ112BT.h"
#include "models/OVKQ112BTSetupStore.h"

OVKQ112BTSetupFileManager* OVKQ112BTSetupFileManager::create(bool saveMode, int slotCount, OVKQ112BT* model) {
    if (!model) return nullptr;
    return engine::createWith<OVKQ112BTSetupFileManager>([&](OVKQ112BTSetupFileManager& dialog) {
        // Pointer and retain go together, because the destructor releases whatever model_ holds.
        dialog.model_ = model;
        model->retain();
        return dialog.init(saveMode, slotCount, nullptr, nullptr);
    });
}

OVKQ112BTSetupFileManager::~OVKQ112BTSetupFileManager() {
    if (model_) model_->release();
}

std::string OVKQ112BTSetupFileManager::slotTitle(int slot) { return OVKQ112BTSetupStore::getSettingTitle(slot); }

void OVKQ112BTSetupFileManager::saveParam(int slot) {
    if (!model_ || !model_->saveSetupData(slot, pendingTitle())) return;
    // Reads the title back from the store, so the button shows what was kept; a failed save leaves
    // it unchanged.
    const std::string stored = slotTitle(slot);
    showSlotTitle(slot, stored);
}

void OVKQ112BTSetupFileManager::loadParam(int slot) {
    if (model_) model_->loadSetupData(slot);
}
