// The device-setup and range-setup views on the simulated phone with the
// Q111 instrument's settings side: writing settings (done, failed, given up),
// closing with its fallback, the range-limit rows and their editors, and the
// limits reaching a landed model.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ScreenFlowFixture.h"
#include "core/BT10SettingDevice.h"
#include "core/BTData.h"
#include "core/BTDataManager.h"
#include "core/ReturnCode.h"
#include "core/SettingData.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ListView.h"
#include "models/DEDA111ZO.h"
#include "models/DEDA111ZOSettings.h"
#include "models/OVKQ104BT.h"
#include "screens/DeviceRSetupView.h"
#include "screens/DeviceSetupView.h"
#include "screens/PendingScreens.h"
#include "screens/SceneCommons.h"
#include "screens/SceneMeasuring.h"
#include "screens/SceneNewData.h"
#include "screens/ScreenOpening.h"
#include "sim/DEDA111ZOSimulator.h"
#include "tests/screens/PhoneWayOpening.h"
#include "widgets/MeasOverDispEditor.h"
#include "widgets/MeasRangeFValueEditor.h"
#include "widgets/MessageBox.h"

using namespace btframework;

namespace {

using engine::ui::Button;

// Model Q111's 24 parameters.
SettingData* q111Set() {
    // The caller gets the reference that comes with new and has to release it; beginQ111 stores
    // the set in the fixture and TearDown lets it go.
    auto* set = new SettingData();
    // The number tells apart entries that share a code and is passed only for BJ (0 to 2) and BL
    // (0 to 3). The four BE and four BH entries all carry 0, so only their order in the list
    // distinguishes them.
    auto add = [&](const char* code, const char* value, int number = 0) { set->params.push({code, value, number}); };
    for (const char* c : {"BA", "BB", "BC", "BD"}) add(c, "on");
    for (int i = 0; i < 4; ++i) add("BE", "200.0");
    add("BF", "2000");
    add("BG", "450.0");
    for (const char* v : {"0.100", "0.100", "0.200", "0.400"}) add("BH", v);
    // The write test reads this entry back from the instrument: 100.0 goes in here and the
    // simulator then holds 001000 under BI.
    add("BI", "100.0");
    for (int i = 0; i < 3; ++i) add("BJ", "on", i);
    add("BK", "on");
    for (int i = 0; i < 4; ++i) add("BL", "on", i);
    add("", "on");
    return set;
}

// Holds what the setup-view tests share: the simulated instrument, the settings set that apply()
// sends, and the waits that drive frames. A test calls beginQ111 first, since the open helpers
// need the launched app and apply() sends the set made there.
class SetupViewsTest : public screentest::ScreenFlowTest {
protected:
    // The director is reset before the set is released, so the scenes go while the set still
    // exists. The pointer is nulled because some tests call TearDown and SetUp by hand within a
    // loop: a later TearDown then finds null, not a set already released.
    void TearDown() override {
        director()->reset();
        engine::safeRelease(set);
        set = nullptr;
        ScreenFlowTest::TearDown();
    }

    // The Q111 instrument in range and a transaction on a new data set of it.
    void beginQ111(int mode = RETURN_NEW_DATA, bool begin = true) {
        // The serial number and address have to agree with the data set created below, which takes
        // its address from this object and repeats the serial as text.
        instrument = std::make_shared<sim::DEDA111ZOSimulator>("1911001", "C4:7F:51:11:10:01");
        host->addPeripheral(instrument);
        launch();
        settled<SceneNewData>();
        std::string id = "Q111", name = "DEDA111ZO", serial = "1911001", address = instrument->address();
        BTData* data = BTDataManager::getInstance(false)->createData(id, name, serial, address, "", 0);
        // A fatal assertion in a helper returns from the helper only. The calling test runs on,
        // with set and q111Data not filled in by this call.
        ASSERT_NE(data, nullptr);
        set = q111Set();
        q111Data = data;
        // With begin false the data set exists but no transaction runs on it; the settings-button
        // test uses this because it hands the data to the measuring screen itself.
        if (begin) {
            ASSERT_TRUE(context()->beginTransaction(data, mode));
        }
    }

    // Looks in the running scene only and gives null when it has no such view. Tests call it again
    // after a rebuild, because the pointer they held then belongs to the replaced view.
    template <typename View>
    View* shown() {
        auto views = findAll<View>(director()->getRunningScene());
        return views.empty() ? nullptr : views.front();
    }

