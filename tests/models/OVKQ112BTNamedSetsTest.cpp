// Q112's named settings sets: each slot keeps its own block, a load replaces
// only the test settings, and an empty slot loads nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelTestFixture.h"
#include "engine/SettingsStore.h"
#include "models/OVKQ112BT.h"
#include "models/OVKQ112BTSetupStore.h"

namespace {

using S = OVKQ112BTSetupData;
using Store = OVKQ112BTSetupStore;

class OVKQ112BTNamedSetsTest : public modeltest::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        model = OVKQ112BT::create();
        model->retain();
        std::string serial = "2212001", address = "AA:12";
        model->createDevice(serial, address);
    }
    void TearDown() override {
        model->release();
        ModelTest::TearDown();
    }
    OVKQ112BT* model = nullptr;
};

TEST_F(OVKQ112BTNamedSetsTest, SavingOneSlotNeverReplacesAnother) {
    struct Slot {
        int slot;
        const char* title;
        std::uint16_t halfTime;
    };
    const std::vector<Slot> slots = {{1, "Garage", 1000}, {2, "Car park", 3000}, {3, "Depot", 5000}};
    for (const Slot& s : slots) {
        model->editSetup().setU16(S::RCD_HALF_TIME, s.halfTime);
        ASSERT_TRUE(model->saveSetupData(s.slot, s.title));
    }
    for (const Slot& s : slots) {
        model->editSetup().setU16(S::RCD_HALF_TIME, 1);
        ASSERT_TRUE(model->loadSetupData(s.slot)) << s.title;
        EXPECT_EQ(Store::getSettingTitle(s.slot), s.title);
        EXPECT_EQ(model->getEditedSetup().u16(S::RCD_HALF_TIME), s.halfTime) << s.title;
        EXPECT_EQ(model->getConfirmedSetup(), model->getEditedSetup());
        EXPECT_TRUE(model->hasInstrumentSettings());
        EXPECT_EQ(model->takePendingNotice(), "The saved settings were loaded.");
    }
}

TEST_F(OVKQ112BTNamedSetsTest, ALoadKeepsTheDisplaySettingsAndReservedBytes) {
    S saved = S::defaults();
    saved.setU16(S::insuUpperLimit(2), 1500);
    model->editSetup() = saved;
    ASSERT_TRUE(model->saveSetupData(1, "A"));
    // The instrument's own settings in the edited copy, and the stored block's
    // copies of them changed behind the app's back.
    model->editSetup().setU16(S::LANGUAGE_ID, 0x0411);
    model->editSetup().setU8(S::LCD_CONTRAST, 70);
    model->editSetup().setU8(S::AUTO_MEMORY, 0);
    model->editSetup().setU8(220, 9);
    std::vector<std::uint8_t> stored(saved.bytes.begin(), saved.bytes.end());
    stored[S::LCD_BACKLIGHT] = 99;
    engine::SettingsStore::getInstance()->setDataForKey(Store::blockKey(1), stored);
    ASSERT_TRUE(model->loadSetupData(1));
    const S& e = model->getEditedSetup();
    EXPECT_EQ(e.u16(S::LANGUAGE_ID), 0x0411);
    EXPECT_EQ(e.u8(S::LCD_CONTRAST), 70);
    EXPECT_EQ(e.u8(S::LCD_BACKLIGHT), 50);
    EXPECT_EQ(e.u8(S::AUTO_MEMORY), 0);
    EXPECT_EQ(e.u8(220), 9);
    EXPECT_EQ(e.u16(S::insuUpperLimit(2)), 1500);
    // The reserved words of slots 7 and 8 survive a save and load.
    EXPECT_EQ(e.u16(S::insuUpperLimit(7)), 20000);
    EXPECT_EQ(e.u16(S::insuComparator(8)), 1);
    EXPECT_EQ(e.u8(11), 1);
}

TEST_F(OVKQ112BTNamedSetsTest, EmptyBadAndShortSlots) {
    // Never saved, saved with an empty title, outside 1-3: nothing loads.
    model->editSetup().setU16(S::RCD_HALF_TIME, 777);
    ASSERT_TRUE(model->saveSetupData(2, ""));
    for (int slot : {1, 2, 0, 4}) {
        EXPECT_FALSE(model->loadSetupData(slot)) << slot;
        EXPECT_FALSE(model->saveSetupData(slot + 10, "x"));
    }
    EXPECT_EQ(model->getConfirmedSetup(), S::defaults());
    // A title longer than 30 characters is cut (characters, not bytes).
    std::string title;
    for (int i = 0; i < 35; ++i) title += "\xC3\xA9";
    ASSERT_TRUE(model->saveSetupData(3, title));
    EXPECT_EQ(Store::getSettingTitle(3), title.substr(0, 60));
    // A shorter stored block replaces only the bytes it holds; a slot without
    // its own block reads the block earlier versions shared.
    engine::SettingsStore::getInstance()->setDataForKey(Store::blockKey(3), std::vector<std::uint8_t>(20, 0));
    model->editSetup() = S::defaults();
    ASSERT_TRUE(model->loadSetupData(3));
    EXPECT_EQ(model->getEditedSetup().u8(S::insuFunction(0)), 0);
    EXPECT_EQ(model->getEditedSetup().u8(S::insuFunction(1)), 1);
    EXPECT_EQ(model->getEditedSetup().u16(S::insuUpperLimit(0)), 200) << "byte 20 lies beyond the stored 20";
    S legacy = S::defaults();
    legacy.setU16(S::CONT_BUZZER_LIMIT, 321);
    engine::SettingsStore::getInstance()->setDataForKey(
        Store::SHARED_BLOCK_KEY, std::vector<std::uint8_t>(legacy.bytes.begin(), legacy.bytes.end()));
    engine::SettingsStore::getInstance()->setStringForKey(Store::titleKey(1), "Old");
    ASSERT_TRUE(model->loadSetupData(1));
    EXPECT_EQ(model->getEditedSetup().u16(S::CONT_BUZZER_LIMIT), 321);
}

} // namespace
