// The settings writer of model Q111: value texts, the write sequence with
// its single "EVENT_STOP_WAIT", time-outs and the handling of the set.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/BT10SettingDevice.h"
#include "core/LinkTestSupport.h"
#include "core/SettingData.h"
#include "engine/EventDispatcher.h"
#include "sim/DEDA111ZOSimulator.h"
#include "sim/LengthFramedInstrument.h"

using namespace btframework;

namespace {

// Model Q111's set: BA-BD, BE x4, BF, BG, BH x4, BI, BJ x3, BK, BL x4, the app's own.
SettingData* q111Set() {
    // The set starts with one reference, which belongs to the caller, who must release it. It has
    // 24 entries: BE at 4 to 7, BF at 8, BG at 9, BH at 10 to 13, BI at 14, BJ at 15 to 17, BK at
    // 18, BL at 19 to 22.
    auto* set = new SettingData();
    auto add = [&](const char* code, const char* value, int number = 0) { set->params.push({code, value, number}); };
    for (const char* c : {"BA", "BB", "BC", "BD"}) add(c, "on");
    for (int i = 0; i < 4; ++i) add("BE", "200.0");
    add("BF", "2000");
    add("BG", "450.0");
    for (const char* v : {"0.100", "0.100", "0.200", "0.400"}) add("BH", v);
    add("BI", "100.0");
    for (int i = 0; i < 3; ++i) add("BJ", "on", i);
    add("BK", "on");
    for (int i = 0; i < 4; ++i) add("BL", "on", i);
    // Entry 23 has no code and is never sent, so a full write makes 23 commands. It still counts
    // towards the length and changes how other values are built.
    add("", "on");
    return set;
}

TEST(BT10SettingDeviceText, ValueTextsFollowTheCodeRules) {
    SettingData* set = q111Set();
    // Writes the value into the shared set and leaves it there, so later checks see what earlier
    // ones stored.
    auto text = [&](size_t index, const char* value) {
        set->params[index].value = value;
        return BT10SettingDevice::buildValueText(*set, index);
    };
    EXPECT_EQ(text(0, "on"), "01");
    EXPECT_EQ(text(0, "off"), "00");
    EXPECT_EQ(text(0, "yes"), "yes"); // wrong length: the default goes out instead
    // Index 5 is the second BE, so the text starts with its place "01"; 200.0 follows as tenths in
    // four digits, "2000". In the same way 5.0 becomes "0050".
    EXPECT_EQ(text(5, "200.0"), "012000");
    EXPECT_EQ(text(5, "5.0"), "010050");
    EXPECT_EQ(text(8, "2000"), "02000");
    // The third BH: place "02", then 0.200 as thousandths in six digits, "000200".
    EXPECT_EQ(text(12, "0.200"), "02000200");
    // BI has a single entry and so no place in front: 100.0 is sent as tenths in six digits.
    EXPECT_EQ(text(14, "100.0"), "001000");
    EXPECT_EQ(text(18, "off"), "00");
    // Parameter 23 "off" chooses the fixed full-scale values.
    set->params[23].value = "off";
    // The entered 5.0 is passed over and the text is the one for 200.0; the place "01" stays.
    EXPECT_EQ(text(5, "5.0"), "012000");
    EXPECT_EQ(text(9, "450.0"), "04500");
    // BJ entries: "on" ones first, then "off" ones.
    set->params[15] = {"BJ", "off", 1};
    set->params[16] = {"BJ", "on", 2};
    set->params[17] = {"BJ", "on", 3};
    EXPECT_EQ(BT10SettingDevice::buildValueText(*set, 15), "021");
    EXPECT_EQ(BT10SettingDevice::buildValueText(*set, 16), "031");
    EXPECT_EQ(BT10SettingDevice::buildValueText(*set, 17), "010");
    set->release();
}

// SetUp takes the device through the hand-shake, so each test starts connected and with no
// settings written.
class BT10SettingDeviceTest : public linktest::LinkFixture {
protected:
    void SetUp() override {
        // Must come first: the base class prepares what the lines below use, such as the host.
        LinkFixture::SetUp();
        engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            BT10SettingDevice::EVENT_STOP_WAIT, [this](engine::EventCustom*) { ++stopWaits; });
        instrument = std::make_shared<sim::LengthFramedInstrument>("DEDA111ZO", "11", "AA:11");
        host->addPeripheral(instrument);
        std::string serial = "11", address = "AA:11";
        device = keep(BT10SettingDevice::create(&delegate, serial, address));
        device->connect();
        ASSERT_TRUE(runUntil(
            device, [&] { return device->getStatus() == CONNECTED; }, 5.0));
    }

