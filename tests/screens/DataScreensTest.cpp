// The list screens on stored data files: the recent-data list and the
// open-data browser with its model selection, lists and deletion.
#include <filesystem>

#include "StoredDataFixture.h"
#include "core/BTData.h"
#include "engine/Scheduler.h"
#include "screens/SceneNewData.h"

using namespace btframework;

namespace {

using engine::ui::Button;
namespace fs = std::filesystem;
using DataScreensTest = screentest::StoredDataTest;

// --- Recent data ---------------------------------------------------------------

TEST_F(DataScreensTest, RecentDataListsTheThirtyNewestNewestFirstOneFrameAfterItIsBuilt) {
    // Stores 31 files, one more than the list holds. The last argument grows with i while clamp00
    // is expected first, so a larger value makes an older file. Only file 0 carries the text Panel
    // A, which ties that text to the first row.
    for (int i = 0; i < 31; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "clamp%02d.csv", i);
        storeClamp(name, 1 + i % 3, i == 0 ? "Panel A" : "", i);
    }
    launch();
    SceneRecentData* recent = settled<SceneRecentData>(3);
    ASSERT_NE(recent, nullptr) << "stored data leads from the start-up screen to the recent data";

    SceneRecentData* fresh = show<SceneRecentData>(SceneRecentData::create());
    ASSERT_NE(fresh, nullptr);
    // The rows are made by a builder queued on the main thread, so the list view is asked for only
    // after a further frame.
    frame();
    ASSERT_NE(fresh->getListView(), nullptr);
    std::vector<Button*> list = rows(fresh->getListView());
    ASSERT_EQ(list.size(), 30u);
    ASSERT_EQ(fresh->getRecentList().size(), 30u);
    EXPECT_EQ(fresh->getRecentList()[0]->getName(), "clamp00.csv");
    EXPECT_EQ(fresh->getRecentList()[29]->getName(), "clamp29.csv") << "the oldest of 31 is left out";
    // A row's tag is its index into getRecentList, 0 to 29, so both must stay in the same order
    // for a row to lead to its own data.
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->getTag(), static_cast<int>(i));
    EXPECT_TRUE(showsText(list[0], "Panel A"));
    ASSERT_TRUE(screenshot("recent-data.png"));
}

TEST_F(DataScreensTest, RecentDataBuiltAndReplacedInOneFrameIsNotTouchedAfterItGoes) {
    storeClamp("one.csv");
    launch();
    settled<SceneRecentData>(3);
    // Built and replaced before its rows were made: the queued builder runs on
    // a screen that is no longer shown but still alive.
    SceneRecentData* gone = SceneRecentData::create();
    director()->replaceScene(gone);
    director()->replaceScene(SceneNewData::create());
    // Leaves several frames for the queued builder to run on the replaced screen. Whatever it does
    // there must leave the new-data screen running.
    run(0.2);
    EXPECT_NE(running<SceneNewData>(), nullptr);

    // A builder dropped from the queue without running lets its screen go.
    SceneRecentData* dropped = SceneRecentData::create();
    // The test holds its own reference, so the count can still be read once the queue has let go.
    dropped->retain();
    const unsigned held = dropped->getReferenceCount();
    director()->getScheduler()->clearMainThreadQueue();
    // The queued builder owns exactly one reference. Clearing the queue must give it back although
    // the builder was never called, otherwise the screen would leak.
    EXPECT_EQ(dropped->getReferenceCount(), held - 1);
    dropped->release();
}

TEST_F(DataScreensTest, RecentDataWithNothingStoredSaysSoWithoutAList) {
    launch();
    // With an empty store, start-up leads to the new-data screen, so the recent-data screen has to
    // be shown by hand.
    ASSERT_NE(settled<SceneNewData>(3), nullptr);
    SceneRecentData* recent = show<SceneRecentData>(SceneRecentData::create());
    ASSERT_NE(recent, nullptr);
    frame();
    // Nothing stored means a null list view rather than an empty one, so callers must check
    // getListView before they ask for rows.
    EXPECT_EQ(recent->getListView(), nullptr);
    EXPECT_TRUE(showsText(recent, text("scene.nodeta")));
}

