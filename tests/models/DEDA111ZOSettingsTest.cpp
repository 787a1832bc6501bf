// Instrument settings of model Q111: the 24 defaults and their wire texts,
// the apply rules, the setup view's rows and taps, and a whole write of the
// model's set to the simulated instrument, also with the link lost midway.

#include <gtest/gtest.h>

#include "MeterTestSupport.h"
#include "core/BT10SettingDevice.h"
#include "core/LinkTestSupport.h"
#include "core/SettingData.h"
#include "engine/Director.h"
#include "engine/EventCustom.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerCustom.h"
#include "engine/Label.h"
#include "engine/ui/ListView.h"
#include "models/DEDA111ZO.h"
#include "models/DEDA111ZOSettings.h"
#include "sim/DEDA111ZOSimulator.h"
#include "widgets/MessageBoxDelegate.h"

using btframework::BT10SettingDevice;
using btframework::SettingData;

namespace {

// These tests follow the settings of model Q111 from their defaults to the instrument. createData
// builds the set, replaceParam edits one entry, and closing the message box with Yes applies the
// rules between entries and dispatches the set in an event. The function here joins each entry's
// code with its value text, as the link sends it, and stops before the last entry, a switch that
// shapes other payloads and has none of its own. A second fixture writes the set through a
// settings link to a simulated instrument.
std::vector<std::string> payloads(const SettingData& set) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i + 1 < DEDA111ZOSettings::COUNT; ++i)
        out.push_back(set.getParam(i)->code + BT10SettingDevice::buildValueText(set, i));
    return out;
}

class DEDA111ZOSettingsTest : public modeltest::SingleMeterTest<DEDA111ZO> {
protected:
    // The set exists only once createData has run, and set() dereferences it unchecked, so this
    // has to come before any test body.
    void SetUp() override {
        SingleMeterTest::SetUp();
        meter.model->createData();
    }
    // Asks the model each time, because createData replaces the whole set; a reference kept across
    // that call would point at the old one.
    SettingData& set() { return *meter.model->getSettings(); }
    // Edits only the values and passes each entry's own code and number back. The rules between
    // entries do not run here but when the message box closes.
    void setValues(const std::vector<std::pair<int, const char*>>& values) {
        for (const auto& [index, value] : values) {
            const auto* p = set().getParam(index);
            meter.model->replaceParam(index, p->code, value, p->number);
        }
    }
};

TEST_F(DEDA111ZOSettingsTest, DefaultsGoToTheWireInOrder) {
    EXPECT_EQ(set().params.size(), 24u);
    // There are 24 entries but 23 payloads, since entry 23 is not sent. Numbered entries carry a
    // two-digit number before the value: BE012000 is code BE, number 01 and 2000 for 200.0, the
    // decimal point being dropped.
    EXPECT_EQ(payloads(set()),
              (std::vector<std::string>{"BA01",       "BB01",       "BC01",     "BD01",    "BE002000",   "BE012000",
                                        "BE022000",   "BE032000",   "BF02000",  "BG04500", "BH00000100", "BH01000100",
                                        "BH02000200", "BH03000400", "BI001000", "BJ001",   "BJ011",      "BJ021",
                                        "BK01",       "BL001",      "BL011",    "BL021",   "BL031"}));
}