    // Waits in two steps: up to 1 s until the view is in the running scene with no scene change
    // pending, then up to 5 s for the link. Neither result is asserted here: a missing view comes
    // back as null, and a link that is still down goes unnoticed.
    DeviceSetupView* openDeviceSetup(bool fromDeviceList) {
        SceneCommons::replaceScene(DeviceSetupView::createScene(context(), false, fromDeviceList));
        runUntil([&] { return shown<DeviceSetupView>() != nullptr && !director()->isSceneChangePending(); }, 1);
        runUntil([&] { return context()->device && context()->device->getStatus() == CONNECTED; }, 5);
        return shown<DeviceSetupView>();
    }

    // Sends the same event for both views, so the range-setup tests use it too. The set travels as
    // a bare pointer and has to outlive the write; the fixture's reference sees to that until
    // TearDown.
    void apply() { director()->getEventDispatcher()->dispatchCustomEvent(DeviceSetupView::EVENT_APPLY_DEVICE, set); }

    // Frames until the condition holds, giving the connect waiter's thread
    // the time it sleeps between its polls.
    bool runUntilWithWaiter(const std::function<bool()>& done, double seconds) {
        // The limit counts simulated seconds, one FRAME per round, while the sleep is real time.
        // The condition is tested before the frame, so one that already holds costs no frame.
        for (double t = 0; t < seconds; t += screentest::FRAME) {
            if (done()) return true;
            frame();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        // Simulated time can run out long before the waiter's thread has polled in real time, so
        // up to 50 longer sleeps follow. Each is more than a tenth of the poll interval, so
        // together they last over five intervals: with an interval of 100 ms, 50 times 11 ms is
        // 550 ms.
        for (int i = 0; i < 50 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(DeviceRSetupView::WAITER_POLL_MS / 10 + 1));
            frame();
        }
        // Asked once more because the last frame of the loop above may have made the condition
        // true.
        return done();
    }

    // The texts of every message box under the node.
    static std::vector<std::string> messages(engine::Node* root) {
        std::vector<std::string> out;
        for (MessageBox* box : findAll<MessageBox>(root))
            for (engine::Label* l : findAll<engine::Label>(box)) out.push_back(l->getString());
        return out;
    }
    // Matches the start of a label, not the whole: rfind with position 0 can succeed only at the
    // first character. A message that goes on after the translated text, for example with a serial
    // number, still counts.
    static bool says(engine::Node* root, const char* key) {
        const std::string text = SceneCommons::text(key);
        for (const std::string& m : messages(root))
            if (m.rfind(text, 0) == 0) return true;
        return false;
    }
    // The range-setup tests ask the same question of DeviceRSetupView, so both views have to give
    // their busy layer this one name.
    static bool waiting(engine::Node* v) { return v->getChildByName(DeviceSetupView::BUSY_NAME) != nullptr; }
    static BTContext* context() { return BTContext::getInstance(); }

    // Kept here as well as in the host, so that a test can inject faults and read what was written
    // while the app is connected to it.
    std::shared_ptr<sim::DEDA111ZOSimulator> instrument;
    // Owned by the fixture from beginQ111 to TearDown; the context and the model count their own
    // references.
    SettingData* set = nullptr;
    // Not released by the fixture, and TearDown leaves the pointer as it is, so it is of use only
    // after a beginQ111 in the same run.
    BTData* q111Data = nullptr;
};

// --- device-setup view ------------------------------------------------------

TEST_F(SetupViewsTest, ApplyWritesTheSetToTheInstrumentAndSaysDone) {
    beginQ111();
    DeviceSetupView* setup = openDeviceSetup(false);
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(context()->setupViewOpen);
    apply();
    // No frame runs between the event and this check, so the busy layer has to appear while the
    // event is being handled. Without this check, the wait for its end below could succeed before
    // anything had started.
    EXPECT_TRUE(waiting(setup));
    EXPECT_EQ(context()->getSettingsSet(), set);
    ASSERT_TRUE(runUntil([&] { return !waiting(setup); }, 20));
    EXPECT_TRUE(says(setup, "settings.done"));
    EXPECT_FALSE(says(setup, "settings.failed"));
    EXPECT_EQ(instrument->settings().at("BI"), std::vector<std::string>{"001000"});
    // The set has 24 entries, but a full write amounts to 23 setting commands. The range view's
    // apply is held to the same count.
    EXPECT_EQ(instrument->settingCommands(), 23u);
}

TEST_F(SetupViewsTest, AWriteTheInstrumentDoesNotFinishIsShownAsAFailureAndTheBusyLayerGoes) {
    beginQ111();
    DeviceSetupView* setup = openDeviceSetup(false);
    ASSERT_NE(setup, nullptr);
    struct Case {
        const char* what;
        std::function<void(sim::DEDA111ZOSimulator&)> fault;
    };
    const std::vector<Case> cases = {
        {"no answer to BC", [](sim::DEDA111ZOSimulator& i) { i.ignoreCommand("BC"); }},
        {"wrong answer to BH", [](sim::DEDA111ZOSimulator& i) { i.answerWrongly("BH"); }},
        {"link drops mid-write", [](sim::DEDA111ZOSimulator& i) { i.dropLinkAfter(12); }},
    };
    // The cases share one view and one instrument, so each pass first removes what the one before
    // it left behind: the fault, a lost link and the message box.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        instrument->clearFaults();
        // The case before may have cost the link, and a write started without it would fail for a
        // reason other than the fault under test.
        ASSERT_TRUE(runUntil([&] { return context()->device->getStatus() == CONNECTED; }, 10));
        // An old failure box would satisfy the check for settings.failed below even if this case
        // showed nothing.
        for (MessageBox* box : findAll<MessageBox>(setup)) box->removeFromParent();
        c.fault(*instrument);
        apply();
        // Has to hold before the wait for the layer to go; otherwise that wait would pass at once.
        ASSERT_TRUE(waiting(setup));
        ASSERT_TRUE(runUntil([&] { return !waiting(setup); }, 20)) << "the busy layer stays";
        EXPECT_TRUE(says(setup, "settings.failed"));
        EXPECT_FALSE(says(setup, "settings.done"));
    }
}