TEST_F(DataScreensTest, RecentDataPlateOpensItsModelsListAndTheAllDataButtonsTheModelSelection) {
    storeClamp("clamp.csv", 2);
    SceneRecentData* recent = launchToRecent();
    ASSERT_NE(recent, nullptr);
    Button* row = rows(recent->getListView()).at(0);
    // The tap goes to the plate inside the row, not to the row itself.
    tap(row->getChildByTag(SceneRecentData::TAG_PLATE));
    SceneOpenData* list = settled<SceneOpenData>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getName(), "Q102") << "the plate text without its brand prefix leads to the model id";
    // sceneid is static and so shared by all SceneOpenData screens. The list, the model selection
    // and the deletion are one class, so the type of the running scene does not tell them apart
    // and the mode has to be checked as well.
    EXPECT_EQ(SceneOpenData::sceneid, SceneOpenData::DATA_LIST);
    EXPECT_EQ(list->getDataList().size(), 1u);

    // Back, as soon as it is touched, to the model selection; from there to
    // the recent data.
    tap(findByTag(list, SceneOpenData::TAG_BACK));
    SceneOpenData* models = settled<SceneOpenData>();
    ASSERT_NE(models, nullptr);
    EXPECT_EQ(SceneOpenData::sceneid, SceneOpenData::MODEL_SELECTION);
    tap(findByTag(models, SceneOpenData::TAG_BACK));
    recent = settled<SceneRecentData>();
    ASSERT_NE(recent, nullptr);
    frame();

    // The button is looked up before the first tap, while the recent-data screen it belongs to is
    // still the running one.
    for (engine::Node* button : {findByTag(recent, SceneRecentData::TAG_ALL_DATA)}) {
        tap(button);
        SceneOpenData* selection = settled<SceneOpenData>();
        ASSERT_NE(selection, nullptr);
        // An empty name goes with the model selection, just as create("") opens it in the tests
        // below. The model names here are full names such as OVKQ102RBT, whereas a list screen
        // carries the model id, Q102.
        EXPECT_TRUE(selection->getName().empty());
        EXPECT_EQ(selection->getModelNames(), (std::vector<std::string>{"OVKQ102RBT"}));
    }
}

// --- Open data -----------------------------------------------------------------

