// The report menu on the launched app: its tiles, the import dialog's
// rotation lock and results, and where its buttons go.

#include "core/WriteFailureNotice.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/ui/Button.h"
#include "report/ReportManager.h"
#include "report/ReportTemplateImporter.h"
#include "screens/PendingScreens.h"
#include "screens/SceneCommons.h"
#include "screens/SceneDeleteForm.h"
#include "screens/SceneNewData.h"
#include "screens/SceneXlsxMenu.h"
#include "screens/ScreenFlowFixture.h"
#include "support/FileSizeLimit.h"
#include "widgets/MessageBox.h"
#include "widgets/ModalImageView.h"

namespace screentest {
namespace {

using btframework::ReportManager;
using btframework::SceneXlsxMenu;

// Fixture the report-menu tests share: openMenu() brings the app to a menu that has finished
// loading, and the two search helpers read the outcome from the host's recorded calls and from the
// labels in the node tree. A scene change replaces the SceneXlsxMenu object, so a test that causes
// one has to fetch the menu again with settled() before it touches tiles or buttons.
class ReportMenuTest : public ScreenFlowTest {
protected:
    // Goes through the new-data screen first and then replaces it with the menu. Returns null if
    // the menu does not become the settled scene, so callers assert on the result before using it.
    SceneXlsxMenu* openMenu() {
        launchToNewData<btframework::SceneNewData>();
        director()->replaceScene(SceneXlsxMenu::create());
        SceneXlsxMenu* menu = settled<SceneXlsxMenu>();
        // The menu keeps a child named "waiting" while it loads, and its tiles are read only after
        // that child is gone. The wait ends after 3 seconds at the latest and its outcome is not
        // reported here, so a menu that is still loading shows up in the caller's own checks.
        if (menu) runUntil([&] { return menu->getChildByName("waiting") == nullptr; }, 3);
        return menu;
    }
    // Gives the first argument of each recorded host call to the method, in call order. A call
    // without arguments adds an empty string, so the size of the result is also the number of
    // calls.
    std::vector<std::string> hostCalls(const std::string& method) const {
        std::vector<std::string> out;
        for (const auto& a : host->actions())
            if (a.method == method) out.push_back(a.args.empty() ? "" : a.args[0]);
        return out;
    }
    // Compares whole label strings, so a label that merely contains the text does not count.
    static bool showsText(engine::Node* root, const std::string& text) {
        for (engine::Label* label : findAll<engine::Label>(root))
            if (label->getString() == text) return true;
        return false;
    }
};

TEST_F(ReportMenuTest, TilesCarryTheTemplateNumbersAndOpenTheSheet) {
    SceneXlsxMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<btframework::TemplateInfo> stored;
    ReportManager::getInstance()->getTemplates(&stored);
    ASSERT_FALSE(stored.empty()) << "the built-in forms";
    ASSERT_EQ(menu->getTiles().size(), stored.size());
    // Tiles and stored templates are compared index by index, so this also fixes the order: tile i
    // carries the sequence number of template i as its tag.
    for (std::size_t i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE(stored[i].name);
        EXPECT_EQ(menu->getTiles()[i]->getTag(), stored[i].seq);
        EXPECT_TRUE(showsText(menu->getTiles()[i], stored[i].name));
        EXPECT_NE(findByTag(menu->getTiles()[i], SceneXlsxMenu::TAG_ZOOM), nullptr) << "a preview shows its zoom";
    }
    EXPECT_TRUE(menu->getDeleteButton()->isVisible());
    EXPECT_TRUE(screenshot("report-menu.png"));

    // The zoom button shows the preview full size.
    tap(findByTag(menu->getTiles()[0], SceneXlsxMenu::TAG_ZOOM));
    // The viewer is attached below the menu itself, which is why the search starts there and not
    // at the running scene.
    EXPECT_EQ(findAll<btframework::ModalImageView>(menu).size(), 1u);

    int openedSeq = 0, openedCode = 0;
    // Takes the place of the factory for the spreadsheet screen: it records the arguments the tile
    // passes and returns an empty scene, so the tap can be followed without building the real
    // sheet.
    btframework::PendingScreens::spreadSheetFromTemplate = [&](int seq, int code) -> engine::Scene* {
        openedSeq = seq;
        openedCode = code;
        return engine::Scene::create();
    };
    host->clearActions();
    // The first menu still has the picture viewer open on it, so the tile is tapped on a newly
    // created menu, which has to settle and load just as in openMenu().
    SceneXlsxMenu* again = SceneXlsxMenu::create();
    director()->replaceScene(again);
    settled<SceneXlsxMenu>();
    runUntil([&] { return again->getChildByName("waiting") == nullptr; }, 3);
    tap(again->getTiles()[1]);
    EXPECT_EQ(openedSeq, stored[1].seq);
    EXPECT_EQ(openedCode, -5);
    // Both states are accepted, since after the tap the change may still be queued or its
    // transition may already be running.
    EXPECT_TRUE(director()->isSceneChangePending() || director()->isInTransition());
}

// On a full store the new report cannot be made: the user reads the store's
// notice, not that the screen is missing from this version, and stays on the
// menu as it was, not turned.
TEST_F(ReportMenuTest, AFormTappedOnAFullStoreShowsTheStoresNoticeAndKeepsTheMenu) {
    host->updateConfig([](simhost::HostConfig& c) { c.queueWrites = true; });
    SceneXlsxMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->getTiles().empty());
    // Reads the list anew from the store on each call, so the counts before and after the tap can
    // be compared.
    const auto reports = [] {
        engine::RefVector<btframework::BTData> list;
        btframework::ReportManager::getInstance()->getReportDataList(&list);
        return list.size();
    };
    const std::size_t before = reports();
    // Drops the calls recorded during launch, so that the lockRotation check at the end sees just
    // what the tap caused.
    host->clearActions();
    {
        // The limit lives for this block only: the menu is loaded before it starts, and the tap is
        // the one step that runs under it.
        testsupport::FileSizeLimit full;
        tap(menu->getTiles()[0]);
    }
    EXPECT_TRUE(findAll<btframework::MessageBox>(director()->getRunningScene()).empty())
        << "no \"" << btframework::LocalizedString::getString("scene.notavailable") << "\"";
    // Gives a delayed message box or scene change time to appear. The checks after it therefore
    // repeat the message box search made straight after the tap.
    run(0.5);
    // Comparing the pointer shows that the menu was not rebuilt; another menu with the same
    // content would fail here.
    EXPECT_EQ(settled<SceneXlsxMenu>(), menu);
    EXPECT_EQ(reports(), before);
    EXPECT_TRUE(findAll<btframework::MessageBox>(director()->getRunningScene()).empty());
    EXPECT_TRUE(showsText(director()->getRunningScene(),
                          btframework::WriteFailureNotice::text(btframework::WriteFailureNotice::Kind::DATABASE)));
    // A sheet that had begun to open could leave the device locked or turned, so both the host
    // calls and the orientation are checked.
    EXPECT_TRUE(hostCalls("lockRotation").empty());
    EXPECT_TRUE(btframework::SceneCommons::isPortrait());
}

// The app starts on a full writable folder: the menu still lists the forms,
// and the user hears that reports cannot be stored.
TEST_F(ReportMenuTest, OnAFullFolderAtLaunchTheFormsStayListedAndTheUserIsTold) {
    host->updateConfig([](simhost::HostConfig& c) { c.queueWrites = true; });
    launchToNewData<btframework::SceneNewData>();
    std::vector<btframework::TemplateInfo> stored;
    ReportManager::getInstance()->getTemplates(&stored);
    // Without this, the later comparison of tile count and template count could pass as 0 against
    // 0.
    ASSERT_FALSE(stored.empty());
    // The store as the next launch opens it, on a folder where no file grows.
    ReportManager::destroyInstance();
    // The notice keeps its state outside any object, so it is cleared here, and what the menu
    // shows later belongs to this second opening of the store.
    btframework::WriteFailureNotice::reset();
    // Starts after the normal launch has supplied the expected list and the old store instance is
    // gone, but before the menu is created, so the store is opened again under the limit. It stays
    // in force until the test ends.
    testsupport::FileSizeLimit full;
    director()->replaceScene(SceneXlsxMenu::create());
    SceneXlsxMenu* menu = settled<SceneXlsxMenu>();
    ASSERT_NE(menu, nullptr);
    runUntil([&] { return menu->getChildByName("waiting") == nullptr; }, 3);
    EXPECT_EQ(menu->getTiles().size(), stored.size());
    EXPECT_TRUE(
        showsText(menu, btframework::WriteFailureNotice::text(btframework::WriteFailureNotice::Kind::DATABASE)));
}

TEST_F(ReportMenuTest, WithoutTemplatesOnlyTheImportButtonShows) {
    launchToNewData<btframework::SceneNewData>();
    std::vector<btframework::TemplateInfo> stored;
    ReportManager::getInstance()->getTemplates(&stored);
    // Walks the local copy of the list, so deleting templates from the store does not disturb the
    // loop. The menu is created afterwards because it has to find the store already empty.
    for (const auto& t : stored) ReportManager::getInstance()->deleteTemplate(t.seq);
    director()->replaceScene(SceneXlsxMenu::create());
    SceneXlsxMenu* menu = settled<SceneXlsxMenu>();
    ASSERT_NE(menu, nullptr);
    runUntil([&] { return menu->getChildByName("waiting") == nullptr; }, 3);
    EXPECT_TRUE(menu->getTiles().empty());
    EXPECT_TRUE(menu->getImportButton()->isVisible());
    // With no template left there is nothing to delete, so this button is hidden while import
    // stays reachable.
    EXPECT_FALSE(menu->getDeleteButton()->isVisible());
}

// Runs the whole round once per orientation: open the dialog, go to the background and return,
// deliver a result, then go and return again. The first return must keep the menu object and the
// second must replace it, so the result is what ends the protection.
TEST_F(ReportMenuTest, ImportDialogLocksTheCurrentOrientationAndKeepsTheScreenInTheBackground) {
    struct Case {
        const char* label;
        bool portrait;
        const char* lock;
    } cases[] = {
        {"portrait keeps portrait", true, "1"},
        {"landscape keeps landscape", false, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SceneXlsxMenu* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        // The app is launched in portrait, so landscape is reached by a change of screen size.
        // That change can replace the menu, so the pointer is fetched again and the loading
        // awaited once more.
        if (!c.portrait) {
            shell->applicationScreenSizeChanged(1920, 1080);
            frame();
            menu = settled<SceneXlsxMenu>();
            ASSERT_NE(menu, nullptr);
            runUntil([&] { return menu->getChildByName("waiting") == nullptr; }, 3);
        }
        // Launch and rotation may have made host calls of their own; from here on the record holds
        // only what the dialog does.
        host->clearActions();
        tap(menu->getImportButton());
        // Comparing with a one-element list checks two things at once: exactly one lock call was
        // made, and its argument is "1" for portrait or "2" for landscape.
        EXPECT_EQ(hostCalls("lockRotation"), std::vector<std::string>{c.lock});
        ASSERT_EQ(findAll<btframework::ReportTemplateImporter>(menu).size(), 1u);

        // Back from the file chooser: the same screen stays.
        shell->applicationDidEnterBackground();
        shell->applicationWillEnterForeground();
        frame();
        EXPECT_EQ(running<SceneXlsxMenu>(), menu);
        EXPECT_FALSE(director()->isSceneChangePending());

        // The result unlocks; from then on the foreground rebuilds again.
        menu->ReportTemplateImporterClosing(nullptr, btframework::ReportTemplateImporterResultCancelled);
        EXPECT_EQ(hostCalls("unlockRotation").size(), 1u);
        shell->applicationDidEnterBackground();
        shell->applicationWillEnterForeground();
        frame();
        EXPECT_NE(settled<SceneXlsxMenu>(), menu);
        // Each case needs a newly launched app, so the fixture is restarted by hand. The SetUp()
        // after the last case leaves a fixture for the TearDown() that GoogleTest itself runs.
        TearDown();
        SetUp();
    }
}

// Hands each result directly to the menu's callback, with no file chooser involved. Failed imports
// must give one message box, a cancelled one nothing at all, and a stored one a new menu.
TEST_F(ReportMenuTest, ImportResultsShowTheirMessageOrRefreshTheList) {
    struct Case {
        btframework::ReportTemplateImporterResult result;
        const char* messageKey; // null: no message box
        bool rebuilt;
    } cases[] = {
        {btframework::ReportTemplateImporterResultStored, nullptr, true},
        {btframework::ReportTemplateImporterResultCancelled, nullptr, false},
        {btframework::ReportTemplateImporterResultNotUsable, "scene.xlsx.selection", false},
        {btframework::ReportTemplateImporterResultStrict, "scene.xlsx.strict", false},
        {btframework::ReportTemplateImporterResultError, "scene.xlsx.loaderror", false},
    };
    SceneXlsxMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        menu->ReportTemplateImporterClosing(nullptr, c.result);
        std::vector<btframework::MessageBox*> boxes = findAll<btframework::MessageBox>(menu);
        if (c.messageKey) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_TRUE(showsText(boxes[0], btframework::LocalizedString::getString(c.messageKey)));
            // Besides the text for its own cause, each failure box carries this common line.
            EXPECT_TRUE(showsText(boxes[0], btframework::LocalizedString::getString("scene.xlsx.readerr")));
            // The menu stays the same for the next case, so a box left open would be counted there
            // and make two.
            boxes[0]->removeFromParent();
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_EQ(director()->isSceneChangePending(), c.rebuilt);
        if (c.rebuilt) {
            // The stored result comes first in the table and replaces the menu, so the other four
            // cases must go to the new object and not to the old pointer.
            menu = settled<SceneXlsxMenu>();
            ASSERT_NE(menu, nullptr);
            runUntil([&] { return menu->getChildByName("waiting") == nullptr; }, 3);
        }
    }
}

// A w x h picture whose top half has one colour and bottom half another, as PNG bytes.
std::vector<std::uint8_t> twoHalves(int w, int h, engine::Color3B top, engine::Color3B bottom) {
    // Filling with 255 makes each pixel opaque in advance, since the loop below writes only the
    // three colour bytes of every four.
    std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * h * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* px = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            // Row 0 is the top of the picture. With h = 400, rows 0 to 199 get the top colour and
            // rows 200 to 399 the bottom one.
            const engine::Color3B& c = y < h / 2 ? top : bottom;
            px[0] = c.r;
            px[1] = c.g;
            px[2] = c.b;
        }
    engine::Image image;
    std::vector<unsigned char> png;
    // A failed encoding gives an empty vector instead of PNG bytes.
    if (!image.initWithRawData(rgba.data(), w, h) || !image.encodePNG(png, false)) return {};
    return {png.begin(), png.end()};
}