    std::vector<std::string> sentAfterHandshake() const {
        const auto& all = instrument->receivedPayloads();
        // Leaves out "10" and "B1" of the hand-shake. SetUp has waited for the connection, so both
        // are there; a second hand-shake after a lost link would show up in the result.
        return {all.begin() + 2, all.end()};
    }

    std::shared_ptr<sim::LengthFramedInstrument> instrument;
    BT10SettingDevice* device = nullptr;
    int stopWaits = 0;
};

TEST_F(BT10SettingDeviceTest, WritesEveryParameterInOrderThenStopsWaitingOnce) {
    SettingData* set = q111Set();
    device->setSettings(set);
    set->release(); // the owner lets go: the device keeps the set while it writes
    ASSERT_TRUE(runUntil(
        device, [&] { return stopWaits > 0; }, 20.0));
    // Runs on after the first event, so a second one would be counted.
    run(device, 2.0);
    EXPECT_EQ(stopWaits, 1);
    // Entries that share a code go out one by one, each with its place in front, before the next
    // code starts.
    const std::vector<std::string> expected = {
        "BA01",    "BB01",    "BC01",       "BD01",       "BE002000",   "BE012000",   "BE022000", "BE032000",
        "BF02000", "BG04500", "BH00000100", "BH01000100", "BH02000200", "BH03000400", "BI001000", "BJ001",
        "BJ011",   "BJ021",   "BK01",       "BL001",      "BL011",      "BL021",      "BL031"};
    EXPECT_EQ(sentAfterHandshake(), expected);
    EXPECT_EQ(device->getState(), BT10SettingDevice::CONNECTED_STATE);
    EXPECT_FALSE(device->isApplyPending());
}

TEST_F(BT10SettingDeviceTest, ShortSetIsRefused) {
    SettingData* set = q111Set();
    // One entry fewer, 23 instead of 24, is enough to refuse the set. The device then takes no
    // reference, and the test's own release is the last.
    set->params.pop_back();
    device->setSettings(set);
    EXPECT_EQ(device->getSettings(), nullptr);
    EXPECT_FALSE(device->isApplyPending());
    run(device, 1.0);
    EXPECT_TRUE(sentAfterHandshake().empty());
    set->release();
}

TEST_F(BT10SettingDeviceTest, UnansweredSettingDropsTheLinkAndForgetsTheSet) {
    instrument->ignoreCommand("BC");
    SettingData* set = q111Set();
    device->setSettings(set);
    // One unanswered setting is enough: "BC01" goes out once and is not resent, unlike a plain
    // data-mode command, which gets three more tries.
    ASSERT_TRUE(runUntil(
        device, [&] { return host->getStatus() != 2; }, 6.0));
    EXPECT_EQ(sentAfterHandshake(), (std::vector<std::string>{"BA01", "BB01", "BC01"}));
    EXPECT_EQ(device->getSettings(), nullptr);
    // The index goes back to 0, so a later write cannot start in the middle of a set.
    EXPECT_EQ(device->getStepIndex(), 0);
    EXPECT_FALSE(device->getWait());
    EXPECT_EQ(stopWaits, 0);
    // Only the test's reference is left, so the device has released its own.
    EXPECT_EQ(set->getReferenceCount(), 1u);
    set->release();
}