TEST_F(SetupViewsTest, ASetTheDeviceRefusesIsAFailureAtOnce) {
    beginQ111();
    DeviceSetupView* setup = openDeviceSetup(false);
    ASSERT_NE(setup, nullptr);
    set->params.resize(20); // the writer needs 24
    apply();
    // Checked without running a frame: the refusal has to be handled within the event itself,
    // leaving no busy layer and the failure message already up.
    EXPECT_FALSE(waiting(setup));
    EXPECT_TRUE(says(setup, "settings.failed"));
}

TEST_F(SetupViewsTest, ClosingLeavesOnceTheLinkIsDownOrAfterTenSeconds) {
    struct Case {
        const char* what;
        bool fromDeviceList;
        bool noCheck;
        double disconnectDelay;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"measuring screen, link falls", false, false, 0, "measuring"},
        {"device list, link falls", true, false, 0, "new data"},
        {"drawing display, link falls", false, true, 0, "drawing"},
        {"link never falls: 10 s fallback", false, false, 60, "measuring"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ends the previous pass, or on the first pass the SetUp that the test framework ran, and
        // starts afresh. The calls stay paired, as the framework's own TearDown closes the last
        // pass.
        TearDown();
        SetUp();
        beginQ111(RETURN_OPEN_DATA);
        engine::Scene* drawingScene = engine::Scene::create();
        // The extra reference keeps the scene valid for the pointer comparison below and through
        // the director's reset; it is given back at the end of the pass, also in the cases that
        // never show the scene.
        drawingScene->retain();
        // The hook overwrites this, so the comparison at the end shows both that the hook ran and
        // that it was given the transaction's mode.
        int drawingMode = 99;
        // The hook captures locals of this pass by reference, so it has to be cleared before the
        // pass ends.
        PendingScreens::drawingDisplay = [&](BTData*, int mode) {
            drawingMode = mode;
            return drawingScene;
        };
        DeviceSetupView* setup = openDeviceSetup(c.fromDeviceList);
        ASSERT_NE(setup, nullptr);
        context()->deviceNoCheck = c.noCheck;
        // Changed only after the view is open and connected, so it affects just the disconnect
        // that closing causes. A delay of 60 s lies far beyond the 10 s fallback, so in that case
        // only the fallback can end the wait.
        host->updateConfig([&](simhost::HostConfig& config) { config.disconnectDelay = c.disconnectDelay; });
        tap(findByTag(setup, DeviceSetupView::TAG_CLOSE));
        ASSERT_GE(setup->getCloseTick(), 0);
        EXPECT_TRUE(waiting(setup));
        const int32_t closed = setup->getCloseTick();
        int64_t waited = 0;
        // The view is dereferenced only while it is still the one shown, and its tick is read
        // before the frame, because that frame may replace the view and free it.
        while (shown<DeviceSetupView>() == setup && !director()->isSceneChangePending()) {
            waited = setup->getTick() - closed;
            frame();
            // Leaves 2 s beyond the 10 s fallback before the loop is stopped, so a view that stays
            // open fails the test and does not hang it.
            ASSERT_LT(waited, 12000) << "never left";
        }
        if (c.disconnectDelay > 0) {
            EXPECT_GE(waited, DeviceSetupView::CLOSE_FALLBACK_MS);
        } else {
            // Half the fallback time: leaving this early shows that the fallen link ended the
            // wait, not the fallback.
            EXPECT_LT(waited, 5000);
        }
        EXPECT_FALSE(context()->setupViewOpen);
        run(0.3);
        const std::string target = c.expected;
        if (target == "measuring") {
            SceneMeasuring* next = running<SceneMeasuring>();
            ASSERT_NE(next, nullptr);
        } else if (target == "new data") {
            EXPECT_NE(running<SceneNewData>(), nullptr);
        } else {
            EXPECT_EQ(director()->getRunningScene(), drawingScene);
            EXPECT_EQ(drawingMode, RETURN_OPEN_DATA);
        }
        // The drawing scene may be the running one, so the director lets go of it before the hook
        // is cleared and the last reference is released.
        director()->reset();
        PendingScreens::drawingDisplay = nullptr;
        drawingScene->release();
    }
}