TEST_F(ReportMenuTest, TilesShowTheTopOfTheirPreviewAndANewUploadItsOwn) {
    SceneXlsxMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    auto* store = ReportManager::getInstance();
    // A stored import refreshes the menu, as the import dialog's result does.
    auto uploaded = [&](const std::vector<std::uint8_t>& picture) -> engine::Sprite* {
        // Stores the picture, has the menu refresh itself and returns the new tile's preview
        // sprite, or null if any step fails. It reassigns the captured menu, so code after a call
        // works on the refreshed one. The upload is expected in the first tile.
        if (store->insertTemplateWithSheetNames("survey.xlsx", "[]", "", picture, 1) <= 0) return nullptr;
        menu->ReportTemplateImporterClosing(nullptr, btframework::ReportTemplateImporterResultStored);
        menu = settled<SceneXlsxMenu>();
        if (!menu) return nullptr;
        runUntil([&] { return menu->getChildByName("waiting") == nullptr; }, 3);
        if (menu->getTiles().empty() || !showsText(menu->getTiles()[0], "survey.xlsx")) return nullptr;
        return dynamic_cast<engine::Sprite*>(findByName(menu->getTiles()[0], "preview"));
    };

    // A portrait form: the tile shows its top (red), not its bottom (blue).
    engine::Sprite* preview = uploaded(twoHalves(100, 400, {255, 0, 0}, {0, 0, 255}));
    ASSERT_NE(preview, nullptr);
    // The texture rectangle counts from the picture's top, so an origin of 0 means the cut starts
    // at the first row.
    EXPECT_FLOAT_EQ(preview->getTextureRect().origin.y, 0);
    engine::Image* shot = engine::Renderer::renderRunningScene();
    ASSERT_NE(shot, nullptr);
    const engine::Size box = preview->getContentSize();
    // Aims at the centre of the preview and converts from the node's coordinates through world and
    // design space to a pixel of the rendered frame. If the tile shows an area of aspect 224 :
    // 186, a form 100 pixels wide fills it with about its top 83 rows, well inside the 200 red
    // ones.
    const engine::Vec2 at =
        view()->designToScreen(preview->convertToWorldSpace(engine::Vec2(box.width / 2, box.height / 2)));
    const unsigned char* px =
        shot->getData() + (static_cast<std::size_t>(at.y) * shot->getWidth() + static_cast<std::size_t>(at.x)) * 4;
    EXPECT_GT(px[0], 200) << "red top";
    EXPECT_LT(px[2], 60);
    // The rendered image is held by this test and has to be released here, after the last read
    // through px.
    engine::safeRelease(shot);

    // Uploaded again under the same name: the new tile shows the new picture.
    preview = uploaded(twoHalves(300, 100, {0, 160, 0}, {0, 160, 0}));
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(preview->getTexture(), nullptr);
    // The second picture differs from the first in size as well as colour: a texture left over
    // from the first upload would measure 100 x 400 here.
    EXPECT_EQ(preview->getTexture()->getPixelsWide(), 300);
    EXPECT_EQ(preview->getTexture()->getPixelsHigh(), 100);
    // The zoom button shows the same new picture.
    tap(findByTag(menu->getTiles()[0], SceneXlsxMenu::TAG_ZOOM));
    auto viewers = findAll<btframework::ModalImageView>(menu);
    ASSERT_EQ(viewers.size(), 1u);
    bool shown = false;
    // Looks for the very same texture object as the tile's preview, not just for a picture of
    // equal size.
    for (auto* sprite : findAll<engine::Sprite>(viewers[0]))
        shown = shown || sprite->getTexture() == preview->getTexture();
    EXPECT_TRUE(shown);
}

