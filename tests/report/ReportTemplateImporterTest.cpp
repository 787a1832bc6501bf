// The template import dialog driven by the page's messages, as the web view
// hands them over: results, the accepted file names, the progress display.

#include <optional>

#include "engine/EventDispatcher.h"
#include "engine/EventListenerCustom.h"
#include "engine/Label.h"
#include "engine/ui/WebView.h"
#include "report/ReportManager.h"
#include "report/ReportTemplateImporter.h"
#include "widgets/DialogFixture.h"
#include "widgets/DialogKit.h"

namespace reporttest {
namespace {

using btframework::ReportManager;
using btframework::ReportTemplateImporter;
using btframework::ReportTemplateImporterResult;

// Records each closing in order, so comparing the whole list with a single value also proves that
// the dialog reported only once. It returns true every time, so the false answer isn't covered
// here.
class Receiver : public btframework::ReportTemplateImporterDelegate {
public:
    bool ReportTemplateImporterClosing(ReportTemplateImporter*, ReportTemplateImporterResult r) override {
        results.push_back(r);
        return true;
    }
    std::vector<int> results;
};

// Plays both partners of the dialog: page() delivers what the web page would send, while the store
// calls stand for what the server did in the meantime. Every test starts with a settled dialog
// from SetUp, and tests with several cases call freshDialog() again for each.
class ReportTemplateImporterTest : public widgetstest::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        freshDialog();
    }
    // A new store and a new dialog on the scene.
    void freshDialog() {
        // A dialog that has ended is already off the scene, so only one that is still open is
        // removed. This must come before the reset, since importer() reads through the holder.
        if (dialog && importer()->getParent()) importer()->removeFromParent();
        dialog.reset();
        receiver.results.clear();
        ReportManager::destroyInstance();
        ASSERT_TRUE(store()->isOpen());
        dialog = std::make_unique<widgetstest::Held<ReportTemplateImporter>>(ReportTemplateImporter::create(&receiver));
        scene->addChild(dialog->get());
        settle(); // the page loads in the next frame, the panel slides in
    }
    void TearDown() override {
        dialog.reset();
        ReportManager::destroyInstance();
        DialogFixture::TearDown();
    }
    static ReportManager* store() { return ReportManager::getInstance(); }
    ReportTemplateImporter* importer() { return dialog->get(); }
    void page(const std::string& message) { importer()->getWebView()->deliverSchemeUrl("enginex://" + message); }
    engine::Node* panel() { return importer()->getChildByName("bg"); }
    std::string label(const char* name) {
        auto* l = dynamic_cast<engine::Label*>(panel()->getChildByName(name));
        // The marker keeps a missing label apart from one with an empty text.
        return l ? l->getString() : "<none>";
    }

public:
    // A template stored as the server would have while the page uploaded.
    void storeTemplate() { store()->insertTemplateWithSheetNames("new.xlsx", "[{\"name\":\"S\"}]", "", {1, 2, 3}, 1); }
    // An import that ended: its result as the store keeps it.
    void endImport(int result) {
        // The result is set by ending an import, so one has to be started first; the name given
        // here plays no part in the checks.
        ASSERT_TRUE(store()->beginImport("x"));
        store()->endImport(result);
    }

protected:
    bool closed() { return importer()->getParent() == nullptr; }

    // Declared before the dialog, so it is destroyed after it: the dialog was given this object's
    // address.
    Receiver receiver;
    std::unique_ptr<widgetstest::Held<ReportTemplateImporter>> dialog;
};

