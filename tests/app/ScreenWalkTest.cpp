// The legibility walk: the screens the roads reach, on the phone (1080 x
// 1920 and 1920 x 1080 at 420 dpi) and the tablet (2048 x 1536 and 1536 x
// 2048 at 320 dpi), in English and Japanese, each checked from its node
// tree and pictures (support/TextWalk.h): no text under 9 dp, none within
// 8 dp of the screen's edge. Each case prints its offences (screen, frame,
// language, text) and the exceptions it made, and keeps a picture of every
// stop in artifacts/walk/<frame>-<language>/. Rerun it with
//
//   build/default/tests/app_tests --gtest_filter='Walk*'
//
// The stops: the new-data screen with an instrument in range, the recent
// and open data, the report and drawing menus; a stored data set's
// measuring screen and its details; every model's measuring screen with a
// live reading beside the record list and full-screen; the report sheet of
// the measurement log with the live plate and a cell holding a reading; the
// drawing display with its boxes and readings, the drawing editor with
// items and each tab of its panel; the range and device setup views and
// their editors; and each section of the Q112 setup view.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/InstrumentCatalog.h"
#include "core/AppShell.h"
#include "core/BT10Device.h"
#include "core/BTContext.h"
#include "core/BTDataManager.h"
#include "core/BTDataRipository.h"
#include "core/BTDevice.h"
#include "core/LockRotation.h"
#include "core/ReportData.h"
#include "core/ReturnCode.h"
#include "core/SettingData.h"
#include "drawing/Drawing.h"
#include "drawing/DrawingControlPanel.h"
#include "drawing/DrawingMeasValue.h"
#include "drawing/DrawingParam.h"
#include "drawing/DrawingTextAreaEditor.h"
#include "drawing/DrawingView.h"
#include "engine/EventCustom.h"
#include "engine/EventDispatcher.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ListView.h"
#include "models/OVKQ112BT.h"
#include "models/OVKQ112BTSetupView.h"
#include "report/ReportManager.h"
#include "screens/DeviceListView.h"
#include "screens/DeviceRSetupView.h"
#include "screens/DeviceSetupView.h"
#include "screens/PendingScreens.h"
#include "screens/SceneDataDetails.h"
#include "screens/SceneDrawingDisplay.h"
#include "screens/SceneDrawingEditor.h"
#include "screens/SceneDrawingMenu.h"
#include "screens/SceneMeasuring.h"
#include "screens/SceneNewData.h"
#include "screens/SceneOpenData.h"
#include "screens/SceneRecentData.h"
#include "screens/SceneSpreadSheet.h"
#include "screens/SceneXlsxMenu.h"
#include "screens/SheetControlPanel.h"
#include "sim/OVKQ112BTSimulator.h"
#include "spreadsheet/Cell.h"
#include "spreadsheet/Sheet.h"
#include "spreadsheet/SpreadSheetView.h"
#include "support/LiveReadings.h"
#include "support/ScreenFrames.h"
#include "support/TextWalk.h"
#include "tests/screens/StoredDataFixture.h"
#include "widgets/MeasOverDispEditor.h"
#include "widgets/MeasRangeFValueEditor.h"
#include "widgets/MeasRangeValueEditor.h"
#include "widgets/SettingsEditor.h"

namespace {

using btframework::BTContext;
using btframework::SceneMeasuring;
using btframework::SceneRecentData;
using testsupport::TextInk;
using testsupport::TextWalk;

using LiveModel = testsupport::LiveReading;
constexpr const auto& LIVE_MODELS = testsupport::LIVE_READINGS;

class WalkBase : public screentest::StoredDataTest {
protected:
    virtual testsupport::FrameAndLanguage frameCase() const = 0;

    void TearDown() override {
        std::printf("walk %s: %s", frameName().c_str(), walk.report().c_str());
        if (!open.offences.empty()) std::printf("walk %s, open: %s", frameName().c_str(), open.report().c_str());
        EXPECT_TRUE(walk.offences.empty()) << walk.report();
        StoredDataTest::TearDown();
    }