// The tile shows the part of aspect 224 : 186 from its preview's top-left
// corner across the whole of its 224 x 186 box, at every resource set's
// scale: a 400 x 600 form whose part is its full width and top 332 rows
// (red left, blue right, green below) shows red and blue halves, no green.
TEST_F(ReportMenuTest, ATileShowsItsPreviewsTopLeftPartAcrossTheWholeBox) {
    std::vector<unsigned char> rgba(400 * 600 * 4, 255);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 400; ++x) {
            unsigned char* px = &rgba[(static_cast<std::size_t>(y) * 400 + x) * 4];
            // The row is tested first, so green spans the full width from row 332 down. The limit
            // follows from the tile's aspect: 400 x 186 / 224 is about 332.1 rows for the full
            // width of 400.
            const engine::Color3B c = y >= 332  ? engine::Color3B(0, 160, 0)
                                      : x < 200 ? engine::Color3B(255, 0, 0)
                                                : engine::Color3B(0, 0, 255);
            px[0] = c.r;
            px[1] = c.g;
            px[2] = c.b;
        }
    engine::Image form;
    std::vector<unsigned char> png;
    ASSERT_TRUE(form.initWithRawData(rgba.data(), 400, 600) && form.encodePNG(png, false));
    for (const ScreenSize& size : SCREEN_SIZES) {
        SCOPED_TRACE(size.name);
        // Skipped while no app has been launched yet; for later sizes the previous app is shut
        // down and the fixture set up again. The comma keeps both calls under the one condition.
        if (shell) TearDown(), SetUp();
        launch(size.frame, size.dpi);
        ASSERT_TRUE(runUntil([] { return running<btframework::SceneNewData>() != nullptr; }, 3));
        // The form must be in the store before the menu is created below, because the tiles are
        // built from what is stored then.
        ASSERT_GT(ReportManager::getInstance()->insertTemplateWithSheetNames("survey.xlsx", "[]", "",
                                                                             {png.begin(), png.end()}, 1),
                  0);
        director()->replaceScene(SceneXlsxMenu::create());
        SceneXlsxMenu* menu = settled<SceneXlsxMenu>();
        ASSERT_NE(menu, nullptr);
        runUntil([&] { return menu->getChildByName("waiting") == nullptr; }, 3);
        engine::Node* tile = nullptr;
        // Finds the tile by its label, so the test does not depend on where the upload is placed
        // among the built-in forms.
        for (engine::Node* t : menu->getTiles())
            if (showsText(t, "survey.xlsx")) tile = t;
        ASSERT_NE(tile, nullptr);
        auto* preview = dynamic_cast<engine::Sprite*>(findByName(tile, "preview"));
        ASSERT_NE(preview, nullptr);
        const std::string file = std::string("report-menu-tile-") + size.name + ".png";
        ASSERT_TRUE(screenshot(file));
        engine::Image shot;
        // The colours are read from the saved screenshot, loaded back from the artifacts folder,
        // so the file kept for viewing is the one that was checked.
        ASSERT_TRUE(shot.initWithImageFile(METER_ASSET_DIR "/../artifacts/" + file));
        // The preview's box in the tile: 224 x 186 centred at (120, 139).
        auto colourAt = [&](float fx, float fy) {
            // fx and fy run from 0 to 1 from the box's top-left corner, while the tile's y axis
            // points up, hence the subtraction. The box starts at x = 8 and its top is at y = 232,
            // so (0.45, 0.5) becomes (108.8, 139).
            const engine::Vec2 at = view()->designToScreen(
                tile->convertToWorldSpace(engine::Vec2(120 - 112 + 224 * fx, 139 + 93 - 186 * fy)));
            const unsigned char* px =
                shot.getData() +
                (static_cast<std::size_t>(at.y) * shot.getWidth() + static_cast<std::size_t>(at.x)) * 4;
            return engine::Color3B(px[0], px[1], px[2]);
        };
        // The points at 0.45 and 0.55 lie on either side of the middle, where red meets blue.
        // Those at 0.95 of the height fall on about row 315 of 332, still above the green; if the
        // whole form were squeezed into the box they would fall on row 570 and be green.
        const struct {
            float x, y;
            bool red;
        } samples[] = {{0.05f, 0.05f, true},  {0.45f, 0.5f, true}, {0.2f, 0.95f, true},
                       {0.55f, 0.05f, false}, {0.8f, 0.5f, false}, {0.95f, 0.95f, false}};
        for (const auto& at : samples) {
            const engine::Color3B c = colourAt(at.x, at.y);
            SCOPED_TRACE(testing::Message()
                         << "at " << at.x << ", " << at.y << ": " << int(c.r) << " " << int(c.g) << " " << int(c.b));
            EXPECT_LT(c.g, 60) << "none of the form below its part";
            // One of red and blue must be strong and the other weak, so a blend of the two halves
            // fails as well.
            EXPECT_GT(at.red ? c.r : c.b, 200);
            EXPECT_LT(at.red ? c.b : c.r, 60);
        }
    }
}