TEST_F(BT10SettingDeviceTest, BmEndsTheWriteAndSaysGoodbye) {
    SettingData* set = new SettingData();
    set->params.push({"BA", "on", 0});
    set->params.push({"BM", "", 0});
    // Fills the set up to 24 entries, since a shorter one is refused. None of these may be sent,
    // as "BM" ends the write before them.
    for (int i = 2; i < 24; ++i) set->params.push({"BA", "on", 0});
    device->setSettings(set);
    set->release();
    ASSERT_TRUE(runUntil(
        device, [&] { return stopWaits > 0; }, 6.0));
    run(device, 2.0);
    EXPECT_EQ(stopWaits, 1);
    // "BM" goes out without a value, and the goodbye pair follows by itself.
    EXPECT_EQ(sentAfterHandshake(), (std::vector<std::string>{"BA01", "BM", "B2", "11"}));
}

// The writer against the instrument's settings side: every state of the
// exchange, the faults of the instrument and what the views learn of them.
class SettingWriteExchangeTest : public linktest::LinkFixture {
protected:
    // Like the fixture above, but the instrument is the model's own simulator, which keeps the
    // settings it receives and can be given faults.
    void SetUp() override {
        LinkFixture::SetUp();
        engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            BT10SettingDevice::EVENT_STOP_WAIT, [this](engine::EventCustom*) { ++stopWaits; });
        instrument = std::make_shared<sim::DEDA111ZOSimulator>("1911001", "AA:11");
        host->addPeripheral(instrument);
        std::string serial = "1911001", address = "AA:11";
        device = keep(BT10SettingDevice::create(&delegate, serial, address));
        device->connect();
        ASSERT_TRUE(runUntil(
            device, [&] { return device->getStatus() == CONNECTED; }, 5.0));
    }

    std::shared_ptr<sim::DEDA111ZOSimulator> instrument;
    BT10SettingDevice* device = nullptr;
    int stopWaits = 0;
};

TEST_F(SettingWriteExchangeTest, EachCommandPassesItsSendAndWaitStatesAndTheInstrumentKeepsTheValues) {
    SettingData* set = q111Set();
    device->setSettings(set);
    set->release();
    // The result changes within setSettings(), before any time has run, so a view can ask at once.
    EXPECT_EQ(device->getWriteResult(), BT10SettingDevice::WRITE_WRITING);
    // With the replies held back, each command can be seen waiting in its even state.
    instrument->setReplyDelay(0.5);
    struct Step {
        int index;
        int waitState;
    };
    // The index is the first entry of each code in q111Set(), and the waiting state rises by 2 per
    // code, from 302 for BA to 324 for BL.
    const std::vector<Step> steps = {{0, 302}, {1, 304},  {2, 306},  {3, 308},  {4, 310},  {8, 312},
                                     {9, 314}, {10, 316}, {14, 318}, {15, 320}, {18, 322}, {19, 324}};
    std::vector<int> seen;
    // At most 400 x 0.1 = 40 s, well above the 23 x 0.5 = 11.5 s that the replies take.
    for (int i = 0; i < 400 && stopWaits == 0; ++i) {
        step(device, 0.1f);
        const int st = device->getState();
        if (st >= BT10SettingDevice::SETTING_FIRST && st <= BT10SettingDevice::SETTING_LAST && device->getWait())
            seen.push_back(st);
    }
    std::vector<int> expectedStates;
    for (const Step& s : steps) expectedStates.push_back(s.waitState);
    // The states in order of first appearance (repeated codes stay in their state).
    std::vector<int> firsts;
    // Drops only neighbouring repeats, so a state entered again later would appear twice and fail
    // the comparison.
    for (int st : seen)
        if (firsts.empty() || firsts.back() != st) firsts.push_back(st);
    EXPECT_EQ(firsts, expectedStates);
    EXPECT_EQ(stopWaits, 1);
    EXPECT_EQ(device->getWriteResult(), BT10SettingDevice::WRITE_DONE);
    EXPECT_EQ(device->getState(), BT10SettingDevice::CONNECTED_STATE);
    const auto& kept = instrument->settings();
    EXPECT_EQ(kept.at("BE"), (std::vector<std::string>{"002000", "012000", "022000", "032000"}));
    EXPECT_EQ(kept.at("BL").size(), 4u);
    EXPECT_EQ(instrument->settingCommands(), 23u);
}

