// The new-data screen, its menu bar and the device list's own rules, and a
// dialog over a screen: its buttons answer, nothing beneath it does.
#include <memory>

#include "ScreenFlowFixture.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/TransitionSlideInL.h"
#include "engine/TransitionSlideInR.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "screens/DeviceListView.h"
#include "screens/MainMenu.h"
#include "screens/SceneNewData.h"
#include "sim/LengthFramedInstrument.h"
#include "sim/OVKQ102RBTSimulator.h"
#include "widgets/MessageBox.h"

using namespace btframework;

namespace {

using engine::ui::Button;

// Stands in for a screen that owns a message box: it notes the results it is told and answers with
// whatever the test has set, so one test can see both a refused and an accepted closing.
class RecordingDelegate : public MessageBoxDelegate {
public:
    // The answer decides the box's fate: false keeps it on the screen, true lets it close. The box
    // pointer is not looked at.
    bool MessageBoxClosing(const MessageBox*, MessageBoxResult result) override {
        results.push_back(result);
        return answer;
    }
    // Kept in order of arrival and never cleared, so a second answer is checked against a list
    // that still holds the first.
    std::vector<int> results;
    bool answer = true;
};

class NewDataAndMenuTest : public screentest::ScreenFlowTest {
protected:
    // The instrument is added before the launch so that the first scan can find it. The wait gives
    // up after two seconds without failing, so a test that depends on the row checks rowCount
    // itself; null means the launch did not reach the screen.
    SceneNewData* newDataWithOneInstrument() {
        host->addPeripheral(std::make_shared<sim::OVKQ102RBTSimulator>());
        SceneNewData* screen = launchToNewData<SceneNewData>();
        if (!screen) return nullptr;
        runUntil([&] { return rowCount(screen) == 1; }, 2);
        return screen;
    }
    // Device rows have tags from 0 up and the waiting row a negative one. Each comparison adds 0
    // or 1, so a list holding just the waiting row gives 0 here while itemCount gives 1.
    static int rowCount(SceneNewData* screen) {
        int rows = 0;
        for (engine::ui::Widget* item : screen->getDeviceList()->getListView()->getItems()) rows += item->getTag() >= 0;
        return rows;
    }
    static std::size_t itemCount(SceneNewData* screen) {
        return screen->getDeviceList()->getListView()->getItemCount();
    }
    // Null when the tag is absent or belongs to something other than a Button. The footer itself
    // must not be null, since it is dereferenced.
    static Button* tab(engine::Node* footer, int tag) { return dynamic_cast<Button*>(footer->getChildByTag(tag)); }
    // The bar is recognised by its direct children: a colour layer that holds both tab -3 and tab
    // -1. Null when no layer does.
    static engine::Node* footerOf(engine::Scene* scene) {
        for (auto* layer : findAll<engine::LayerColor>(scene)) {
            if (layer->getChildByTag(-3) && layer->getChildByTag(-1)) return layer;
        }
        return nullptr;
    }
    // The tag alone is not taken as proof: the button must also sit directly on a colour layer, so
    // a button with the same tag elsewhere is passed over.
    static Button* rescanButton(SceneNewData* screen) {
        for (Button* b : findAll<Button>(screen)) {
            if (b->getTag() == SceneNewData::TAG_RESCAN && b->getParent() != nullptr &&
                dynamic_cast<engine::LayerColor*>(b->getParent())) {
                return b;
            }
        }
        return nullptr;
    }
};

// The order matters: first touches beneath the open box, then its own buttons, then the same
// rescan button once the box is gone. The last step shows that the earlier silence came from the
// box and not from a dead button.
TEST_F(NewDataAndMenuTest, AMessageBoxAnswersWithItsButtonsAndSwallowsTouchesBeneathIt) {
    SceneNewData* screen = newDataWithOneInstrument();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(rowCount(screen), 1);
    Button* row = nullptr;
    for (engine::ui::Widget* item : screen->getDeviceList()->getListView()->getItems()) {
        if (item->getTag() == 0) row = dynamic_cast<Button*>(item);
    }

    RecordingDelegate delegate;
    // Set before the first tap, so that the first No is refused and the box stays up.
    delegate.answer = false;
    MessageBox* box = MessageBox::create("Delete the records?", "Confirm", 0x24, &delegate);
    screen->addChild(box);
    run(0.3); // the panel slides in

    // Touches on the screen beneath reach nothing there.
    tap(row);
    tap(rescanButton(screen));
    tap(tab(footerOf(screen), -1));
    // Time for a scene change or a link to begin, had one of the three taps got through; without
    // it the checks below could pass too early.
    run(0.5);
    EXPECT_EQ(running<SceneNewData>(), screen);
    EXPECT_EQ(BTContext::getInstance()->state, BTContext::NONE) << "the row beneath was not opened";
    EXPECT_EQ(rowCount(screen), 1) << "the rescan button beneath was not pressed";
    EXPECT_TRUE(delegate.results.empty());

    std::vector<Button*> buttons;
    // Picked by result tag, so other buttons inside the box do not count. The size check must come
    // before the indexing below.
    for (Button* b : findAll<Button>(box)) {
        if (b->getTag() == MessageBoxResultYes || b->getTag() == MessageBoxResultNo) buttons.push_back(b);
    }
    ASSERT_EQ(buttons.size(), 2u);
    // Takes No from either place, so the test does not depend on the order in which the box
    // creates its buttons.
    Button* no = buttons[0]->getTag() == MessageBoxResultNo ? buttons[0] : buttons[1];
    // A receiver that answers false keeps the box; asked again, true closes it.
    tap(no);
    EXPECT_EQ(delegate.results, std::vector<int>{MessageBoxResultNo});
    EXPECT_NE(box->getParent(), nullptr);
    delegate.answer = true;
    tap(no);
    EXPECT_EQ(delegate.results, (std::vector<int>{MessageBoxResultNo, MessageBoxResultNo}));
    // A frame passes before the tree is searched, so a removal that waits for the next frame
    // counts as well.
    frame();
    EXPECT_TRUE(findAll<MessageBox>(screen).empty());

    // With the box gone the screen answers again.
    tap(rescanButton(screen));
    // The rescan empties the device rows first; the same instrument then has to come back through
    // the new scan.
    EXPECT_EQ(rowCount(screen), 0);
    EXPECT_EQ(itemCount(screen), 1u) << "only the waiting row";
    EXPECT_TRUE(runUntil([&] { return rowCount(screen) == 1; }, 2)) << "and a new scan";
}

TEST_F(NewDataAndMenuTest, AScreenThatIsNotBuiltYetShowsAMessageAndTheTabStays) {
    SceneNewData* screen = newDataWithOneInstrument();
    ASSERT_NE(screen, nullptr);
    // The null entry is the state under test: the tap must end in a message box and not in a scene
    // change.
    btframework::PendingScreens::xlsxMenu = nullptr; // the report menu stands in for a screen not built
    tap(tab(footerOf(screen), -4));
    const std::vector<std::string> log = host->logLines();
    EXPECT_NE(std::find(log.begin(), log.end(), "scene.xlsx click"), log.end());
    std::vector<MessageBox*> boxes = findAll<MessageBox>(screen);
    ASSERT_EQ(boxes.size(), 1u);
    // Gathered over the labels with |=, since the message may be in whichever of the box's labels
    // comes first or last.
    bool saysSo = false;
    for (engine::Label* label : findAll<engine::Label>(boxes[0])) {
        saysSo |= label->getString() == LocalizedString::getString("scene.notavailable");
    }
    EXPECT_TRUE(saysSo);
    EXPECT_FALSE(director()->isSceneChangePending());
    EXPECT_EQ(rowCount(screen), 1) << "the scan goes on";

    Button* ok = nullptr;
    for (Button* b : findAll<Button>(boxes[0])) {
        if (b->getTag() == MessageBoxResultOK) ok = b;
    }
    run(0.3);
    tap(ok);
    frame();
    EXPECT_TRUE(findAll<MessageBox>(screen).empty());
}

// The list's background listener serves as the sign of life: present before the tap, gone after
// it, which shows that leaving the screen disposed the list.
TEST_F(NewDataAndMenuTest, ChoosingAnotherTabStopsTheScanAndSlidesTheNextScreenIn) {
    SceneNewData* screen = newDataWithOneInstrument();
    ASSERT_NE(screen, nullptr);
    auto* dispatcher = director()->getEventDispatcher();
    ASSERT_TRUE(dispatcher->hasEventListener("applicationDidEnterBackground"));
    // The test holds its own reference, because it still compares and uses the pointer after the
    // director has taken the scene over.
    engine::Scene* recent = engine::Scene::create();
    recent->retain();
    PendingScreens::recentData = [recent] { return recent; };

    tap(tab(footerOf(screen), -1));
    // Tab -1 stands leftmost in the bar, so its screen must come in from the left. Checking the
    // other direction too rules out a transition that would match both types.
    EXPECT_NE(dynamic_cast<engine::TransitionSlideInL*>(director()->getRunningSceneOrTransition()), nullptr);
    EXPECT_EQ(dynamic_cast<engine::TransitionSlideInR*>(director()->getRunningSceneOrTransition()), nullptr);
    EXPECT_FALSE(dispatcher->hasEventListener("applicationDidEnterBackground")) << "the list was disposed";
    const std::vector<std::string> log = host->logLines();
    EXPECT_NE(std::find(log.begin(), log.end(), "scene.opendata click"), log.end());
    // Both conditions are needed: the right scene must be running and the slide must be over.
    runUntil([&] { return director()->getRunningScene() == recent && !director()->isInTransition(); }, 1);
    EXPECT_EQ(director()->getRunningScene(), recent);
    // The director lets go of the scene first, while the test's reference still keeps it alive;
    // release then gives up that last hold.
    director()->reset();
    recent->release();
}

TEST_F(NewDataAndMenuTest, TheBarSelectsTheTabOfItsCodeAndStandsTabsIn160UnitSteps) {
    launch();
    const float s = AppShell::getDeviceTypeScale();
    // Codes and tabs are not one to one: -1 and -2 both select the first tab, -3 the second, -5
    // the third, whose own tag is -4, and -4 as a code selects none.
    const struct {
        int code;
        bool selected[3];
    } cases[] = {{-1, {true, false, false}},
                 {-2, {true, false, false}},
                 {-3, {false, true, false}},
                 {-4, {false, false, false}},
                 {-5, {false, false, true}}};
    const int tags[] = {-1, -3, -4};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto* footer = engine::LayerColor::create(engine::Color4B(0, 169, 104, 255), 1500, 96 * s);
        MainMenu::createMenu(footer, footer->getContentSize(), engine::Vec2(), s, c.code);
        for (int i = 0; i < 3; ++i) {
            Button* button = tab(footer, tags[i]);
            ASSERT_NE(button, nullptr);
            // Tab centres lie half a step in and then one step apart: 80, 240 and 400 units, each
            // times the device scale.
            EXPECT_NEAR(button->getPositionX(), (80 + 160 * i) * s, 0.01);
            EXPECT_NEAR(button->getPositionY(), 48 * s, 0.01);
            EXPECT_NEAR(button->getBoundingBox().size.width, 160 * s, 0.01);
            // The selected tab takes no touches, so the current screen cannot be opened again from
            // its own bar. It keeps its tag, or the lookup above would fail.
            EXPECT_EQ(button->isTouchEnabled(), !c.selected[i]);
            EXPECT_EQ(!findAll<engine::Label>(button).empty(), !c.selected[i]) << "a label on active tabs only";
        }
    }
}