// The import and delete buttons show their action's sign, white in a green
// or red disc above their label, at every size.
TEST_F(ReportMenuTest, TheImportAndDeleteButtonsShowTheirSigns) {
    for (const ScreenSize& size : SCREEN_SIZES) {
        SCOPED_TRACE(size.name);
        if (shell) TearDown(), SetUp();
        launch(size.frame, size.dpi);
        ASSERT_TRUE(runUntil([] { return running<btframework::SceneNewData>() != nullptr; }, 3));
        director()->replaceScene(SceneXlsxMenu::create());
        SceneXlsxMenu* menu = settled<SceneXlsxMenu>();
        ASSERT_NE(menu, nullptr);
        runUntil([&] { return menu->getChildByName("waiting") == nullptr; }, 3);
        const std::string file = std::string("report-menu-buttons-") + size.name + ".png";
        ASSERT_TRUE(screenshot(file));
        engine::Image shot;
        ASSERT_TRUE(shot.initWithImageFile(METER_ASSET_DIR "/../artifacts/" + file));
        // Points of the 160 x 240 button (y up): the disc's ring, and the
        // sign's middle (the import arrow's shaft, the bin's body).
        const struct {
            engine::Node* button;
            engine::Color3B disc;
            engine::Vec2 sign;
        } buttons[] = {{menu->getImportButton(), {0, 169, 104}, {80, 142}},
                       {menu->getDeleteButton(), {230, 0, 18}, {80, 127}}};
        for (const auto& b : buttons) {
            ASSERT_NE(b.button, nullptr);
            auto colourAt = [&](const engine::Vec2& at) {
                const engine::Vec2 px = view()->designToScreen(b.button->convertToWorldSpace(at));
                uint8_t r, g, bl, a;
                shot.getPixel(static_cast<int>(px.x), static_cast<int>(px.y), r, g, bl, a);
                return engine::Color3B(r, g, bl);
            };
            // The points lie 40 to the right and left of (80, 136) and 42 below it, clear of the
            // sign in the middle, so they should show the plain disc colour.
            for (const engine::Vec2& ring : {engine::Vec2(120, 136), engine::Vec2(40, 136), engine::Vec2(80, 94)}) {
                const engine::Color3B c = colourAt(ring);
                // Each channel may differ by up to 12: for the import button's green of 169,
                // values from 157 to 181 pass.
                EXPECT_NEAR(c.r, b.disc.r, 12) << "the disc at " << ring.x << "," << ring.y;
                EXPECT_NEAR(c.g, b.disc.g, 12);
                EXPECT_NEAR(c.b, b.disc.b, 12);
            }
            const engine::Color3B sign = colourAt(b.sign);
            // The smallest channel decides, so all three must be above 230. Both disc colours have
            // a channel at 0 and would fail if the sign were absent.
            EXPECT_GT(std::min({sign.r, sign.g, sign.b}), 230) << "the white sign";
        }
    }
}

TEST_F(ReportMenuTest, DeleteButtonGoesToTheDeleteFormWhichComesBack) {
    SceneXlsxMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    tap(menu->getDeleteButton());
    btframework::SceneDeleteForm* form = settled<btframework::SceneDeleteForm>();
    ASSERT_NE(form, nullptr);
    tap(findByTag(form, btframework::SceneDeleteForm::TAG_CANCEL));
    // Any settled menu will do here, since coming back from the form need not bring the earlier
    // menu object.
    EXPECT_NE(settled<SceneXlsxMenu>(), nullptr);
}

TEST_F(ReportMenuTest, TheMenuBarsReportTabOpensTheMenu) {
    launchToNewData<btframework::SceneNewData>();
    // The tab is found by its tag in the running new-data screen, so this covers the way a user
    // reaches the menu, which the other tests skip by replacing the scene directly.
    engine::Node* tab = findByTag(director()->getRunningScene(), -4);
    ASSERT_NE(tab, nullptr);
    tap(tab);
    EXPECT_NE(settled<SceneXlsxMenu>(), nullptr);
}

} // namespace
} // namespace screentest