TEST_F(SetupViewsTest, TurningTheDeviceRebuildsTheViewKeepingItsTargetAndTheDataSetsReferences) {
    beginQ111();
    DeviceSetupView* setup = openDeviceSetup(true);
    ASSERT_NE(setup, nullptr);
    BTData* data = context()->data;
    // A rebuild makes a second view on the same data set. If the new view took a reference that
    // the old one did not give back, the count would be higher afterwards.
    const unsigned before = data->getReferenceCount();
    // The new frame size is what makes the view rebuild; the frames run next carry it out. From
    // then on the old pointer is only compared, not used.
    view()->setFrameSize(1920, 1080);
    run(0.6);
    DeviceSetupView* turned = shown<DeviceSetupView>();
    ASSERT_NE(turned, nullptr);
    EXPECT_NE(turned, setup);
    EXPECT_TRUE(turned->isFromDeviceList());
    EXPECT_EQ(data->getReferenceCount(), before);
    EXPECT_TRUE(context()->setupViewOpen);
}

TEST_F(SetupViewsTest, TheQ111RowsEditTheSetAndItsApplyWritesItOrShowsTheFailure) {
    beginQ111();
    DeviceSetupView* setup = openDeviceSetup(false);
    ASSERT_NE(setup, nullptr);
    auto* model = dynamic_cast<DEDA111ZO*>(context()->model);
    ASSERT_NE(model, nullptr);
    // Captures setup by reference, so after the rebuild further down it searches the new view. A
    // null name matches any name, and hidden widgets are passed over.
    auto widget = [&](const char* name, int tag) -> engine::ui::Widget* {
        for (auto* w : findAll<engine::ui::Widget>(setup))
            if (w->getTag() == tag && (!name || w->getName() == name) && w->isVisible()) return w;
        return nullptr;
    };
    const int ended = int(engine::ui::Widget::TouchEventType::ENDED);
    // The LED off, then apply with Yes: the instrument gets BA00.
    ASSERT_NE(widget("on", 0), nullptr);
    // Calls the model's handler directly with the row's widget, so the row need not be within the
    // visible part of the list.
    model->touchButtonCallback(widget("on", 0), ended);
    ASSERT_NE(widget(nullptr, DEDA111ZOSettings::APPLY), nullptr);
    model->touchButtonCallback(widget(nullptr, DEDA111ZOSettings::APPLY), ended);
    EXPECT_TRUE(says(director()->getRunningScene(), "settings.applyconfirm"));
    // Plays the answer Yes straight to the model, with no box passed; this is what starts the
    // write, as the busy layer checked next shows.
    model->MessageBoxClosing(nullptr, MessageBoxResultYes);
    EXPECT_TRUE(waiting(setup));
    ASSERT_TRUE(runUntil([&] { return !waiting(setup); }, 20));
    EXPECT_TRUE(says(setup, "settings.done"));
    EXPECT_EQ(instrument->settings().at("BA"), std::vector<std::string>{"00"});

    // Initialise rebuilds the rows with the defaults.
    model->touchButtonCallback(widget(nullptr, DEDA111ZOSettings::INITIALISE), ended);
    run(0.2);
    setup = shown<DeviceSetupView>();
    ASSERT_NE(setup, nullptr);
    // The row was switched off earlier in the test, so finding it on again shows that the defaults
    // are back in the rows.
    EXPECT_NE(widget("on", 0), nullptr);
    EXPECT_EQ(context()->getSettingsSet(), model->getSettings());
    // The context holds its own reference: the model frees the sets it replaces.
    SettingData* shown = context()->getSettingsSet();
    // This local hides the fixture's function template of the same name for the rest of the test.
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getReferenceCount(), 2u) << "the model's and the context's";

    // A write the instrument stops answering is shown as a failure.
    instrument->ignoreCommand("BE");
    model->MessageBoxClosing(nullptr, MessageBoxResultYes);
    ASSERT_TRUE(runUntil([&] { return !waiting(setup); }, 20));
    EXPECT_TRUE(says(setup, "settings.failed"));
}