// Completion alone isn't success. Result 1 needs both an import that ended with 0 and a newly
// stored template; if either is missing, the result is 5. A refused file name ends the dialog with
// 3 before any import, and a message holding two commands acts only on the first.
TEST_F(ReportTemplateImporterTest, PageMessagesEndTheDialogWithTheirResults) {
    struct Case {
        const char* label;
        std::vector<std::string> messages;
        std::function<void(ReportTemplateImporterTest&)> server; // what the server did meanwhile
        std::optional<int> result;                               // none: still open
    } cases[] = {
        {"stored",
         {"import-filename-plan.xlsx", "import-start", "import-complete"},
         [](auto& t) { t.endImport(0), t.storeTemplate(); },
         1},
        {"an .xlsm workbook",
         {"import-filename-macro.xlsm", "import-complete"},
         [](auto& t) { t.endImport(0), t.storeTemplate(); },
         1},
        {"completed, nothing stored",
         {"import-filename-plan.xlsx", "import-complete"},
         [](auto& t) { t.endImport(0); },
         5},
        {"completed with a load error",
         {"import-filename-plan.xlsx", "import-complete"},
         [](auto& t) { t.endImport(-1), t.storeTemplate(); },
         5},
        {"the page failed", {"import-filename-plan.xlsx", "import-ng"}, nullptr, 3},
        {"strict", {"import-filename-plan.xlsx", "import-strict"}, nullptr, 4},
        {"capital extension", {"import-filename-PLAN.XLSX"}, nullptr, 3},
        {"old format", {"import-filename-plan.xls"}, nullptr, 3},
        {"too short", {"import-filename-.xls"}, nullptr, 3},
        {"start and complete in one: the first wins", {"import-start-import-complete"}, nullptr, std::nullopt},
        {"ignored", {"import-cancel", "something-else"}, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        freshDialog();
        bool foreground = false;
        // Registered under the dialog's own event name after the dialog was created. When an
        // ending removes the listeners of that name, this one goes too, and the flag stays false
        // on the later dispatch.
        auto* listener = engine::EventListenerCustom::create("applicationWillEnterForeground",
                                                             [&](engine::EventCustom*) { foreground = true; });
        director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        for (const std::string& m : c.messages) {
            // The server's work has to be in the store before the message arrives, since the
            // dialog judges the outcome from there.
            if (c.server && m == "import-complete") c.server(*this);
            page(m);
        }
        run(0.1f);
        if (c.result) {
            EXPECT_EQ(receiver.results, std::vector<int>{*c.result});
            EXPECT_TRUE(closed());
            // Every ending reported by the page drops the creator's listener.
            director()->getEventDispatcher()->dispatchCustomEvent("applicationWillEnterForeground");
            EXPECT_FALSE(foreground);
        } else {
            EXPECT_TRUE(receiver.results.empty());
            EXPECT_FALSE(closed());
        }
        // Cases that stay open still have the listener, and its lambda refers to a variable of
        // this loop round, so it must not outlive the round.
        director()->getEventDispatcher()->removeCustomEventListeners("applicationWillEnterForeground");
    }
}

TEST_F(ReportTemplateImporterTest, OpenAfterTheLoadThenCancel) {
    auto* open = dynamic_cast<engine::ui::Button*>(panel()->getChildByName("open"));
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isEnabled());
    // The page finished loading during settle(), so the button is usable and no longer shows its
    // waiting sign.
    EXPECT_EQ(open->getChildByName("waiting"), nullptr);
    EXPECT_EQ(importer()->getWebView()->getURL(), "http://127.0.0.1:8081/contents/import.html");
    tap(open);
    // Tapping only asks the page for its file chooser; the import starts when the page answers
    // with a name.
    EXPECT_EQ(importer()->getWebView()->getEvaluatedScripts(), std::vector<std::string>{"openFileChooser();"});
    tap(buttonTagged(panel(), 2));
    EXPECT_EQ(receiver.results, std::vector<int>{2});
    EXPECT_TRUE(closed());
}

TEST_F(ReportTemplateImporterTest, ChosenNameIsDecodedAndStartsTheImport) {
    // The six escaped bytes are the UTF-8 form of the two Japanese characters, and the plus sign
    // becomes a space. "%zz" and "%4." aren't two hex digits after a percent sign, so they stay as
    // they are.
    page("import-filename-%E7%82%B9%E6%A4%9C+%zz%4.xlsx");
    EXPECT_EQ(importer()->getFileName(), "点検 %zz%4.xlsx");
    EXPECT_EQ(importer()->getWebView()->getEvaluatedScripts(), std::vector<std::string>{"doImportFotEnginex();"});
    // The progress display replaced the buttons.
    EXPECT_EQ(panel()->getChildByName("open"), nullptr);
    EXPECT_EQ(panel()->getChildByName("cancel"), nullptr);
    EXPECT_EQ(label("prog"), "0%");
    // With no sheet to name, the label holds a single space, without the brackets.
    EXPECT_EQ(label("sheet"), " ");
}

