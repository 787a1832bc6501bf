// The road of a measurement through the screens: the new-data screen scans,
// an instrument is chosen, the measuring screen connects, shows the link
// state and the readings, and leaves by its return code.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "ScreenFlowFixture.h"
#include "core/BTData.h"
#include "drawing/DrawingView.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Layer.h"
#include "engine/LayerColor.h"
#include "engine/TextureCache.h"
#include "engine/render/PicturePrefetcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "screens/DeviceListView.h"
#include "screens/SceneDrawingDisplay.h"
#include "screens/SceneDrawingEditor.h"
#include "screens/SceneNewData.h"
#include "screens/ScreenOpening.h"
#include "sim/LengthFramedInstrument.h"
#include "sim/OVKQ101RBTSimulator.h"
#include "sim/OVKQ102RBTSimulator.h"
#include "tests/screens/PhoneWayOpening.h"
#include "widgets/MessageBox.h"
#include "widgets/ModalBusy.h"

using namespace btframework;

namespace {

using engine::ui::Button;

// Fixture for tests that drive a clamp meter from the device list to the measuring screen. A test
// calls addClamp, then openClamp, then finds header buttons by tag and checks the shared
// BTContext, which outlives the single screens. The two fixtures further down derive from it for
// the drawing editor and the other exits.
class MeasuringFlowTest : public screentest::ScreenFlowTest {
protected:
    // A clamp meter that starts a measurement 1 s after connecting and sends
    // a reading every 0.5 s.
    static sim::Script readings() {
        // START goes out at 1.0 s and the readings follow 0.5 s apart, so " 0.41" is due at 1.5 s,
        // " 1.27" at 2.5 s and END at 4.0 s. The waits for 0.41 and 1.27 in the first test lean on
        // this order and timing.
        sim::Script s;
        s.wait(1.0).line("OVKQ102RBT,START");
        for (const char* value : {" 0.35", " 0.41", " 0.38", " 1.27", " 2.50", " 3.10"}) {
            s.line(std::string("OVKQ102RBT,40mA,") + value + ",mA,WIDE,RMS").wait(0.5);
        }
        return s.line("OVKQ102RBT,END");
    }

    // The host and the fixture share the simulator, so a test can still drop its link or read what
    // it received after the screens have taken it up. Call it before openClamp, which gives up
    // when no row shows within 2 s.
    void addClamp(sim::Script script = readings()) {
        clamp = std::make_shared<sim::OVKQ102RBTSimulator>("2310452", "C4:7F:51:02:10:21", std::move(script));
        host->addPeripheral(clamp);
    }

    // The rows of the embedded or standalone device list, by host index.
    static std::vector<Button*> deviceRows(DeviceListView* list) {
        // Items with a negative tag, such as the waiting row, are left out, so the size of the
        // result is the number of instruments that can be chosen and not the list's item count.
        // The order is that of the list.
        std::vector<Button*> rows;
        for (engine::ui::Widget* item : list->getListView()->getItems()) {
            if (item->getTag() >= 0) rows.push_back(dynamic_cast<Button*>(item));
        }
        return rows;
    }

    // New-data screen -> tap the clamp's row -> the measuring screen, connected.
    SceneMeasuring* openClamp() {
        // Returns null when the new-data screen does not come up, no instrument gets a row in
        // time, or the measuring screen does not follow the tap. Callers therefore assert on the
        // result before using it.
        SceneNewData* newData = launchToNewData<SceneNewData>();
        if (!newData) return nullptr;
        DeviceListView* list = newData->getDeviceList();
        runUntil([&] { return !deviceRows(list).empty(); }, 2);
        if (deviceRows(list).empty()) return nullptr;
        // The first row is tapped whatever instrument it stands for, so a test that adds further
        // instruments relies on the clamp being listed first.
        tap(deviceRows(list).front());
        SceneMeasuring* screen = settled<SceneMeasuring>();
        if (!screen) return nullptr;
        // The outcome of this wait is dropped: the screen is returned even if the link is not up
        // after 3 s. A test that depends on the connected state has to check the shown tag itself.
        runUntil([&] { return screen->getShownLinkTag() == SceneMeasuring::TAG_CONNECTED; }, 3);
        return screen;
    }