TEST_F(DataScreensTest, ModelNamesSortDrawingsThenReportsThenModelsInByteOrder) {
    struct Case {
        std::vector<std::string> in, out;
    };
    // Plain byte order would put the lower-case drawing and report after the upper-case model
    // names, so these two need a rank of their own ahead of it. Among models the bytes decide:
    // OVKQ101RBT comes before OVKQ102RBT because they first differ at 1 against 2. One name and no
    // names at all must pass through unchanged.
    const Case cases[] = {
        {{"report", "RIRO103VU", "drawing"}, {"drawing", "report", "RIRO103VU"}},
        {{"OVKQ102RBT", "DEDA111ZO", "OVKQ101RBT", "report"}, {"report", "DEDA111ZO", "OVKQ101RBT", "OVKQ102RBT"}},
        {{"RIRO103VU"}, {"RIRO103VU"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // sort works in place, so it gets a copy of the constant case.
        std::vector<std::string> names = c.in;
        SceneOpenData::sort(names);
        EXPECT_EQ(names, c.out);
    }
}

TEST_F(DataScreensTest, ListKeysBecomeTheModelIdOfTheirOwnModel) {
    // A key may be the full name, the name without its prefix, or the id itself: RIRO103VU, Q103BT
    // and Q103 all give Q103. DUVA108DAV gives R108U, which is not part of the key, so trimming
    // the key is not enough. The keys report, drawing and the empty one come back as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"RIRO103VU", "Q103"},  {"Q103BT", "Q103"},     {"Q103", "Q103"},
        {"OVKQ102RBT", "Q102"}, {"Q102RBT", "Q102"},    {"DUVA108DAV", "R108U"},
        {"report", "report"},   {"drawing", "drawing"}, {"", ""},
    };
    for (const auto& [key, id] : cases) EXPECT_EQ(SceneOpenData::resolveKey(key), id) << key;
}

TEST_F(DataScreensTest, ModelSelectionFlowsButtonsIntoRowsAndOpensAModelsList) {
    storeClamp("clamp.csv");
    // The record starts at Date and leaves out the leading No column: ten fields against eleven
    // header names.
    storeFile("Q103", "RIRO103VU", "insulation.csv", {"2026/01/05,10:00:00,500V,100,MOhm,-,-,,,1"}, "", 1,
              "No,Date,Time,Range,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo");
    launch();
    settled<SceneRecentData>(3);
    SceneOpenData* models = show<SceneOpenData>(SceneOpenData::create(""));
    ASSERT_NE(models, nullptr);
    EXPECT_EQ(models->getModelNames(), (std::vector<std::string>{"OVKQ102RBT", "RIRO103VU"}));
    EXPECT_FALSE(showsText(models, text("scene.nodeta")));
    // A button's tag is the index of its model in getModelNames, so 0 is OVKQ102RBT and 1 is
    // RIRO103VU.
    auto* first = dynamic_cast<Button*>(findByTag(models, 0));
    auto* second = dynamic_cast<Button*>(findByTag(models, 1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The title drops the prefix of the full name, so it must not be used as a key into
    // getModelNames.
    EXPECT_EQ(first->getTitleText(), "Q102RBT");
    EXPECT_FLOAT_EQ(first->getTitleFontSize(), 128.0f / 7);
    EXPECT_EQ(first->getParent(), second->getParent()) << "two buttons share a row";
    ASSERT_TRUE(screenshot("open-data-models.png"));

    tap(second);
    SceneOpenData* list = settled<SceneOpenData>();
    ASSERT_NE(list, nullptr);
    // The tapped button stands for RIRO103VU, yet the list is named by the resolved id. The full
    // name still appears on the screen, with a space on either side.
    EXPECT_EQ(list->getName(), "Q103");
    ASSERT_EQ(list->getDataList().size(), 1u);
    EXPECT_EQ(list->getDataList()[0]->getName(), "insulation.csv");
    EXPECT_TRUE(showsText(list, " RIRO103VU "));
    ASSERT_TRUE(screenshot("open-data-list.png"));
}

TEST_F(DataScreensTest, ModelSelectionWithNothingStoredSaysSo) {
    launch();
    settled<SceneNewData>(3);
    SceneOpenData* models = show<SceneOpenData>(SceneOpenData::create(""));
    ASSERT_NE(models, nullptr);
    EXPECT_TRUE(models->getModelNames().empty());
    EXPECT_TRUE(showsText(models, text("scene.nodeta")));
}

TEST_F(DataScreensTest, DeletionSelectsConfirmsAndDeletesOnlyOnYes) {
    std::vector<std::string> paths;
    // The rising last argument fixes the order, so row i shows paths[i]. The checks at the end
    // depend on this when they expect paths[1] and paths[3] to remain.
    for (int i = 0; i < 5; ++i) paths.push_back(storeClamp("clamp" + std::to_string(i) + ".csv", 1, "", i));
    launch();
    settled<SceneRecentData>(3);
    SceneOpenData* list = show<SceneOpenData>(SceneOpenData::create("Q102"));
    ASSERT_NE(list, nullptr);
    tap(findByTag(list, SceneOpenData::TAG_DELETE));
    SceneOpenData* deletion = settled<SceneOpenData>();
    ASSERT_NE(deletion, nullptr);
    ASSERT_EQ(SceneOpenData::sceneid, SceneOpenData::DELETION);
    ASSERT_NE(deletion->getDeleteButton(), nullptr);
    // Delete is enabled only while something is selected.
    EXPECT_FALSE(deletion->getDeleteButton()->isEnabled());
    EXPECT_EQ(findByTag(deletion, SceneOpenData::TAG_BACK), nullptr) << "no back button while deleting";

    engine::ui::ListView* list5 = listOf(deletion);
    ASSERT_EQ(rows(list5).size(), 5u);
    // A tap toggles its row, so the selection grows to 3 here, drops to 2 with the next tap on row
    // 2 and is 3 again after the one that follows.
    for (std::size_t i : {0, 2, 4}) tapRow(list5, i);
    tapRow(list5, 2);
    tapRow(list5, 2); // off and on again
    EXPECT_EQ(deletion->getSelection().size(), 3u);
    EXPECT_TRUE(deletion->getDeleteButton()->isEnabled());
    EXPECT_EQ(countText(deletion->getDeleteButton()), "3");
    ASSERT_TRUE(screenshot("open-data-deletion.png"));

    tap(deletion->getDeleteButton());
    answer(MessageBoxResultNo);
    // Answering No keeps the very same screen object, with its selection, and leaves all five
    // files on disk.
    EXPECT_EQ(running<SceneOpenData>(), deletion);
    EXPECT_EQ(deletion->getSelection().size(), 3u);
    for (const std::string& path : paths) EXPECT_TRUE(fs::exists(path));

    // A turn keeps the mode and the selection.
    shell->applicationScreenSizeChanged(1920, 1080);
    frame();
    SceneOpenData* turned = settled<SceneOpenData>();
    ASSERT_NE(turned, nullptr);
    // The size change builds a new screen, so the mode and the selection have to be carried over
    // to it. From here on the old pointer is only compared, and taps go to the new screen.
    EXPECT_NE(turned, deletion);
    EXPECT_EQ(SceneOpenData::sceneid, SceneOpenData::DELETION);
    EXPECT_EQ(turned->getSelection().size(), 3u);

    tap(turned->getDeleteButton());
    answer(MessageBoxResultYes);
    SceneOpenData* after = settled<SceneOpenData>();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(SceneOpenData::sceneid, SceneOpenData::DELETION);
    // Yes removes the three selected of five files, and the rebuilt list holds the other two. The
    // mode stays at deletion, with an empty selection and a disabled button.
    EXPECT_EQ(after->getDataList().size(), 2u);
    EXPECT_TRUE(after->getSelection().empty());
    EXPECT_FALSE(after->getDeleteButton()->isEnabled());
    int left = 0;
    // exists counts as 0 or 1, so the sum is the number of files still on disk.
    for (const std::string& path : paths) left += fs::exists(path);
    EXPECT_EQ(left, 2);
    EXPECT_TRUE(fs::exists(paths[1]));
    EXPECT_TRUE(fs::exists(paths[3]));
}

TEST_F(DataScreensTest, AllSelectsEverythingOrNothingAndCancelReturnsToTheList) {
    for (int i = 0; i < 3; ++i) storeClamp("clamp" + std::to_string(i) + ".csv", 1, "", i);
    launch();
    settled<SceneRecentData>(3);
    // The mode is set before the screen is created, which opens it directly in deletion without a
    // tap on the delete button of the list.
    SceneOpenData::sceneid = SceneOpenData::DELETION;
    SceneOpenData* deletion = show<SceneOpenData>(SceneOpenData::create("Q102"));
    ASSERT_NE(deletion, nullptr);
    tapRow(listOf(deletion), 1);

    // With one of three rows selected this tap selects all three. The same button with three of
    // three selected clears them. The screen is fetched again after each tap, because the earlier
    // pointer may no longer be the running one.
    tap(findByTag(deletion, SceneOpenData::TAG_ALL));
    SceneOpenData* all = settled<SceneOpenData>();
    ASSERT_EQ(all->getSelection().size(), 3u) << "some selected: all";
    EXPECT_EQ(countText(all->getDeleteButton()), "3");
    tap(findByTag(all, SceneOpenData::TAG_ALL));
    SceneOpenData* none = settled<SceneOpenData>();
    EXPECT_TRUE(none->getSelection().empty()) << "all selected: none";
    // A count of zero is shown as empty text, not as 0.
    EXPECT_EQ(countText(none->getDeleteButton()), "");

    tap(findByTag(none, SceneOpenData::TAG_CANCEL));
    SceneOpenData* list = settled<SceneOpenData>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(SceneOpenData::sceneid, SceneOpenData::DATA_LIST);
    // The back button, absent during deletion, is there again once the list returns.
    EXPECT_NE(findByTag(list, SceneOpenData::TAG_BACK), nullptr);
}

} // namespace