TEST_F(SetupViewsTest, TheMeasuringScreensSettingsButtonOpensTheDeviceSetupView) {
    // No transaction is begun here: the measuring screen receives the data set and the mode when
    // it is created.
    beginQ111(RETURN_OPEN_DATA, false);
    SceneMeasuring* screen = SceneMeasuring::create(q111Data, RETURN_OPEN_DATA);
    ASSERT_NE(screen, nullptr);
    SceneCommons::replaceScene(screen);
    run(0.1);
    runUntil([&] { return context()->device && context()->device->getStatus() == CONNECTED; }, 5);
    // The handler is called with a button made here that only carries the settings tag, so the
    // test does not depend on where the screen places its own.
    auto* settings = Button::create("config_0.png");
    settings->setTag(SceneMeasuring::TAG_SETTINGS);
    screen->touchButtonCallback(settings, engine::ui::Widget::TouchEventType::ENDED);
    ASSERT_TRUE(runUntil([&] { return shown<DeviceSetupView>() != nullptr; }, 2));
    EXPECT_TRUE(messages(director()->getRunningScene()).empty()) << "no \"not available\" message";
    // Opened from the measuring screen, the view must not take the device list as the place to
    // return to when it closes.
    EXPECT_FALSE(shown<DeviceSetupView>()->isFromDeviceList());
}

// --- range-setup view -------------------------------------------------------

class RangeSetupViewTest : public SetupViewsTest {
protected:
    // Waits for the view alone, not for the link. Tests that depend on the link's state set it
    // themselves before they apply.
    DeviceRSetupView* openRangeSetup(bool drawing) {
        SceneCommons::replaceScene(DeviceRSetupView::createScene(context(), drawing));
        runUntil([&] { return shown<DeviceRSetupView>() != nullptr && !director()->isSceneChangePending(); }, 1);
        return shown<DeviceRSetupView>();
    }
    // The block row of a code by its name.
    static engine::Node* row(DeviceRSetupView* v, const char* name, int code) {
        // Searches the list items and their direct children, no deeper. Name and tag must both
        // match, since rows of different codes share names such as ubound and utype.
        for (engine::ui::Widget* item : v->getListView()->getItems()) {
            if (item->getName() == name && item->getTag() == code) return item;
            for (engine::Node* child : item->getChildren())
                if (child->getName() == name && child->getTag() == code) return child;
        }
        return nullptr;
    }
    template <typename Editor>
    Editor* editor() {
        // Takes the last editor found, whereas shown() takes the first view.
        auto all = findAll<Editor>(director()->getRunningScene());
        return all.empty() ? nullptr : all.back();
    }
    // A release on a row, which may lie below the visible part of the list.
    static void press(DeviceRSetupView* v, engine::Node* node) {
        // On a null row this returns from press only; the test is marked as failed but carries on.
        ASSERT_NE(node, nullptr);
        v->touchButtonCallback(node, engine::ui::Widget::TouchEventType::ENDED);
    }
    // Taps the first button under the dialog that has the tag. If there is none the failure is
    // recorded and the test goes on with the dialog still open.
    void release(engine::Node* dialog, int tag) {
        for (Button* b : findAll<Button>(dialog))
            if (b->getTag() == tag) {
                tap(b);
                return;
            }
        ADD_FAILURE() << "no button " << tag;
    }
};

// On the phone closing either view builds the measuring screen once its
// display's pictures are decoded, the view staying meanwhile.
TEST_F(RangeSetupViewTest, ClosingEitherViewOpensTheMeasuringScreenOnceItsPicturesAreDecoded) {
    for (const bool range : {false, true}) {
        SCOPED_TRACE(range ? "range setup" : "device setup");
        TearDown();
        SetUp();
        // Made anew in each pass after SetUp, so it ends with the pass and cannot affect the next
        // one.
        screentest::PhoneWayOpening phoneWay;
        beginQ111(RETURN_OPEN_DATA);
        engine::Layer* view = range ? static_cast<engine::Layer*>(openRangeSetup(false)) : openDeviceSetup(false);
        ASSERT_NE(view, nullptr);
        engine::Scene* from = director()->getRunningScene();
        // Held back before closing, so that the opening stays in its waiting state long enough to
        // be observed; giveRoom below lets it go on.
        phoneWay.holdRoom();
        if (range) {
            // As the measuring screen leaves it: its transaction ended.
            context()->endTransaction();
            auto* close = Button::create("config_0.png");
            close->setTag(DeviceRSetupView::TAG_CLOSE);
            static_cast<DeviceRSetupView*>(view)->touchButtonCallback(close, engine::ui::Widget::TouchEventType::ENDED);
        } else {
            tap(findByTag(view, DeviceSetupView::TAG_CLOSE));
        }
        // The device setup view first waits for the link to fall.
        ASSERT_TRUE(runUntil([] { return btframework::ScreenOpening::waiting(); }, 12));
        // Several frames pass while the opening is held. The old scene has to remain the running
        // one, with no transition begun towards a screen that is not ready.
        run(0.1);
        EXPECT_EQ(director()->getRunningScene(), from);
        EXPECT_FALSE(director()->isInTransition());

        phoneWay.giveRoom();
        phoneWay.untilOpened([&] { frame(); });
        EXPECT_NE(settled<SceneMeasuring>(), nullptr);
    }
}

