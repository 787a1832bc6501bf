// The record pages of the data details, on a data set opened from the recent
// data: paging, deleting, comments written back to the data file, the new
// badge, the map, records saved meanwhile and the way back.
#include <ostream>

#include "StoredDataFixture.h"
#include "core/BTContext.h"
#include "core/BTData.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/PageView.h"
#include "screens/MeasuringDataList.h"
#include "screens/SceneDataDetails.h"
#include "screens/ScreenOpening.h"
#include "tests/screens/PhoneWayOpening.h"
#include "widgets/CommentEditor.h"

using namespace btframework;

namespace {

using engine::ui::Button;

// Drives the record pages by taps and stepped time, then checks the result twice: in the nodes on
// the screen and in the CSV file read back from disk. openDetails goes through the recent list and
// the measuring screen before it shows the details, because the context must hold the opened data
// set by then. The stored file's path is shared state: it has to be set before fileRecords is
// called. Helpers that return a pointer give null on failure, so the tests assert on it before
// going on. The tests by screen size repeat the opening themselves, with their own launch.
class DataDetailsTest : public screentest::StoredDataTest {
protected:
    // Stores the records, opens the data set from the recent data (which
    // begins the transaction) and shows the details on the record.
    SceneDataDetails* openDetails(const std::vector<std::string>& records, int index) {
        path = storeFile("Q102", "OVKQ102RBT", "clamp.csv", records);
        SceneRecentData* recent = launchToRecent();
        if (!recent || !recent->getListView()) return nullptr;
        tap(rows(recent->getListView()).at(0));
        // The details are built on the context, so the measuring screen has to be up first; a null
        // here ends the test at its own ASSERT_NE.
        if (!settled<SceneMeasuring>()) return nullptr;
        return show<SceneDataDetails>(SceneDataDetails::create(BTContext::getInstance(), index));
    }
    // Record i carries the reading 0.10 + i/100 and the second i, so records(3)[2] reads " 0.12"
    // at 10:00:02. The result depends on n alone, which lets a test call it again to get the
    // expected file lines.
    static std::vector<std::string> records(int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.push_back(screentest::clampRecord(i, " 0." + std::to_string(10 + i)));
        return out;
    }
    // Looked up anew on each call, because paging changes the current index and a page kept from
    // before would be the wrong one.
    static engine::ui::Widget* shownPage(SceneDataDetails* screen) {
        auto* pages = screen->getPageView();
        return pages->getPage(static_cast<std::size_t>(pages->getCurrentPageIndex()));
    }
    // Null both when no node has the tag and when the node found is not a Button.
    static Button* buttonOf(engine::Node* root, int tag) { return dynamic_cast<Button*>(findByTag(root, tag)); }
    // A node's content rectangle in world points (no rotation).
    static engine::Rect worldRect(const engine::Node* node) {
        const engine::Vec2 a = node->convertToWorldSpace(engine::Vec2(0, 0));
        const engine::Size size = node->getContentSize();
        const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
        // Either corner may come out as the smaller one, for instance under a negative scale, so
        // the origin takes the minimum and the size the absolute difference.
        return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    }
    static Button* dialogButton(engine::Node* dialog, int tag) {
        // A matching tag is not enough: an edit box with the same tag is passed over, so that the
        // tap lands on the button and not in a text field.
        for (Button* b : findAll<Button>(dialog))
            if (b->getTag() == tag && !dynamic_cast<engine::ui::EditBox*>(static_cast<engine::Node*>(b))) return b;
        return nullptr;
    }
    // The data file's record lines (after the three header lines).
    std::vector<std::string> fileRecords() const {
        // The file is read from disk on each call, so the result shows what has really been
        // written and not what the data set holds in memory.
        std::vector<std::string> lines;
        std::istringstream in(readFile(path));
        for (std::string line; std::getline(in, line);) {
            // Lines may end in CR LF; without this the last field would keep the CR and the
            // comparisons with whole records would fail.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        // The size check keeps begin() + 3 inside the vector. Five lines give two records; three
        // or fewer, as after the last record is deleted, give an empty list.
        return lines.size() > 3 ? std::vector<std::string>(lines.begin() + 3, lines.end()) : std::vector<std::string>();
    }
    // Opens the comment editor of the shown page, types both comments and presses OK.
    void editComments(SceneDataDetails* screen, const std::string& first, const std::string& second) {
        tap(findByTag(shownPage(screen), SceneDataDetails::TAG_COMMENT));
        CommentEditor* editor = dialog<CommentEditor>();
        ASSERT_NE(editor, nullptr);
        run(0.4);
        for (auto [box, text] : {std::pair{editor->getFirstBox(), first}, std::pair{editor->getSecondBox(), second}}) {
            // Emptied first, so that a comment from an earlier edit does not stay in front of the
            // new text.
            box->setText("");
            // typeText and pressReturn are static and name no box: the box whose keyboard was
            // opened last gets the text. Opening, typing and return must therefore stay together
            // for one box before the next has its turn.
            box->openKeyboard();
            // Typed rather than set, so that the filter for commas and quotes takes part.
            engine::ui::EditBox::typeText(text);
            engine::ui::EditBox::pressReturn();
        }
        tap(dialogButton(editor, CommentEditorResultOK));
        run(0.3);
    }
    // The label is reached through the user data of the comment box, a bare pointer cast without a
    // check, so whatever is stored there must be a Label. A missing box or label gives an empty
    // string, which differs from a record without comments: that one shows the watermark text.
    static std::string commentShown(SceneDataDetails* screen) {
        auto* box = findByTag(shownPage(screen), SceneDataDetails::TAG_COMMENT);
        auto* label = box ? static_cast<engine::Label*>(box->getUserData()) : nullptr;
        return label ? label->getString() : "";
    }

    std::string path;
};

TEST_F(DataDetailsTest, PagesStandNewestFirstAndThePagingButtonsFollowThePage) {
    SceneDataDetails* details = openDetails(records(5), 0);
    ASSERT_NE(details, nullptr);
    auto* pages = details->getPageView();
    // An ASSERT, since the loop below asks for the pages 0 to 4 by index.
    ASSERT_EQ(pages->getPageCount(), 5u);
    EXPECT_EQ(pages->getCurrentPageIndex(), 4) << "the first record stands rightmost";
    // A page's tag is its record index, and the page index runs the other way: page = count - 1 -
    // record. With five records, record 1 stands on page 3.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pages->getPage(static_cast<std::size_t>(4 - i))->getTag(), i);
    EXPECT_FALSE(details->getNextButton()->isVisible());
    EXPECT_TRUE(details->getPreviousButton()->isVisible());
    EXPECT_TRUE(showsText(shownPage(details), "No.   1"));
    EXPECT_TRUE(showsText(shownPage(details), "2026/01/05 10:00:00"));
    EXPECT_EQ(shownPage(details)->getChildByName(SceneDataDetails::NEW_BADGE), nullptr);
    ASSERT_TRUE(screenshot("data-details.png"));

    // Previous lowers the page index and so raises the record index: from page 4 to 3 is from
    // record 0 to 1, towards the newer ones.
    tap(details->getPreviousButton());
    EXPECT_EQ(pages->getCurrentPageIndex(), 3);
    EXPECT_EQ(details->getRecordIndex(), 1);
    EXPECT_TRUE(details->getNextButton()->isVisible());

    // The other end of the row: record 4 of five stands on page 0, where previous has nowhere to
    // go.
    SceneDataDetails* newest = show<SceneDataDetails>(SceneDataDetails::create(BTContext::getInstance(), 4));
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->getPageView()->getCurrentPageIndex(), 0);
    EXPECT_FALSE(newest->getPreviousButton()->isVisible());
    EXPECT_TRUE(newest->getNextButton()->isVisible());
}

// A data set of many records holds the displays (and their pictures) of the
// pages near the one shown, not of every page; a page paged back to is
// filled again from its record as it stands, an edited comment included.
TEST_F(DataDetailsTest, OnlyThePagesNearTheShownOneHoldTheirContents) {
    SceneDataDetails* details = openDetails(records(10), 0);
    ASSERT_NE(details, nullptr);
    auto* pages = details->getPageView();
    // Pages without contents still count in the page view, so the indexes stay the same whether a
    // page is filled or not.
    auto filled = [&] {
        std::vector<long> out;
        for (std::size_t i = 0; i < pages->getPageCount(); ++i)
            if (!pages->getPage(i)->getChildren().empty()) out.push_back(long(i));
        return out;
    };
    EXPECT_EQ(filled(), (std::vector<long>{8, 9})) << "the first record's page and its neighbour";
    editComments(details, "north wall", "panel 2");
    // Four steps from page 9 to 5. On page 6 the filled ones are 5 to 8; the step to 5 fills 4 and
    // empties 8, which now lies three off, while 7 at two off stays.
    for (int i = 0; i < 4; ++i) tap(details->getPreviousButton());
    ASSERT_EQ(pages->getCurrentPageIndex(), 5);
    EXPECT_EQ(filled(), (std::vector<long>{4, 5, 6, 7})) << "a page a step farther stays until it lies two off";
    // Page 5 of ten holds record 9 - 5 = 4, and the number shown counts from one.
    EXPECT_TRUE(showsText(shownPage(details), "No.   5"));
    for (int i = 0; i < 4; ++i) tap(details->getNextButton());
    ASSERT_EQ(pages->getCurrentPageIndex(), 9);
    // Page 9 was emptied on the way, so this text can't come from a label left standing; it was
    // read from the record again.
    EXPECT_EQ(commentShown(details), "north wall\npanel 2");
}

// The comment box held while its editor is open is let go with the screen
// when the screen goes first (a back press with the editor open).
TEST_F(DataDetailsTest, AScreenLeftWithItsCommentEditorOpenLetsGoOfTheBox) {
    SceneDataDetails* details = openDetails(records(2), 0);
    ASSERT_NE(details, nullptr);
    engine::Node* box = findByTag(shownPage(details), SceneDataDetails::TAG_COMMENT);
    ASSERT_NE(box, nullptr);
    // This reference keeps the box alive after its screen has gone, so that its count can still be
    // read; the release at the end pairs with it.
    box->retain();
    tap(box);
    ASSERT_NE(dialog<CommentEditor>(), nullptr);
    // Replaces the screen while the editor is still open, so neither OK nor cancel gets the chance
    // to let go of the box.
    ASSERT_NE(show<SceneDataDetails>(SceneDataDetails::create(BTContext::getInstance(), 1)), nullptr);
    run(0.3);
    EXPECT_EQ(box->getReferenceCount(), 1u) << "only this test holds the box";
    box->release();
}

TEST_F(DataDetailsTest, DeletingShowsTheRecordAtTheSameIndexOrTheOneBeforeAndTheLastLeadsBack) {
    // Starts on index 2, the newest of three, which has no record after it to move into its place.
    SceneDataDetails* details = openDetails(records(3), 2);
    ASSERT_NE(details, nullptr);
    tap(buttonOf(details, SceneDataDetails::TAG_DELETE));
    answer(MessageBoxResultNo);
    EXPECT_EQ(fileRecords().size(), 3u) << "No keeps the record";

    tap(buttonOf(details, SceneDataDetails::TAG_DELETE));
    answer(MessageBoxResultYes);
    SceneDataDetails* after = settled<SceneDataDetails>();
    ASSERT_NE(after, nullptr);
    // The page row is not patched after a delete: a new details screen is built, so pointers into
    // the old one must not be used any more.
    EXPECT_NE(after, details);
    EXPECT_EQ(after->getRecordIndex(), 1) << "the newest went: the one before it shows";
    // The number at the head of a line counts from one in file order; the two older records keep 1
    // and 2.
    EXPECT_EQ(fileRecords(), (std::vector<std::string>{"1," + records(3)[0], "2," + records(3)[1]}));

    // Now the older of two goes. The newer one moves down to index 0, so the same index shows
    // again with another record behind it.
    after = show<SceneDataDetails>(SceneDataDetails::create(BTContext::getInstance(), 0));
    tap(buttonOf(after, SceneDataDetails::TAG_DELETE));
    answer(MessageBoxResultYes);
    SceneDataDetails* single = settled<SceneDataDetails>();
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->getRecordIndex(), 0);
    // A single page is the first and the last at once, so both buttons hide.
    EXPECT_FALSE(single->getPreviousButton()->isVisible());
    EXPECT_FALSE(single->getNextButton()->isVisible());