    // Null without a display layer or without a child of that name. The node is replaced from
    // frame to frame, so look it up again after frame() and do not keep the pointer.
    static engine::Node* displayCopy(SceneMeasuring* screen) {
        return screen->getDisplayLayer() ? screen->getDisplayLayer()->getChildByName("display") : nullptr;
    }
    // Null when the header has no child with the tag, and also when that child is no Button. Tests
    // use the null to tell a button that was not built from one that is built but hidden.
    static Button* headerButton(SceneMeasuring* screen, int tag) {
        return dynamic_cast<Button*>(screen->getHeaderLayer()->getChildByTag(tag));
    }
    static BTContext* context() { return BTContext::getInstance(); }

    // A small picture as the host's picker hands it in; its path.
    std::string writePicture() {
        // Four bytes a pixel, 64 * 48 * 4 = 12288 in all, each 200. The path comes back empty when
        // the PNG cannot be saved, so a caller can check for that before it hands the path to the
        // screen.
        std::vector<unsigned char> rgba(64 * 48 * 4, 200);
        engine::Image image;
        image.initWithRawData(rgba.data(), 64, 48);
        const std::string path = tmp + "/picture.png";
        return image.saveToPNG(path, true) ? path : std::string();
    }

    // Null until addClamp has run.
    std::shared_ptr<sim::OVKQ102RBTSimulator> clamp;
};

TEST_F(MeasuringFlowTest, ScanChooseConnectReadingsArriveAndBackLeavesForTheNewDataScreen) {
    addClamp();
    // An instrument no model knows is counted but gets no row.
    host->addPeripheral(std::make_shared<sim::LengthFramedInstrument>("ZZ999", "1", "AA:00"));
    SceneNewData* newData = launchToNewData<SceneNewData>();
    ASSERT_NE(newData, nullptr);
    DeviceListView* list = newData->getDeviceList();
    ASSERT_NE(list, nullptr);
    // Waiting for a count of 2 makes sure both instruments have been found before the rows are
    // counted. Otherwise a single row could just mean that the second one had not been seen yet.
    ASSERT_TRUE(runUntil([&] { return list->getDeviceCount() == 2; }, 2));
    std::vector<Button*> rows = deviceRows(list);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(list->getListView()->getItemCount(), 2u) << "the waiting row stays first";
    ASSERT_TRUE(screenshot("newdata.png"));

    tap(rows[0]);
    SceneMeasuring* screen = settled<SceneMeasuring>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(context()->state, BTContext::RUNNING);
    // The return code given to the transaction by the new-data screen. Back hands the same -3 on
    // as the leave target below, and that leads to the new-data screen again.
    EXPECT_EQ(context()->mode, -3);
    ASSERT_NE(context()->data, nullptr);
    EXPECT_EQ(context()->data->getModelName(), "OVKQ102RBT");
    // The simulator was made with "2310452"; the data set keeps the number with a leading "#".
    EXPECT_EQ(context()->data->getSerialNo(), "#2310452");
    EXPECT_EQ(context()->csvPath, context()->data->getCsvFilePath());

    ASSERT_TRUE(runUntil([&] { return screen->getShownLinkTag() == SceneMeasuring::TAG_CONNECTED; }, 3));
    EXPECT_TRUE(headerButton(screen, SceneMeasuring::TAG_CONNECTED)->isVisible());
    EXPECT_FALSE(headerButton(screen, SceneMeasuring::TAG_CONNECTING)->isVisible());

    // Readings arrive and the display copy is built anew every frame.
    ASSERT_TRUE(runUntil([&] { return context()->latest.find("0.41") != std::string::npos; }, 4));
    engine::Node* before = displayCopy(screen);
    ASSERT_NE(before, nullptr);
    // The extra reference keeps the old copy alive over the frame. Without it the copy could be
    // freed, the new one could land at the same address and look unchanged, and reading the old
    // one's parent would touch freed memory.
    before->retain();
    frame();
    engine::Node* after = displayCopy(screen);
    EXPECT_NE(after, before);
    // No parent means the old copy was taken out of the display layer and not just covered by the
    // new one.
    EXPECT_EQ(before->getParent(), nullptr);
    before->release();
    ASSERT_TRUE(screenshot("measuring.png"));
    ASSERT_TRUE(runUntil([&] { return context()->latest.find("1.27") != std::string::npos; }, 3));

    // Leaving goes in steps. The tap itself sets the target, the request tick and the NONE state;
    // the busy layer follows; the screen changes later, here once the link is down, which LEFT and
    // the empty linked address confirm.
    tap(headerButton(screen, SceneMeasuring::TAG_BACK));
    EXPECT_EQ(screen->getLeaveTarget(), -3);
    EXPECT_GE(screen->getLeaveRequestTick(), 0);
    EXPECT_EQ(context()->state, BTContext::NONE);
    ASSERT_TRUE(runUntil([&] { return !findAll<ModalBusy>(screen).empty(); }, 0.2)) << "the busy layer covers it";
    EXPECT_NE(settled<SceneNewData>(3), nullptr);
    EXPECT_EQ(context()->leaveState, BTContext::LEFT);
    EXPECT_EQ(host->linkedAddress(), "");
}

TEST_F(MeasuringFlowTest, OpeningDecodesTheDisplaysPicturesAhead) {
    addClamp();
    ASSERT_NE(openClamp(), nullptr);
    // No reading shows a 9: its picture waits decoded for the first that does.
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    const std::string nine = engine::FileUtils::getInstance()->fullPathForFilename("standard/seg_9.png");
    // The picture must not be a texture yet, or finding it with the prefetcher below would say
    // nothing about decoding ahead.
    ASSERT_EQ(cache.getTextureForKey(nine), nullptr);
    // Decoding runs beside the main thread, so the test lets it finish first. Asking straight away
    // would make the result a matter of timing.
    cache.getPrefetcher().waitUntilIdle();
    engine::Texture2D::Pixels pixels;
    EXPECT_TRUE(cache.getPrefetcher().take(nine, pixels));
}

// On the phone the tap's frame builds no display: the screen opens once its
// pictures are decoded off the main thread, frames going on meanwhile.
TEST_F(MeasuringFlowTest, OpeningWaitsForTheDisplaysPicturesWithFramesGoingOn) {
    screentest::PhoneWayOpening phoneWay;
    addClamp();
    SceneNewData* newData = launchToNewData<SceneNewData>();
    ASSERT_NE(newData, nullptr);
    DeviceListView* list = newData->getDeviceList();
    ASSERT_TRUE(runUntil([&] { return !deviceRows(list).empty(); }, 2));

    // Another picture takes the prefetcher's whole room: the display's wait.
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    phoneWay.holdRoom();
    const std::vector<std::string> pictures = SceneMeasuring::picturesOf("OVKQ102RBT");
    // The last picture of the model's list serves as the probe: it must be missing from the
    // texture cache while the opening waits and present once the screen is up.
    const std::string unit = engine::FileUtils::getInstance()->fullPathForFilename(pictures.back());

    tap(deviceRows(list).front());
    // A few frames are run with the room still held, so the checks below see the waiting state
    // itself: the old screen running, no transition begun and the busy layer up.
    run(0.1);
    EXPECT_TRUE(ScreenOpening::waiting());
    EXPECT_EQ(running<SceneNewData>(), newData) << "the list stays while the pictures decode";
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_FALSE(findAll<ModalBusy>(newData).empty()) << "the busy layer turns meanwhile";
    EXPECT_EQ(cache.getTextureForKey(unit), nullptr) << "no display picture decoded in a frame";

    // Room again: the pictures come in and the screen opens.
    phoneWay.giveRoom();
    // The helper is given the frame step to call, so frames keep running while the pictures come
    // in and the opening can complete.
    phoneWay.untilOpened([&] { frame(); });
    SceneMeasuring* screen = settled<SceneMeasuring>();
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(displayCopy(screen), nullptr);
    EXPECT_NE(cache.getTextureForKey(unit), nullptr);
    EXPECT_TRUE(runUntil([&] { return screen->getShownLinkTag() == SceneMeasuring::TAG_CONNECTED; }, 3));
}

TEST_F(MeasuringFlowTest, LinkLostAndRegainedWhileMeasuringShowsDisconnectedConnectingConnected) {
    addClamp();
    SceneMeasuring* screen = openClamp();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->getShownLinkTag(), SceneMeasuring::TAG_CONNECTED);
    // A header may have no settings button. The null test comes first, so isVisible() is called
    // just on a button that exists.
    EXPECT_TRUE(screen->getHeaderLayer()->getChildByTag(SceneMeasuring::TAG_SETTINGS) == nullptr ||
                screen->getHeaderLayer()->getChildByTag(SceneMeasuring::TAG_SETTINGS)->isVisible());

