#pragma once
// The process-wide registry of instrument models, in a fixed lookup order.
// Models are found by model id ("Q103") or by a model name contained in a key
// (a model name or a whole advertised Bluetooth name such as "RIRO103VU-0012").
//
// The registry is in core, the model classes are above it: the models library
// registers its objects through registerModel (see registerAllModels() in
// models/), which the app calls once at start, before the first lookup.
// Whatever the order of registration, the list keeps the fixed order below.

#include <string>
#include <vector>

#include "core/ModelDelegate.h"
#include "engine/RefVector.h"

namespace btframework {

class ModelManager {
public:
    // Model ids in lookup order.
    static const std::vector<std::string>& getLookupOrder();

    // Adds a model at its place in the lookup order; the registry takes a
    // reference. Refused (false) for a null model, an id outside the lookup
    // order or an id already registered.
    static bool registerModel(ModelDelegate* model);

    // A copy of the registry list in lookup order (holding no references).
    static std::vector<ModelDelegate*> getModels();
    // The first model, in lookup order, whose id equals the key or whose name
    // occurs in it; null when none does.
    static ModelDelegate* getModel(std::string& key);

private:
    static engine::RefVector<ModelDelegate>& registry();
};

} // namespace btframework
