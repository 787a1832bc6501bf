// Settings sets, the model interface defaults, and the registry's fixed order.

#include <gtest/gtest.h>

#include "core/BTDeviceDelegate.h"
#include "core/DataListColInfo.h"
#include "core/DataTestFixture.h"
#include "core/LocalizedString.h"
#include "core/ModelManager.h"
#include "core/SettingData.h"

using namespace btframework;

// The result has a fixed order whatever the order of pushing: "off" goes in first here and still
// comes out second.
TEST(SettingDataRepository, GetByCodeGivesOnThenOffAndNothingElse) {
    SettingDataRepository list;
    list.push({"BG", "off", 1});
    list.push({"BH", "on", 0});
    list.push({"BG", "on", 2});
    // This entry and the next two share the code but not the exact value: a number, a capital
    // letter and a trailing blank each keep an entry out.
    list.push({"BG", "25", 0});
    list.push({"BG", "On", 3});
    list.push({"BG", "on ", 4});
    auto got = list.getByCode("BG");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].value, "on");
    EXPECT_EQ(got[0].number, 2);
    EXPECT_EQ(got[1].value, "off");
    EXPECT_EQ(got[1].number, 1);
    EXPECT_TRUE(list.getByCode("ZZ").empty());
}

TEST(SettingData, CheckedAccessRefusesPositionsPastAShortSet) {
    auto* set = new SettingData();
    // Ten entries fill positions 0 to 9, so position 9 is the last valid one and position 23 must
    // give null instead of reading past the end.
    for (int i = 0; i < 10; ++i) set->params.push({"BA", "on", i});
    EXPECT_FALSE(set->params.hasAtLeast(24));
    EXPECT_EQ(set->getParam(23), nullptr);
    ASSERT_NE(set->getParam(9), nullptr);
    EXPECT_EQ(set->getParam(9)->number, 9);
    // Gives back the reference that came with new; the pointers getParam returned point into the
    // set and must not be used after this.
    set->release();
}

TEST(ModelDelegateDefaults, AModelThatOverridesNothingGivesThePlainAnswers) {
    auto* model = engine::createAutoreleased<coretest::StandInModel>("Q103", "RIRO103VU", "Date,Time", false);
    // The same object is called through both of its base types, so the defaults of each are
    // reached as the app's code would reach them.
    ModelDelegate* m = model;
    BTDeviceDelegate* d = model;
    std::string serial = "#1", address = "AA";
    std::vector<std::string> fields{"2024/03/05", "07:08:09"};
    EXPECT_EQ(m->createDevice(serial, address), nullptr);
    EXPECT_EQ(m->createDisplay("r", true, 1.0f), nullptr);
    EXPECT_EQ(m->createDisplay("r", true, false, 1.0f), nullptr);
    EXPECT_EQ(m->createDataListContent(fields, nullptr, {10, 10}), nullptr);
    EXPECT_EQ(m->createMeasDetail(fields, {10, 10}), nullptr);
    EXPECT_EQ(m->getDataListColInfo(), nullptr);
    EXPECT_FALSE(m->checkBuzzer("r"));
    EXPECT_FALSE(m->hasBuzzer());
    EXPECT_TRUE(m->isAutoHold());
    EXPECT_FALSE(m->canLogging());
    EXPECT_FALSE(m->isMinMaxEnabled());
    // Column ids a model might be asked for and the id 0 give the same -1, so a caller has to
    // check for it before using the answer as an index.
    for (unsigned id : {10u, 20u, 30u, 40u, 50u, 60u, 70u, 0u}) EXPECT_EQ(m->getRecordColumnIndex(id), -1);
    // The default hands back the height it was given, whatever the fields hold.
    EXPECT_FLOAT_EQ(m->getDataListHeight(fields, 42.5f), 42.5f);
    EXPECT_EQ(m->getReportText("r", true, 0), "");
    EXPECT_EQ(m->createMiniMeasViewText(fields), "");
    EXPECT_EQ(d->convertToRecordData("line", nullptr), "line");
    EXPECT_TRUE(d->readySetup());
}