    clamp->dropLink(2.0);
    std::vector<int> seen;
    runUntil(
        [&] {
            // Only changes of the tag are recorded, so a state that lasts many frames counts once.
            // The shortest full course is connected, disconnected, connecting, connected: four
            // entries. Asking for four keeps the connected state at the start from ending the wait
            // at once.
            if (seen.empty() || seen.back() != screen->getShownLinkTag()) seen.push_back(screen->getShownLinkTag());
            return seen.size() >= 4 && seen.back() == SceneMeasuring::TAG_CONNECTED;
        },
        8);
    // Attempts while the instrument is away end disconnected again.
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen.front(), SceneMeasuring::TAG_CONNECTED);
    EXPECT_EQ(seen[1], SceneMeasuring::TAG_DISCONNECTED);
    // CONNECTING is searched for and not expected at a fixed index, because failed attempts can
    // lengthen the course, for instance to connected, disconnected, connecting, disconnected,
    // connecting, connected.
    EXPECT_NE(std::find(seen.begin(), seen.end(), SceneMeasuring::TAG_CONNECTING), seen.end());
    EXPECT_EQ(seen.back(), SceneMeasuring::TAG_CONNECTED);
    EXPECT_EQ(running<SceneMeasuring>(), screen) << "a lost link does not leave the screen";
    EXPECT_EQ(context()->state, BTContext::RUNNING);
    for (int tag : {SceneMeasuring::TAG_DISCONNECTED, SceneMeasuring::TAG_CONNECTING}) {
        EXPECT_FALSE(headerButton(screen, tag)->isVisible());
    }
}