    std::string frameName() const { return testsupport::caseName(frameCase()); }
    void launchCase() {
        testsupport::useLanguageOf(frameCase());
        const testsupport::ScreenFrame& f = testsupport::frameOf(frameCase());
        launch(engine::Rect(0, 0, f.width, f.height), f.dpi);
    }
    // Checks the running scene and keeps its picture; a stop whose
    // findings are known and still open only reports them.
    void stop(const std::string& name, bool knownOpen = false) {
        engine::Scene* scene = director()->getRunningScene();
        ASSERT_NE(scene, nullptr) << name;
        const std::string dir = "walk/" + frameName();
        std::error_code ec;
        std::filesystem::create_directories(METER_ASSET_DIR "/../artifacts/" + dir, ec);
        screenshot(dir + "/" + name + ".png");
        (knownOpen ? open : walk).visit(scene, name, frameName());
    }
    // The scene in place at once, settled and its rows built.
    template <typename T>
    T* showSettled(engine::Scene* scene) {
        T* shown = show<T>(scene);
        run(0.5);
        return shown;
    }
    // A model's simulator in range, playing the reading twice after its START.
    void inRange(const LiveModel& m) {
        const std::string lines = tmp + "/" + m.kind + ".txt";
        std::ofstream(lines) << "wait 1\nline " << m.kind << ",START\nline " << m.reading << "\nwait 0.2\nline "
                             << m.reading << "\nwait 600\n";
        std::string error;
        auto instrument = InstrumentCatalog::create({m.kind, m.kind, "0012345", lines}, 0, &error);
        ASSERT_NE(instrument, nullptr) << error;
        host->addPeripheral(instrument);
    }
    // From the new-data screen, the first instrument's row: the measuring
    // screen once it shows a reading.
    SceneMeasuring* measure() {
        auto* newData = settled<btframework::SceneNewData>(3);
        if (!newData) return nullptr;
        auto firstRow = [&]() -> engine::Node* {
            for (engine::ui::Widget* item : newData->getDeviceList()->getListView()->getItems())
                if (item->getTag() >= 0) return item;
            return nullptr;
        };
        runUntil([&] { return firstRow() != nullptr; }, 3);
        if (!firstRow()) return nullptr;
        tap(firstRow());
        SceneMeasuring* screen = settled<SceneMeasuring>(3);
        if (!screen) return nullptr;
        runUntil([&] { return screen->getShownLinkTag() == SceneMeasuring::TAG_CONNECTED; }, 5);
        runUntil([&] { return !BTContext::getInstance()->latest.empty(); }, 10);
        run(0.6);
        return screen;
    }

