// The template screens on the launched app: the import dialog running the
// whole import road (the page played by the simulated web engine, the real
// server, the sheet editor's preview), the import page screen following the
// page's messages, and the delete form selecting and deleting templates.

#include <chrono>
#include <thread>

#include "engine/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/WebView.h"
#include "host/ImportPagePlayer.h"
#include "host/LoopbackHttp.h"
#include "report/ReportManager.h"
#include "report/ReportTemplateImporter.h"
#include "report/XlsxServer.h"
#include "screens/PendingScreens.h"
#include "screens/SceneDeleteForm.h"
#include "screens/SceneImport.h"
#include "screens/SceneNewData.h"
#include "screens/ScreenFlowFixture.h"
#include "widgets/MessageBox.h"
#include "xlsx/Builder.h"

namespace screentest {
namespace {

using btframework::ReportManager;
using btframework::ReportTemplateImporter;

// Runs the template screens against the launched app and its real server, with the web page's part
// played by a simulated page or by messages handed to the web view. The fixture sets the listening
// port before launch, and the tests then ask the running server which port it got. Results are
// read back from the shared ReportManager store, from the tiles on screen and from the closing
// results collected here.
class Receiver : public btframework::ReportTemplateImporterDelegate {
public:
    bool ReportTemplateImporterClosing(ReportTemplateImporter*, btframework::ReportTemplateImporterResult r) override {
        results.push_back(r);
        return true;
    }
    std::vector<int> results;
};

class TemplateScreensTest : public ScreenFlowTest {
protected:
    void SetUp() override {
        ScreenFlowTest::SetUp();
        // Port 0 lets the system pick a free port, so a run doesn't collide with another listener.
        // It must be set before launchApp(), which expects the server to be up already.
        btframework::XlsxServer::setListeningPort(0);
    }
    void TearDown() override {
        ScreenFlowTest::TearDown();
        // The port is a static setting that outlives the fixture, so the normal value goes back
        // for whatever runs next in this process.
        btframework::XlsxServer::setListeningPort(btframework::XlsxServer::PORT);
    }
    void launchApp() {
        launchToNewData<btframework::SceneNewData>();
        ASSERT_NE(shell->getServer(), nullptr);
        ASSERT_GT(shell->getServer()->port(), 0);
    }
    std::string fixtureWorkbook(const std::string& name) {
        xlsx::Builder b;
        const int sheet = b.addSheet("Record");
        b.setText(sheet, 1, 1, "Inspection");
        b.setNumber(sheet, 2, 2, 42);
        const std::string path = tmp + "/" + name;
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(b.save(path));
        return path;
    }
    // Gives -1 both for an unknown name and for a template stored without a preview, so one check
    // for a value above 0 proves the two together.
    int storedSeq(const std::string& name) {
        std::vector<btframework::TemplateInfo> list;
        ReportManager::getInstance()->getTemplates(&list);
        for (const auto& t : list)
            if (t.name == name && !t.img.empty()) return t.seq;
        return -1;
    }
};

TEST_F(TemplateScreensTest, ImportDialogRunsTheImportRoadEndToEnd) {
    launchApp();
    Receiver receiver;
    ReportTemplateImporter* dialog = ReportTemplateImporter::create(&receiver);
    director()->getRunningScene()->addChild(dialog, 100);
    simhost::ImportPagePlayer page(shell->getServer()->port());
    page.pick(fixtureWorkbook("survey.xlsx"));
    // The page acts first and the app draws after it, so whatever the page sent in a step can show
    // in that step's frame.
    auto step = [&] {
        page.tick();
        frame();
    };
    for (int i = 0; i < 30; ++i) step(); // the page loads, the panel slides in
    engine::Node* open = findByName(dialog, "open");
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(screenshot("import-dialog.png"));
    tap(open);
    for (int i = 0; i < 3; ++i) step();
    EXPECT_TRUE(screenshot("import-dialog-progress.png"));
    // The upload runs on its own thread while frames draw the preview; the
    // wait is bounded, not measured.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Ends at the first closing result or after 60 seconds. The short sleep leaves the upload
    // thread time to work between frames.
    while (receiver.results.empty() && std::chrono::steady_clock::now() < giveUp) {
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(page.lastOutcome(), "import-complete");
    // The exact list fails on a timeout (empty), on another result code and on a close reported
    // twice.
    EXPECT_EQ(receiver.results, std::vector<int>{1});
    EXPECT_GT(storedSeq("survey.xlsx"), 0);
}

TEST_F(TemplateScreensTest, ServerFollowsTheAppLifeCycle) {
    launchApp();
    btframework::AppServer* server = shell->getServer();
    // Kept in a variable because port() turns to 0 in the background, while the test still has to
    // knock on the old port.
    const int port = server->port();
    EXPECT_EQ(simhost::LoopbackHttp(port).get("/contents/import.html").status, 200);
    shell->applicationDidEnterBackground();
    EXPECT_EQ(server->port(), 0);
    EXPECT_EQ(simhost::LoopbackHttp(port).get("/contents/import.html").status, 0); // nobody listens
    shell->applicationWillEnterForeground();
    ASSERT_GT(server->port(), 0);
    // Asks for the port again: with port 0 requested, the restarted server may get a different
    // number.
    EXPECT_EQ(simhost::LoopbackHttp(server->port()).get("/contents/import.html").status, 200);
}

TEST_F(TemplateScreensTest, ImportPageScreenFollowsThePageMessages) {
    launchApp();
    int menus = 0;
    // Counts how often the screen asks for the drawing menu, which is how the cases below tell
    // that it has left.
    btframework::PendingScreens::drawingMenu = [&menus]() -> engine::Scene* {
        ++menus;
        return engine::Scene::create();
    };
    struct Case {
        const char* label;
        std::vector<std::string> messages;
        bool busy;
        bool left;
    } cases[] = {
        {"start shows the spinner", {"import-start"}, true, false},
        {"another message removes it", {"import-start", "import-ng"}, false, false},
        {"a file name changes nothing", {"import-start", "import-filename-a.xlsx"}, true, false},
        {"start and complete in one: the first wins", {"import-start+import-complete"}, true, false},
        {"complete leaves for the drawing menu", {"import-start", "import-complete"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        menus = 0;
        btframework::SceneImport* screen = btframework::SceneImport::create();
        director()->replaceScene(screen);
        settled<btframework::SceneImport>();
        // The messages go in one after another with no frame run by the test between them, so the
        // checks see the state right after the last one.
        for (const std::string& m : c.messages) screen->getWebView()->deliverSchemeUrl("enginex://" + m);
        EXPECT_EQ(screen->getChildByName("busy") != nullptr, c.busy);
        EXPECT_EQ(menus, c.left ? 1 : 0);
        run(0.3);
    }
    // The select and add buttons drive the page.
    btframework::SceneImport* screen = btframework::SceneImport::create();
    director()->replaceScene(screen);
    settled<btframework::SceneImport>();
    tap(findByTag(screen, btframework::SceneImport::TAG_SELECT));
    tap(findByTag(screen, btframework::SceneImport::TAG_IMPORT));
    // Comparing the whole list pins both the order of the two scripts and that each tap ran its
    // script once.
    EXPECT_EQ(screen->getWebView()->getEvaluatedScripts(),
              (std::vector<std::string>{"openFileChooser();", "doImportFotEnginex();"}));
}

TEST_F(TemplateScreensTest, DeleteFormTilesFitTheRowWidth) {
    struct Case {
        // Tiles start at 8 and advance by 248, and a tile that doesn't fit goes back to 8. At 800
        // the third sits at 504 and leaves 48, so the fourth wraps; at 496 the first leaves
        // exactly 248, which is still enough for the second.
        float width;
        int tiles;
        std::vector<float> offsets;
    } cases[] = {
        {480, 3, {8, 8, 8}},        // one tile a row: the next would need 248 of 232
        {800, 4, {8, 256, 504, 8}}, // three a row
        {496, 2, {8, 256}},         // exactly room for a second
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(btframework::SceneDeleteForm::tileOffsets(c.width, 1, c.tiles), c.offsets);
    }
}

TEST_F(TemplateScreensTest, DeleteFormSelectsAndDeletesTemplates) {
    launchApp();
    btframework::PendingScreens::xlsxMenu = nullptr; // the form's own fallback, tested here
    auto* store = ReportManager::getInstance();
    // Three built-in forms with previews, and one template without a preview.
    store->insertTemplateWithSheetNames("nopicture.xlsx", "[]", "", {}, 1);
    btframework::SceneDeleteForm* form = btframework::SceneDeleteForm::create();
    director()->replaceScene(form);
    settled<btframework::SceneDeleteForm>();
    // The tiles can be counted only once the "waiting" child is gone.
    runUntil([&] { return form->getChildByName("waiting") == nullptr; }, 3);
    ASSERT_EQ(form->getTiles().size(), 4u);
    // Newest first: the tile without a picture keeps tag 0.
    EXPECT_EQ(form->getTiles()[0]->getTag(), 0);
    auto* button = form->getDeleteButton();
    EXPECT_FALSE(button->isEnabled());

    tap(form->getTiles()[0]); // not selectable
    EXPECT_TRUE(form->getSelection().empty());
    tap(form->getTiles()[1]);
    tap(form->getTiles()[2]);
    EXPECT_EQ(form->getSelection().size(), 2u);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->getChildByNameAs<engine::Label>("count")->getString(), "2");
    EXPECT_TRUE(form->getTiles()[1]->getChildByName("selected")->isVisible());
    EXPECT_TRUE(screenshot("delete-form-selected.png"));
    tap(form->getTiles()[2]); // deselected again
    EXPECT_EQ(form->getSelection().size(), 1u);
    EXPECT_FALSE(form->getTiles()[2]->getChildByName("selected")->isVisible());
    // One tile is left selected, so the first element of the set is the tag of tile 1. The tag is
    // also the template's seq, which the store checks below rely on.
    const int chosen = *form->getSelection().begin();

    // A turn rebuilds the form with the same template still selected.
    shell->applicationScreenSizeChanged(1920, 1080);
    frame();
    auto* turned = settled<btframework::SceneDeleteForm>();
    ASSERT_NE(turned, nullptr);
    ASSERT_NE(turned, form);
    // Tiles and buttons taken from the old form belong to the replaced screen, so everything after
    // this is fetched anew from the turned one.
    form = turned;
    runUntil([&] { return form->getChildByName("waiting") == nullptr; }, 3);
    EXPECT_EQ(form->getSelection(), (std::unordered_set<int>{chosen}));
    ASSERT_EQ(form->getTiles().size(), 4u);
    for (auto* tile : form->getTiles()) {
        // Tag 0 marks the tile that can't be selected, so only the others have their mark compared
        // with the selection.
        if (tile->getTag() > 0) {
            EXPECT_EQ(tile->getChildByName("selected")->isVisible(), tile->getTag() == chosen);
        }
    }
    button = form->getDeleteButton();
    EXPECT_TRUE(button->isEnabled());

    tap(button);
    auto boxes = findAll<btframework::MessageBox>(form);
    ASSERT_EQ(boxes.size(), 1u);
    run(0.4);
    tap(findByTag(boxes[0], MessageBoxResultYes));
    // Deleting takes the template off the list, yet its name can still be looked up by seq; both
    // halves are checked, here and in the loop below.
    EXPECT_EQ(store->getTemplateName(chosen).empty(), false);
    std::vector<btframework::TemplateInfo> left;
    store->getTemplates(&left);
    for (const auto& t : left) EXPECT_NE(t.seq, chosen);
    EXPECT_EQ(left.size(), 3u);
    // Without a report menu the form shows the templates as they are now.
    auto* rebuilt = settled<btframework::SceneDeleteForm>();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, form);
    // Unlike a turn, a deletion doesn't carry the selection into the new form.
    EXPECT_TRUE(rebuilt->getSelection().empty());
}

} // namespace
} // namespace screentest