TEST_F(MeasuringFlowTest, LinkButtonLeavesForTheDeviceListWhichListsOnlyThatModelAndReopensMeasuring) {
    addClamp();
    host->addPeripheral(std::make_shared<sim::OVKQ101RBTSimulator>());
    SceneMeasuring* screen = openClamp();
    ASSERT_NE(screen, nullptr);
    // Kept to compare by address later: choosing an instrument again must bind it to this very
    // data set and not create another.
    BTData* data = context()->data;

    tap(headerButton(screen, SceneMeasuring::TAG_CONNECTED));
    EXPECT_EQ(screen->getLeaveTarget(), 0);
    // A negative request tick means that no fallback is counting. Back and the settings button set
    // it to 0 or more.
    EXPECT_LT(screen->getLeaveRequestTick(), 0) << "no fallback for the link buttons";
    ASSERT_TRUE(runUntil([] { return !findAll<DeviceListView>(director()->getRunningScene()).empty(); }, 3));
    // The base type accepts whatever scene holds the list. The list is fetched once that scene has
    // settled, so the taps below meet a screen that is no longer moving in.
    settled<engine::Scene>();
    DeviceListView* list = findAll<DeviceListView>(director()->getRunningScene()).front();
    EXPECT_EQ(list->getContext(), context());
    // Both instruments are counted, but the one of the other model gets no row, since this list
    // belongs to a data set that already has a model.
    ASSERT_TRUE(runUntil([&] { return list->getDeviceCount() == 2; }, 2));
    std::vector<Button*> rows = deviceRows(list);
    ASSERT_EQ(rows.size(), 1u) << "only instruments of the data set's model";
    ASSERT_TRUE(screenshot("devicelist.png"));

    tap(rows[0]);
    SceneMeasuring* again = settled<SceneMeasuring>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(context()->data, data) << "the same data set, bound to the chosen instrument";
    EXPECT_EQ(context()->mode, -3) << "with the context's mode";
    EXPECT_TRUE(runUntil([&] { return again->getShownLinkTag() == SceneMeasuring::TAG_CONNECTED; }, 3));
}