TEST_F(RangeSetupViewTest, SlidersStoreTheEnableValueOfTheirCode) {
    beginQ111();
    DeviceRSetupView* v = openRangeSetup(true);
    ASSERT_NE(v, nullptr);
    // Nothing has been stored for the code yet, so this is its default.
    EXPECT_EQ(DeviceRSetupView::getSetupEnable(130), "off");
    engine::Node* off = row(v, "off", 130);
    engine::Node* on = row(v, "on", 130);
    ASSERT_NE(off, nullptr);
    EXPECT_TRUE(off->isVisible());
    EXPECT_FALSE(on->isVisible());
    // Of the two widgets the visible one names the present state, so tapping off stores on and
    // swaps which of them is shown.
    tap(off);
    EXPECT_EQ(DeviceRSetupView::getSetupEnable(130), "on");
    EXPECT_TRUE(on->isVisible());
    EXPECT_FALSE(off->isVisible());
    tap(on);
    EXPECT_EQ(DeviceRSetupView::getSetupEnable(130), "off");
    // A neighbouring code keeps its default, which shows that the value is stored for each code
    // separately.
    EXPECT_EQ(DeviceRSetupView::getSetupEnable(140), "off");
}

TEST_F(RangeSetupViewTest, TheCommonSectionShowsOnlyInDrawingModeOrForAReport) {
    beginQ111();
    DeviceRSetupView* measuring = openRangeSetup(false);
    ASSERT_NE(measuring, nullptr);
    // Row 100 belongs to the common section and is missing when the view is opened for measuring;
    // with the drawing flag the same lookup finds it.
    EXPECT_EQ(row(measuring, "ubound", 100), nullptr);
    DeviceRSetupView* drawing = openRangeSetup(true);
    for (int code : {100, 110, 120, 130, 140, 150, 160, 200}) {
        EXPECT_NE(row(drawing, "ubound", code), nullptr) << code;
        EXPECT_NE(row(drawing, "utype", code), nullptr) << code;
    }
    EXPECT_EQ(drawing->getCloseTag(), DeviceRSetupView::TAG_CLOSE_DRAWING);

    // Rebuilds keep the drawing flag, so the close buttons keep their target.
    director()->getEventDispatcher()->dispatchCustomEvent(SceneCommons::EVENT_SURFACE_CHANGED);
    run(0.1);
    DeviceRSetupView* turned = shown<DeviceRSetupView>();
    ASSERT_NE(turned, nullptr);
    EXPECT_NE(turned, drawing);
    EXPECT_EQ(turned->getCloseTag(), DeviceRSetupView::TAG_CLOSE_DRAWING);
    director()->getEventDispatcher()->dispatchCustomEvent(DeviceSetupView::EVENT_INIT_SETTINGVIEW, set);
    // The set is in the context as soon as the event returns, while the renewed view needs the
    // frames run after this.
    EXPECT_EQ(context()->getSettingsSet(), set);
    run(0.3);
    DeviceRSetupView* renewed = shown<DeviceRSetupView>();
    ASSERT_NE(renewed, nullptr);
    EXPECT_NE(renewed, turned);
    EXPECT_EQ(renewed->getCloseTag(), DeviceRSetupView::TAG_CLOSE_DRAWING);
    EXPECT_NE(row(renewed, "ubound", 200), nullptr);
}

