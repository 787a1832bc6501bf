/*
 * Creates one object of each listed model class and passes it straight to the model manager, in
 * the order written here. The whole list is the initialiser of a function-local static, so it runs
 * during the first call and the result is merely a flag.
 */
#include "models/ModelRegistration.h"

#include "core/ModelManager.h"
#include "models/DEDA111ZO.h"
#include "models/DUVA108DAV.h"
#include "models/OVKQ101RBT.h"
#include "models/OVKQ102RBT.h"
#include "models/OVKQ104BT.h"
#include "models/OVKQ105DLBT.h"
#include "models/OVKQ106BT.h"
#include "models/OVKQ109BT.h"
#include "models/OVKQ110BT.h"
#include "models/OVKQ112BT.h"
#include "models/OVKQ113BT.h"
#include "models/RAZI108ZA.h"
#include "models/RIRO103VU.h"
#include "models/VORI107RE.h"

void registerAllModels() {
    // C++ initialises a local static once, and a second thread that arrives meanwhile waits until
    // the list is complete. A new model belongs inside this lambda; outside it, each call would
    // register it again.
    static const bool done = [] {
        btframework::ModelManager::registerModel(RIRO103VU::create());
        btframework::ModelManager::registerModel(OVKQ106BT::create());
        btframework::ModelManager::registerModel(OVKQ105DLBT::create());
        btframework::ModelManager::registerModel(OVKQ104BT::create());
        btframework::ModelManager::registerModel(VORI107RE::create());
        btframework::ModelManager::registerModel(OVKQ102RBT::create());
        btframework::ModelManager::registerModel(RAZI108ZA::create());
        btframework::ModelManager::registerModel(OVKQ110BT::create());
        btframework::ModelManager::registerModel(DEDA111ZO::create());
        btframework::ModelManager::registerModel(OVKQ113BT::create());
        btframework::ModelManager::registerModel(OVKQ112BT::create());
        btframework::ModelManager::registerModel(OVKQ101RBT::create());
        btframework::ModelManager::registerModel(DUVA108DAV::create());
        btframework::ModelManager::registerModel(OVKQ109BT::create());
        return true;
    }();
    (void)done;
}