TEST_F(MeasuringFlowTest, DeviceListCloseButtonReopensTheMeasuringScreenWithoutANewInstrument) {
    addClamp();
    SceneMeasuring* screen = openClamp();
    ASSERT_NE(screen, nullptr);
    tap(headerButton(screen, SceneMeasuring::TAG_CONNECTED));
    ASSERT_TRUE(runUntil([] { return !findAll<DeviceListView>(director()->getRunningScene()).empty(); }, 3));
    settled<engine::Scene>();
    DeviceListView* list = findAll<DeviceListView>(director()->getRunningScene()).front();
    EXPECT_EQ(list->getCloseTag(), DeviceListView::TAG_CLOSE);
    std::vector<Button*> closers;
    for (Button* b : findAll<Button>(list)) {
        if (b->getTag() == DeviceListView::TAG_CLOSE) closers.push_back(b);
    }
    // Two buttons carry the close tag. The exact count guards the index below, and the second of
    // them is the one tapped.
    ASSERT_EQ(closers.size(), 2u);
    tap(closers[1]);
    SceneMeasuring* again = settled<SceneMeasuring>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(context()->state, BTContext::RUNNING);
    // Closing the list chose nothing, so the context must still hold the clamp under the address
    // addClamp gave it.
    EXPECT_EQ(context()->device->getAddress(), "C4:7F:51:02:10:21");
}

TEST_F(MeasuringFlowTest, BackLeavesAfterTheFallbackWhenTheLinkNeverReportsDown) {
    addClamp();
    SceneMeasuring* screen = openClamp();
    ASSERT_NE(screen, nullptr);
    // The host keeps the link in its closing state far longer than the fallback.
    host->updateConfig([](simhost::HostConfig& c) { c.disconnectDelay = 60; });
    tap(headerButton(screen, SceneMeasuring::TAG_BACK));
    const int32_t requested = screen->getLeaveRequestTick();
    ASSERT_GE(requested, 0);

    int64_t lastWaited = 0;
    // lastWaited is taken before each frame, so after the loop it holds the wait at the start of
    // the frame that left. With 10 ms ticks, leaving at exactly 10,000 would give 9,990 and fail
    // the lower bound; leaving one tick later gives 10,000. The upper bound allows 100 ms more.
    while (running<SceneMeasuring>() == screen && screen->getLeaveRequestTick() >= 0) {
        lastWaited = screen->getTick() - requested;
        frame();
        // Ends the loop with a message if the screen never leaves; the margin is 2,000 ms over the
        // fallback.
        ASSERT_LT(screen->getTick(), requested + 12000) << "the fallback never fired";
    }
    // LEFT would mean that the link had reported down. Its absence shows that the timed fallback
    // opened the next screen.
    EXPECT_NE(context()->leaveState, BTContext::LEFT);
    EXPECT_LE(lastWaited, 10100);
    EXPECT_GE(lastWaited, 10000) << "a wait of exactly 10,000 ms does not leave yet";
    EXPECT_NE(settled<SceneNewData>(), nullptr);
}

TEST_F(MeasuringFlowTest, WithoutAnInstrumentTheHeaderOffersOneAndBackLeavesWithinOnePoll) {
    launch();
    settled<SceneNewData>(3);
    std::string id = "Q102", name = "OVKQ102RBT", none;
    BTData* data = BTDataManager::getInstance(false)->createData(id, name, none, none, "", 0);
    SceneMeasuring* screen = SceneMeasuring::create(data, -3);
    ASSERT_NE(screen, nullptr);
    director()->replaceScene(screen);
    frame();
    Button* unselected = headerButton(screen, SceneMeasuring::TAG_UNSELECTED);
    ASSERT_NE(unselected, nullptr);
    EXPECT_TRUE(unselected->isVisible());
    EXPECT_EQ(headerButton(screen, SceneMeasuring::TAG_CONNECTED), nullptr);
    EXPECT_EQ(screen->getShownLinkTag(), 0);
    // The first screen's transaction is still open here, so create gives null even for the same
    // data set. Once Back has closed it, the same call succeeds further down.
    EXPECT_EQ(SceneMeasuring::create(data, -3), nullptr) << "a second transaction is refused";

    tap(headerButton(screen, SceneMeasuring::TAG_BACK));
    run(0.12);
    // There is no link whose end must be awaited, so after 0.12 s the scene change is either under
    // way or queued. Either counts, as the frame on which the transition begins is not fixed.
    EXPECT_TRUE(director()->isInTransition() || director()->isSceneChangePending());
    EXPECT_NE(settled<SceneNewData>(), nullptr);

    // The "no instrument" button leads to the device list.
    SceneMeasuring* second = SceneMeasuring::create(data, -3);
    ASSERT_NE(second, nullptr);
    director()->replaceScene(second);
    frame();
    tap(headerButton(second, SceneMeasuring::TAG_UNSELECTED));
    EXPECT_EQ(second->getLeaveTarget(), 0);
    EXPECT_TRUE(runUntil([] { return !findAll<DeviceListView>(director()->getRunningScene()).empty(); }, 1));
}

