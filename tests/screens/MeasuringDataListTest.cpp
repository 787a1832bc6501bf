// The measuring screen's record list on long data sets: rows keep their
// contents only about the view, and a row built again shows and does what it
// did the first time (texts, marks, selection, comment editing, new rows on top).
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "StoredDataFixture.h"
#include "core/BTContext.h"
#include "core/BTData.h"
#include "engine/Label.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ListView.h"
#include "screens/MeasuringDataList.h"
#include "screens/SceneMeasuring.h"
#include "widgets/CommentEditor.h"

using namespace btframework;

namespace {

using engine::ui::Button;

class MeasuringDataListTest : public screentest::StoredDataTest {
protected:
    static BTContext* context() { return BTContext::getInstance(); }

    // Opens a clamp data set of `count` records on the measuring screen
    // with every row built; null when it does not come up.
    SceneMeasuring* openLong(int count, bool deleteMode = false) {
        storeClamp("long.csv", count);
        SceneRecentData* recent = launchToRecent();
        if (!recent || recent->getRecentList().empty()) return nullptr;
        context()->deleteMode = deleteMode ? 1 : 0;
        director()->replaceScene(SceneMeasuring::create(recent->getRecentList()[0], SceneRecentData::CODE));
        SceneMeasuring* screen = settled<SceneMeasuring>();
        MeasuringDataList* records = screen ? list(screen) : nullptr;
        if (!records) return nullptr;
        while (!records->drawDataList()) {}
        frame();
        return screen;
    }
    static MeasuringDataList* list(engine::Node* screen) {
        auto all = findAll<MeasuringDataList>(screen);
        return all.empty() ? nullptr : all.front();
    }
    // Scrolls the record's row into the middle of the view.
    void showRecord(MeasuringDataList* records, int record) {
        engine::ui::ListView* view = records->getListView();
        const long index = view->getIndex(records->rowOf(record));
        ASSERT_GE(index, 0);
        view->jumpToItem(static_cast<std::size_t>(index), engine::Vec2(0.5f, 0.5f), engine::Vec2(0.5f, 0.5f));
        frame();
    }
    // What a row shows: each child's name, visibility, place and texts, in order.
    static std::string look(engine::Node* row) {
        std::ostringstream out;
        for (engine::Node* child : row->getChildren()) {
            char place[64];
            std::snprintf(place, sizeof place, "(%.2f,%.2f)", child->getPositionX(), child->getPositionY());
            out << child->getName() << (child->isVisible() ? "+" : "-") << place << "[";
            for (engine::Label* label : findAll<engine::Label>(child)) out << label->getString() << "|";
            out << "] ";
        }
        return out.str();
    }
    static void type(engine::ui::EditBox* box, const std::string& text) {
        box->openKeyboard();
        engine::ui::EditBox::deleteBackward(static_cast<int>(box->getText().size()));
        engine::ui::EditBox::typeText(text);
        engine::ui::EditBox::pressReturn();
    }
    static Button* resultButton(engine::Node* root, int tag) {
        for (Button* b : findAll<Button>(root))
            if (b->getTag() == tag && !dynamic_cast<engine::ui::EditBox*>(static_cast<engine::Node*>(b))) return b;
        return nullptr;
    }
};

constexpr int RECORDS = 300;

TEST_F(MeasuringDataListTest, ARowScrolledFarAwayAndBackShowsWhatItShowedFirst) {
    for (const bool deleteMode : {false, true}) {
        SCOPED_TRACE(deleteMode ? "record-delete mode" : "normal mode");
        if (shell) TearDown(), SetUp();
        SceneMeasuring* screen = openLong(RECORDS, deleteMode);
        ASSERT_NE(screen, nullptr);
        MeasuringDataList* records = list(screen);
        ASSERT_EQ(records->getBuiltRowCount(), RECORDS);
        if (deleteMode) {
            showRecord(records, RECORDS - 2);
            tap(records->rowOf(RECORDS - 2));
            ASSERT_EQ(screen->getSelection(), (std::vector<unsigned int>{RECORDS - 2}));
        }
        // The top rows as first built, with their number, cells, comment buttons and marks.
        records->getListView()->jumpToTop();
        frame();
        std::vector<std::string> first;
        for (int r = RECORDS - 1; r >= RECORDS - 4; --r) first.push_back(look(records->rowOf(r)));
        EXPECT_NE(first[0].find(std::to_string(RECORDS) + "|"), std::string::npos) << first[0];
        EXPECT_NE(first[0].find("datalist.comment1"), std::string::npos) << first[0];
        if (deleteMode) {
            EXPECT_NE(first[1].find(std::string(MeasuringDataList::CHECK) + "+"), std::string::npos);
        }

        // At the bottom the top rows are bare; the bottom rows are built as the top ones were.
        records->getListView()->jumpToBottom();
        frame();
        EXPECT_EQ(records->rowOf(RECORDS - 1)->getChildByName("datalist.comment1"), nullptr);
        EXPECT_EQ(records->rowOf(RECORDS - 2)->getChildByName(MeasuringDataList::CHECK), nullptr);
        EXPECT_NE(look(records->rowOf(0)).find("[1|"), std::string::npos) << look(records->rowOf(0));
        EXPECT_NE(records->rowOf(0)->getChildByName("datalist.comment1"), nullptr);

        records->getListView()->jumpToTop();
        frame();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(look(records->rowOf(RECORDS - 1 - i)), first[static_cast<std::size_t>(i)]);
        if (deleteMode) {
            // The rebuilt check mark still toggles the selection.
            tap(records->rowOf(RECORDS - 2));
            EXPECT_TRUE(screen->getSelection().empty());
            EXPECT_FALSE(records->rowOf(RECORDS - 2)->getChildByName(MeasuringDataList::CHECK)->isVisible());
        }
    }
}

TEST_F(MeasuringDataListTest, TheCommentButtonOfARebuiltRowEditsItsRecord) {
    SceneMeasuring* screen = openLong(RECORDS);
    ASSERT_NE(screen, nullptr);
    MeasuringDataList* records = list(screen);
    const int record = RECORDS - 3;
    records->getListView()->jumpToBottom();
    frame();
    ASSERT_EQ(records->rowOf(record)->getChildByName("datalist.comment1"), nullptr) << "released";
    showRecord(records, record);
    tap(records->rowOf(record)->getChildByName("datalist.comment1"));
    auto* editor = findAll<CommentEditor>(screen).empty() ? nullptr : findAll<CommentEditor>(screen).front();
    ASSERT_NE(editor, nullptr);
    run(0.4);
    type(editor->getFirstBox(), "East wing");
    // The row goes out of reach while the editor is open: the edit still reaches the record.
    records->getListView()->jumpToBottom();
    frame();
    tap(resultButton(editor, CommentEditorResultOK));
    run(0.3);
    const std::string line = (*context()->data->getRepogitory())[static_cast<std::size_t>(record)];
    EXPECT_NE(line.find(",East wing,"), std::string::npos) << line;
    EXPECT_NE(readFile(context()->csvPath).find(",East wing,"), std::string::npos);
    showRecord(records, record);
    EXPECT_TRUE(showsText(records->rowOf(record), "East wing"));

    // Edited again while the row is in view: the shown cell follows.
    tap(records->rowOf(record)->getChildByName("datalist.comment1"));
    editor = findAll<CommentEditor>(screen).empty() ? nullptr : findAll<CommentEditor>(screen).front();
    ASSERT_NE(editor, nullptr);
    run(0.4);
    type(editor->getFirstBox(), "West wing");
    tap(resultButton(editor, CommentEditorResultOK));
    run(0.3);
    EXPECT_TRUE(showsText(records->rowOf(record), "West wing"));
    EXPECT_FALSE(showsText(records->rowOf(record), "East wing"));
}

TEST_F(MeasuringDataListTest, ARecordSavedWhileTheTopRowsAreReleasedBecomesTheNewTopRow) {
    SceneMeasuring* screen = openLong(RECORDS);
    ASSERT_NE(screen, nullptr);
    MeasuringDataList* records = list(screen);
    records->getListView()->jumpToBottom();
    frame();
    context()->data->getRepogitory()->push_back(screentest::clampRecord(RECORDS, " 0.77"));
    frame();
    ASSERT_EQ(records->getBuiltRowCount(), RECORDS + 1);
    EXPECT_EQ(records->getListView()->getItem(0)->getTag(), RECORDS);
    EXPECT_NE(records->rowOf(0)->getChildByName("datalist.comment1"), nullptr) << "the bottom stays built";
    records->getListView()->jumpToTop();
    frame();
    Button* top = records->rowOf(RECORDS);
    EXPECT_NE(look(top).find("[" + std::to_string(RECORDS + 1) + "|"), std::string::npos) << look(top);
    EXPECT_NE(look(top).find(" 0.77"), std::string::npos) << look(top);
}

// However long the list, only the rows about the view hold contents, and
// every row in the view does.
TEST_F(MeasuringDataListTest, RowsWithContentsStayFewWhileScrollingThroughTenThousand) {
    constexpr int MANY = 10000;
    SceneMeasuring* screen = openLong(MANY);
    ASSERT_NE(screen, nullptr);
    MeasuringDataList* records = list(screen);
    ASSERT_EQ(records->getBuiltRowCount(), MANY);
    engine::ui::ListView* view = records->getListView();
    const float viewHeight = view->getViewSize().height;
    const auto rowsInView = static_cast<std::size_t>(viewHeight / view->getItem(0)->getContentSize().height) + 1;
    const std::size_t bound = 4 * rowsInView + 2; // the view and 1.5 views either side
    std::size_t most = records->getFilledRowCount();
    const float top = view->getContentOffset().y;
    const float bottom = view->maxContainerOffset().y;
    const float step = (bottom - top) / 100;
    for (float y = top; y <= bottom + 1; y += step) {
        view->setContentOffset(engine::Vec2(0, std::min(y, bottom)));
        view->updateItemContents();
        most = std::max(most, records->getFilledRowCount());
    }
    EXPECT_LE(most, bound);
    EXPECT_GE(most, rowsInView);
    EXPECT_EQ(records->getFilledRowCount(), view->getFilledItemCount());
    frame();
    // Every row in the view at the bottom has its contents.
    for (int r = 0; r < static_cast<int>(rowsInView) - 1; ++r)
        EXPECT_NE(records->rowOf(r)->getChildByName("datalist.comment1"), nullptr) << r;
}

} // namespace