TEST_F(RangeSetupViewTest, BoundEditorIsTitledWithTheRangeAndStoresABoundedValue) {
    beginQ111();
    DeviceRSetupView* v = openRangeSetup(true);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(DeviceRSetupView::boundEditorTitle(200), SceneCommons::text("DeviceRSetupView.title1") + "[5.0-500000Ω]");
    EXPECT_EQ(DeviceRSetupView::boundEditorTitle(160),
              SceneCommons::text("DeviceRSetupView.title1") + "[5.0-500000MΩ]");
    // Code 300 has no unit in its title, only the range; 200 is shown in Ω and 160 in MΩ.
    EXPECT_EQ(DeviceRSetupView::boundEditorTitle(300), SceneCommons::text("DeviceRSetupView.title1") + "[5.0-500000]");

    engine::Node* bound = row(v, "ubound", 200);
    ASSERT_NE(bound, nullptr);
    auto* value = dynamic_cast<engine::Label*>(bound->getChildByName("value"));
    engine::Node* post = bound->getChildByName("post");
    const float valueLeft = value->getPositionX();
    // The distance from the end of the number to the unit behind it. The number grows from 100.0
    // to 500000.0 below, so the unit has to move right by as much for this distance to stay the
    // same.
    const float gap = post->getPositionX() - (value->getPositionX() + value->getContentSize().width);
    press(v, bound);
    run(0.4);
    auto* e = editor<MeasRangeFValueEditor>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getEditBox()->getText(), "100.0");
    // Emptied first, since typed characters would otherwise join the 100.0 already in the box.
    e->getEditBox()->setText("");
    engine::ui::EditBox::typeText("600000");
    release(e, MeasRangeFValueEditorResultOK);
    // 600000 lies above the upper limit of 500000, so the limit is what gets stored, written with
    // one decimal.
    EXPECT_EQ(DeviceRSetupView::getRangeUBound(200), "500000.0");
    EXPECT_EQ(value->getString(), "500000.0");
    EXPECT_FLOAT_EQ(value->getPositionX(), valueLeft);
    EXPECT_NEAR(post->getPositionX() - (value->getPositionX() + value->getContentSize().width), gap, 0.01);

    press(v, bound);
    run(0.4);
    e = editor<MeasRangeFValueEditor>();
    ASSERT_NE(e, nullptr);
    // Typed and then cancelled: the stored bound has to stay at the value from the first edit.
    engine::ui::EditBox::typeText("9");
    release(e, MeasRangeFValueEditorResultCancel);
    EXPECT_EQ(DeviceRSetupView::getRangeUBound(200), "500000.0");
}

TEST_F(RangeSetupViewTest, DisplayEditorShowsTheBoundInItsUnitAndStoresOnlyWhenNotCancelled) {
    beginQ111();
    // Stored before the view opens, so the editor starts from this bound and not from the default.
    DeviceRSetupView::setRangeUBound(160, "1500");
    DeviceRSetupView* v = openRangeSetup(true);
    ASSERT_NE(v, nullptr);
    engine::Node* display = row(v, "utype", 160);
    ASSERT_NE(display, nullptr);
    press(v, display);
    run(0.4);
    auto* e = editor<MeasOverDispEditor>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getBoundText(), "1.50"); // 1500 MΩ is 1.50 GΩ
    // A marker stored while the editor is open. After Cancel it must still be there, which shows
    // that cancelling writes neither the text nor the type; OK then replaces it with 2.
    DeviceRSetupView::setUType(160, "9");
    e->getEditBox()->setText("");
    engine::ui::EditBox::typeText("OVER");
    release(e, MeasOverDispEditorResultCancel);
    EXPECT_EQ(DeviceRSetupView::getUDisp(160), "100");
    EXPECT_EQ(DeviceRSetupView::getUType(160), "9");

    press(v, display);
    run(0.4);
    e = editor<MeasOverDispEditor>();
    ASSERT_NE(e, nullptr);
    e->getEditBox()->setText("");
    engine::ui::EditBox::typeText(" >1.5G, ");
    release(e, MeasOverDispEditor::OK_TAG);
    // The blanks at both ends and the comma are gone from what was typed; only >1.5G is stored and
    // shown in the row.
    EXPECT_EQ(DeviceRSetupView::getUDisp(160), ">1.5G");
    EXPECT_EQ(DeviceRSetupView::getUType(160), "2");
    EXPECT_EQ(dynamic_cast<engine::Label*>(display->getChildByName("value"))->getString(), ">1.5G");
}

TEST_F(RangeSetupViewTest, ALimitSetInTheViewReachesAModelsReportTransactionOnly) {
    beginQ111();
    DeviceRSetupView* v = openRangeSetup(true);
    ASSERT_NE(v, nullptr);
    // Switches the limit on first: it is off by default, and the bound and text entered below
    // would otherwise reach the model as a disabled limit.
    press(v, row(v, "off", 150));
    press(v, row(v, "ubound", 150));
    run(0.4);
    auto* bound = editor<MeasRangeFValueEditor>();
    ASSERT_NE(bound, nullptr);
    bound->getEditBox()->setText("");
    engine::ui::EditBox::typeText("250");
    release(bound, MeasRangeFValueEditorResultOK);
    press(v, row(v, "utype", 150));
    run(0.4);
    auto* display = editor<MeasOverDispEditor>();
    ASSERT_NE(display, nullptr);
    display->getEditBox()->setText("");
    engine::ui::EditBox::typeText("OVER");
    release(display, MeasOverDispEditor::OK_TAG);

    OVKQ104BT* model = OVKQ104BT::create();
    ASSERT_NE(model, nullptr);
    model->retain();
    model->onBeginTransaction(false);                  // a report transaction
    const RangeLimit& limit = model->getRangeLimit(4); // 500 V, code 150
    EXPECT_TRUE(limit.enabled);
    EXPECT_FLOAT_EQ(limit.bound, 250.0f);
    EXPECT_EQ(limit.displayText, "OVER");
    model->onBeginTransaction(true); // a measuring transaction ignores it
    // The same model is used again, so this also shows that the limit taken over for the report
    // does not linger into a measuring transaction.
    EXPECT_FALSE(model->getRangeLimit(4).enabled);
    model->release();
}

