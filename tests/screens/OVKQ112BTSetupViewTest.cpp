// Q112's device setup view on the simulated phone with the Q112 instrument:
// its rows and value texts, the switches, limit editor and program choosers
// editing the block, read / initialise / load rebuilding it with the notice
// once, apply asking first for settings never read, the named-sets dialog,
// and the download-format chooser. Screenshots of the sections go to
// artifacts/q112-setup/.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ScreenFlowFixture.h"
#include "core/BT10Device.h"
#include "core/BTContext.h"
#include "core/BTData.h"
#include "core/BTDataManager.h"
#include "core/ReturnCode.h"
#include "engine/Application.h"
#include "engine/EventDispatcher.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "models/OVKQ112BT.h"
#include "models/OVKQ112BTSetupFileManager.h"
#include "models/OVKQ112BTSetupRows.h"
#include "models/OVKQ112BTSetupStore.h"
#include "models/OVKQ112BTSetupView.h"
#include "screens/DeviceSetupView.h"
#include "screens/SceneCommons.h"
#include "screens/SceneNewData.h"
#include "sim/OVKQ112BTSimulator.h"
#include "support/PictureCompare.h"
#include "support/ScreenFrames.h"
#include "support/TextInk.h"
#include "widgets/DialogKit.h"
#include "widgets/MeasRangeValueEditor.h"
#include "widgets/MessageBox.h"
#include "widgets/ModalBusy.h"
#include "widgets/ModalSelection.h"

using namespace btframework;