    tap(buttonOf(single, SceneDataDetails::TAG_DELETE));
    answer(MessageBoxResultYes);
    SceneMeasuring* measuring = settled<SceneMeasuring>();
    ASSERT_NE(measuring, nullptr) << "the last record deleted leads back to the measuring screen";
    EXPECT_EQ(measuring->getContext(), BTContext::getInstance());
    EXPECT_TRUE(fileRecords().empty());
}

TEST_F(DataDetailsTest, CommentsAreWrittenIntoTheRecordWithoutChangingItsForm) {
    SceneDataDetails* details = openDetails(records(2), 1);
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(commentShown(details), SceneCommons::text("scene.commentwatermark"));

    editComments(details, "Panel, \"A\"", "");
    // The two comments are joined by a line break even when one is empty, hence the break at the
    // end here and the one at the start further down.
    EXPECT_EQ(commentShown(details), "Panel A\n") << "commas and quotes cannot be typed";
    const std::string second = records(2)[1];
    // An untouched record has two empty comment fields, seen as three commas in a row before the
    // fields that follow. The expected line is cut there and put together with the first field
    // filled, so the number of fields stays the same.
    const std::string once = second.substr(0, second.find(",,,2310452")) + ",Panel A,,2310452,WIDE,RMS";
    EXPECT_EQ(fileRecords().at(1), "2," + once);

    editComments(details, "", "Line 2");
    EXPECT_EQ(commentShown(details), "\nLine 2");
    editComments(details, "Panel A", "Line 2");
    const std::string twice = once.substr(0, once.find(",Panel A,,")) + ",Panel A,Line 2,2310452,WIDE,RMS";
    EXPECT_EQ(fileRecords().at(1), "2," + twice) << "no comma is added at the end by the edits";
    // Editing record 1 must leave the line of its neighbour as it was, byte for byte.
    EXPECT_EQ(fileRecords().at(0), "1," + records(2)[0]);

    // With both comments emptied the box goes back to the watermark instead of showing a lone line
    // break.
    editComments(details, "", "");
    EXPECT_EQ(commentShown(details), SceneCommons::text("scene.commentwatermark"));
}