TEST_F(DEDA111ZOSettingsTest, ApplyRulesAndWireTexts) {
    // Switches of one code are sent with those that are on first: with test voltages 00 and 02 on,
    // the payloads run BL001, BL021, BL010, BL030. So the payload at an index need not belong to
    // the entry at that index.
    const struct {
        const char* what;
        std::vector<std::pair<int, const char*>> values;
        // With all four test voltages off, entry 15 goes off too; if 16 and 17 are also off, 17 is
        // turned back on so that one of the three remains.
        std::vector<std::pair<int, const char*>> expectedValues; // after the rules
        // With entry 23 off, edited limits stay in the set but the full scale is sent: 5.0 at
        // index 4 still goes out as BE002000. With it on, the same 5.0 goes out as BE000050.
        std::vector<std::pair<int, const char*>> wire;           // index, payload
    } rows[] = {
        {"test voltages on, off, on, off",
         {{19, "on"}, {20, "off"}, {21, "on"}, {22, "off"}},
         {{15, "on"}},
         {{19, "BL001"}, {20, "BL021"}, {21, "BL010"}, {22, "BL030"}}},
        {"no test voltage, earth and voltage off",
         {{19, "off"}, {20, "off"}, {21, "off"}, {22, "off"}, {16, "off"}, {17, "off"}},
         {{15, "off"}, {16, "off"}, {17, "on"}},
         {{15, "BJ021"}, {16, "BJ000"}, {17, "BJ010"}}},
        {"upper limits off keep the full scale",
         {{23, "off"}, {4, "5.0"}, {8, "210"}},
         {{4, "5.0"}, {8, "210"}},
         {{4, "BE002000"}, {8, "BF02000"}, {9, "BG04500"}}},
        {"upper limits on send the value",
         {{4, "5.0"}, {10, "0.500"}, {14, "2000.0"}},
         {{4, "5.0"}},
         {{4, "BE000050"}, {10, "BH00000500"}, {14, "BI020000"}}},
        {"switches off", {{0, "off"}, {18, "off"}}, {{0, "off"}}, {{0, "BA00"}, {18, "BK00"}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row starts from the defaults; otherwise the switches of the row before would carry
        // over.
        meter.model->createData();
        setValues(r.values);
        meter.model->MessageBoxClosing(nullptr, MessageBoxResultYes);
        for (const auto& [index, value] : r.expectedValues) EXPECT_EQ(set().getParam(index)->value, value) << index;
        const auto sent = payloads(set());
        for (const auto& [index, payload] : r.wire) EXPECT_EQ(sent[index], payload) << index;
    }
    // No leaves the set as it is; an index past the end appends.
    meter.model->createData();
    setValues({{19, "off"}, {20, "off"}, {21, "off"}, {22, "off"}});
    meter.model->MessageBoxClosing(nullptr, MessageBoxResultNo);
    // The same edit followed by Yes turned this entry off, so its staying on shows that the rules
    // did not run.
    EXPECT_EQ(set().getParam(15)->value, "on");
    // 30 is well past the 24 entries, yet the set grows by one entry only, without filling the
    // gap.
    meter.model->replaceParam(30, "ZZ", "x", 5);
    EXPECT_EQ(set().params.size(), 25u);
    meter.model->replaceParam(0, "", "off", 0);
    EXPECT_EQ(set().getParam(0)->code, "BA");
}

// The event hands over a bare pointer to the model's own set, not a copy. A receiver that needs it
// longer than the callback has to retain it, as a later createData lets the model's reference go.
TEST_F(DEDA111ZOSettingsTest, ApplyDispatchesTheSetAndAReplacedSetStaysValid) {
    SettingData* applied = nullptr;
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    auto* listener =
        dispatcher->addCustomEventListener(DEDA111ZOSettings::EVENT_APPLY_DEVICE, [&](engine::EventCustom* e) {
            applied = static_cast<SettingData*>(e->getUserData());
        });
    meter.model->MessageBoxClosing(nullptr, MessageBoxResultYes);
    ASSERT_EQ(applied, meter.model->getSettings());
    // The writer keeps the set while the model replaces its own.
    applied->retain();
    meter.model->createData();
    EXPECT_NE(meter.model->getSettings(), applied);
    EXPECT_EQ(applied->params.size(), 24u);
    // The one reference left is the one taken above, so the release below ends the old set's life.
    EXPECT_EQ(applied->getReferenceCount(), 1u);
    applied->release();
    dispatcher->removeEventListener(listener);
}

TEST_F(DEDA111ZOSettingsTest, ViewRowsShowTheSetAndSwitchesToggleInPlace) {
    auto* list = engine::ui::ListView::create();
    list->setContentSize({480, 800});
    // A created list is autoreleased, so it is retained for the length of the test and released at
    // the end.
    list->retain();
    meter.model->createDeviceSetupView(list, nullptr, false);
    EXPECT_EQ(list->getItemCount(), 33u);
    std::map<int, std::string> values;
    engine::Node* ledOn = nullptr;
    // The labels and switches sit inside nested rows, so the whole tree under the list items is
    // walked. A threshold's tag is the index of its entry, and only the on mark of entry 0 is
    // kept.
    std::vector<engine::Node*> stack(list->getItems().begin(), list->getItems().end());
    while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        if (n->getName() == "threshold")
            if (auto* v = n->getChildByNameAs<engine::Label>("value")) values[n->getTag()] = v->getString();
        if (n->getName() == "on" && n->getTag() == 0) ledOn = n;
        for (auto* c : n->getChildren()) stack.push_back(c);
    }
    // Entries 4 to 14 are the ones shown with a number; each text carries its own unit and count
    // of decimals.
    const std::map<int, std::string> expected = {
        {4, "200.0 MΩ"},  {5, "200.0 MΩ"},  {6, "200.0 MΩ"},  {7, "200.0 MΩ"},  {8, "2000 Ω"},   {9, "450.0 V"},
        {10, "0.100 MΩ"}, {11, "0.100 MΩ"}, {12, "0.200 MΩ"}, {13, "0.400 MΩ"}, {14, "100.0 Ω"},
    };
    EXPECT_EQ(values, expected);
    ASSERT_NE(ledOn, nullptr);
    EXPECT_TRUE(ledOn->isVisible());
    // A touch that has only begun must leave the value alone; the switch acts on the end of the
    // touch.
    meter.model->touchButtonCallback(ledOn, int(engine::ui::Widget::TouchEventType::BEGAN));
    EXPECT_EQ(set().getParam(0)->value, "on");
    meter.model->touchButtonCallback(ledOn, int(engine::ui::Widget::TouchEventType::ENDED));
    EXPECT_EQ(set().getParam(0)->value, "off");
    // The same nodes swap visibility instead of the list being rebuilt, so the pointer taken
    // before the touch is still good.
    EXPECT_FALSE(ledOn->isVisible());
    EXPECT_TRUE(ledOn->getParent()->getChildByName("off")->isVisible());
    list->release();
}

// The model's set written to the instrument through the settings link.
class DEDA111ZOSettingsWriteTest : public linktest::LinkFixture {
protected:
    // The simulated instrument has to be on the host before connect, with the same serial and
    // address as the device. The tests need a finished connection, so the setup runs the link for
    // up to 5 seconds until it reports one.
    void SetUp() override {
        LinkFixture::SetUp();
        engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            BT10SettingDevice::EVENT_STOP_WAIT, [this](engine::EventCustom*) { ++stopWaits; });
        model = DEDA111ZO::create();
        model->retain();
        instrument = std::make_shared<sim::DEDA111ZOSimulator>("1911001", "AA:11");
        host->addPeripheral(instrument);
        std::string serial = "1911001", address = "AA:11";
        device = keep(static_cast<BT10SettingDevice*>(model->createDevice(serial, address)));
        device->connect();
        ASSERT_TRUE(runUntil(
            device, [&] { return device->getStatus() == btframework::CONNECTED; }, 5.0));
    }
    // Gives back the reference taken in SetUp before the base fixture is torn down.
    void TearDown() override {
        model->release();
        LinkFixture::TearDown();
    }
    DEDA111ZO* model = nullptr;
    std::shared_ptr<sim::DEDA111ZOSimulator> instrument;
    BT10SettingDevice* device = nullptr;
    // Counts the events that tell a waiting view that writing has ended.
    int stopWaits = 0;
};