// "Importing 100%" stands left of the spinner with a gap, at the phone's UI
// scale and at 1.
TEST_F(ReportTemplateImporterTest, ProgressTextKeepsClearOfTheSpinner) {
    for (float s : {450.0f / 640, 1.0f}) {
        SCOPED_TRACE(s);
        // The scale has to be set before the dialog is built, because its layout is made from it.
        AppShell::scale = s;
        freshDialog();
        page("import-filename-plan.xlsx");
        // Four of four gives 100%, the widest percentage and so the tightest fit.
        page("import-doing-4/4-S");
        run(0.2f); // the spinner shows its frames
        ASSERT_EQ(label("prog"), "100%");
        const engine::Rect spinner = panel()->getChildByName("waiting")->getBoundingBox();
        ASSERT_NEAR(spinner.size.width, 32 * s, 0.5f);
        const engine::Rect prog = panel()->getChildByName("prog")->getBoundingBox();
        // The gap must lie between 4 and 12 units times the scale: at 450/640, about 0.70, that is
        // roughly 2.8 to 8.4.
        EXPECT_LE(prog.getMaxX() + 4 * s, spinner.getMinX());
        EXPECT_GT(prog.getMaxX(), spinner.getMinX() - 12 * s) << "the percentage stays beside the spinner";
        for (engine::Node* child : panel()->getChildren()) {
            auto* importing = dynamic_cast<engine::Label*>(child);
            // This label is looked up by its translated text among the panel's children, and it
            // has to end where the percentage begins.
            if (importing && importing->getString() == btframework::DialogKit::text("report.importing")) {
                EXPECT_LE(importing->getBoundingBox().getMaxX(), prog.getMinX() + 0.01f);
            }
        }
    }
    // The scale is static and would carry over into later tests.
    AppShell::scale = 1;
}

TEST_F(ReportTemplateImporterTest, ProgressFromTheStoreAndFromThePage) {
    page("import-filename-plan.xlsx");
    ASSERT_TRUE(store()->beginImport("plan.xlsx"));
    // Progress from the store appears only once a frame has run, whereas the page's messages
    // further down change the labels at once.
    store()->setImportProgress("Sheet2", 37);
    run(0.05f);
    EXPECT_EQ(label("prog"), "37%");
    EXPECT_EQ(label("sheet"), "[Sheet2]");
    // Three of four sheets is 75%, and the escaped space in the sheet name is decoded.
    page("import-doing-3/4-Sheet%201");
    EXPECT_EQ(label("prog"), "75%");
    EXPECT_EQ(label("sheet"), "[Sheet 1]");
    page("import-doing-3/0-"); // no total: the percentage stays
    EXPECT_EQ(label("prog"), "75%");
    EXPECT_EQ(label("sheet"), " ");
    // The next change the store shows overwrites the page's texts.
    store()->setImportProgress("Sheet3", 150);
    run(0.05f);
    EXPECT_EQ(label("prog"), "100%");
    EXPECT_EQ(label("sheet"), "[Sheet3]");
}

TEST_F(ReportTemplateImporterTest, SlowConversionsCreepTowardsTenPercent) {
    struct Case {
        float seconds;
        // Nothing changes before 2 seconds. The samples from 12 seconds on fit one percent per ten
        // seconds: 32 gives 7, 61.9 is still 9, 62 reaches 10, and 600 shows that it stops there.
        int progress; // -1: the shown value stays
    } cases[] = {{0, -1}, {1.99f, -1}, {2, 0}, {9.5f, 5}, {12, 5}, {32, 7}, {61.9f, 9}, {62, 10}, {600, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(ReportTemplateImporter::creepProgress(c.seconds), c.progress);
    }
    page("import-filename-plan.xlsx");
    // No import is running in the store, so the display moves by time alone. 1.5 seconds is below
    // the first step, and the later 10.5 lies between the samples 9.5 and 12, which both give 5.
    run(1.5f);
    EXPECT_EQ(label("prog"), "0%");
    run(9.0f); // about 10.5 s after the choice
    EXPECT_EQ(label("prog"), "5%");
}

} // namespace
} // namespace reporttest