TEST_F(MeasuringFlowTest, TurningTheDeviceRebuildsTheScreenOnTheSameTransaction) {
    addClamp();
    SceneMeasuring* screen = openClamp();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->isBuiltPortrait());
    // Taken before the turn, since the rebuild replaces the screen and its display layer.
    const float portraitWidth = screen->getDisplayLayer()->getContentSize().width;

    shell->applicationScreenSizeChanged(1920, 1080);
    frame();
    SceneMeasuring* turned = running<SceneMeasuring>();
    ASSERT_NE(turned, nullptr);
    EXPECT_NE(turned, screen);
    EXPECT_FALSE(director()->isInTransition()) << "a rebuild has no transition";
    EXPECT_FALSE(turned->isBuiltPortrait());
    EXPECT_EQ(turned->getContext(), context());
    EXPECT_EQ(context()->state, BTContext::RUNNING);
    EXPECT_EQ(turned->getTick(), 10) << "the new screen counts from 0";
    EXPECT_LT(turned->getDisplayLayer()->getContentSize().width, portraitWidth);
    // The new screen takes over the running transaction, so it should show the connected state
    // soon, without a new choice of instrument.
    ASSERT_TRUE(runUntil([&] { return turned->getShownLinkTag() == SceneMeasuring::TAG_CONNECTED; }, 1));
    ASSERT_TRUE(screenshot("measuring-landscape.png"));

    // The orientation check finds a turn that came without the event.
    view()->setFrameSize(1080, 1920);
    // The sizes are set straight on the view, so the application's size-change handler is not
    // called and the screen has to notice the turn itself. The 0.55 s that follow leave time for
    // its check to come round.
    view()->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::NO_BORDER);
    run(0.55);
    SceneMeasuring* back = running<SceneMeasuring>();
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, turned);
    EXPECT_TRUE(back->isBuiltPortrait());
}

TEST_F(MeasuringFlowTest, ForegroundRebuildsAndBackgroundTellsTheInstrumentToStopSending) {
    addClamp();
    SceneMeasuring* screen = openClamp();
    ASSERT_NE(screen, nullptr);
    // Each change of application state gets a frame of its own, so the screen has run once in the
    // background before it is rebuilt in the foreground.
    shell->applicationDidEnterBackground();
    frame();
    shell->applicationWillEnterForeground();
    frame();
    SceneMeasuring* fresh = running<SceneMeasuring>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, screen);
    EXPECT_EQ(context()->state, BTContext::RUNNING);
    const std::vector<std::string> payloads = clamp->receivedPayloads();
    const auto b2 = std::find(payloads.begin(), payloads.end(), "B2");
    ASSERT_NE(b2, payloads.end()) << "the instrument was told to stop streaming";
    // The search starts at the B2 found above, so a B1 sent earlier, when the link was first set
    // up, does not count. Both iterators belong to the local copy of the payloads, so payloads
    // arriving later cannot disturb them.
    EXPECT_NE(std::find(b2, payloads.end(), "B1"), payloads.end()) << "and to start again";
}

TEST_F(MeasuringFlowTest, DisplaySizeButtonsSwitchBetweenFullAndSplitLayouts) {
    addClamp();
    SceneMeasuring* screen = openClamp();
    ASSERT_NE(screen, nullptr);
    auto* full = dynamic_cast<Button*>(screen->getDisplayLayer()->getChildByTag(SceneMeasuring::TAG_DISPLAY_FULL));
    ASSERT_NE(full, nullptr);
    // Read before the tap, because changing the size puts a new screen in place of this one. For
    // the same reason the buttons are looked up again on the screen then running.
    const float splitHeight = screen->getDisplayLayer()->getContentSize().height;
    tap(full);
    frame();
    SceneMeasuring* bigger = running<SceneMeasuring>();
    ASSERT_NE(bigger, screen);
    EXPECT_TRUE(context()->displayFull);
    auto* normal = dynamic_cast<Button*>(bigger->getDisplayLayer()->getChildByTag(SceneMeasuring::TAG_DISPLAY_NORMAL));
    ASSERT_NE(normal, nullptr);
    EXPECT_GT(bigger->getDisplayLayer()->getContentSize().height, splitHeight);

    tap(normal);
    frame();
    SceneMeasuring* split = running<SceneMeasuring>();
    EXPECT_FALSE(context()->displayFull);
    EXPECT_NE(split->getDisplayLayer()->getChildByTag(SceneMeasuring::TAG_DISPLAY_FULL), nullptr);
}