TEST_F(DataDetailsTest, TheMapOpensOnTheRecordsPlaceAndARecordWithoutOneSaysSo) {
    std::vector<std::string> list = records(1);
    // Dashes in both coordinate fields stand for a record without a place.
    list.push_back(screentest::clampRecord(1, " 0.50", "-,-"));
    SceneDataDetails* details = openDetails(list, 0);
    ASSERT_NE(details, nullptr);
    tap(findByTag(shownPage(details), SceneDataDetails::TAG_MAP));
    const auto actions = host->actions();
    // back() on an empty list is undefined, so the test has to stop here when no action was
    // recorded.
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions.back().toString(), "openMapApp(35.681236,139.767125)");

    tap(details->getPreviousButton());
    EXPECT_EQ(details->getRecordIndex(), 1);
    // The button is left out altogether, not just disabled, and a text takes its place.
    EXPECT_EQ(findByTag(shownPage(details), SceneDataDetails::TAG_MAP), nullptr);
    EXPECT_TRUE(showsText(shownPage(details), SceneCommons::text("scene.nolocation")));
}

TEST_F(DataDetailsTest, ARecordSavedMeanwhileBringsUpItsPageWithTheNewBadge) {
    SceneDataDetails* details = openDetails(records(2), 0);
    ASSERT_NE(details, nullptr);
    BTContext* context = BTContext::getInstance();
    // The far date puts the record after the start of the transaction whatever the clock says. The
    // record must be in latest before saveData is called.
    context->latest = screentest::clampRecord(0, " 9.99", "35.681236,139.767125", "2099/01/01");
    context->saveData();
    run(0.2);
    SceneDataDetails* fresh = running<SceneDataDetails>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh, details) << "only the new page is built";
    EXPECT_EQ(fresh->getPageView()->getPageCount(), 3u);
    // The new record takes page 0 and pushes the others one to the right: record 1 goes from page
    // 0 to 1, record 0 from 1 to 2.
    EXPECT_EQ(fresh->getPageView()->getPage(1)->getTag(), 1) << "the pages shown before stay";
    EXPECT_EQ(fresh->getRecordIndex(), 2);
    EXPECT_EQ(fresh->getPageView()->getCurrentPageIndex(), 0);
    EXPECT_NE(findByName(shownPage(fresh), SceneDataDetails::NEW_BADGE), nullptr)
        << "a record made after the transaction began is new";
    EXPECT_EQ(findByName(fresh->getPageView()->getPage(2), SceneDataDetails::NEW_BADGE), nullptr);
}