    TextWalk walk, open;
};

class WalkTest : public WalkBase, public ::testing::WithParamInterface<testsupport::FrameAndLanguage> {
protected:
    testsupport::FrameAndLanguage frameCase() const override { return GetParam(); }
};

// A frame, a language and a model (LIVE_MODELS index).
using LiveCase = std::tuple<std::size_t, bool, std::size_t>;

class WalkLiveTest : public WalkBase, public ::testing::WithParamInterface<LiveCase> {
protected:
    testsupport::FrameAndLanguage frameCase() const override {
        return {std::get<0>(GetParam()), std::get<1>(GetParam())};
    }
    const LiveModel& model() const { return LIVE_MODELS[std::get<2>(GetParam())]; }
};

// The lists and menus the tabs reach.
TEST_P(WalkTest, ListsAndMenus) {
    inRange(LIVE_MODELS[2]);
    storeClamp("clamp.csv", 3, "Board A");
    launchCase();
    ASSERT_NE(settled<SceneRecentData>(3), nullptr);
    run(0.5);
    stop("recent-data");
    ASSERT_NE(showSettled<btframework::SceneNewData>(btframework::SceneNewData::create()), nullptr);
    run(2);
    stop("new-data");
    btframework::SceneOpenData::sceneid = btframework::SceneOpenData::MODEL_SELECTION;
    ASSERT_NE(showSettled<btframework::SceneOpenData>(btframework::SceneOpenData::create("")), nullptr);
    stop("open-data");
    btframework::SceneOpenData::sceneid = btframework::SceneOpenData::DATA_LIST;
    ASSERT_NE(showSettled<btframework::SceneOpenData>(btframework::SceneOpenData::create("Q102")), nullptr);
    stop("open-data-list");
    ASSERT_NE(showSettled<btframework::SceneXlsxMenu>(btframework::SceneXlsxMenu::create()), nullptr);
    stop("report-menu");
    ASSERT_NE(showSettled<btframework::SceneDrawingMenu>(btframework::SceneDrawingMenu::create()), nullptr);
    stop("drawing-menu");
}

// A stored data set: its measuring screen and a record's details.
TEST_P(WalkTest, StoredData) {
    storeClamp("clamp.csv", 3, "Board A");
    launchCase();
    SceneRecentData* recent = settled<SceneRecentData>(3);
    ASSERT_NE(recent, nullptr);
    frame();
    ASSERT_FALSE(recent->getRecentList().empty());
    ASSERT_NE(showSettled<SceneMeasuring>(SceneMeasuring::create(recent->getRecentList()[0], SceneRecentData::CODE)),
              nullptr);
    stop("stored-measuring");
    ASSERT_NE(
        showSettled<btframework::SceneDataDetails>(btframework::SceneDataDetails::create(BTContext::getInstance(), 0)),
        nullptr);
    stop("data-details");
}

// A model's measuring screen with a live reading, beside the record list
// and full-screen.
TEST_P(WalkLiveTest, Measuring) {
    const LiveModel& m = model();
    inRange(m);
    launchCase();
    SceneMeasuring* screen = measure();
    ASSERT_NE(screen, nullptr);
    stop(std::string("measuring-") + m.kind);
    tap(screen->getDisplayLayer()->getChildByTag(SceneMeasuring::TAG_DISPLAY_FULL));
    run(0.8);
    stop(std::string("measuring-") + m.kind + "-full");
}

// The screens reached from a data set or a report: the sheet, the drawing
// screens, the setup views.
class WalkScreensTest : public WalkTest {
protected:
    void TearDown() override {
        if (auto* sheet = running<btframework::SceneSpreadSheet>())
            waitFor([&] { return !sheet->getBuilder().isBusy(); });
        if (auto* box = engine::ui::EditBox::getActive()) box->closeKeyboard();
        WalkTest::TearDown();
    }
    // A new data set of the model in a transaction, as the setup views find it.
    void beginData(std::string id, std::string name, std::string serial, std::string address) {
        btframework::BTData* data =
            btframework::BTDataManager::getInstance(false)->createData(id, name, serial, address, "", 0);
        ASSERT_NE(data, nullptr);
        ASSERT_TRUE(BTContext::getInstance()->beginTransaction(data, btframework::RETURN_OPEN_DATA));
    }
    template <typename T>
    static T* found() {
        auto all = findAll<T>(director()->getRunningScene());
        return all.empty() ? nullptr : all.front();
    }
    std::string picture(const std::string& name, int w, int h) {
        std::vector<unsigned char> rgba(std::size_t(w) * std::size_t(h) * 4);
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            rgba[i] = 200, rgba[i + 1] = 220, rgba[i + 2] = 240, rgba[i + 3] = 255;
        engine::Image image;
        image.initWithRawData(rgba.data(), w, h);
        const std::string path = tmp + "/" + name;
        image.saveToPNG(path, true);
        return path;
    }
    // A drawing data set of one view made as the app makes it: the editor on
    // an 800 x 600 plan gets three boxes, a text stamp and a text by taps on
    // the picture and saves; on the display three readings go into the boxes
    // through its save button. The transaction is ended again, so that a
    // screen can open on the data set.
    btframework::BTData* drawingData() {
        btframework::SceneCommons::replaceScene(drawing::SceneDrawingEditor::create(picture("plan.png", 800, 600)));
        auto* editor = settled<drawing::SceneDrawingEditor>();
        if (!editor) return nullptr;
        auto tapPicture = [&](float fx, float fy) {
            engine::ui::Layout* host = editor->getCanvasHost();
            const engine::Size zoomed = editor->getCurrentView()->getZoomedSize();
            const float top = host->getPosition().y + host->getContentSize().height;
            tapWorld(engine::Vec2(host->getPosition().x + zoomed.width * fx, top - zoomed.height * fy));
            run(0.1);
        };
        auto openTab = [&](int kind) {
            tap(editor->getControlPanel()->getChildByTag(kind + drawing::DrawingControlPanel::TAB_BIT));
            run(0.1);
        };
        openTab(drawing::KIND_MEAS);
        for (float fx : {0.1f, 0.38f, 0.66f}) tapPicture(fx, 0.5f);
        openTab(drawing::KIND_STAMP);
        tapPicture(0.7f, 0.2f);
        openTab(drawing::KIND_TEXT);
        tapPicture(0.1f, 0.2f);
        auto texts = findAll<drawing::DrawingTextAreaEditor>(editor);
        EXPECT_EQ(texts.size(), 1u);
        if (texts.empty()) return nullptr;
        texts[0]->getEditBox()->setText("Board A");
        texts[0]->editBoxEditingDidEnd(texts[0]->getEditBox());
        run(0.3);
        tap(findByTag(texts[0], drawing::DrawingTextAreaEditor::TAG_OK));
        run(0.2);
        EXPECT_EQ(editor->getCurrentView()->getMeasCount(), 3);

        tap(findByName(editor, drawing::SceneDrawingEditor::SAVE_NAME));
        runUntil([] { return running<btframework::SceneDrawingDisplay>() != nullptr; }, 3);
        auto* display = settled<btframework::SceneDrawingDisplay>();
        EXPECT_NE(display, nullptr) << "the saved drawing is shown";
        if (!display) return nullptr;
        for (const char* r : {"drawing,2026/12/27,10:00:00,V,101,V,,,,,", "drawing,2026/12/27,10:00:01,V,102,V,,,,,",
                              "drawing,2026/12/27,10:00:02,Ω,0.52,Ω,,,,,"}) {
            std::string record = r;
            engine::EventCustom sent(btframework::SceneDrawingDisplay::EVENT_SEND_BTDATA);
            sent.setUserData(&record);
            director()->getEventDispatcher()->dispatchEvent(&sent);
            display->getContext()->latest.clear(); // the save takes the posted record
            run(0.05);
            tap(findByTag(display, btframework::SceneDrawingDisplay::TAG_SAVE));
            run(0.05);
        }
        btframework::BTData* data = display->getContext()->data;
        display->getContext()->endTransaction();
        drawing::Drawing::getInstance()->reset();
        // The editor turned the screen to landscape: the phone is turned back.
        const testsupport::ScreenFrame& f = testsupport::frameOf(frameCase());
        AppShell::lockRotation(f.width < f.height ? btframework::LOCK_PORTRAIT : btframework::LOCK_LANDSCAPE);
        AppShell::unlockRotation();
        return data;
    }
    // The drawing's three boxes show their readings in order, each whole
    // inside the area and clear of the next.
    void expectBoxes(engine::Node* area) {
        ASSERT_NE(area, nullptr);
        const engine::Rect shown(area->convertToWorldSpace(engine::Vec2(0, 0)),
                                 area->getContentSize() * area->getScale());
        auto boxes = findAll<drawing::DrawingMeasValue>(area);
        ASSERT_EQ(boxes.size(), 3u);
        const char* values[] = {"101V", "102V", "0.52Ω"};
        engine::Rect before;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const engine::Size size = boxes[i]->getContentSize();
            const engine::Vec2 low = boxes[i]->convertToWorldSpace(engine::Vec2(0, 0));
            const engine::Vec2 high = boxes[i]->convertToWorldSpace(engine::Vec2(size.width, size.height));
            const engine::Rect r(low.x, low.y, high.x - low.x, high.y - low.y);
            EXPECT_EQ(boxes[i]->getValue(), values[i]);
            EXPECT_TRUE(shown.containsPoint(r.origin) && shown.containsPoint(engine::Vec2(r.getMaxX(), r.getMaxY())))
                << "box " << i + 1 << " inside the area";
            if (i > 0) EXPECT_FALSE(before.intersectsRect(r)) << "box " << i + 1 << " clear of box " << i;
            before = r;
        }
    }
    // The Q112 setup view with the link up.
    void openQ112Setup() {
        const std::string serial = "2212001", address = "C4:7F:51:12:B0:01";
        host->addPeripheral(std::make_shared<sim::OVKQ112BTSimulator>(serial, address));
        launchCase();
        beginData("Q112", "OVKQ112BT", serial, address);
        auto* model = dynamic_cast<OVKQ112BT*>(BTContext::getInstance()->model);
        ASSERT_NE(model, nullptr);
        btframework::SceneCommons::replaceScene(
            btframework::DeviceSetupView::createScene(BTContext::getInstance(), false, false));
        runUntil([&] { return found<btframework::DeviceSetupView>() && !director()->isSceneChangePending(); }, 1);
        runUntil([&] { return model->getDevice() && model->getDevice()->getStatus() == btframework::CONNECTED; }, 5);
        run(1.2);
        ASSERT_NE(found<btframework::DeviceSetupView>(), nullptr);
    }
    // Each of the sections scrolled to the top of the Q112 setup view.
    void q112Sections(std::initializer_list<const char*> sections) {
        engine::ui::ListView* list = found<btframework::DeviceSetupView>()->getListView();
        const auto& items = list->getItems();
        for (const char* section : sections) {
            std::size_t at = items.size();
            for (std::size_t i = 0; i < items.size() && at == items.size(); ++i)
                if (items.at(i)->getName() == section || findByName(items.at(i), section)) at = i;
            ASSERT_LT(at, items.size()) << section;
            list->jumpToItem(at, engine::Vec2(0.5f, 1), engine::Vec2(0.5f, 1));
            run(0.1);
            stop(std::string("q112-setup-") + section);
        }
    }
};