TEST_F(MeasuringFlowTest, APickedPictureOpensTheDrawingEditorOnTheDataSet) {
    addClamp();
    SceneMeasuring* screen = openClamp();
    ASSERT_NE(screen, nullptr);
    BTData* data = context()->data;
    std::string path = writePicture();
    ASSERT_FALSE(path.empty());
    director()->getEventDispatcher()->dispatchCustomEvent("EVENT_SELECTED_PICTURE", &path);
    // The event hands over a pointer to the local string, and the screen holds the path at once
    // but acts on it in the next frame, where it clears it. The empty path after frame() shows
    // that the request was used up.
    EXPECT_EQ(screen->getPicturePath(), path);
    frame();
    EXPECT_TRUE(screen->getPicturePath().empty());
    auto* editor = settled<drawing::SceneDrawingEditor>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getDrawingData(), data);
    ASSERT_EQ(editor->getViews().size(), 1u);
    EXPECT_EQ(editor->getViews()[0]->getPicturePath(), path);
    const std::vector<std::string> log = host->logLines();
    EXPECT_NE(std::find(log.begin(), log.end(), "EVENT_SELECTED_PICTURE"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "SceneDrawingEditor::init(data,imgPath)"), log.end());
}

// The measuring screen hands its data set to the editor with the transaction
// still running, on a host that queues its writes as the app's does: the
// editor's save reaches the drawing display on that data set, which carries
// the live link on; Back before any save has no drawing to show and returns
// to the measuring screen, the transaction and its return code as they were.
class MeasuringToDrawingTest : public MeasuringFlowTest {
protected:
    // Runs the whole way from opening the clamp to leaving the editor; `save` picks the exit. The
    // ASSERT macros return from this function, so it has to be void, and a failure skips the
    // remaining checks.
    void leaveTheEditor(bool save) {
        host->updateConfig([](simhost::HostConfig& c) { c.queueWrites = true; });
        addClamp();
        ASSERT_NE(openClamp(), nullptr);
        BTData* data = context()->data;
        // The return code is noted before the editor opens. Back must give it back unchanged,
        // while a save ends with the editor's own BACK_TO_MENU.
        const int code = context()->mode;
        std::string path = writePicture();
        director()->getEventDispatcher()->dispatchCustomEvent("EVENT_SELECTED_PICTURE", &path);
        auto* editor = settled<drawing::SceneDrawingEditor>();
        ASSERT_NE(editor, nullptr);
        if (save) {
            editor->startSave();
            ASSERT_NE(settled<SceneDrawingDisplay>(3), nullptr) << "the editor stays";
            EXPECT_EQ(context()->mode, drawing::SceneDrawingEditor::BACK_TO_MENU);
        } else {
            editor->goBack();
            ASSERT_NE(settled<SceneMeasuring>(3), nullptr) << "not back on the measuring screen";
            EXPECT_EQ(context()->mode, code);
        }
        EXPECT_TRUE(findAll<MessageBox>(director()->getRunningScene()).empty());
        EXPECT_EQ(context()->state, BTContext::RUNNING);
        EXPECT_EQ(context()->data, data);
        EXPECT_EQ(context()->csvPath, data->getCsvFilePath());
        EXPECT_EQ(host->linkedAddress(), clamp->address()) << "the link stays up";
        auto* files = engine::FileUtils::getInstance();
        // The flag itself is the expected value: after a save both the json file and the editor
        // file exist, after Back neither does.
        EXPECT_EQ(files->isFileExist(data->getFilePathCustomExtension("json")), save);
        EXPECT_EQ(files->isFileExist(data->getEditorFilePath()), save);
    }
};

TEST_F(MeasuringToDrawingTest, SavingOpensTheDisplayOnTheDataSet) { leaveTheEditor(true); }
TEST_F(MeasuringToDrawingTest, BackBeforeASaveReturnsToTheMeasuringScreen) { leaveTheEditor(false); }

} // namespace