TEST_F(DataDetailsTest, RecordsOfTheSecondTheTransactionBeganAreNotNew) {
    const std::string begin = "2026/01/05-10:00:07,";
    // The start has whole seconds, so a record of that same second can't be told from one made
    // just before it; a record counts as new from the next second on.
    EXPECT_FALSE(MeasuringDataList::isNew({"2026/01/05", "10:00:07"}, begin));
    EXPECT_TRUE(MeasuringDataList::isNew({"2026/01/05", "10:00:08"}, begin));
    EXPECT_FALSE(MeasuringDataList::isNew({"2026/01/05", "10:00:06"}, begin));
    // A record cut off before its time field is not new, and asking about it must not read past
    // its end.
    EXPECT_FALSE(MeasuringDataList::isNew({"2026/01/05"}, begin));
}

// The phone and the tablet, both ways up.
struct DetailsScreen {
    // Goes into the screenshot's file name and the test's name, where GoogleTest accepts letters,
    // digits and underscores but no spaces or dashes.
    const char* name;
    int width, height, dpi;
};
// GoogleTest finds this by argument lookup, so it must stay in the namespace of the struct;
// without it a failure would print the parameter as raw bytes.
void PrintTo(const DetailsScreen& screen, std::ostream* out) { *out << screen.name; }

