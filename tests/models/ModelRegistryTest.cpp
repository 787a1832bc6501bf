// The fourteen instrument models in the registry: identity and lookup order.

#include <gtest/gtest.h>

#include "core/ModelManager.h"
#include "models/ModelRegistration.h"
#include "support/AutoreleasePoolDrain.h"

using btframework::ModelDelegate;
using btframework::ModelManager;

namespace {

// One expected model: lookup id, model name and the header line of its records. Column order in
// the header is part of the expectation, as the location block stands at a different place from
// model to model.
struct Identity {
    const char* id;
    const char* name;
    const char* header;
};

// In lookup order.
const Identity MODELS[] = {
    {"Q103", "RIRO103VU", "Date,Time,Range,Value,Unit,Latitude,Longitude,memo1,memo2,SerialNo"},
    {"Q106", "OVKQ106BT", "Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,AC/DC"},
    {"Q105", "OVKQ105DLBT",
     "Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,AC/DC,Earth voltage"},
    {"Q104", "OVKQ104BT",
     "Date,Time,Function,Place,Circuit,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,Meas.info,1min,Unit,"
     "DAR,PI,COMP"},
    {"Q107", "VORI107RE",
     "Date,Time,Function,Result,Value,Unit,Value2,Unit2,Noise,Latitude,Longitude,Comment1,Comment2,SerialNo"},
    {"Q102", "OVKQ102RBT", "Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,Filter,Mode"},
    {"Q108", "RAZI108ZA",
     "Date,Time,Function,Result,Value,Unit,Value2,Unit2,Inv,Mode,Live,Latitude,Longitude,Comment1,Comment2,SerialNo"},
    {"Q110", "OVKQ110BT", "Date,Time,Range,Value,Unit,Mode,Latitude,Longitude,Comment1,Comment2,SerialNo"},
    {"Q111", "DEDA111ZO",
     "Date,Time,Function,MeasInfo,Range,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,AC/DC"},
    {"Q113", "OVKQ113BT", "Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Status"},
    {"Q112", "OVKQ112BT", "Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Status"},
    {"Q101", "OVKQ101RBT", "Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Mode,Range,Value,Unit"},
    {"R108U", "DUVA108DAV",
     "Date,Time,Wiring,Result,Value1,Unit,Value2,Unit2,Value3,Unit3,Value4,Unit4,Mode,Inv,Live1,Live2,Live3,Latitude,"
     "Longitude,memo1,memo2,SerialNo"},
    {"Q109", "OVKQ109BT",
     "Date,Time,Function,Result,Value,Unit,Value2,Unit2,Value3,Unit3,Value4,Unit4,Phase,ohm,clmp,Latitude,Longitude,"
     "Comment1,Comment2,SerialNo"},
};

} // namespace

// Models are compared index by index, so a changed registration order fails as surely as a missing
// model. A new model needs its row in MODELS at the same position.
TEST(ModelRegistry, HoldsTheFourteenModelsInLookupOrder) {
    registerAllModels();
    registerAllModels(); // a second call changes nothing
    auto models = ModelManager::getModels();
    // Stops the test on a different count, since the loop would otherwise read past the end of
    // MODELS.
    ASSERT_EQ(models.size(), std::size(MODELS));
    for (size_t i = 0; i < models.size(); ++i) {
        EXPECT_EQ(models[i]->modelID, MODELS[i].id) << i;
        EXPECT_EQ(models[i]->modelName, MODELS[i].name) << i;
        EXPECT_EQ(models[i]->header, MODELS[i].header) << i;
    }
}

// An id must match the whole key, so "Q1" finds nothing although many ids begin with it. A name
// needs to be just a part of the key: "RAZI108ZA-0012345", a name with a serial number, finds
// RAZI108ZA. Case matters, as "riro103vu" shows, and an empty key gives no model.
TEST(ModelRegistry, LooksUpByIdThenByNameContainedInTheKey) {
    // Registered here as well, so that this test also passes when run alone; repeating the call is
    // harmless.
    registerAllModels();
    struct Case {
        std::string key;
        const char* expectedName; // null: no model
    } cases[] = {
        {"R108U", "DUVA108DAV"},
        {"Q108", "RAZI108ZA"},
        {"DUVA108DAV", "DUVA108DAV"},
        {"RAZI108ZA-0012345", "RAZI108ZA"},
        {"DUVA108DAV-77", "DUVA108DAV"},
        {"OVKQ112BT-1", "OVKQ112BT"},
        {"Q101", "OVKQ101RBT"},
        {"", nullptr},
        {"report", nullptr},
        {"drawing", nullptr},
        {"Q1", nullptr},
        {"riro103vu", nullptr},
    };
    for (auto& c : cases) {
        ModelDelegate* m = ModelManager::getModel(c.key);
        if (!c.expectedName) {
            EXPECT_EQ(m, nullptr) << c.key;
        } else {
            // Ends the test on a null result before the name is read through the pointer.
            ASSERT_NE(m, nullptr) << c.key;
            EXPECT_EQ(m->modelName, c.expectedName) << c.key;
        }
    }
}
