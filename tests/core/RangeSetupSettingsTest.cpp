// The range-limit keys: defaults, accessors, units and the refusal of a bound
// that is not a number.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/RangeSetupSettings.h"
#include "engine/SettingsStore.h"
#include "support/CoreReset.h"
#include "support/TempFolder.h"

using btframework::RangeSetupSettings;

namespace {

class RangeSetupSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::resetCoreState();
        // The store is a singleton, so each test points it at its own temporary folder and finds
        // none of another test's keys there.
        store()->reloadFrom(folder.path());
    }
    // Runs before the folder member is destroyed, so the store is turned away from the folder
    // while it still exists.
    void TearDown() override { store()->reloadFrom(""); }
    static engine::SettingsStore* store() { return engine::SettingsStore::getInstance(); }

    testsupport::TempFolder folder;
};

TEST_F(RangeSetupSettingsTest, FirstAccessWritesTheDefaultsOfEveryCode) {
    // A single read of one code is enough to set off the writing of defaults.
    EXPECT_EQ(RangeSetupSettings::getSetupEnable(150), "off");
    int keys = 0;
    for (int code : RangeSetupSettings::CODES) {
        // The keys of a code are counted before its getters run below, so those getters cannot
        // have created what is counted.
        for (const char* suffix : {"enable", "ubound", "utype", "udisp"})
            keys += store()->hasKey("devsup.common." + std::to_string(code) + "." + suffix);
        EXPECT_EQ(RangeSetupSettings::getRangeUBound(code), "100.0");
        EXPECT_EQ(RangeSetupSettings::getUType(code), "2");
        EXPECT_EQ(RangeSetupSettings::getUDisp(code), "100");
    }
    // Four suffixes for each code make 32 keys, which fixes the table at eight codes.
    EXPECT_EQ(keys, 32);
}

TEST_F(RangeSetupSettingsTest, ACodeWithItsEnableKeyKeepsAMissingBoundMissing) {
    RangeSetupSettings::initData();
    // Only the bound goes; the enable key stays and marks the code as already set up. The getter
    // therefore answers with an empty text instead of writing "100.0" again.
    store()->deleteValueForKey("devsup.common.120.ubound");
    EXPECT_EQ(RangeSetupSettings::getRangeUBound(120), "");
    EXPECT_EQ(RangeSetupSettings::getRangeUBound(130), "100.0");
    // A code outside the table gets no defaults but is stored like the others.
    EXPECT_EQ(RangeSetupSettings::getUDisp(300), "");
    RangeSetupSettings::setUDisp(300, "OVER");
    EXPECT_EQ(RangeSetupSettings::getUDisp(300), "OVER");
}

TEST_F(RangeSetupSettingsTest, SettersStoreAndABoundThatIsNotANumberIsRefused) {
    RangeSetupSettings::setSetupEnable(130, "on");
    RangeSetupSettings::setUType(130, "2");
    // The display text is free text and takes a sign like ">", which the bound would refuse.
    RangeSetupSettings::setUDisp(130, ">250");
    EXPECT_TRUE(RangeSetupSettings::setRangeUBound(130, "250.5"));
    EXPECT_EQ(RangeSetupSettings::getSetupEnable(130), "on");
    EXPECT_EQ(RangeSetupSettings::getUDisp(130), ">250");
    EXPECT_EQ(RangeSetupSettings::getRangeUBound(130), "250.5");
    // Refused are empty text, letters, a second point, a sign, a point without digits, a leading
    // blank and "nan"; "1e39" also lies beyond the largest float, about 3.4e38. After each refusal
    // the 250.5 stored above must still be there.
    for (const char* bad : {"", "abc", "12a", "1.2.3", "-5", ".", "1e39", "nan", " 5"}) {
        EXPECT_FALSE(RangeSetupSettings::setRangeUBound(130, bad)) << bad;
        EXPECT_EQ(RangeSetupSettings::getRangeUBound(130), "250.5") << bad;
    }
    EXPECT_TRUE(RangeSetupSettings::setRangeUBound(130, "5"));
    // A digit before the point is not required, as long as one follows it.
    EXPECT_TRUE(RangeSetupSettings::setRangeUBound(130, ".5"));
}

TEST(RangeSetupUnits, UnitAndNumberTextFollowTheBound) {
    struct Case {
        int code;
        float value;
        const char* unit;
        const char* number;
    };
    // The unit steps up at 1000 and the number is divided to match: 12500 at code 200 is 12.5 kΩ.
    // Two decimals are shown below 10, one below 100 and none from there on. The unit follows the
    // unrounded value, so 999.9 stays in Ω although its text rounds to "1000".
    const std::vector<Case> cases = {
        {200, 999.9f, "Ω", "1000"}, {200, 1000, "kΩ", "1.00"}, {100, 1000, "GΩ", "1.00"}, {160, 9.994f, "MΩ", "9.99"},
        {160, 10, "MΩ", "10.0"},    {160, 100, "MΩ", "100"},   {140, 250, "MΩ", "250"},   {160, 1500, "GΩ", "1.50"},
        {200, 12500, "kΩ", "12.5"}, {200, 5, "Ω", "5.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.value));
        // The unit is worked out first because getUnitValue takes it as an argument to scale the
        // number by.
        const std::string unit = RangeSetupSettings::getUnit(c.code, c.value);
        EXPECT_EQ(unit, c.unit);
        EXPECT_EQ(RangeSetupSettings::getUnitValue(c.code, c.value, unit), c.number);
    }
    // A NaN compares false with every limit; the expected answer for it is the larger of the
    // code's two units.
    EXPECT_EQ(RangeSetupSettings::getUnit(100, std::numeric_limits<float>::quiet_NaN()), "GΩ");
}

} // namespace
