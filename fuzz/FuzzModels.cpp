/*
 * Turns a number into a new instrument model through a constant table of factory functions, and
 * prepares a clean link for harnesses that run one. The table's length also sets the wrap-around
 * of indexes, so adding or moving an entry changes which model a saved input picks.
 */
#include "FuzzModels.h"

#include "FuzzEnvironment.h"
#include "core/BLE.h"
#include "core/BTDevice.h"

#include "models/DEDA111ZO.h"
#include "models/DUVA108DAV.h"
#include "models/ModelRegistration.h"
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

namespace fuzzing {

namespace {

using Factory = btframework::ModelDelegate* (*)();

template <typename Model>
btframework::ModelDelegate* makeOne() {
    // The derived pointer converts to the base here, giving every class the one function type the
    // table needs.
    return Model::create();
}

// In the registry's lookup order, so that seeds name a model by its place.
const Factory FACTORIES[] = {
    makeOne<RIRO103VU>,  makeOne<OVKQ106BT>,  makeOne<OVKQ105DLBT>, makeOne<OVKQ104BT>, makeOne<VORI107RE>,
    makeOne<OVKQ102RBT>, makeOne<RAZI108ZA>,  makeOne<OVKQ110BT>,   makeOne<DEDA111ZO>, makeOne<OVKQ113BT>,
    makeOne<OVKQ112BT>,  makeOne<OVKQ101RBT>, makeOne<DUVA108DAV>,  makeOne<OVKQ109BT>,
};

} // namespace

std::size_t FuzzModels::count() { return std::size(FACTORIES); }

// Any byte is valid: with 14 entries, 255 wraps to 3, OVKQ104BT.
btframework::ModelDelegate* FuzzModels::make(std::size_t index) { return FACTORIES[index % count()](); }

void FuzzModels::registerAll() { registerAllModels(); }

simhost::SimulatedHost& FuzzModels::freshLink() {
    // These two are static, so replacing the host alone would not clear them.
    btframework::BLE::clearBuffers();
    btframework::BTDevice::clearLastConnectedAddress();
    // Destroys the previous host, so references to it from earlier calls dangle.
    return FuzzEnvironment::get().freshHost();
}

} // namespace fuzzing