TEST_F(DEDA111ZOSettingsWriteTest, AppliedSetReachesTheInstrumentOrFailsOnADrop) {
    model->createData();
    // These are two of the four test voltages at indices 19 to 22, so the number within the code
    // is the index minus 19: 1 and 3.
    for (int i : {20, 22}) model->replaceParam(i, "BL", "off", i - 19);
    device->setSettings(model->getSettings());
    // The model now holds defaults with all four voltages on. The instrument still receives 001,
    // 021, 010, 030, so the link works from the set it was given and keeps it alive.
    model->createData(); // replaced while the link writes the old set
    ASSERT_TRUE(runUntil(
        device, [&] { return stopWaits == 1; }, 20.0));
    EXPECT_EQ(device->getWriteResult(), BT10SettingDevice::WRITE_DONE);
    EXPECT_EQ(instrument->settings().at("BL"), (std::vector<std::string>{"001", "021", "010", "030"}));
    EXPECT_EQ(instrument->settings().at("BH"),
              (std::vector<std::string>{"00000100", "01000100", "02000200", "03000400"}));

    // The link is lost part way through the second write.
    instrument->dropLinkAfter(5);
    device->setSettings(model->getSettings());
    // Waits on the result and not on the event, because a failed write raises none; the count
    // staying at 1 confirms that.
    ASSERT_TRUE(runUntil(
        device, [&] { return device->getWriteResult() != BT10SettingDevice::WRITE_WRITING; }, 20.0));
    EXPECT_EQ(device->getWriteResult(), BT10SettingDevice::WRITE_FAILED);
    EXPECT_EQ(stopWaits, 1);
}

} // namespace