namespace {

using engine::ui::Button;
using engine::ui::Widget;
using S = OVKQ112BTSetupData;
using V = OVKQ112BTSetupView;
// The event a button sends when a touch is lifted on it; passing it to a handler stands for a
// completed press.
constexpr auto ENDED = Widget::TouchEventType::ENDED;

// The longest run of pixels along a row (or a column) whose luma stands off
// the pixels on both sides across it by more than 12 levels the same way: a
// seam, a line darker or lighter than either side. A switch drawn clean (flat
// colours, round edges) has none longer than a pixel or two.
int longestSeam(const Picture& p) {
    auto luma = [&](int x, int y) {
        const std::uint8_t* c = p.at(x, y);
        return (299 * c[0] + 587 * c[1] + 114 * c[2]) / 1000;
    };
    auto offBoth = [](int v, int a, int b) { return (v + 12 < a && v + 12 < b) || (v > a + 12 && v > b + 12); };
    int longest = 0;
    for (int y = 1; y + 1 < p.height; ++y)
        for (int x = 0, run = 0; x < p.width; ++x) {
            run = offBoth(luma(x, y), luma(x, y - 1), luma(x, y + 1)) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    for (int x = 1; x + 1 < p.width; ++x)
        for (int y = 0, run = 0; y < p.height; ++y) {
            run = offBoth(luma(x, y), luma(x - 1, y), luma(x + 1, y)) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    return longest;
}

class OVKQ112BTSetupViewTest : public screentest::ScreenFlowTest {
protected:
    // The director drops its scenes first, while the simulated phone they use is still there; the
    // base class then takes that down.
    void TearDown() override {
        director()->reset();
        ScreenFlowTest::TearDown();
    }

    // The base class comes first because the host that receives the instrument is its member.
    void SetUp() override {
        ScreenFlowTest::SetUp();
        instrument = std::make_shared<sim::OVKQ112BTSimulator>("2212001", "C4:7F:51:12:B0:01");
        host->addPeripheral(instrument);
    }

    // A transaction on a new Q112 data set, and the device setup view open with the link up.
    DeviceSetupView* open(bool portrait = true) {
        return open(portrait ? engine::Rect(0, 0, 1080, 1920) : engine::Rect(0, 0, 1920, 1080), 420);
    }
    // Screen size and density are set before the app starts, so the layout is made for them. The
    // setup view is then reached without taps: a data set with the instrument's own address opens
    // a transaction, the transaction supplies the model, and the scene is replaced. The waits do
    // not fail by themselves, so the view can be returned with the link still down.
    DeviceSetupView* open(const engine::Rect& frame, int dpi) {
        director()->setOpenGLView(engine::GLView::createWithRect("test", frame));
        director()->setScreenDpi(dpi);
        btframework::installScreens();
        shell = std::make_unique<AppShell>();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(shell->applicationDidFinishLaunching());
        settled<SceneNewData>();
        std::string id = "Q112", name = "OVKQ112BT", serial = "2212001", address = instrument->address();
        BTData* data = BTDataManager::getInstance(false)->createData(id, name, serial, address, "", 0);
        EXPECT_TRUE(BTContext::getInstance()->beginTransaction(data, RETURN_NEW_DATA));
        // Null if the context made a model of another type; the link wait below then just runs out
        // its five seconds.
        model = dynamic_cast<OVKQ112BT*>(BTContext::getInstance()->model);
        SceneCommons::replaceScene(DeviceSetupView::createScene(BTContext::getInstance(), false, false));
        runUntil([&] { return view() && !director()->isSceneChangePending(); }, 1);
        runUntil([&] { return model && model->getDevice() && model->getDevice()->getStatus() == CONNECTED; }, 5);
        run(1.2);
        return view();
    }
    // Looked up in the running scene on each call and not kept, because the scene may have been
    // replaced since the last one.
    DeviceSetupView* view() {
        auto all = findAll<DeviceSetupView>(director()->getRunningScene());
        return all.empty() ? nullptr : all.front();
    }
    // Name, tag and visibility are all needed: the "on" and "off" buttons of a switch share the
    // row's tag, and just one of the two is showing.
    Widget* widget(const std::string& name, int tag) {
        for (auto* w : findAll<Widget>(director()->getRunningScene()))
            if (w->getTag() == tag && w->getName() == name && w->isVisible()) return w;
        return nullptr;
    }
    // For the tags of single buttons such as V::READ. It searches inside the setup view alone, so
    // dialogs over it are not found, and it ignores visibility.
    Widget* tagged(int tag) {
        for (auto* w : findAll<Widget>(view()))
            if (w->getTag() == tag) return w;
        return nullptr;
    }
    // Hands the press to the model directly instead of tapping the screen, so a row that is
    // scrolled out of sight can be used too. A null widget fails the test here but ends only this
    // helper; the test itself goes on.
    void touch(Widget* w) {
        ASSERT_NE(w, nullptr);
        model->touchButtonCallback(w, ENDED);
    }
    // Answers false if the transfer is still running when the time is up, so callers assert on it
    // before they look at the outcome.
    bool idle(double seconds = 30) {
        return runUntil([&] { return model->getTransfer() == OVKQ112BT::Transfer::None; }, seconds);
    }
    // Takes the last match in the tree, where view() takes the first: with several dialogs of one
    // type, the one found last is wanted.
    template <typename T>
    T* top() {
        auto all = findAll<T>(director()->getRunningScene());
        return all.empty() ? nullptr : all.back();
    }
    // A row or label that is not there gives an empty text, so the comparison fails with the row's
    // name instead of crashing on a null.
    std::string valueOf(const std::string& rowName) {
        engine::Node* row = model->getSetupView()->findRow(rowName);
        auto* label = row ? dynamic_cast<engine::Label*>(findByName(row, "value")) : nullptr;
        return label ? label->getString() : "";
    }
    // Scrolls the list so the item stands at the top, captures the screen and
    // answers how much of its lower half is covered by rows (texts, switches).
    double shoot(const std::string& file, engine::Node* item) {
        engine::ui::ListView* list = view()->getListView();
        const auto& items = list->getItems();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items.at(i) == item) list->jumpToItem(i, engine::Vec2(0.5f, 1), engine::Vec2(0.5f, 1));
        run(0.1);
        // The error code overload does not throw. If the directory cannot be made, the screenshot
        // has nowhere to go and the result is 0.
        std::error_code ec;
        std::filesystem::create_directories(METER_ASSET_DIR "/../artifacts/q112-setup", ec);
        // Failing to write or read the picture answers 0, which is below the share the callers ask
        // for, so it fails the test as a blank picture would.
        if (!screenshot("q112-setup/" + file)) return 0;
        engine::Image image;
        if (!image.initWithImageFile(METER_ASSET_DIR "/../artifacts/q112-setup/" + file)) return 0;
        const int w = image.getWidth(), h = image.getHeight();
        // For a picture 1920 high the strip starts at row 960 and is 959 rows high, which leaves
        // out the last row.
        return PictureCompare::inkShare(PictureCompare::crop(image, 0, h / 2, w, h / 2 - 1), 64);
    }

    // The longest seam (see longestSeam) in the on/off switches that the
    // shot shows whole; `switches` counts them.
    int longestSeamInSwitches(const std::string& file, int& switches) {
        switches = 0;
        engine::Image image;
        if (!image.initWithImageFile(METER_ASSET_DIR "/../artifacts/q112-setup/" + file)) return -1;
        const engine::AffineTransform toPixels = engine::Renderer::viewTransform(*director()->getOpenGLView());
        auto pixelBox = [&](engine::Node* node) {
            const engine::Size size = node->getContentSize();
            const engine::Vec2 a = toPixels.apply(node->convertToWorldSpace(engine::Vec2(0, 0)));
            const engine::Vec2 b = toPixels.apply(node->convertToWorldSpace(engine::Vec2(size.width, size.height)));
            return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
        };
        const engine::Rect list = pixelBox(view()->getListView());
        int longest = 0;
        for (auto* b : findAll<Button>(view()->getListView())) {
            if ((b->getName() != "on" && b->getName() != "off") || !b->isVisible()) continue;
            const engine::Rect box = pixelBox(b);
            if (box.getMinX() < list.getMinX() || box.getMaxX() > list.getMaxX() || box.getMinY() < list.getMinY() ||
                box.getMaxY() > list.getMaxY())
                continue;
            ++switches;
            const int x0 = int(std::floor(box.getMinX())), y0 = int(std::floor(box.getMinY()));
            const Picture p = PictureCompare::crop(image, x0, y0, int(std::ceil(box.getMaxX())) - x0,
                                                   int(std::ceil(box.getMaxY())) - y0);
            longest = std::max(longest, longestSeam(p));
        }
        return longest;
    }

    std::shared_ptr<sim::OVKQ112BTSimulator> instrument;
    // Taken from BTContext in open() and not owned here, so the fixture never deletes it.
    OVKQ112BT* model = nullptr;
};

// Follows one block through the kinds of row: fixed texts, a switch, a limit with its editor, and
// the program list. The steps share the block, and the last check shows that none of them wrote to
// the instrument.
TEST_F(OVKQ112BTSetupViewTest, RowsShowTheEditedBlockAndEditItInPlace) {
    ASSERT_NE(open(), nullptr);
    ASSERT_NE(model, nullptr);
    // Items in order: read, General (header, clock, download, spacer), ..., apply.
    const auto& items = view()->getListView()->getItems();
    ASSERT_GT(items.size(), 100u);
    EXPECT_NE(findByName(items.at(0), "settings.read"), nullptr);
    EXPECT_EQ(items.at(2)->getName(), "clock");
    EXPECT_EQ(items.at(3)->getName(), "download");
    EXPECT_NE(findByName(items.back(), "settings.apply"), nullptr);
    // The view keeps ten program rows whether or not the steps are in use; unused ones show
    // dashes.
    EXPECT_EQ(model->getSetupView()->getProgramRows().size(), 10u);

    struct Row {
        const char* name;
        const char* value;
    };
    // Nothing has been read from the instrument yet, so these are the values the block starts
    // with. The whole text is compared, so the unit and the number of decimals count: "20.0 MΩ"
    // but "1000 MΩ".
    for (const Row& r : {Row{"threshold.47", "20.0 MΩ"}, Row{"threshold.52", "1000 MΩ"}, Row{"threshold.61", "100 Ω"},
                         Row{"threshold.64", "2000 ms"}, Row{"threshold.66", "50 Ω"}})
        EXPECT_EQ(valueOf(r.name), r.value) << r.name;
    // Both buttons of a switch exist all the time; the visible one tells the state. Row 7 starts
    // on and row 44 off.
    EXPECT_NE(model->getSetupView()->findRow("slide.7")->getChildByName("on"), nullptr);
    EXPECT_TRUE(model->getSetupView()->findRow("slide.7")->getChildByName("on")->isVisible());
    EXPECT_FALSE(model->getSetupView()->findRow("slide.44")->getChildByName("on")->isVisible());

    // A switch: the other button shows and the flag follows.
    touch(widget("on", 7));
    EXPECT_TRUE(widget("off", 7));
    EXPECT_EQ(model->getEditedSetup().u8(S::insuFunction(0)), 0);
    touch(widget("off", 7));
    EXPECT_EQ(model->getEditedSetup().u8(S::insuFunction(0)), 1);

    // A limit: the editor is titled with its range; OK stores tenths and the label keeps its right edge.
    auto* value = dynamic_cast<engine::Label*>(findByName(model->getSetupView()->findRow("threshold.52"), "value"));
    ASSERT_NE(value, nullptr);
    // The label is placed by its centre, so its right edge is x plus half the width. "250 MΩ" is
    // narrower than "1000 MΩ", so the centre has to move right for the edge to stay.
    const float right = value->getPositionX() + value->getContentSize().width / 2;
    touch(widget("threshold", 52));
    run(0.3);
    auto* editor = top<MeasRangeValueEditor>();
    ASSERT_NE(editor, nullptr);
    // The box holds the bare number; the unit belongs to the row's label and not to the text being
    // edited.
    EXPECT_EQ(editor->getEditBox()->getText(), "1000");
    EXPECT_NE(findAll<engine::Label>(editor).empty(), true);
    editor->getEditBox()->setText("250");
    Button* ok = nullptr;
    for (Button* b : findAll<Button>(editor))
        if (b->getTag() == MeasRangeValueEditorResultOK) ok = b;
    tap(ok); // closes the editor
    run(0.3);
    // The block stores tenths, so the 250 typed in becomes 2500.
    EXPECT_EQ(model->getEditedSetup().u16(S::insuUpperLimit(5)), 2500);
    EXPECT_EQ(value->getString(), "250 MΩ");
    EXPECT_NEAR(value->getPositionX() + value->getContentSize().width / 2, right, 0.5);

    // Program rows: a replace on step 0, an insert before it; the rows follow.
    auto* chooser = [&] {
        touch(widget("addtest", 68)); // the first free slot offers its add button
        run(0.3);
        return top<ModalSelection>();
    }();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(model->getSelectionCount(chooser), 14);
    EXPECT_EQ(model->getSelectionIndex(chooser), 0);
    model->setSelectionIndex(chooser, 1); // code 14
    // A second step written straight into the block does not reach the rows by itself, hence the
    // refresh that follows.
    model->editSetup().setU8(S::EVSE_PROGRAM + 1, 25);
    model->getSetupView()->refreshProgramItems();
    const auto& rows = model->getSetupView()->getProgramRows();
    // Reads the text from the rows held by the view, so it shows what the refresh did and not what
    // the block contains.
    auto rowValue = [&](int i) {
        return dynamic_cast<engine::Label*>(rows[std::size_t(i)]->getChildByName("value"))->getString();
    };
    EXPECT_EQ(rowValue(0), OVKQ112BTSetupRows::getSetupProgramText(14));
    EXPECT_EQ(rowValue(1), OVKQ112BTSetupRows::getSetupProgramText(25));
    // With steps 0 and 1 filled, step 2 is the next free one. It alone offers the add button and
    // step 3 does not, so a program cannot be given a gap. A free step has nothing to replace, so
    // its selection is disabled.
    EXPECT_EQ(rowValue(2), "----");
    EXPECT_TRUE(rows[2]->getChildByName("addtest")->isVisible());
    EXPECT_FALSE(rows[3]->getChildByName("addtest")->isVisible());
    EXPECT_FALSE(dynamic_cast<Widget*>(rows[2]->getChildByName("selection"))->isEnabled());
    EXPECT_TRUE(dynamic_cast<Widget*>(rows[0]->getChildByName("selection"))->isEnabled());
    EXPECT_TRUE(instrument->writes().empty()) << "nothing is sent when a row changes";
}

// The order carries the test: apply before a read is held back, the read lifts that, and apply
// then writes. Each rebuild is checked for the notice, which belongs to the action that caused it
// and not to the view.
TEST_F(OVKQ112BTSetupViewTest, ReadInitialiseAndApplyGoThroughTheInstrumentAndRebuildWithTheNoticeOnce) {
    ASSERT_NE(open(), nullptr);
    // Apply before any read asks first; No sends nothing.
    touch(tagged(V::APPLY));
    run(0.3);
    ASSERT_NE(top<MessageBox>(), nullptr);
    EXPECT_EQ(model->getOutcome(), OVKQ112BT::Outcome::NeedsConfirmation);
    EXPECT_TRUE(instrument->writes().empty());

    // A value unlike the starting 2000 ms, so that "1500 ms" in the row can have come only from
    // the instrument.
    instrument->setData("BJ", "01500");
    touch(tagged(V::READ));
    ASSERT_TRUE(idle());
    EXPECT_EQ(model->getOutcome(), OVKQ112BT::Outcome::Complete);
    run(0.5);
    // The view is fetched again because the read rebuilt it; a pointer from before could be stale.
    ASSERT_NE(view(), nullptr);
    EXPECT_NE(view()->getChildByName(V::NOTICE_NAME), nullptr) << "the notice of the read shows";
    EXPECT_EQ(valueOf("threshold.64"), "1500 ms");
    run(0.7); // the panel has slid in
    std::error_code ec;
    std::filesystem::create_directories(METER_ASSET_DIR "/../artifacts/q112-setup", ec);
    ASSERT_TRUE(screenshot("q112-setup/read-notice.png"));

    // A rebuild (a turn) shows no notice again.
    director()->getEventDispatcher()->dispatchCustomEvent(OVKQ112BT::EVENT_INIT_SETTINGVIEW);
    run(0.5);
    EXPECT_EQ(view()->getChildByName(V::NOTICE_NAME), nullptr);

    // Apply after the read writes at once.
    touch(widget("on", 35));
    touch(tagged(V::APPLY));
    ASSERT_TRUE(idle());
    EXPECT_EQ(model->getOutcome(), OVKQ112BT::Outcome::Complete);
    EXPECT_FALSE(instrument->writes().empty());

    // Initialise: defaults, notice, no traffic.
    const std::size_t sent = instrument->receivedPayloads().size();
    touch(tagged(V::INITIALISE));
    run(0.5);
    // The whole block is compared, so the switch changed above and the 1500 ms that was read must
    // both be gone.
    EXPECT_EQ(model->getEditedSetup(), S::defaults());
    EXPECT_EQ(valueOf("threshold.64"), "2000 ms");
    EXPECT_NE(view()->getChildByName(V::NOTICE_NAME), nullptr);
    EXPECT_EQ(instrument->receivedPayloads().size(), sent);

    // The clock row sends at once.
    touch(tagged(V::CLOCK));
    ASSERT_TRUE(idle());
    EXPECT_EQ(instrument->clockTexts().size(), 1u);
}

// Saves under slot 2, changes the block, then loads the slot again. The dialog's callbacks are
// called directly, so neither the keyboard nor the confirmation box has to be worked.
TEST_F(OVKQ112BTSetupViewTest, NamedSetsDialogSavesAndLoadsPerSlot) {
    ASSERT_NE(open(), nullptr);
    // A value that differs from the 2000 ms default and from the 100 set later, so it can be
    // recognised when it comes back.
    model->editSetup().setU16(S::RCD_HALF_TIME, 1234);
    touch(tagged(V::SAVE));
    run(0.3);
    auto* dialog = top<OVKQ112BTSetupFileManager>();
    ASSERT_NE(dialog, nullptr);
    // A slot's button has the slot's number as its tag.
    auto* slot2 = dynamic_cast<Button*>(findByTag(dialog, 2));
    ASSERT_NE(slot2, nullptr);
    EXPECT_EQ(slot2->getTitleText(), SceneCommons::text("settings.blank"));
    dialog->touchButtonCallback(slot2, ENDED);
    ASSERT_NE(dialog->getTitleEditBox(), nullptr);
    dialog->getTitleEditBox()->setText("Depot");
    // Stands for the end of typing the title. The Yes passed on the next line is the answer to the
    // confirmation; no box is given, so the dialog has to go by the result alone.
    dialog->editBoxReturn(dialog->getTitleEditBox());
    dialog->MessageBoxClosing(nullptr, MessageBoxResultYes);
    EXPECT_EQ(OVKQ112BTSetupStore::getSettingTitle(2), "Depot");
    EXPECT_EQ(slot2->getTitleText(), "Depot");
    // Closed before the second dialog opens, so that top() finds the one for loading.
    dialog->close();
    run(0.3);

    // Two changes after the save with opposite fates: the load must overwrite the time and must
    // leave the contrast at 7.
    model->editSetup().setU16(S::RCD_HALF_TIME, 100);
    model->editSetup().setU8(S::LCD_CONTRAST, 7);
    touch(tagged(V::LOAD));
    run(0.3);
    dialog = top<OVKQ112BTSetupFileManager>();
    ASSERT_NE(dialog, nullptr);
    dialog->touchButtonCallback(findByTag(dialog, 1), ENDED); // an empty slot: nothing
    EXPECT_EQ(top<MessageBox>(), nullptr);
    dialog->touchButtonCallback(findByTag(dialog, 2), ENDED);
    dialog->MessageBoxClosing(nullptr, MessageBoxResultYes);
    run(0.5);
    EXPECT_EQ(model->getEditedSetup().u16(S::RCD_HALF_TIME), 1234);
    EXPECT_EQ(model->getEditedSetup().u8(S::LCD_CONTRAST), 7) << "the display settings stay";
    // Loading sets the confirmed copy along with the edited one, so a loaded set does not count as
    // an unsaved edit. It also counts as having instrument settings, although nothing was read
    // from the instrument.
    EXPECT_EQ(model->getEditedSetup(), model->getConfirmedSetup());
    EXPECT_EQ(valueOf("threshold.64"), "1234 ms") << "the view was rebuilt";
    EXPECT_TRUE(model->hasInstrumentSettings());
}

TEST_F(OVKQ112BTSetupViewTest, TheDownloadRowOpensTheFormatChooserAndSendsNothingBeforeAChoice) {
    ASSERT_NE(open(), nullptr);
    // Traffic from opening the link is already in this number, so the checks below look for a
    // change and not for zero.
    const std::size_t sent = instrument->receivedPayloads().size();
    touch(tagged(V::DOWNLOAD));
    run(0.3);
    auto* chooser = top<ModalSelection>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(model->getSelectionCount(chooser), 2);
    EXPECT_EQ(model->getSelectionText(chooser, 1), SceneCommons::text("Q112.item.dl.mrv2"));
    EXPECT_EQ(model->getSelectionIndex(chooser), 0);
    EXPECT_EQ(instrument->receivedPayloads().size(), sent);
    // A negative index is no entry in the list; it must end the choice without starting a
    // transfer.
    model->setSelectionIndex(chooser, -2); // Cancel
    run(0.3);
    EXPECT_EQ(instrument->receivedPayloads().size(), sent);
    model->setSelectionIndex(chooser, 0);
    // Twice the usual time, since a download asks for the records one by one.
    ASSERT_TRUE(idle(60));
    EXPECT_EQ(model->getOutcome(), OVKQ112BT::Outcome::Complete);
    // Fatal if empty, because the file name looked for below is made from this path.
    ASSERT_FALSE(model->getDownloadedPath().empty());
    run(0.3);
    auto* box = top<MessageBox>();
    ASSERT_NE(box, nullptr);
    bool named = false;
    // The box shows the folder on one line and the file as a bulleted item on the next, so the
    // text searched for spans the line break. Only the last part of the path is compared, not the
    // directories before it.
    for (auto* l : findAll<engine::Label>(box))
        named |=
            l->getString().find("Q112/\n・" + std::filesystem::path(model->getDownloadedPath()).filename().string()) !=
            std::string::npos;
    EXPECT_TRUE(named);
}

// The busy display counts the records as they come, and its bar is full only
// once the last record is in.
TEST_F(OVKQ112BTSetupViewTest, DownloadCountsTheRecordsAndIsFullOnlyWithTheLast) {
    ASSERT_NE(open(), nullptr);
    instrument->setMemory(sim::OVKQ112BTSimulator::sampleMemory()); // five results
    // Starts the transfer without going through the chooser; false would mean that it did not
    // begin.
    ASSERT_TRUE(model->startDownload(0));
    // Catches the download in passing: it waits until the count reaches the given number and looks
    // at the busy display at that moment. A fatal assertion in here leaves the lambda but not the
    // test.
    auto busyShows = [&](int records) {
        ASSERT_TRUE(runUntil([&] { return model->getDownloadIndex() == records; }, 30)) << records;
        auto* busy = dynamic_cast<ModalBusy*>(director()->getRunningScene()->getChildByName(OVKQ112BT::WAITING_NAME));
        ASSERT_NE(busy, nullptr);
        auto* caption = dynamic_cast<engine::Label*>(busy->getChildByName(ModalBusy::CAPTION_NAME));
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->getString(), std::to_string(records) + " / 5");
        engine::Node* bar = busy->getChildByName("progress");
        ASSERT_NE(bar, nullptr);
        // With five records each is worth a fifth of the visible width: one record gives 0.2, four
        // give 0.8. Before the first record the bar would already stand at 0.2, because the count
        // is taken as at least one.
        EXPECT_NEAR(bar->getContentSize().width / DialogKit::visibleArea().size.width, 0.2 * std::max(records, 1), 0.01)
            << records << " records in";
    };
    busyShows(1);
    busyShows(4); // the last one asked for, not yet in
    ASSERT_TRUE(idle(60));
    EXPECT_EQ(model->getOutcome(), OVKQ112BT::Outcome::Complete);
}

// A download resumed after a lost link that finds no more records still
// ends with its box naming the data set it wrote.
TEST_F(OVKQ112BTSetupViewTest, AResumedDownloadWithNoMoreRecordsSaysWhatItWrote) {
    ASSERT_NE(open(), nullptr);
    instrument->setMemory(sim::OVKQ112BTSimulator::sampleMemory());
    instrument->dropLinkAfter(6, 1.0); // B3, B5, B6 000-002 answered; lost as 003 arrives
    ASSERT_TRUE(model->startDownload(0));
    // The same device object is watched through the loss and the return of the link.
    BTDevice* device = model->getDevice();
    ASSERT_TRUE(runUntil([&] { return device->getStatus() != CONNECTED; }, 20));
    // Records 000 to 002 arrived before the loss, so the count stands at three and must survive
    // it.
    EXPECT_EQ(model->getDownloadIndex(), 3);
    // Emptied while the link is down, so the resumed download finds nothing after the three
    // records it already has.
    instrument->setMemory({}); // the memory was cleared meanwhile
    // The link may come back by itself; if it has not within ten seconds, the test asks for it.
    if (!runUntil([&] { return device->getStatus() == CONNECTED; }, 10)) {
        device->connect();
        ASSERT_TRUE(runUntil([&] { return device->getStatus() == CONNECTED; }, 10));
    }
    // The download is not started a second time: it has to carry on by itself once the link is up,
    // and come to an end.
    ASSERT_TRUE(idle(60));
    EXPECT_EQ(model->getOutcome(), OVKQ112BT::Outcome::Complete);
    ASSERT_FALSE(model->getDownloadedPath().empty());
    run(0.3);
    EXPECT_NE(top<MessageBox>(), nullptr) << "the download wrote a data set and said nothing";
}

// Each section scrolled to the top of the phone (1080 x 1920 at 420 dpi) and
// the tablet (2048 x 1536 at 320 dpi), in both orientations.
struct Frame {
    // The name goes into both the screenshot's file name and the test's name, so it must be
    // different for each frame.
    int width, height, dpi;
    const char* name;
};

// One case per frame and section, so that no case runs long under the sanitizers.
const char* const SECTIONS[] = {"settings.read", "slide.7",  "threshold.54",  "slide.17",
                                "slide.37",      "programs", "settings.apply"};
// Tests refer to a frame by its index here. Both suites below take their range from the size of
// the table, so a new entry adds cases to each of them.
const Frame FRAMES[] = {{1080, 1920, 420, "phone-portrait"},
                        {1920, 1080, 420, "phone-landscape"},
                        {2048, 1536, 320, "tablet-landscape"},
                        {1536, 2048, 320, "tablet-portrait"}};

// The parameter is a pair of indices, frame first and section second; four frames and seven
// sections make 28 cases.
class OVKQ112BTSetupShotsTest : public OVKQ112BTSetupViewTest,
                                public ::testing::WithParamInterface<std::tuple<std::size_t, std::size_t>> {};

TEST_P(OVKQ112BTSetupShotsTest, TheSectionShowsItsRows) {
    const Frame& f = FRAMES[std::get<0>(GetParam())];
    const char* section = SECTIONS[std::get<1>(GetParam())];
    ASSERT_NE(open(engine::Rect(0, 0, float(f.width), float(f.height)), f.dpi), nullptr);
    engine::Node* item = nullptr;
    for (auto* candidate : view()->getListView()->getItems()) {
        if (candidate->getName() == section || findByName(candidate, section)) {
            item = candidate;
            break;
        }
    }
    ASSERT_NE(item, nullptr) << section;
    const std::string file = std::string(f.name) + "-" + section + ".png";
    EXPECT_GT(shoot(file, item), 0.01) << section;
    // The switches shown stand clean: no seam line runs through them.
    int switches = 0;
    EXPECT_LE(longestSeamInSwitches(file, switches), 2) << section;
    if (std::string(section).rfind("slide.", 0) == 0) {
        EXPECT_GT(switches, 0) << section;
    }
}

// The notice of a read stands where the toasts do: inside the visible area,
// centred, its lower edge 4 above the visible bottom, on every screen.
class OVKQ112BTReadNoticeTest : public OVKQ112BTSetupViewTest, public ::testing::WithParamInterface<std::size_t> {};

// Checks the notice twice: by its coordinates in the scene, then on a screenshot, since a panel
// can be in the right place and still not be drawn.
TEST_P(OVKQ112BTReadNoticeTest, TheReadNoticeStandsInsideTheScreen) {
    const Frame& f = FRAMES[GetParam()];
    ASSERT_NE(open(engine::Rect(0, 0, float(f.width), float(f.height)), f.dpi), nullptr);
    touch(tagged(V::READ));
    ASSERT_TRUE(idle());
    run(1.2); // the panel has slid in
    engine::Node* panel = view()->getChildByName(V::NOTICE_NAME);
    ASSERT_NE(panel, nullptr);
    // The bounding box is in the parent's coordinates, so the parent converts its two opposite
    // corners before they are compared with the visible area.
    const engine::Rect box = panel->getBoundingBox();
    const engine::Vec2 low = panel->getParent()->convertToWorldSpace(box.origin);
    const engine::Vec2 high =
        panel->getParent()->convertToWorldSpace(box.origin + engine::Vec2(box.size.width, box.size.height));
    const engine::Vec2 o = director()->getVisibleOrigin();
    const engine::Size v = director()->getVisibleSize();
    EXPECT_NEAR(low.y, o.y + 4, 1) << "lower edge";
    EXPECT_LE(high.y, o.y + v.height);
    EXPECT_NEAR((low.x + high.x) / 2, o.x + v.width / 2, 1) << "centred";
    EXPECT_GE(low.x, o.x);
    EXPECT_LE(high.x, o.x + v.width);
    // On the picture: the panel's middle row holds the white text, the row
    // just under the panel does not change with it.
    const std::string file = std::string("q112-setup/") + f.name + "-read-notice.png";
    ASSERT_TRUE(screenshot(file));
    engine::Image image;
    ASSERT_TRUE(image.initWithImageFile(METER_ASSET_DIR "/../artifacts/" + file));
    // Picture pixels per design unit, since the screenshot and the visible area need not have the
    // same size.
    const float scaleY = float(image.getHeight()) / v.height, scaleX = float(image.getWidth()) / v.width;
    // Scene y grows upwards and picture rows downwards, so the distance is measured from the
    // visible top. A lower edge 4 units above the visible bottom, at a scale of 2, lies 8 pixel
    // rows above the end of the picture.
    const int top = int((o.y + v.height - high.y) * scaleY), bottom = int((o.y + v.height - low.y) * scaleY);
    // Fatal, because the crop below relies on the panel's rows being inside the picture.
    ASSERT_GE(top, 0);
    ASSERT_LT(bottom, image.getHeight());
    const int middle = (top + bottom) / 2;
    const int left = int((low.x - o.x) * scaleX), right = int((high.x - o.x) * scaleX);
    // A strip eight rows high around the panel's middle and as wide as the panel; the text must
    // fill more than one hundredth of it.
    EXPECT_GT(PictureCompare::inkShare(PictureCompare::crop(image, left, middle - 4, right - left, 8), 200), 0.01)
        << "the notice's text is on the picture";
}

// The setup view's texts, its help texts among them, keep 8 dp off the
// screen's edges in either language, read off the picture of each section.
class OVKQ112BTSetupTextsTest : public OVKQ112BTSetupViewTest,
                                public ::testing::WithParamInterface<testsupport::FrameAndLanguage> {
protected:
    bool japanese() const { return testsupport::isJapanese(GetParam()); }
    std::string shotName(const std::string& what) const {
        return "q112-setup/" + testsupport::caseName(GetParam()) + "-" + what + ".png";
    }
    DeviceSetupView* openCase() {
        testsupport::useLanguageOf(GetParam());
        const testsupport::ScreenFrame& f = testsupport::frameOf(GetParam());
        return open(engine::Rect(0, 0, f.width, f.height), f.dpi);
    }
    bool saveShot(const std::string& what) {
        std::error_code ec;
        std::filesystem::create_directories(METER_ASSET_DIR "/../artifacts/q112-setup", ec);
        return screenshot(shotName(what));
    }
};

TEST_P(OVKQ112BTSetupTextsTest, TextsKeepOffTheScreensEdges) {
    ASSERT_NE(openCase(), nullptr);
    engine::ui::ListView* list = view()->getListView();
    std::size_t helps = 0;
    for (const char* key : {"settings.description2", "settings.description3", "settings.initdescription"}) {
        SCOPED_TRACE(key);
        const std::string help = LocalizedString::getString(key);
        engine::Label* label = nullptr;
        for (auto* l : findAll<engine::Label>(list))
            if (l->getString() == help) label = l;
        ASSERT_NE(label, nullptr);
        const auto& items = list->getItems();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (label->getParent() == items.at(i))
                list->jumpToItem(i, engine::Vec2(0.5f, 0.5f), engine::Vec2(0.5f, 0.5f));
        run(0.1);
        const testsupport::TextInk ink = testsupport::TextInk::of(label);
        ASSERT_FALSE(ink.empty());
        EXPECT_TRUE(ink.clearOfEdges(testsupport::TextInk::EDGE_DP)) << ink.describe() << ", " << ink.edgeDistanceDp();
        // Every whole text of the section in view keeps off the edges too.
        for (const testsupport::TextInk& t : testsupport::TextInk::read(list))
            if (!t.cut) {
                EXPECT_TRUE(t.clearOfEdges(testsupport::TextInk::EDGE_DP)) << t.describe();
            }
        ++helps;
    }
    EXPECT_EQ(helps, 3u);
    EXPECT_TRUE(saveShot("edges"));
}

// A read the instrument's reply spoils says why in the interface's
// language: the reason comes from the texts, on the notice that is drawn.
TEST_P(OVKQ112BTSetupTextsTest, ARefusedReadSaysWhyInTheInterfacesLanguage) {
    ASSERT_NE(openCase(), nullptr);
    instrument->shortReply("BG");
    touch(tagged(V::READ));
    ASSERT_TRUE(idle());
    run(1.2); // the notice has slid in
    EXPECT_EQ(model->getOutcome(), OVKQ112BT::Outcome::Failed);
    engine::Node* notice = view()->getChildByName(V::NOTICE_NAME);
    ASSERT_NE(notice, nullptr);
    const std::string reason = LocalizedString::getString("Q112.reply.tooShort");
    ASSERT_FALSE(reason.empty());
    const std::vector<testsupport::TextInk> inks = testsupport::TextInk::read(notice);
    bool told = false;
    for (const testsupport::TextInk& t : inks) {
        EXPECT_TRUE(t.legible()) << t.describe();
        if (t.text.find(std::string("BG (") + reason + ")") == std::string::npos) continue;
        told = true;
        if (japanese()) {
            EXPECT_EQ(t.text.find("reply too short"), std::string::npos) << t.text;
        }
        EXPECT_TRUE(t.clearOfEdges(testsupport::TextInk::EDGE_DP)) << t.describe();
    }
    EXPECT_TRUE(told) << "the notice says the reply of BG was too short";
    EXPECT_TRUE(saveShot("refused-read"));
}

INSTANTIATE_TEST_SUITE_P(Frames, OVKQ112BTSetupTextsTest, testsupport::framesAndLanguages(),
                         testsupport::frameAndLanguageName);

// The range stops before its end value, so the indices run from 0 to the last frame.
INSTANTIATE_TEST_SUITE_P(Frames, OVKQ112BTReadNoticeTest, ::testing::Range<std::size_t>(0, std::size(FRAMES)),
                         [](const auto& info) {
                             std::string n = FRAMES[info.param].name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "phone-portrait" becomes "phone_portrait".
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

INSTANTIATE_TEST_SUITE_P(Frames, OVKQ112BTSetupShotsTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, std::size(FRAMES)),
                                            ::testing::Range<std::size_t>(0, std::size(SECTIONS))),
                         [](const auto& info) {
                             // Section names also contain dots: the first frame with "slide.7"
                             // becomes "phone_portrait_slide_7". The names must stay different
                             // from each other after the replacement, or GoogleTest rejects the
                             // suite.
                             std::string n = std::string(FRAMES[std::get<0>(info.param)].name) + "_" +
                                             SECTIONS[std::get<1>(info.param)];
                             for (char& c : n)
                                 if (c == '-' || c == '.') c = '_';
                             return n;
                         });

} // namespace