// The report sheet of the measurement log with the insulation tester
// linked, its plate showing the reading and a cell holding it. The cells'
// texts are pictures at the size the workbook sets, seen as the sheet is
// zoomed, not labels: the walk reads the screen's own texts about them.
TEST_P(WalkScreensTest, ReportSheet) {
    inRange(LIVE_MODELS[0]);
    launchCase();
    auto* store = btframework::ReportManager::getInstance();
    constexpr int MEASUREMENT_LOG = 1;
    btframework::ReaportInfo info;
    store->getReport(store->createReport(MEASUREMENT_LOG), &info);
    btframework::ReportData* report = btframework::ReportData::create(info);
    ASSERT_NE(report, nullptr);
    report->setModelName(LIVE_MODELS[0].kind);
    std::string serial = "0012345", address = InstrumentCatalog::addressFor(0);
    report->setDeviceInfo(serial, address);
    report->flash();
    auto* screen = btframework::SceneSpreadSheet::createWithReportData(report, -5);
    ASSERT_NE(screen, nullptr);
    director()->replaceScene(screen);
    settled<btframework::SceneSpreadSheet>();
    engine::Label* value = nullptr;
    ASSERT_TRUE(waitFor([&] {
        if (!screen->getSheetView()->getSheet() || screen->getChildByName("busy")) return false;
        engine::Node* plate = findByName(screen, "measWindow");
        value = nullptr;
        for (auto* label : findAll<engine::Label>(plate))
            if (label->getName() == "value" && TextInk::shown(label, plate)) value = label;
        return value && value->getString() == "48.7MΩ" && plate->getNumberOfRunningActions() == 0;
    })) << "the plate shows the reading";
    spreadsheet::Sheet* sheet = screen->getSheetView()->getSheet();
    screen->getPanel()->setAutoConfig(btframework::SheetControlPanel::AUTO_OFF);
    sheet->setCursor(0, 0);
    spreadsheet::Cell* cell = sheet->getActiveCell();
    ASSERT_NE(cell, nullptr);
    screen->insertText(screen->getPanel(), value->getString());
    ASSERT_TRUE(waitFor([&] { return !screen->getBuilder().isBusy(); }));
    run(0.5);
    EXPECT_EQ(cell->_text, "48.7MΩ");
    stop("report-sheet");
}