namespace {

// A separate suite on the same fixture. Its tests put their own factories into PendingScreens, so
// they check what the measuring screen asks for without building the real next screen.
class MeasuringToOtherScreensTest : public MeasuringFlowTest {};

TEST_F(MeasuringToOtherScreensTest, SettingsOpensTheDeviceSetupViewWithinOnePollWithTheLinkUp) {
    addClamp();
    SceneMeasuring* screen = openClamp();
    ASSERT_NE(screen, nullptr);
    engine::Scene* setup = engine::Scene::create();
    // The test's own reference keeps the scene valid for the comparisons, however the director
    // treats it.
    setup->retain();
    BTContext* seenContext = nullptr;
    PendingScreens::deviceSetupView = [&](BTContext* c, bool drawing, bool fromList) {
        seenContext = c;
        EXPECT_FALSE(drawing);
        EXPECT_FALSE(fromList);
        return setup;
    };
    // The settings button of models with a setup view.
    auto* settings = Button::create("config_0.png");
    // The button is made by hand and passed to the callback directly, so the test does not depend
    // on the clamp's header offering one. The callback picks its action by the tag.
    settings->setTag(SceneMeasuring::TAG_SETTINGS);
    screen->touchButtonCallback(settings, engine::ui::Widget::TouchEventType::ENDED);
    // The leave target tells the exits apart: 1 leads to the setup view, 0 to the device list, and
    // -3 was the return code of the new-data screen.
    EXPECT_EQ(screen->getLeaveTarget(), 1);
    EXPECT_GE(screen->getLeaveRequestTick(), 0);
    run(0.12);
    EXPECT_EQ(seenContext, context());
    EXPECT_EQ(context()->state, BTContext::RUNNING) << "the transaction stays open";
    EXPECT_EQ(host->linkedAddress(), clamp->address());
    EXPECT_TRUE(runUntil([&] { return director()->getRunningScene() == setup; }, 0.5));
    // The director lets go of the scene first; after that the test gives up its own reference.
    director()->reset();
    setup->release();
}

// A picture the editor cannot open leaves the screen answering, with the
// message instead of a spinner that nothing removes.
TEST_F(MeasuringToOtherScreensTest, APictureTheEditorRefusesLeavesTheScreenUsable) {
    addClamp();
    SceneMeasuring* screen = openClamp();
    ASSERT_NE(screen, nullptr);
    // A factory that returns null plays the editor's refusal, so the file named below need not
    // exist.
    PendingScreens::drawingEditor = [](BTData*, const std::string&) -> engine::Scene* { return nullptr; };
    std::string path = tmp + "/broken.png";
    director()->getEventDispatcher()->dispatchCustomEvent("EVENT_SELECTED_PICTURE", &path);
    run(0.5);
    EXPECT_EQ(running<SceneMeasuring>(), screen);
    EXPECT_TRUE(findAll<ModalBusy>(screen).empty());
    EXPECT_EQ(findAll<MessageBox>(screen).size(), 1u);
}

TEST_F(MeasuringToOtherScreensTest, APickedPictureOpensTheDrawingEditorOnceOnTheDataSet) {
    addClamp();
    SceneMeasuring* screen = openClamp();
    ASSERT_NE(screen, nullptr);
    engine::Scene* editor = engine::Scene::create();
    editor->retain();
    int opened = 0;
    std::string seenPath;
    PendingScreens::drawingEditor = [&](BTData* data, const std::string& path) {
        ++opened;
        seenPath = path;
        EXPECT_EQ(data, context()->data);
        return editor;
    };
    std::string path = tmp + "/picked.png";
    director()->getEventDispatcher()->dispatchCustomEvent("EVENT_SELECTED_PICTURE", &path);
    // Two frames are run on purpose: if the path were not cleared after the first, the second
    // would call the factory again and `opened` would be 2.
    frame();
    frame();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(seenPath, path);
    // When the editor does open, the busy layer stays on the old screen during the change, unlike
    // in the refused case above.
    EXPECT_FALSE(findAll<ModalBusy>(screen).empty());
    EXPECT_TRUE(runUntil([&] { return director()->getRunningScene() == editor; }, 1));
    director()->reset();
    editor->release();
}

} // namespace