TEST(ModelDelegateFunctionName, MapsWholeCodesCaseSensitively) {
    // Drops texts loaded by earlier tests, as the table is shared between them.
    LocalizedString::reset();
    auto* model = engine::createAutoreleased<coretest::StandInModel>("Q111", "DEDA111ZO", "", false);
    // Without text files every known key gives an empty text; unknown codes the fallback.
    EXPECT_EQ(model->getFunctionName("VOLTS", "fb"), LocalizedString::getString("function.volts"));
    // The code must match as a whole and in its case: a lower-case form, a longer word that starts
    // alike and an empty code all take the fallback.
    EXPECT_EQ(model->getFunctionName("volts", "fb"), "fb");
    EXPECT_EQ(model->getFunctionName("VOLTAGE", "fb"), "fb");
    EXPECT_EQ(model->getFunctionName("", "fb"), "fb");
}

TEST(DataListColInfo, TableEndsAtTheFirstNullTitle) {
    // A table carries no length of its own. The row with a null title ends it, and a table without
    // that row would be read past its end.
    static const DataListColInfo none[] = {{nullptr, 0, engine::TextHAlignment::LEFT, 0, false}};
    static const DataListColInfo two[] = {{"datalist.datetime", 1.0f, engine::TextHAlignment::CENTER, 10, true},
                                          {"datalist.value", 1.5f, engine::TextHAlignment::CENTER, 30, true},
                                          {nullptr, 0, engine::TextHAlignment::LEFT, 0, false}};
    EXPECT_EQ(DataListColInfo::countColumns(none), 0);
    // The two titled rows count and the closing row does not.
    EXPECT_EQ(DataListColInfo::countColumns(two), 2);
    EXPECT_EQ(DataListColInfo::countColumns(nullptr), 0);
}

TEST(ModelRegistry, KeepsTheLookupOrderWhateverTheRegistrationOrder) {
    // Q103 is registered last, yet has to come out first below, which shows that the order comes
    // from the table and not from the calls.
    coretest::registerStandInModels(); // registered Q106, Q112, Q103 in that order
    auto models = ModelManager::getModels();
    std::vector<std::string> ids;
    for (auto* m : models) ids.push_back(m->modelID);
    const auto& order = ModelManager::getLookupOrder();
    // The stand-ins stand in the relative order of the fixed table.
    std::vector<std::string> expected;
    for (const auto& id : order) {
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) expected.push_back(id);
    }
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(ids.front(), "Q103");

    // An id already taken is refused even under a different model name, so the first registration
    // stays in force.
    auto* again = engine::createAutoreleased<coretest::StandInModel>("Q103", "OTHER", "", false);
    EXPECT_FALSE(ModelManager::registerModel(again));
    auto* unknown = engine::createAutoreleased<coretest::StandInModel>("Q999", "NOPE", "", false);
    EXPECT_FALSE(ModelManager::registerModel(unknown));
    EXPECT_FALSE(ModelManager::registerModel(nullptr));
    // None of the three refused calls may have changed the list.
    EXPECT_EQ(ModelManager::getModels().size(), models.size());
}

TEST(ModelRegistry, FindsByIdOrByNameInsideABluetoothName) {
    coretest::registerStandInModels();
    // The advertised name is the model name with a suffix, so the lookup has to find the model's
    // name inside the key.
    std::string byId = "Q106", byName = "RIRO103VU", advertised = "RIRO103VU-0012345";
    std::string empty = "", report = "report", drawing = "drawing", shortKey = "Q1";
    EXPECT_EQ(ModelManager::getModel(byId)->modelName, "OVKQ106BT");
    EXPECT_EQ(ModelManager::getModel(byName)->modelID, "Q103");
    EXPECT_EQ(ModelManager::getModel(advertised)->modelID, "Q103");
    EXPECT_EQ(ModelManager::getModel(empty), nullptr);
    EXPECT_EQ(ModelManager::getModel(report), nullptr);
    EXPECT_EQ(ModelManager::getModel(drawing), nullptr);
    // "Q1" occurs inside the name "OVKQ106BT" and begins several ids. It must find nothing: the
    // search does not go the other way round, and an id has to match whole.
    EXPECT_EQ(ModelManager::getModel(shortKey), nullptr);
}