class DataDetailsOnScreenTest : public DataDetailsTest, public ::testing::WithParamInterface<DetailsScreen> {};

// The page's texts: the date and time end clear of the delete button in the
// corner, and every text (the large unit of the reading at the right among
// them) keeps inside the paper with a margin.
TEST_P(DataDetailsOnScreenTest, TextsStayOnThePaperAndClearOfTheCornerButtons) {
    const DetailsScreen& size = GetParam();
    path = storeFile("Q102", "OVKQ102RBT", "clamp.csv", records(2));
    // openDetails launches without a size, so the steps to the details are spelled out here with
    // the size and density of the parameter.
    launch(engine::Rect(0, 0, size.width, size.height), size.dpi);
    SceneRecentData* recent = settled<SceneRecentData>(3);
    ASSERT_NE(recent, nullptr);
    frame();
    tap(rows(recent->getListView()).at(0));
    ASSERT_NE(settled<SceneMeasuring>(), nullptr);
    SceneDataDetails* details = show<SceneDataDetails>(SceneDataDetails::create(BTContext::getInstance(), 1));
    ASSERT_NE(details, nullptr);
    engine::ui::Widget* page = shownPage(details);
    // Relies on the paper being the page's first child; a node added in front of it would become
    // the measure for all texts.
    const engine::Rect paper = worldRect(page->getChildren().at(0));
    const engine::Rect trash = worldRect(buttonOf(details, SceneDataDetails::TAG_DELETE));
    // Set when the date label is found. Without it a changed date format would skip the check
    // against the delete button unnoticed.
    bool stamped = false;
    for (engine::Label* label : findAll<engine::Label>(page)) {
        if (!label->isVisible() || label->getString().empty()) continue;
        SCOPED_TRACE(label->getString());
        const engine::Rect box = worldRect(label);
        EXPECT_LE(box.getMaxX(), paper.getMaxX() - 4);
        EXPECT_GE(box.getMinX(), paper.getMinX());
        if (label->getString() == "2026/01/05 10:00:01") {
            stamped = true;
            EXPECT_LE(box.getMaxX(), trash.getMinX()) << "the date ends left of the delete button";
        }
    }
    EXPECT_TRUE(stamped);
    ASSERT_TRUE(screenshot(std::string("data-details-") + size.name + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Screens, DataDetailsOnScreenTest,
                         ::testing::Values(DetailsScreen{"1920x1080", 1920, 1080, 420},
                                           DetailsScreen{"1080x1920", 1080, 1920, 420},
                                           DetailsScreen{"2048x1536", 2048, 1536, 320},
                                           DetailsScreen{"1536x2048", 1536, 2048, 320}),
                         [](const auto& info) { return std::string("s") + info.param.name; });

TEST_F(DataDetailsTest, TurningKeepsTheRecordAndBackReturnsToTheMeasuringScreen) {
    SceneDataDetails* details = openDetails(records(3), 1);
    ASSERT_NE(details, nullptr);
    // A change of size rebuilds the screen, so the old pointer is of no more use; the record index
    // has to be carried over to the new one.
    shell->applicationScreenSizeChanged(1920, 1080);
    frame();
    SceneDataDetails* turned = settled<SceneDataDetails>();
    ASSERT_NE(turned, nullptr);
    EXPECT_NE(turned, details);
    EXPECT_EQ(turned->getRecordIndex(), 1);
    ASSERT_TRUE(screenshot("data-details-landscape.png"));

    tap(buttonOf(turned, SceneDataDetails::TAG_BACK));
    SceneMeasuring* measuring = settled<SceneMeasuring>();
    ASSERT_NE(measuring, nullptr);
    EXPECT_EQ(BTContext::getInstance()->state, BTContext::RUNNING) << "the transaction stays open";
}

// On the phone back builds the measuring screen once its display's pictures
// are decoded, the details staying meanwhile.
TEST_F(DataDetailsTest, BackOpensTheMeasuringScreenOnceItsPicturesAreDecoded) {
    SceneDataDetails* details = openDetails(records(3), 1);
    ASSERT_NE(details, nullptr);
    // Made after the details are open, so that only the way back is held up.
    screentest::PhoneWayOpening phoneWay;
    // The display's pictures let go of, as after a while away.
    engine::TextureCache::getInstance().removeUnusedTextures();
    // Room is withheld before the tap. With the textures dropped as well, the opening has to wait,
    // and the details must still be the running scene.
    phoneWay.holdRoom();
    tap(buttonOf(details, SceneDataDetails::TAG_BACK));
    run(0.1);
    EXPECT_TRUE(btframework::ScreenOpening::waiting());
    EXPECT_EQ(director()->getRunningScene(), details);

    phoneWay.giveRoom();
    // The opening goes on as frames pass, so the helper is given the means to step them.
    phoneWay.untilOpened([&] { frame(); });
    EXPECT_NE(settled<SceneMeasuring>(), nullptr);
}

} // namespace