TEST_F(SettingWriteExchangeTest, FaultsAbandonTheWriteAsAFailureWithoutStopWait) {
    // One fault of the instrument and the number of setting commands it should have received by
    // the time the write is given up.
    struct Case {
        const char* what;
        std::function<void(sim::DEDA111ZOSimulator&)> fault;
        std::size_t commandsSent; // setting commands the instrument received
    };
    // The counts include the command that failed: BE comes after BA to BD, so 5; BB is the second,
    // so 2; a delay of 3.1 s is already too late for the first, so 1.
    const std::vector<Case> cases = {
        {"no answer to BE", [](sim::DEDA111ZOSimulator& i) { i.ignoreCommand("BE"); }, 5},
        {"wrong answer to BB", [](sim::DEDA111ZOSimulator& i) { i.answerWrongly("BB"); }, 2},
        {"link drops at the 10th command", [](sim::DEDA111ZOSimulator& i) { i.dropLinkAfter(10); }, 10},
        {"answer later than 3 s", [](sim::DEDA111ZOSimulator& i) { i.setReplyDelay(3.1); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The faults of the case before must go first, or the device could not get through the
        // hand-shake it now waits for.
        instrument->clearFaults();
        instrument->setReplyDelay(0);
        ASSERT_TRUE(runUntil(
            device, [&] { return device->getStatus() == CONNECTED; }, 10.0));
        // Payloads from this index on belong to this case; taken after the reconnection, so its
        // hand-shake is not among them.
        const std::size_t before = instrument->receivedPayloads().size();
        c.fault(*instrument);
        SettingData* set = q111Set();
        device->setSettings(set);
        ASSERT_TRUE(runUntil(
            device, [&] { return device->getWriteResult() != BT10SettingDevice::WRITE_WRITING; }, 10.0));
        EXPECT_EQ(device->getWriteResult(), BT10SettingDevice::WRITE_FAILED);
        // Never set back between the cases, so 0 here covers all the cases run so far.
        EXPECT_EQ(stopWaits, 0);
        EXPECT_EQ(device->getSettings(), nullptr);
        EXPECT_FALSE(device->isApplyPending());
        EXPECT_EQ(set->getReferenceCount(), 1u); // the device let go of the set
        set->release();
        // No further setting command follows the failure, also once the link is back.
        instrument->clearFaults();
        instrument->setReplyDelay(0);
        // Long enough for the link to come back, which is when a write that was not forgotten
        // would go on.
        run(device, 4.0);
        std::size_t settingsSent = 0;
        const auto& all = instrument->receivedPayloads();
        // A value length of 0 or more marks a setting code. The comparison adds 1 for those and 0
        // for others, so the hand-shake of a returning link is not counted.
        for (std::size_t i = before; i < all.size(); ++i)
            settingsSent += sim::DEDA111ZOSimulator::valueLength(all[i].substr(0, 2)) >= 0;
        EXPECT_EQ(settingsSent, c.commandsSent);
    }
}

TEST_F(SettingWriteExchangeTest, ANewWriteAfterAFailureStartsAgainFromTheFirstParameter) {
    instrument->ignoreCommand("BA");
    SettingData* set = q111Set();
    device->setSettings(set);
    ASSERT_TRUE(runUntil(
        device, [&] { return device->getWriteResult() == BT10SettingDevice::WRITE_FAILED; }, 5.0));
    instrument->clearFaults();
    // The failure is reported while the status can still be CONNECTED. Without waiting for the
    // link to go down first, the next wait could end at once on the old link.
    ASSERT_TRUE(runUntil(
        device, [&] { return device->getStatus() != CONNECTED; }, 2.0));
    ASSERT_TRUE(runUntil(
        device, [&] { return device->getStatus() == CONNECTED; }, 10.0));
    // The same set can be given again because the test kept its own reference; the device let go
    // of its one at the failure.
    device->setSettings(set);
    set->release();
    ASSERT_TRUE(runUntil(
        device, [&] { return stopWaits > 0; }, 20.0));
    EXPECT_EQ(device->getWriteResult(), BT10SettingDevice::WRITE_DONE);
    // One value, not two: the "BA" that was ignored in the first try left nothing behind.
    EXPECT_EQ(instrument->settings().at("BA"), (std::vector<std::string>{"01"}));
}

} // namespace