TEST_F(NewDataAndMenuTest, SlidingOffTheRescanButtonDoesNothingAndForegroundRebuildsTheScreen) {
    SceneNewData* screen = newDataWithOneInstrument();
    ASSERT_NE(screen, nullptr);
    Button* rescan = rescanButton(screen);
    // The button's centre goes from its own coordinates to world and then to screen coordinates,
    // because the drag starts from a screen point.
    const engine::Vec2 on = view()->designToScreen(rescan->convertToWorldSpace(
        engine::Vec2(rescan->getContentSize().width / 2, rescan->getContentSize().height / 2)));
    // The finger goes down on the button and lifts far outside it, which must not count as a
    // press: a rescan would have emptied the row.
    view()->drag(on, engine::Vec2(on.x - 300, on.y + 600), 5);
    frame();
    EXPECT_EQ(rowCount(screen), 1);

    shell->applicationDidEnterBackground();
    frame();
    shell->applicationWillEnterForeground();
    frame();
    SceneNewData* fresh = running<SceneNewData>();
    ASSERT_NE(fresh, nullptr);
    // The old screen serves here as an address to compare with and is not dereferenced, since the
    // return to the foreground has replaced it.
    EXPECT_NE(fresh, screen);
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_EQ(rowCount(fresh), 0);
    EXPECT_TRUE(runUntil([&] { return rowCount(fresh) == 1; }, 2)) << "the fresh list scans anew";
    // A listener left behind by the old screen or its list would push the count above two.
    EXPECT_EQ(director()->getEventDispatcher()->getListenerCount("applicationWillEnterForeground"), 2u)
        << "the fresh screen's and its list's, not the old ones";
}