TEST_F(RangeSetupViewTest, ApplyConnectsWritesWaitsForTheLinkToFallAndSaysDone) {
    beginQ111();
    DeviceRSetupView* v = openRangeSetup(false);
    ASSERT_NE(v, nullptr);
    // Takes the link down first, so that apply has to go through its connect step before it can
    // write.
    context()->device->disconnect();
    ASSERT_TRUE(runUntil([&] { return context()->device->getStatus() == DISCONNECTED; }, 5));
    apply();
    EXPECT_TRUE(waiting(v));
    // Needs the variant with real sleeps, because the connect step is watched by a thread that
    // polls in real time.
    ASSERT_TRUE(runUntilWithWaiter([&] { return !waiting(v); }, 30));
    EXPECT_TRUE(says(v, "settings.done"));
    EXPECT_EQ(instrument->settingCommands(), 23u);
    // The view has released the link by the time it reports success.
    EXPECT_EQ(context()->device->getStatus(), DISCONNECTED);
}

TEST_F(RangeSetupViewTest, AFailedWriteSaysSoAndLetsTheLinkGo) {
    beginQ111();
    DeviceRSetupView* v = openRangeSetup(false);
    ASSERT_NE(v, nullptr);
    instrument->ignoreCommand("BD");
    apply();
    ASSERT_TRUE(runUntilWithWaiter([&] { return !waiting(v); }, 30));
    EXPECT_TRUE(says(v, "settings.failed"));
    EXPECT_FALSE(says(v, "settings.done"));
}

TEST_F(RangeSetupViewTest, AnInstrumentThatNeverConnectsGivesUpAfterThirtySecondsOfTicks) {
    beginQ111();
    DeviceRSetupView* v = openRangeSetup(false);
    ASSERT_NE(v, nullptr);
    context()->device->disconnect();
    ASSERT_TRUE(runUntil([&] { return context()->device->getStatus() == DISCONNECTED; }, 5));
    instrument->dropLink(600);
    // Read before apply, so the span checked below covers the whole sequence from its very start.
    const int64_t start = v->getTick();
    apply();
    ASSERT_TRUE(runUntilWithWaiter([&] { return !waiting(v); }, 40));
    // The time is measured in the view's ticks, not in real time, so it does not depend on how
    // long the waits between frames take.
    EXPECT_GE(v->getTick() - start, DeviceRSetupView::CONNECT_TIMEOUT_MS);
    EXPECT_TRUE(says(v, "DeviceRSetupView.message1"));
    bool named = false;
    // Searches the whole text of each message, because says() above compares only the beginning.
    for (const std::string& m : messages(v)) named |= m.find("1911001") != std::string::npos;
    EXPECT_TRUE(named) << "the message names the serial number";
    EXPECT_EQ(instrument->settingCommands(), 0u);
}

TEST_F(RangeSetupViewTest, ARebuildDropsTheRunningSequence) {
    beginQ111();
    DeviceRSetupView* v = openRangeSetup(false);
    ASSERT_NE(v, nullptr);
    context()->device->disconnect();
    ASSERT_TRUE(runUntil([&] { return context()->device->getStatus() == DISCONNECTED; }, 5));
    // The link is down when apply starts but can return during the 8 s run below, so a sequence
    // that outlived the rebuild would have the chance to connect and write.
    instrument->dropLink(3);
    apply();
    director()->getEventDispatcher()->dispatchCustomEvent(SceneCommons::EVENT_SURFACE_CHANGED);
    run(0.1);
    DeviceRSetupView* rebuilt = shown<DeviceRSetupView>();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, v);
    // The condition is never true, so this runs its full time and also the extra real-time sleeps,
    // giving a leftover waiter thread the chance to act.
    runUntilWithWaiter([] { return false; }, 8);
    EXPECT_FALSE(waiting(rebuilt));
    EXPECT_TRUE(messages(rebuilt).empty());
    EXPECT_EQ(instrument->settingCommands(), 0u) << "the dropped write step wrote nothing";
}

} // namespace
