/*
 * Keeps the models sorted by their place in a fixed id list, so that lookups do not depend on the
 * order of registration. registerModel() finds the place of a new model, and getModel() scans from
 * the front, so the earlier model wins when a key fits several.
 */
#include "core/ModelManager.h"

#include <algorithm>

#include "engine/Log.h"

namespace btframework {

const std::vector<std::string>& ModelManager::getLookupOrder() {
    // The position in this list is the rank used for sorting; a new model's id must be added here
    // before it can be registered.
    static const std::vector<std::string> order = {
        "Q103", "Q106", "Q105", "Q104", "Q107", "Q102", "Q108", "Q110", "Q111", "Q113", "Q112", "Q101", "R108U", "Q109",
    };
    return order;
}

engine::RefVector<ModelDelegate>& ModelManager::registry() {
    // Created on first use, so it exists whenever the first registration happens.
    static engine::RefVector<ModelDelegate> models;
    return models;
}

namespace {
long orderOf(const std::string& id) {
    const auto& order = ModelManager::getLookupOrder();
    auto it = std::find(order.begin(), order.end(), id);
    return it == order.end() ? -1 : static_cast<long>(it - order.begin());
}
} // namespace

bool ModelManager::registerModel(ModelDelegate* model) {
    if (!model) return false;
    long rank = orderOf(model->modelID);
    if (rank < 0) {
        engine::log("ModelManager: model id \"%s\" has no place in the lookup order", model->modelID.c_str());
        return false;
    }
    auto& models = registry();
    size_t at = 0;
    // Stops at the first higher rank: with Q103 (0) and Q105 (2) present, Q106 (1) goes in at
    // index 1. As the list is sorted, a duplicate is met before any higher rank.
    for (; at < models.size(); ++at) {
        long other = orderOf(models[at]->modelID);
        if (other == rank) {
            engine::log("ModelManager: model id \"%s\" is registered already", model->modelID.c_str());
            return false;
        }
        if (other > rank) break;
    }
    models.insert(at, model);
    return true;
}

std::vector<ModelDelegate*> ModelManager::getModels() { return registry().items(); }

ModelDelegate* ModelManager::getModel(std::string& key) {
    for (ModelDelegate* model : registry()) {
        if (key == model->modelID) return model;
        // An empty name is skipped because find() would report it in every key.
        if (!model->modelName.empty() && key.find(model->modelName) != std::string::npos) return model;
    }
    return nullptr;
}

} // namespace btframework