TEST_F(NewDataAndMenuTest, SerialNumbersComeFromTheTextAfterTheFirstDash) {
    // Only the first dash splits, so "OVKQ102RBT-23-10" keeps "23-10". Spaces, quotes and the
    // semicolon around the number are dropped, and a name without a dash gives an empty text with
    // no "#".
    const struct {
        const char* name;
        const char* serial;
    } cases[] = {{"RIRO103VU-0012345", "#0012345"},
                 {"RIRO103VU- 0012345 ", "#0012345"},
                 {"RIRO103VU", ""},
                 {"OVKQ102RBT-23-10", "#23-10"},
                 {"OVKQ102RBT-\"77\";", "#77"}};
    for (const auto& c : cases) {
        std::string name = c.name;
        EXPECT_EQ(DeviceListView::getSerialNo(name), c.serial) << c.name;
    }
    std::string name = "RIRO103VU-0012345";
    EXPECT_EQ(DeviceListView::getModelName(name), "RIRO103VU");
    name = "RIRO103VU";
    EXPECT_EQ(DeviceListView::getModelName(name), "RIRO103VU");
}

TEST_F(NewDataAndMenuTest, RowsShowPlateNameAddressAndSerialAndHideAnAddressEqualToTheName) {
    // The order of adding is the order of the rows expected at the end.
    host->addPeripheral(std::make_shared<sim::OVKQ102RBTSimulator>());
    host->addPeripheral(std::make_shared<sim::LengthFramedInstrument>("OVKQ102RBT", "55", "OVKQ102RBT-55"));
    SceneNewData* screen = launchToNewData<SceneNewData>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(runUntil([&] { return rowCount(screen) == 2; }, 2));
    std::vector<std::vector<std::string>> shown;
    for (engine::ui::Widget* item : screen->getDeviceList()->getListView()->getItems()) {
        if (item->getTag() < 0) continue;
        std::vector<std::string> texts;
        for (engine::Label* label : findAll<engine::Label>(item)) {
            bool visible = true;
            // A label counts as shown only if it and the nodes between it and the row are visible;
            // a hidden parent hides its text although the label's own flag is still set.
            for (engine::Node* n = label; n && n != item; n = n->getParent()) visible &= n->isVisible();
            if (visible && !label->getString().empty()) texts.push_back(label->getString());
        }
        shown.push_back(texts);
        auto* plate = dynamic_cast<Button*>(item->getChildByTag(-10));
        ASSERT_NE(plate, nullptr);
        EXPECT_EQ(plate->getTitleText(), "Q102RBT");
        EXPECT_FALSE(plate->isTouchEnabled());
    }
    ASSERT_EQ(shown.size(), 2u);
    // The lists fix the order of the texts as well as their content. The second row has no
    // address, because that instrument's address is the same as its name.
    EXPECT_EQ(shown[0], (std::vector<std::string>{"Q102RBT", "OVKQ102RBT", "C4:7F:51:02:10:21", "#2310452"}));
    EXPECT_EQ(shown[1], (std::vector<std::string>{"Q102RBT", "OVKQ102RBT", "#55"}));
}

// No instrument is added, so the waiting row is the list's sole item throughout.
TEST_F(NewDataAndMenuTest, ATapOnTheWaitingRowOrOnNoRowOpensNothing) {
    SceneNewData* screen = launchToNewData<SceneNewData>();
    ASSERT_NE(screen, nullptr);
    run(1);
    EXPECT_EQ(itemCount(screen), 1u) << "no device: only the waiting row, for ever";
    tap(screen->getDeviceList()->getListView()->getItem(0));
    // The handler is also called directly, past the hit test, so that it has to turn the waiting
    // row down by itself.
    screen->getDeviceList()->touchButtonCallback(screen->getDeviceList()->getListView()->getItem(0),
                                                 engine::ui::Widget::TouchEventType::ENDED);
    // Tag 0 would name the first device, but there is none: the handler must cope with an index
    // that has no device behind it.
    auto* ghost = Button::create();
    ghost->setTag(0);
    screen->getDeviceList()->touchButtonCallback(ghost, engine::ui::Widget::TouchEventType::ENDED);
    run(0.3);
    EXPECT_EQ(running<SceneNewData>(), screen);
    EXPECT_EQ(BTContext::getInstance()->state, BTContext::NONE);
}

} // namespace