// The drawing display with its boxes and their readings.
TEST_P(WalkScreensTest, DrawingDisplay) {
    launchCase();
    auto* screen = btframework::SceneDrawingDisplay::create(drawingData(), -4);
    ASSERT_NE(screen, nullptr);
    btframework::SceneCommons::replaceScene(screen);
    ASSERT_NE(settled<btframework::SceneDrawingDisplay>(), nullptr);
    run(0.5);
    expectBoxes(screen->getDisplayLayer());
    stop("drawing-display");
}

// The drawing editor on the same drawing, its panel open on each tab.
TEST_P(WalkScreensTest, DrawingEditor) {
    launchCase();
    btframework::SceneCommons::replaceScene(drawing::SceneDrawingEditor::create(drawingData(), -1));
    auto* editor = settled<drawing::SceneDrawingEditor>();
    ASSERT_NE(editor, nullptr);
    run(0.3);
    expectBoxes(editor->getCanvasHost());
    stop("drawing-editor");
    drawing::DrawingControlPanel* panel = editor->getControlPanel();
    panel->OpenPanel();
    for (int tab = 1; tab <= 6; ++tab) {
        panel->ChangePanel(tab << 8);
        run(0.4);
        stop("drawing-editor-tab" + std::to_string(tab));
    }
}

// The range setup view and the device setup view of the earth tester.
TEST_P(WalkScreensTest, SetupViews) {
    launchCase();
    beginData("Q111", "DEDA111ZO", "1911001", "C4:7F:51:11:10:01");
    btframework::SceneCommons::replaceScene(btframework::DeviceRSetupView::createScene(BTContext::getInstance(), true));
    run(0.3);
    stop("range-setup");
    btframework::SceneCommons::replaceScene(
        btframework::DeviceSetupView::createScene(BTContext::getInstance(), false, false));
    run(0.3);
    stop("device-setup");
}

// Each settings editor over the range setup view.
TEST_P(WalkScreensTest, SetupEditors) {
    launchCase();
    beginData("Q111", "DEDA111ZO", "1911001", "C4:7F:51:11:10:01");
    btframework::SceneCommons::replaceScene(btframework::DeviceRSetupView::createScene(BTContext::getInstance(), true));
    run(0.3);
    engine::Scene* scene = director()->getRunningScene();
    using btframework::SceneCommons;
    auto* sets = new btframework::SettingData();
    const std::pair<const char*, std::function<engine::Node*()>> editors[] = {
        {"range-value",
         [] {
             return btframework::MeasRangeValueEditor::create(
                 "500", SceneCommons::text("DeviceRSetupView.title1") + "[210-2000V]", "210", "2000", nullptr);
         }},
        {"range-fvalue",
         [] {
             return btframework::MeasRangeFValueEditor::create(
                 "100.0", btframework::DeviceRSetupView::boundEditorTitle(150), 5, 500000, nullptr);
         }},
        {"over-display-text",
         [] {
             return btframework::MeasOverDispEditor::create(MeasOverDispEditorResultText, "1.50", "OVER",
                                                            SceneCommons::text("DeviceRSetupView.title2"), nullptr);
         }},
        {"over-display-choice",
         [] {
             return btframework::MeasOverDispEditor::create(MeasOverDispEditorResultSimple, "250MΩ", "OVER",
                                                            SceneCommons::text("DeviceRSetupView.title2"), nullptr);
         }},
        {"settings-sets", [&] { return btframework::SettingsEditor::create(false, 24, sets, nullptr); }},
    };
    for (const auto& [name, make] : editors) {
        engine::Node* dialog = make();
        ASSERT_NE(dialog, nullptr) << name;
        scene->addChild(dialog, 100);
        run(0.5);
        stop(std::string("range-setup-") + name);
        if (auto* box = engine::ui::EditBox::getActive()) box->closeKeyboard();
        dialog->removeFromParent();
    }
    sets->release();
}

// The Q112 setup view's sections, in two cases so that neither runs long.
TEST_P(WalkScreensTest, Q112SetupUpper) {
    openQ112Setup();
    q112Sections({"settings.read", "slide.7", "threshold.54", "slide.17"});
}

TEST_P(WalkScreensTest, Q112SetupLower) {
    openQ112Setup();
    q112Sections({"slide.37", "programs", "settings.apply"});
}

INSTANTIATE_TEST_SUITE_P(Frames, WalkTest, testsupport::framesAndLanguages(), testsupport::frameAndLanguageName);
INSTANTIATE_TEST_SUITE_P(Frames, WalkScreensTest, testsupport::framesAndLanguages(), testsupport::frameAndLanguageName);

std::string liveCaseName(const ::testing::TestParamInfo<LiveCase>& info) {
    std::string name = testsupport::caseName({std::get<0>(info.param), std::get<1>(info.param)}) + "_" +
                       LIVE_MODELS[std::get<2>(info.param)].kind;
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Frames, WalkLiveTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, std::size(testsupport::SCREEN_FRAMES)),
                                            ::testing::Bool(),
                                            ::testing::Range<std::size_t>(0, std::size(LIVE_MODELS))),
                         liveCaseName);

} // namespace
